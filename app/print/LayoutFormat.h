#pragma once

#include "program/ErrorHandler.h"
#include "Layout.h"

#include <QByteArray>
#include <QString>

namespace mixyard::print {

// The layout file: one JSON object per file, PRINT/<layout name>.json, UTF-8.
//
//   {
//     "page": { "size": "A5", "orientation": "landscape",
//               "margins": { "left": 8, "top": 8, "right": 8, "bottom": 8 } },
//     "font": "NanumGothic",
//     "header":  { "height": 60, "items": [ ... ] },
//     "detail":  { "height": 6,  "items": [ ... ] },
//     "summary": { "height": 12, "items": [ ... ] }
//   }
//
// page:    "size" is A3, A4, A5, B5, Letter or "custom" (then "width" and "height" in mm);
//          "orientation" portrait (default) or landscape; margins in mm (default 10). Every
//          position is measured from the margins' top left corner.
// font:    the default font family of the items.
// bands:   each optional; "height" in mm. The header is drawn at the top of every page, the
//          detail band once per record, the summary after the last record.
// An item:
//   { "id": "cono", "kind": "field", "field": "CONO",
//     "x": 120, "y": 14, "width": 30, "height": 6,
//     "font": { "family": "NanumGothic", "size": 11, "bold": true },
//     "align": "right", "format": { "decimals": 2, "thousands": true, "blankZero": false } }
//   kind      text (key "text"), field (key "field": a field of the record), value (key
//             "value": a program-wide value such as lube_total or 결재33), setting (key
//             "setting": a field of HOCHING such as 출하자), line, box, approval (the row of
//             결재칸수 approval boxes; "titleHeight" in mm for the title cells), chart (key
//             "chart": the chart table GRAPH1 or GRAPH2 whose data text is drawn as bars; the
//             font is that of the labels, "format" that of the numbers over the bars),
//             identity (key "identity": a line of the plant's identity, name, address,
//             telephone or businessNumber)
//   x, y, width, height   mm from the band's top left corner; the item lies inside its band
//   font      family (default: the layout's), size in points (default 10), bold
//   align     left (default), center, right; text is centred vertically in the item
//   format    numbers: "decimals", "thousands", "blankZero"; dates: "date" (a Qt date pattern,
//             default yyyy/MM/dd); texts: "part" (the n-th piece between '-', from 1); "plant":
//             a confirmation digit drawn as its plant (odd 1, even or blank 2)
//   when      a field of the record: the item is drawn only when it holds a text or a number
//             other than 0
//   lineWidth mm, for line, box and approval (default 0.3)
// A key that is not listed here, a missing key or a bad value makes the whole file unreadable,
// with an error that names the file and the item.

// A layout file that cannot be read, naming the file and the item.
class LayoutError : public ProgramError {
public:
    LayoutError(const QString& file, const QString& message,
                std::source_location where = std::source_location::current());
};

// Reads a layout from the file's bytes; `file` names the file in errors.
Layout parseLayout(const QByteArray& json, const QString& file);
// Writes the layout as the file's bytes: every key written, so that a round trip keeps it all.
QByteArray layoutJson(const Layout& layout);

QString bandName(BandKind kind);  // the band's key in the file
QString bandTitle(BandKind kind); // the band's name for the operator
QString kindName(ItemKind kind);  // the item kind's key in the file
// The key under which the item keeps its text, field, value, setting or chart name; empty for
// lines, boxes and the approval row.
QString sourceKey(ItemKind kind);

} // namespace mixyard::print

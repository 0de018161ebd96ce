#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mixyard::print {

// A printed layout in memory: the page and three bands of items placed in millimetres.
// LayoutFormat.h describes the file that holds it.

enum class ItemKind {
    Text,     // a static text
    Field,    // a field of the record being printed
    Value,    // a program-wide value (report dates and totals, approval titles)
    Setting,  // a field of the basic settings record HOCHING
    Line,     // from (x, y) to (x + width, y + height)
    Box,      // a rectangle
    Approval, // the approval-box row: 결재칸수 boxes headed by the titles 결재n n ... 결재n1
    Chart,    // a bar chart of a chart table's data text (GRAPH1: trips per truck, GRAPH2: volume per mix)
    Identity, // a line of the plant's own identity (PlantIdentity.h): name, address, telephone, ...
};

enum class Align { Left, Center, Right };

struct Font {
    QString family;   // empty: the layout's default family
    double size = 10; // points
    bool bold = false;
};

// How a number or a date is written; text values are drawn as they are.
struct Format {
    std::optional<int> decimals; // numbers: fixed decimals; unset: as few as the value needs
    bool thousands = false;      // numbers: group thousands with commas
    bool blankZero = false;      // numbers: draw nothing for 0
    QString date;                // dates: a Qt date pattern; empty: yyyy/MM/dd
    std::optional<int> part;     // texts: only the n-th piece (from 1) between '-' ("25-240-150": 2 is 240)
    bool plant = false;          // a confirmation digit written as its plant: odd 1, even or blank 2
};

struct Item {
    QString id; // optional name, shown in the editor and in errors
    ItemKind kind = ItemKind::Text;
    QString source;                             // the text, field, value, setting or chart name
    double x = 0, y = 0, width = 0, height = 0; // mm from the band's top left corner
    Font font;
    Align align = Align::Left;
    Format format;
    double lineWidth = 0.3; // mm, lines, boxes and the approval row
    double titleHeight = 5; // mm, approval row: the height of the title cells
    QString when;           // a field: the item is drawn only when the record's field holds a
                            // text or a number other than 0 (the mortar line of a ticket)
};

enum class BandKind { Header, Detail, Summary };

// The page header is drawn at the top of every page, the detail band once per record below it,
// the summary once after the last record. Items of the header read the page's first record,
// the summary's the last record.
struct Band {
    double height = 0; // mm
    std::vector<Item> items;
};

struct Page {
    QString size = QStringLiteral("A4"); // A3, A4, A5, B5, Letter or "custom"
    double width = 0, height = 0;        // mm, only for "custom"
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10; // mm
};

struct Layout {
    Page page;
    QString fontFamily = QStringLiteral("NanumGothic"); // the default family of the items
    Band header, detail, summary;

    Band& band(BandKind kind);
    const Band& band(BandKind kind) const;
};

inline constexpr BandKind allBands[] = {BandKind::Header, BandKind::Detail, BandKind::Summary};

// The page's size in millimetres, orientation applied.
struct PageSizeMm {
    double width;
    double height;
};
PageSizeMm pageSizeMm(const Page& page);

// The program-wide values a layout may read, by the names the report screen sets them under,
// and the two every print has: page_no ("1 / 46") and printed_at (the time of printing).
const QStringList& programValueNames();
inline constexpr char pageNumberValue[] = "page_no";
inline constexpr char printedAtValue[] = "printed_at";

} // namespace mixyard::print

#pragma once

#include "Layout.h"
#include "PrintData.h"

#include <QPageLayout>
#include <QRectF>

#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace mixyard::print {

// Where a band is drawn on a page and for which record.
struct PlacedBand {
    BandKind kind;
    double top; // mm below the top margin
    int record; // index into the records; -1 when there is none
};

// The one renderer of a layout over its data, for the printer, the preview, the PDF file and
// the editor: it splits the records into pages and draws a page with any QPainter.
class LayoutRenderer {
public:
    // What becomes of a field, setting or value that the data does not hold.
    enum class Missing {
        Refuse,   // printing: a field, setting or chart the data lacks is a ProgramError naming
                  // the layout, the item and the field; a value not set prints blank
        ShowName, // the editor: the item shows its name in brackets
    };

    LayoutRenderer(const Layout& layout, QString layoutName, const PrintData& data, Missing missing = Missing::Refuse);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const std::vector<PlacedBand>& bandsOn(int page) const { return pages_.at(static_cast<std::size_t>(page)); }

    // Draws one page; the painter's origin is the paper's top left corner and `pxPerMm` its
    // scale. The page is not cleared.
    void drawPage(QPainter& painter, int page, double pxPerMm) const;
    // Draws the given bands as drawPage does for `page`: the editor shows each band once.
    void drawBands(QPainter& painter, const std::vector<PlacedBand>& bands, double pxPerMm, int page = 0) const;
    // Draws every page on a printer or PDF device whose page layout is pageLayout().
    void render(QPagedPaintDevice& device, QPainter& painter) const;

    // The text an item shows over the given record (-1: none) on the given page (from 0);
    // empty for lines and boxes.
    QString itemText(const Item& item, int record, int page = 0) const;

    static QPageLayout pageLayout(const Page& page);
    // The item's rectangle in mm from the paper's top left corner, for a band placed at `bandTop`.
    static QRectF itemRect(const Layout& layout, const Item& item, double bandTop);

private:
    void paginate();
    void check() const;
    // Whether the item is drawn over the record: its `when` field holds something.
    bool shown(const Item& item, int record) const;
    void drawItem(QPainter& painter, const Item& item, const QRectF& rect, int record, int page, double pxPerMm) const;
    void drawApproval(QPainter& painter, const Item& item, const QRectF& rect, double pxPerMm) const;
    void drawChart(QPainter& painter, const Item& item, const QRectF& rect, double pxPerMm) const;
    QString valueText(const Item& item, const QVariant* value) const;
    QFont fontOf(const Item& item, QPainter& painter, double pxPerMm) const;

    const Layout& layout_;
    QString name_;
    const PrintData& data_;
    Missing missing_;
    std::vector<std::vector<PlacedBand>> pages_;
};

// A value as a layout writes it.
QString formatValue(const QVariant& value, const Format& format);

} // namespace mixyard::print

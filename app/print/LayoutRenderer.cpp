/*
 * Splits the records of a print into pages and draws the layout's items on any painter. The
 * constructor checks the names under Missing::Refuse and then fills pages_ once; the drawing
 * methods are const and only read it. Control runs from render through drawPage and drawBands to
 * drawItem, which asks shown whether to draw and then draws a shape, a chart or the text from
 * itemText. Layout and data are held by reference: they must outlive the renderer, and a later
 * change to them does not move the page breaks.
 */
#include "LayoutRenderer.h"

#include "ChartText.h"
#include "program/ErrorHandler.h"
#include "LayoutFormat.h"
#include "PrintTexts.h"
#include "program/ProgramState.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace mixyard::print {

namespace t = texts::print;

namespace {

// A point is 1/72 inch, so a 10 point font is about 3.53 mm high on paper.
constexpr double mmPerPoint = 25.4 / 72.0;

// paginate asks this of the detail band: without height or items the records are not laid out and
// add no pages.
bool hasItems(const Band& band)
{
    return band.height > 0 && !band.items.empty();
}

// Expects plain fixed notation. It works leftwards from the decimal point, so an inserted comma
// does not shift the places still to come. The sign is left out of the count: "-123456.5" gets a
// comma at 4 and stops at 1, giving "-123,456.5" and not "-,123,456.5".
QString groupThousands(const QString& fixed)
{
    const int sign = fixed.startsWith(QLatin1Char('-')) ? 1 : 0;
    int end = fixed.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = static_cast<int>(fixed.size());
    QString out = fixed;
    for (int i = end - 3; i > sign; i -= 3)
        out.insert(i, QLatin1Char(','));
    return out;
}

// The font itself where its face draws every character of the text. Qt gives a font that may
// merge in fallback faces a second engine of the same face for each size that a Korean text is
// drawn in, and each engine costs a search of the system's fonts; a text that needs no fallback
// is drawn with the same glyphs at the same places by the face alone.
QFont faceAloneWhereItHolds(const QFont& font, const QString& text, QPaintDevice* device)
{
    QFont alone = font;
    alone.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    const QFontMetricsF metrics(alone, device);
    // Tested as whole code points, so that a character stored as a surrogate pair is not looked up
    // as two halves. One character the face lacks brings back the merging font for the whole text.
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (!metrics.inFontUcs4(c))
            return font;
    }
    return alone;
}

// Names an item in errors by band and place, counted from 1, with its id when it has one.
QString itemLabel(const Item& item, BandKind band, int index)
{
    QString label = QString::fromUtf8(t::itemAt).arg(bandTitle(band)).arg(index + 1);
    if (!item.id.isEmpty())
        label += QStringLiteral(" \"%1\"").arg(item.id);
    return label;
}

} // namespace

// The value's own type picks the rule, not the kind of item: a number kept as a string ignores
// decimals and thousands, and an invalid value prints blank.
QString formatValue(const QVariant& value, const Format& format)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString: {
        QString text = value.toString();
        // Pieces count from 1, and one out of range is empty: of "12-34-56", part 2 gives "34" and
        // part 4 gives "".
        if (format.part)
            text = text.trimmed().split(QLatin1Char('-')).value(*format.part - 1).trimmed();
        // Works on what part left over and looks at the last character only: "A13" gives 1, while
        // "A14", a blank or a text ending in a letter gives 2.
        if (format.plant) {
            const QString digit = text.trimmed();
            text = !digit.isEmpty() && digit.back().isDigit() && digit.back().digitValue() % 2 == 1
                       ? QStringLiteral("1")
                       : QStringLiteral("2");
        }
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(format.date.isEmpty() ? QString::fromLatin1(rules::dateFormat) : format.date);
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double d = value.toDouble();
        if (format.blankZero && d == 0)
            return {};
        // Without set decimals the number is written to six places and then stripped: 2.5 goes
        // from "2.500000" to "2.5", and 3 from "3.000000" over "3." to "3". Set decimals keep
        // their zeros.
        QString s = format.decimals ? QString::number(d, 'f', *format.decimals) : QString::number(d, 'f', 6);
        if (!format.decimals && s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // A small negative number can round to nothing but keep its sign: -0.3 with no decimal
        // places comes out as "-0".
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        return format.thousands ? groupThousands(s) : s;
    }
    default:
        return value.toString();
    }
}

LayoutRenderer::LayoutRenderer(const Layout& layout, QString layoutName, const PrintData& data, Missing missing)
    : layout_(layout), name_(std::move(layoutName)), data_(data), missing_(missing)
{
    // Checked before any page exists, so a refused print draws nothing. Under ShowName the drawing
    // methods put the missing name in brackets instead.
    if (missing_ == Missing::Refuse)
        check();
    paginate();
}

// Looks at the first record only and takes the others to have the same fields; with no records,
// field names go unchecked. Program values and identity lines are not checked here and print blank
// when absent.
void LayoutRenderer::check() const
{
    for (BandKind kind : allBands) {
        const auto& items = layout_.band(kind).items;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const Item& item = items[static_cast<std::size_t>(i)];
            const QString name = item.source.toUpper();
            // An item can name two fields, its source and its when condition; an empty name means
            // there is nothing to check.
            for (const QString& field : {item.kind == ItemKind::Field ? name : QString(), item.when.toUpper()}) {
                if (!field.isEmpty() && !data_.records.empty() && !data_.records.front().contains(field))
                    throw ProgramError(
                        QString::fromUtf8(t::unknownField).arg(name_, itemLabel(item, kind, i), field).toStdString(),
                        "인쇄");
            }
            // Chart names must match exactly as written, while fields and settings are looked up
            // in upper case.
            if (item.kind == ItemKind::Chart && !data_.charts.contains(item.source))
                throw ProgramError(QString::fromUtf8(t::unknownChart)
                                       .arg(name_, itemLabel(item, kind, i), item.source)
                                       .toStdString(),
                                   "인쇄");
            if (item.kind == ItemKind::Setting && !data_.settings.contains(name))
                throw ProgramError(QString::fromUtf8(t::unknownSetting)
                                       .arg(name_, itemLabel(item, kind, i), item.source)
                                       .toStdString(),
                                   "인쇄");
        }
    }
}

// Fills pages_ from top to bottom. Each page opens with a header entry, even when the header has
// no height, so page.size() > 1 means that something besides the header is already on it.
void LayoutRenderer::paginate()
{
    const PageSizeMm size = pageSizeMm(layout_.page);
    const double room = size.height - layout_.page.marginTop - layout_.page.marginBottom;
    const double header = layout_.header.height;
    const bool details = hasItems(layout_.detail);
    const int records = static_cast<int>(data_.records.size());
    const int last = records - 1;

    std::vector<PlacedBand> page;
    double used = 0;
    auto startPage = [&](int firstRecord) {
        page.clear();
        page.push_back({BandKind::Header, 0, firstRecord});
        used = header;
    };
    startPage(records > 0 ? 0 : -1);
    if (details) {
        // With 277 mm of room, a header of 60 and a detail of 6, 36 records end at 276 mm and the
        // 37th starts a new page. The small tolerance keeps a row that fits exactly from being
        // pushed over by rounding in the repeated sums.
        for (int r = 0; r < records; ++r) {
            // A page takes at least one record, however tall the bands.
            if (used + layout_.detail.height > room + 1e-6 && page.size() > 1) {
                pages_.push_back(page);
                // The new page's header draws its fields from the first record on that page.
                startPage(r);
            }
            page.push_back({BandKind::Detail, used, r});
            used += layout_.detail.height;
        }
    }
    // Depends on the height alone, so a summary without items still takes its room. One that no
    // longer fits moves to a page of its own, whose header shows the last record.
    if (layout_.summary.height > 0) {
        if (used + layout_.summary.height > room + 1e-6 && page.size() > 1) {
            pages_.push_back(page);
            startPage(last);
        }
        page.push_back({BandKind::Summary, used, last});
    }
    // Pushed without a condition, so there is at least one page, even for no records; its header
    // then has record -1.
    pages_.push_back(page);
}

QPageLayout LayoutRenderer::pageLayout(const Page& page)
{
    // The size goes to Qt upright and the orientation separately, since Qt turns the page itself:
    // 210 x 148 mm landscape is passed as 148 x 210 with Landscape. FuzzyMatch lets a size close
    // to a standard one be taken as that standard size.
    const PageSizeMm mm = pageSizeMm(page);
    // Positions are measured from the paper's edge: the device gets no margins of its own.
    const QSizeF portrait(std::min(mm.width, mm.height), std::max(mm.width, mm.height));
    QPageSize size(portrait, QPageSize::Millimeter, page.size, QPageSize::FuzzyMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Adds margin, band and item offsets: with a top margin of 8, a band at 66 and an item at y 1, the
// rectangle starts 75 mm below the paper's edge.
QRectF LayoutRenderer::itemRect(const Layout& layout, const Item& item, double bandTop)
{
    return QRectF(layout.page.marginLeft + item.x, layout.page.marginTop + bandTop + item.y, item.width, item.height);
}

// A null pointer means that the data has no such entry; an entry that is present but invalid goes
// through formatValue and prints blank in both modes.
QString LayoutRenderer::valueText(const Item& item, const QVariant* value) const
{
    if (!value)
        return missing_ == Missing::ShowName ? QStringLiteral("[%1]").arg(item.source) : QString();
    return formatValue(*value, item.format);
}

QString LayoutRenderer::itemText(const Item& item, int record, int page) const
{
    const QString upper = item.source.toUpper();
    // Returns a pointer into the hash, valid while the data is unchanged, or null so that
    // valueText can tell a missing key from a blank value.
    const auto find = [](const auto& hash, const QString& key) -> const QVariant* {
        const auto it = hash.constFind(key);
        return it == hash.constEnd() ? nullptr : &it.value();
    };
    switch (item.kind) {
    case ItemKind::Text:
        return item.source;
    case ItemKind::Field:
        // A band without a record treats its fields as missing: blank in print, bracketed in the
        // editor.
        if (record < 0)
            return valueText(item, nullptr);
        return valueText(item, find(data_.records.at(static_cast<std::size_t>(record)), upper));
    case ItemKind::Value: {
        // Worked out here and not looked up, because it depends on the page being drawn: page 0 of
        // 3 reads "1 / 3".
        if (item.source == QLatin1String(pageNumberValue))
            return QStringLiteral("%1 / %2").arg(std::max(page, 0) + 1).arg(pageCount());
        return valueText(item, find(data_.values, item.source));
    }
    case ItemKind::Identity: {
        const auto it = data_.identity.constFind(item.source);
        if (it == data_.identity.constEnd())
            return valueText(item, nullptr);
        return formatValue(it.value(), item.format);
    }
    case ItemKind::Setting:
        return valueText(item, find(data_.settings, upper));
    case ItemKind::Line:
    case ItemKind::Box:
    case ItemKind::Approval:
    case ItemKind::Chart:
        break;
    }
    return {};
}

QFont LayoutRenderer::fontOf(const Item& item, QPainter& painter, double pxPerMm) const
{
    QFont font(item.font.family.isEmpty() ? layout_.fontFamily : item.font.family);
    // Points on the paper, whatever the device's resolution and the editor's zoom.
    const double pixels = item.font.size * mmPerPoint * pxPerMm;
    // Qt turns points into pixels by the device's own resolution, so the wanted pixel height is
    // converted back through it. At 4 pixels per mm, 10 points are 14.1 pixels, which is 10.6
    // points on a 96 dpi screen; on a printer drawn at its own resolution it stays 10. The lower
    // limit keeps the size above zero, as Qt requires.
    font.setPointSizeF(std::max(0.5, pixels * 72.0 / painter.device()->logicalDpiY()));
    font.setBold(item.font.bold);
    return font;
}

void LayoutRenderer::drawApproval(QPainter& painter, const Item& item, const QRectF& rect, double pxPerMm) const
{
    // A value that is missing or not a number becomes 0, and the row is then left out.
    const int count = data_.values.value(QStringLiteral("결재칸수")).toInt();
    if (count < 1 || count > 5 || rect.width() <= 0)
        return;
    const double boxWidth = rect.width() / count;
    // Title cells higher than the item are cut to its height, so the dividing line stays inside
    // the box.
    const double titleHeight = std::min(item.titleHeight * pxPerMm, rect.height());
    // Box i is headed by the title kept under 결재 + count + (count - i + 1).
    QStringList titles;
    // The last digit runs backwards: for three boxes, the titles from left to right come from
    // 결재33, 결재32 and 결재31.
    for (int i = 1; i <= count; ++i)
        titles << data_.values.value(QStringLiteral("결재%1%2").arg(count).arg(count - i + 1)).toString();
    // One font is chosen for all titles together, so the boxes of a row do not differ in face
    // handling.
    painter.setFont(faceAloneWhereItHolds(fontOf(item, painter, pxPerMm), titles.join(QString()), painter.device()));
    for (int i = 1; i <= count; ++i) {
        const QRectF box(rect.left() + (i - 1) * boxWidth, rect.top(), boxWidth, rect.height());
        painter.drawRect(box);
        const QRectF title(box.left(), box.top(), box.width(), titleHeight);
        painter.drawLine(title.bottomLeft(), title.bottomRight());
        painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, titles.at(i - 1));
    }
}

void LayoutRenderer::drawChart(QPainter& painter, const Item& item, const QRectF& rect, double pxPerMm) const
{
    const auto it = data_.charts.constFind(item.source);
    // Under Refuse, check has already thrown for a missing chart, so this branch serves the
    // editor.
    if (it == data_.charts.constEnd()) {
        if (missing_ == Missing::ShowName) {
            painter.drawRect(rect);
            painter.drawText(rect, Qt::AlignCenter, QStringLiteral("[%1]").arg(item.source));
        }
        return;
    }
    const ChartSeries series = parseChartText(it.value());
    const int bars = static_cast<int>(series.values.size());
    // With nothing to plot only the axis is drawn; leaving here also keeps the row height below
    // from being divided by zero bars.
    if (bars == 0 || rect.height() <= 0 || rect.width() <= 0) {
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        return;
    }
    // Horizontal bars, one row each, so that 60 trucks or 20 mixes keep whole labels: the label
    // left of its bar, the value at the bar's end. The font shrinks to the row when rows are
    // many.
    const double row = rect.height() / bars;
    QFont font = fontOf(item, painter, pxPerMm);
    painter.setFont(font);
    // Text may fill nine tenths of a row: a row of 12 pixels and a font 20 high give 0.54, so 10
    // points shrink to 5.4. A font that already fits is never enlarged.
    const double fits = row * 0.9 / painter.fontMetrics().height();
    if (fits < 1) {
        font.setPointSizeF(std::max(0.5, font.pointSizeF() * fits));
        painter.setFont(font);
    }
    // Taken after the shrinking, so that the column widths match the font that is really drawn.
    const QFontMetricsF metrics(painter.fontMetrics());
    const double pad = metrics.averageCharWidth();
    double labelWidth = 0, valueWidth = 0, top = 0;
    QStringList values;
    for (int i = 0; i < bars; ++i) {
        // Negative values count as 0, both in the bar and in the printed number, since bars grow
        // only to the right of the axis.
        const double v = std::max(0.0, series.values[static_cast<std::size_t>(i)]);
        top = std::max(top, v);
        values << formatValue(v, item.format);
        // Labels are read by the index of the values, so the two lists must run in step.
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(series.labels.at(i).trimmed()));
        valueWidth = std::max(valueWidth, metrics.horizontalAdvance(values.back()));
    }
    // Labels get at most 40 percent of the width, so that one long label cannot squeeze out the
    // bars.
    labelWidth = std::min(labelWidth + pad, rect.width() * 0.4);
    valueWidth += pad;
    // The value column is taken off the plot beforehand, so that the number after the longest bar
    // still has its room. The width stops at 0 when the item is too narrow for both columns.
    const QRectF plot(rect.left() + labelWidth, rect.top(), std::max(0.0, rect.width() - labelWidth - valueWidth),
                      rect.height());
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    for (int i = 0; i < bars; ++i) {
        const double v = std::max(0.0, series.values[static_cast<std::size_t>(i)]);
        const double y = rect.top() + i * row;
        // The largest value fills the plot: with values 5 and 10 and a plot of 200 pixels, the
        // bars are 100 and 200 long. When all are 0 the bars have no length and the division is
        // avoided.
        const double w = top > 0 ? plot.width() * v / top : 0;
        // The bar takes the middle 70 percent of its row, leaving gaps that separate it from its
        // neighbours.
        const QRectF bar(plot.left(), y + row * 0.15, w, row * 0.7);
        painter.fillRect(bar, QColor(40, 148, 255));
        painter.drawRect(bar);
        painter.drawText(QRectF(rect.left(), y, labelWidth - pad / 2, row),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, series.labels.at(i).trimmed());
        painter.drawText(QRectF(bar.right() + pad / 2, y, valueWidth, row), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         values.at(i));
    }
}

bool LayoutRenderer::shown(const Item& item, int record) const
{
    // The editor shows conditional items whatever the record holds, so that they can be seen and
    // selected.
    if (item.when.isEmpty() || missing_ == Missing::ShowName)
        return true;
    if (record < 0)
        return false;
    const QVariant v = data_.records.at(static_cast<std::size_t>(record)).value(item.when.toUpper());
    // The type decides what counts as empty: the text "0" shows the item, the number 0 hides it. A
    // field the record lacks gives an invalid value and hides it too.
    if (v.typeId() == QMetaType::QString)
        return !v.toString().trimmed().isEmpty();
    return v.isValid() && v.toDouble() != 0;
}

void LayoutRenderer::drawItem(QPainter& painter, const Item& item, const QRectF& mm, int record, int page,
                              double pxPerMm) const
{
    if (!shown(item, record))
        return;
    // The change from mm to device units happens here; the drawing methods below receive pixels
    // and use pxPerMm only for sizes the item gives in mm or points.
    const QRectF rect(mm.left() * pxPerMm, mm.top() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
    // Pen and brush are set anew for each item, so nothing carries over from the one before.
    // Without a brush, a box leaves what was drawn beneath it visible.
    QPen pen(Qt::black);
    pen.setWidthF(item.lineWidth * pxPerMm);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (item.kind) {
    case ItemKind::Line:
        // Runs from corner to corner: height 0 gives a horizontal line, width 0 a vertical one.
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        return;
    case ItemKind::Box:
        painter.drawRect(rect);
        return;
    case ItemKind::Approval:
        drawApproval(painter, item, rect, pxPerMm);
        return;
    case ItemKind::Chart:
        drawChart(painter, item, rect, pxPerMm);
        return;
    case ItemKind::Text:
    case ItemKind::Field:
    case ItemKind::Value:
    case ItemKind::Setting:
    case ItemKind::Identity:
        break;
    }
    const QString text = itemText(item, record, page);
    if (text.isEmpty())
        return;
    painter.setFont(faceAloneWhereItHolds(fontOf(item, painter, pxPerMm), text, painter.device()));
    const Qt::Alignment h = item.align == Align::Right    ? Qt::AlignRight
                            : item.align == Align::Center ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    painter.drawText(rect, static_cast<int>(h | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

void LayoutRenderer::drawPage(QPainter& painter, int page, double pxPerMm) const
{
    drawBands(painter, bandsOn(page), pxPerMm, page);
}

void LayoutRenderer::drawBands(QPainter& painter, const std::vector<PlacedBand>& bands, double pxPerMm,
                               int page) const
{
    // Bands and items are drawn in list order, so a later item lies over an earlier one where they
    // overlap.
    for (const PlacedBand& placed : bands) {
        for (const Item& item : layout_.band(placed.kind).items)
            drawItem(painter, item, itemRect(layout_, item, placed.top), placed.record, page, pxPerMm);
    }
}

// The painter must already be active on the device, and ending it is left to the caller.
void LayoutRenderer::render(QPagedPaintDevice& device, QPainter& painter) const
{
    // The horizontal resolution serves as the scale in both directions; at 1200 dpi it is about
    // 47.2 pixels per mm.
    const double pxPerMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < pageCount(); ++page) {
        // The device is already on its first page when painting begins; a new page is asked for
        // only between pages, or the print would open with a blank sheet.
        if (page > 0)
            device.newPage();
        drawPage(painter, page, pxPerMm);
    }
}

} // namespace mixyard::print

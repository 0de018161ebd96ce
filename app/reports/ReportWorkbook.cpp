/*
 * Turns a print layout and its data into an Excel sheet, replacing positions on the page by rows
 * and columns. writeReportWorkbook() creates the book, fill() writes header lines, the record
 * table and summary lines through Sheet, and the widths gathered on the way are applied before the
 * book is closed. Numeric values stay numbers with a matching Excel format; everything else is
 * written as the text the page renderer gives. The book is built under a temporary name and
 * renamed at the end, so a failed write leaves an earlier file in place.
 */
#include "ReportWorkbook.h"

#include "program/ErrorHandler.h"
#include "ReportTexts.h"
#include "print/LayoutRenderer.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace mixyard::reports {

namespace {

using print::Item;
using print::ItemKind;

// Decides what reaches the sheet: lines, boxes, approval boxes and charts are left out.
bool drawsText(const Item& item)
{
    switch (item.kind) {
    case ItemKind::Text:
    case ItemKind::Field:
    case ItemKind::Value:
    case ItemKind::Setting:
    case ItemKind::Identity:
        return true;
    case ItemKind::Line:
    case ItemKind::Box:
    case ItemKind::Approval:
    case ItemKind::Chart:
        break;
    }
    return false;
}

// Compares only the horizontal extent. Items that merely touch do not overlap: 0 to 20 and 20 to
// 40 give false, 0 to 25 and 20 to 40 give true.
bool overlaps(const Item& a, const Item& b)
{
    return std::min(a.x + a.width, b.x + b.width) > std::max(a.x, b.x);
}

// The Excel number format of an item's numbers.
std::string numberFormat(const print::Format& f)
{
    if (!f.decimals)
        return "General";
    // Thousands with two decimals give #,##0.00; with zero decimals the point is left off as well.
    std::string s = f.thousands ? "#,##0" : "0";
    if (*f.decimals > 0)
        s += "." + std::string(static_cast<std::size_t>(*f.decimals), '0');
    return s;
}

// Writes cells and remembers the widest content of each column. The book owns the formats, so
// nothing is freed here, and a Sheet must not be used once the book is closed.
class Sheet {
public:
    Sheet(lxw_workbook* book, lxw_worksheet* sheet) : book_(book), sheet_(sheet)
    {
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
    }

    void text(int row, int col, const QString& s, bool bold = false)
    {
        // An empty text leaves the cell unwritten and does not count towards the column's width.
        if (s.isEmpty())
            return;
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), s.toUtf8().constData(),
                               bold ? bold_ : nullptr);
        width(col, s);
    }

    void number(int row, int col, double v, const print::Format& f)
    {
        worksheet_write_number(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), v,
                               formatOf(numberFormat(f)));
        width(col, QString::number(v, 'f', f.decimals.value_or(2)));
    }

    // The value as a number when it is one and the item does not blank it, else as the page
    // writes it.
    void value(int row, int col, const QVariant& v, const Item& item, const QString& shown)
    {
        // Decided by the stored type and not by the look of the value: a string such as 007 stays
        // text and keeps its zeros.
        const bool numeric = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                             v.typeId() == QMetaType::LongLong;
        if (numeric && !(item.format.blankZero && v.toDouble() == 0))
            number(row, col, v.toDouble(), item.format);
        else
            text(row, col, shown, item.font.bold);
    }

    // Call after the last cell, since the widths grow with each write. Ten characters give a width
    // of 12, and 60 is the limit.
    void setWidths()
    {
        for (const auto& [col, chars] : widths_)
            worksheet_set_column(sheet_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                 std::min(60.0, chars + 2.0), nullptr);
    }

private:
    // Keeps one format for each pattern, so that a long table does not add a new format to the
    // book with every cell.
    lxw_format* formatOf(const std::string& pattern)
    {
        auto it = formats_.find(pattern);
        if (it == formats_.end()) {
            lxw_format* f = workbook_add_format(book_);
            format_set_num_format(f, pattern.c_str());
            it = formats_.emplace(pattern, f).first;
        }
        return it->second;
    }

    void width(int col, const QString& s)
    {
        double chars = 0;
        for (QChar c : s)
            chars += c.unicode() >= 0x1100 ? 2 : 1; // Hangul is twice as wide
        widths_[col] = std::max(widths_[col], chars);
    }

    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    lxw_format* bold_;
    std::map<std::string, lxw_format*> formats_;
    std::map<int, double> widths_;
};

// The text-drawing items of a band in reading order, grouped into lines by their top.
std::vector<std::vector<const Item*>> linesOf(const std::vector<const Item*>& items)
{
    std::vector<const Item*> sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) {
        return std::tie(a->y, a->x) < std::tie(b->y, b->x);
    });
    std::vector<std::vector<const Item*>> lines;
    // The distance is measured from the first item of the line, not from the previous one: tops at
    // 10, 11.5 and 12.5 give two lines, because 12.5 lies 2.5 below 10.
    for (const Item* item : sorted) {
        // Items whose tops are within 2 mm stand on one line.
        if (lines.empty() || item->y - lines.back().front()->y > 2)
            lines.emplace_back();
        lines.back().push_back(item);
    }
    // Sorted again by x, because within a line the first sort still puts a slightly higher item
    // first even when it stands further right.
    for (auto& line : lines)
        std::sort(line.begin(), line.end(), [](const Item* a, const Item* b) { return a->x < b->x; });
    return lines;
}

// Text and Identity items give an empty value, which makes Sheet::value() fall back on the page's
// text. A negative record means there is none. Field and setting names are looked up in upper
// case, value names as they are written.
QVariant rawValue(const Item& item, const print::PrintData& data, int record)
{
    switch (item.kind) {
    case ItemKind::Field:
        return record < 0 ? QVariant() : data.records.at(static_cast<std::size_t>(record)).value(item.source.toUpper());
    case ItemKind::Value:
        return data.values.value(item.source);
    case ItemKind::Setting:
        return data.settings.value(item.source.toUpper());
    default:
        return {};
    }
}

void fill(Sheet& sheet, const print::Layout& layout, const print::LayoutRenderer& renderer,
          const print::PrintData& data)
{
    // Page numbers are dropped, as a sheet has no pages. The pointers lead into the layout, which
    // must outlive them.
    const auto textItems = [](const print::Band& band) {
        std::vector<const Item*> out;
        for (const Item& item : band.items) {
            if (drawsText(item) && item.source != QLatin1String(print::pageNumberValue))
                out.push_back(&item);
        }
        return out;
    };
    // The detail band's columns, left to right, and the header's title over each.
    std::vector<const Item*> columns = textItems(layout.detail);
    std::sort(columns.begin(), columns.end(), [](const Item* a, const Item* b) { return a->x < b->x; });
    std::vector<const Item*> header = textItems(layout.header);
    // Runs parallel to columns; null marks a column without a title.
    std::vector<const Item*> titles(columns.size(), nullptr);
    std::set<const Item*> used;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (const Item* h : header) {
            if (h->kind == ItemKind::Text && overlaps(*h, *columns[c]) && (!titles[c] || h->y > titles[c]->y))
                titles[c] = h;
        }
    }
    // A title is the lowest text over its column; higher texts (the report's title) are lines.
    const double titleRow = [&] {
        double y = -1;
        for (const Item* t : titles)
            y = t ? std::max(y, t->y) : y;
        return y;
    }();
    // With titles at 30 and 30.5, a column covered only by the report's title at 10 loses it,
    // being more than 2 above 30.5; that text then goes to the header lines.
    for (const Item*& t : titles) {
        if (t && std::abs(t->y - titleRow) > 2)
            t = nullptr;
        if (t)
            used.insert(t);
    }
    std::vector<const Item*> headerLines;
    for (const Item* h : header) {
        if (!used.contains(h))
            headerLines.push_back(h);
    }

    // Header fields show the first record, summary fields the last; both get -1 when there are no
    // records.
    const int first = data.records.empty() ? -1 : 0;
    int row = 0;
    // Items fill the columns from the left without regard to their x. One that shows nothing still
    // uses up its column, so the items after it keep their places.
    const auto writeLines = [&](const std::vector<const Item*>& items, int record) {
        for (const auto& line : linesOf(items)) {
            int col = 0;
            for (const Item* item : line)
                sheet.value(row, col++, rawValue(*item, data, record), *item, renderer.itemText(*item, record));
            ++row;
        }
    };
    writeLines(headerLines, first);
    ++row;
    if (!columns.empty()) {
        // A column without a title is headed by its item's source.
        for (std::size_t c = 0; c < columns.size(); ++c)
            sheet.text(row, static_cast<int>(c), titles[c] ? titles[c]->source : columns[c]->source, true);
        ++row;
        for (int r = 0; r < static_cast<int>(data.records.size()); ++r) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                sheet.value(row, static_cast<int>(c), rawValue(*columns[c], data, r), *columns[c],
                            renderer.itemText(*columns[c], r));
            ++row;
        }
        ++row;
    }
    writeLines(textItems(layout.summary), static_cast<int>(data.records.size()) - 1);
}

QString shown(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

} // namespace

void writeReportWorkbook(const print::Layout& layout, const QString& layoutName, const QString& sheetTitle,
                         const print::PrintData& data, const std::filesystem::path& file)
{
    const print::LayoutRenderer renderer(layout, layoutName, data);
    // Placed in the target's folder so that the rename stays within one file system: a.xlsx is
    // written as .a.xlsx.part.
    const std::filesystem::path part = file.parent_path() / ("." + file.filename().string() + ".part");
    // Removes the partial file and returns the error for the caller to throw. A failed removal is
    // ignored, so that it does not hide the first cause.
    const auto failed = [&](const QString& why) {
        std::error_code ec;
        std::filesystem::remove(part, ec);
        return ProgramError(QString::fromUtf8(texts::reports::xlsxFailed).arg(shown(file), why).toStdString(),
                            "Excel 저장");
    };
    lxw_workbook* book = workbook_new(part.string().c_str());
    if (!book)
        throw failed(QString());
    // Sheet names are at most 31 characters and lack []:*?/\.
    QString name = sheetTitle;
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.left(31).toUtf8().constData());
    Sheet out(book, sheet);
    fill(out, layout, renderer, data);
    out.setWidths();
    // Writes the file and frees the book with its sheet and formats, so neither sheet nor out may
    // be used after it.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        throw failed(QString::fromUtf8(lxw_strerror(result)));
    std::error_code ec;
    // Replaces an existing target, and is reached only once the book has been written completely.
    std::filesystem::rename(part, file, ec);
    if (ec)
        throw failed(QString::fromStdString(ec.message()));
}

} // namespace mixyard::reports

/*
 * Serves a grid from its own copy of the table's records, rows_. readRows() chooses the records:
 * from the row source if there is one, else from the record range, else the work area's visible
 * records. reload() and refresh() read them again and hand them to show(), which signals just the
 * changed rows or moves the view's indexes along with their records. setData() changes the stored
 * record through the table's update() and puts the result back into the copy. The record number
 * ties a row to its record throughout, so positions may shift between reads.
 */
#include "WorkAreaModel.h"

#include "program/ErrorHandler.h"
#include "tables/Workspace.h"

#include <QBrush>

#include <map>
#include <set>

namespace mixyard {
namespace {

// Decimals of a display format such as "9999.99"; -1 when the format does not say.
int decimalsOf(const QString& format)
{
    // "9999.99" has its point at 4 and a length of 7, which gives 7 - 4 - 1 = 2 decimals. "99" has
    // no point and gives 0, which differs from the -1 of an empty format: that one leaves the
    // choice to the field.
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    if (format.isEmpty())
        return -1;
    return dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
}

} // namespace

WorkAreaModel::WorkAreaModel(tables::WorkArea& area, std::vector<GridColumn> columns, ErrorHandler* errors,
                             QObject* parent)
    : QAbstractTableModel(parent), area_(area), columns_(std::move(columns)), errors_(errors)
{
    rows_ = readRows();
}

// A first record of 0 switches the range off again. The model reset makes views drop their
// selection and current cell, unlike reload(), which keeps them on their records.
void WorkAreaModel::setRecordRange(std::uint32_t first, std::uint32_t last)
{
    beginResetModel();
    rangeFirst_ = first;
    rangeLast_ = last;
    rows_ = readRows();
    endResetModel();
}

// While a source is set it overrides the record range, and flags() makes every cell read-only.
void WorkAreaModel::setRowSource(RowSource source)
{
    beginResetModel();
    source_ = std::move(source);
    rows_ = readRows();
    endResetModel();
}

void WorkAreaModel::setRowStyle(std::function<CellStyle(const dbf::RecordView&)> style)
{
    rowStyle_ = std::move(style);
    // Without rows the last index would be row -1, so nothing is signalled.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void WorkAreaModel::setColumnEditable(int column, bool editable)
{
    // No signal is sent: flags() reads the switch the next time a view asks.
    if (column >= 0 && column < columnCount())
        columns_[static_cast<std::size_t>(column)].editable = editable;
}

void WorkAreaModel::setHeaderStyle(int column, CellStyle style)
{
    if (column < 0 || column >= columnCount())
        return;
    // The styles get their full size with the first one set; until then the list is empty and
    // headerData() skips it.
    headerStyles_.resize(columns_.size());
    headerStyles_[static_cast<std::size_t>(column)] = style;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void WorkAreaModel::restyle()
{
    // For when the style functions would now answer differently though no record changed. Naming
    // the roles tells views that the texts are the same.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

std::vector<dbf::Record> WorkAreaModel::readRows() const
{
    if (source_)
        return source_(area_);
    std::vector<dbf::Record> rows;
    dbf::Table& table = area_.table();
    if (rangeFirst_ != 0) {
        const std::uint32_t n = table.refreshCount();
        // Both ends belong to the range, and the fresh record count cuts it off: 5 to 10 in a
        // table of 7 records gives 5, 6 and 7. Nothing here filters by deletion mark or by the
        // area's visible records.
        for (std::uint32_t r = rangeFirst_; r <= rangeLast_ && r <= n; ++r)
            rows.push_back(table.read(r));
        return rows;
    }
    for (const std::uint32_t recno : area_.visibleRecords())
        rows.push_back(table.read(recno));
    return rows;
}

int WorkAreaModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WorkAreaModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString WorkAreaModel::displayText(const dbf::RecordView& record, const GridColumn& column) const
{
    // A text function takes precedence over the field, and a column with neither stays empty.
    if (column.text)
        return column.text(record);
    if (column.field.isEmpty())
        return {};
    const int field = record.schema().require(column.field.toStdString());
    const auto& def = record.schema().field(field);
    switch (def.type) {
    case dbf::FieldType::Numeric: {
        // A blank number shows as empty, so that it can be told from a stored 0.
        if (record.isBlank(field))
            return {};
        const int decimals = decimalsOf(column.format);
        // The format's decimals win over the field's: 12.5 shows as "12.50" under "9999.99". The
        // width in the format does not limit the text here.
        return QString::number(record.number(field), 'f', decimals >= 0 ? decimals : def.decimals);
    }
    case dbf::FieldType::Date: {
        const dbf::Date d = record.date(field);
        return d.empty() ? QString()
                         : QStringLiteral("%1/%2/%3")
                               .arg(d.year, 4, 10, QLatin1Char('0'))
                               .arg(d.month, 2, 10, QLatin1Char('0'))
                               .arg(d.day, 2, 10, QLatin1Char('0'));
    }
    case dbf::FieldType::Logical:
        return record.logical(field) ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return QString::fromStdString(record.text(field));
    }
}

QVariant WorkAreaModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const dbf::RecordView record = rows_[static_cast<std::size_t>(index.row())].view();
    const GridColumn& column = columns_[static_cast<std::size_t>(index.column())];
    try {
        switch (role) {
        case Qt::DisplayRole:
        // An editor opens with the very text the cell shows, so a column with its own text
        // function usually needs a matching write function to be editable.
        case Qt::EditRole:
            return displayText(record, column);
        case Qt::ToolTipRole:
            return column.toolTip.isEmpty() ? QVariant() : QVariant(column.toolTip);
        case Qt::TextAlignmentRole:
            // An alignment of zero means unset and must come back as no value, or it would replace
            // the view's default.
            return column.alignment ? QVariant(static_cast<int>(column.alignment)) : QVariant();
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            // The column's style is laid over the row's, one property at a time: a row rule with a
            // yellow background and a column that sets just bold give bold text on yellow.
            CellStyle style;
            if (rowStyle_)
                style = rowStyle_(record);
            if (column.style) {
                const CellStyle own = column.style(record);
                if (own.background)
                    style.background = own.background;
                if (own.foreground)
                    style.foreground = own.foreground;
                if (own.bold)
                    style.bold = own.bold;
            }
            if (role == Qt::BackgroundRole && style.background)
                return QBrush(*style.background);
            if (role == Qt::ForegroundRole && style.foreground)
                return QBrush(*style.foreground);
            if (role == Qt::FontRole && style.bold) {
                QFont font;
                font.setBold(*style.bold);
                return font;
            }
            return {};
        }
        default:
            return {};
        }
    } catch (const dbf::Error&) {
        // A value the table cannot read (a damaged field) shows as nothing; writing it is
        // where the error is reported.
        return {};
    }
}

QVariant WorkAreaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The size check also covers sections that have no style. A style that lacks the asked
    // property falls through to the plain answer below.
    if (orientation == Qt::Horizontal && section >= 0 && static_cast<std::size_t>(section) < headerStyles_.size()) {
        const CellStyle& style = headerStyles_[static_cast<std::size_t>(section)];
        if (role == Qt::ForegroundRole && style.foreground)
            return QBrush(*style.foreground);
        if (role == Qt::BackgroundRole && style.background)
            return QBrush(*style.background);
        if (role == Qt::FontRole && style.bold) {
            QFont font;
            font.setBold(*style.bold);
            return font;
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    return columns_[static_cast<std::size_t>(section)].header;
}

Qt::ItemFlags WorkAreaModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Rows from a source may carry numbers of their own, as those of truckTrips() do, and
    // setData() would then write to whatever table record has that number.
    if (index.isValid() && !source_ && columns_[static_cast<std::size_t>(index.column())].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool WorkAreaModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const GridColumn& column = columns_[static_cast<std::size_t>(index.column())];
    bool stored = false;
    auto store = [&] {
        // The field goes into the record as stored, read and written in one hold: another
        // workstation may have changed its other fields since the grid read it, or be booking
        // a load on it now.
        rows_[static_cast<std::size_t>(index.row())] =
            area_.table().update(recnoAt(index.row()), [&](dbf::Record& record) {
                // A column's own write function replaces the whole field handling below, and its
                // result decides whether the edit is accepted.
                if (column.write)
                    return stored = column.write(record, value);
                const int field = record.schema().require(column.field.toStdString());
                if (record.schema().field(field).type == dbf::FieldType::Numeric) {
                    const QString text = value.toString().trimmed();
                    bool ok = true;
                    // A cleared cell stores 0, not a blank. Text that is not a number, such as
                    // "12a", is refused before the record is touched.
                    const double number = text.isEmpty() ? 0.0 : text.toDouble(&ok);
                    if (!ok)
                        return false;
                    record.setNumber(field, number);
                } else {
                    record.setText(field, value.toString().toStdString());
                }
                return stored = true;
            });
    };
    // Without an error handler, an exception from the table goes on to the caller.
    if (errors_)
        errors_->runStep(QStringLiteral("write ") + column.field, store);
    else
        store();
    // The whole row is signalled, since other columns may be computed from this field or coloured
    // by it.
    if (stored)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return stored;
}

std::uint32_t WorkAreaModel::recnoAt(int row) const
{
    // 0 stands for no record; refresh() relies on this to skip indexes without a row.
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].recno() : 0;
}

int WorkAreaModel::rowOf(std::uint32_t recno) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].recno() == recno)
            return static_cast<int>(i);
    }
    return -1;
}

int WorkAreaModel::columnOf(const QString& field) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // The first match wins. Computed columns have an empty field name, so an empty argument
        // finds the first of them.
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Unlike refresh(), this lets go of records that no longer belong in the view, even if the
// operator is on one.
void WorkAreaModel::reload() { show(readRows()); }

void WorkAreaModel::refresh()
{
    std::vector<dbf::Record> fresh = readRows();
    // A source or a range fixes its own rows, so no record is held back for being in use.
    if (source_ || rangeFirst_ != 0) {
        show(std::move(fresh));
        return;
    }
    // The records the view is using: its current cell, its selection, an open editor.
    std::set<std::uint32_t> inUse;
    for (const QModelIndex& i : persistentIndexList()) {
        if (const std::uint32_t recno = recnoAt(i.row()); recno != 0)
            inUse.insert(recno);
    }
    std::set<std::uint32_t> shown;
    for (const dbf::Record& r : fresh)
        shown.insert(r.recno());

    // A record in use that left the view stays, read afresh, after the row that came before it.
    dbf::Table& table = area_.table();
    // The count guards the read below: a record number past the end of the table is dropped even
    // if it is in use.
    const std::uint32_t count = table.refreshCount();
    std::vector<dbf::Record> rows;
    std::size_t next = 0; // the next fresh row to take
    for (const dbf::Record& old : rows_) {
        const std::uint32_t recno = old.recno();
        // With old rows 1, 2, 3, 4, fresh rows 1, 3, 4, 5 and record 2 in use, the walk takes 1,
        // reads 2 again, takes 3 and 4, and the loop at the end adds 5.
        if (shown.contains(recno)) {
            // Taking rows up to the shared record keeps the fresh order and brings in new rows on
            // the way. If the order changed from 1, 2 to 2, 1, record 1 takes both and nothing is
            // left for record 2, so no row appears twice.
            while (next < fresh.size()) {
                const bool reached = fresh[next].recno() == recno;
                rows.push_back(std::move(fresh[next++]));
                if (reached)
                    break;
            }
        } else if (inUse.contains(recno) && recno <= count) {
            rows.push_back(table.read(recno));
        }
    }
    for (; next < fresh.size(); ++next)
        rows.push_back(std::move(fresh[next]));
    show(std::move(rows));
}

void WorkAreaModel::show(std::vector<dbf::Record> fresh)
{
    // The same records in the same order leave the layout alone, and indexes and open editors need
    // no attention.
    bool sameRows = fresh.size() == rows_.size();
    for (std::size_t i = 0; sameRows && i < fresh.size(); ++i)
        sameRows = fresh[i].recno() == rows_[i].recno();

    if (sameRows) {
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            // Comparing the stored bytes keeps an unchanged row from being signalled, so a
            // periodic refresh does not redraw the whole grid.
            if (fresh[i].bytes() != rows_[i].bytes()) {
                rows_[i] = std::move(fresh[i]);
                const int row = static_cast<int>(i);
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
        }
        return;
    }

    // Rows came, went or moved: keep every persistent index on its record.
    emit layoutAboutToBeChanged();
    std::map<std::uint32_t, int> newRow;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        newRow[fresh[i].recno()] = static_cast<int>(i);
    // recnoAt() looks up the old positions in rows_, so the new places must be worked out before
    // rows_ is replaced.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& i : old) {
        const auto it = newRow.find(recnoAt(i.row()));
        // A record that is gone gets an invalid index, which makes the view drop it from its
        // selection or current cell.
        moved.push_back(it == newRow.end() ? QModelIndex() : createIndex(it->second, i.column()));
    }
    rows_ = std::move(fresh);
    // The two lists must match entry by entry, and the change must come before layoutChanged(),
    // when views start using their indexes again.
    changePersistentIndexList(old, moved);
    emit layoutChanged();
}

} // namespace mixyard

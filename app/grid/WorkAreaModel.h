#pragma once

#include "GridColumn.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace tables {
class WorkArea;
}

namespace mixyard {

class ErrorHandler;

// The one table model behind every grid: the visible records of a work area in its active order
// (or a fixed range of record numbers, as the loading queues show rows 1 to 3), with the columns
// a screen declares. Edits are written to the table at once, each into the record as the file
// holds it then. reload() and refresh() re-read the table and leave the current row, the
// selection and an open editor on their records: unchanged rows are left alone, and rows that
// moved keep their persistent indexes.
class WorkAreaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    WorkAreaModel(tables::WorkArea& area, std::vector<GridColumn> columns, ErrorHandler* errors = nullptr,
                  QObject* parent = nullptr);

    tables::WorkArea& area() const { return area_; }
    const std::vector<GridColumn>& columns() const { return columns_; }

    // Shows records first..last (1-based, inclusive) whether deleted or not, instead of the
    // visible records of the active order.
    void setRecordRange(std::uint32_t first, std::uint32_t last);
    // Rows that `source` builds from the area (a grouped result set, as the truck list shows)
    // instead of the area's records. Such rows carry their own layout and their own numbers
    // (1, 2, ... in the order given) and are never written back: no cell is editable.
    using RowSource = std::function<std::vector<dbf::Record>(tables::WorkArea&)>;
    void setRowSource(RowSource source);
    // A style for whole rows, under the columns' own styles.
    void setRowStyle(std::function<CellStyle(const dbf::RecordView&)> style);
    // Makes a column editable or read-only from now on (a screen whose mode decides it).
    void setColumnEditable(int column, bool editable);
    // Colours and font of a column's header text.
    void setHeaderStyle(int column, CellStyle style);
    // Redraws every cell: the style hooks depend on something outside the records.
    void restyle();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    std::uint32_t recnoAt(int row) const;
    int rowOf(std::uint32_t recno) const; // -1 when the record is not shown
    const dbf::Record& record(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    int columnOf(const QString& field) const;

    // Re-reads the rows from the table after this program changed it.
    void reload();
    // Re-reads the rows after other workstations may have changed the table (the two-second
    // refresh). Besides what reload() keeps, a record that the view is using (its current cell,
    // its selection, an open editor) stays on view when another workstation has deleted it, so
    // that the refresh never takes the operator's row away; it goes at the next re-read once it
    // is no longer in use.
    void refresh();

    // The text a cell shows.
    QString displayText(const dbf::RecordView& record, const GridColumn& column) const;

private:
    std::vector<dbf::Record> readRows() const;
    // Shows `fresh` in place of the rows shown; persistent indexes stay on their records.
    void show(std::vector<dbf::Record> fresh);

    tables::WorkArea& area_;
    std::vector<GridColumn> columns_;
    ErrorHandler* errors_;
    std::vector<dbf::Record> rows_;
    std::uint32_t rangeFirst_ = 0;
    std::uint32_t rangeLast_ = 0;
    std::function<CellStyle(const dbf::RecordView&)> rowStyle_;
    std::vector<CellStyle> headerStyles_;
    RowSource source_;
};

} // namespace mixyard

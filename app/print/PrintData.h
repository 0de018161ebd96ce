#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace dbf {
class Record;
}

namespace tables {
class WorkArea;
}

namespace mixyard::print {

// One record's values by field name (upper case): QString for text, double for numbers
// (invalid QVariant for a blank number), QDate for dates.
using FieldValues = QHash<QString, QVariant>;

// What a layout is run over: the records, the program-wide values that the caller set for it
// (by their names: lube_total, 결재33, ...), the basic settings record HOCHING, the data texts
// of the charts by their table's name (GRAPH1, GRAPH2; see ChartText.h) and the plant's
// identity by its names (name, address, ...; the printer adds it, see LayoutPrinter.h).
struct PrintData {
    std::vector<FieldValues> records;
    QHash<QString, QVariant> values;
    FieldValues settings;
    QHash<QString, QString> charts;
    QHash<QString, QString> identity;
};

// The values of one record; every field of its table is present.
FieldValues recordValues(const dbf::Record& record);
// The values of the area's current record; every field of the table is present.
FieldValues currentValues(tables::WorkArea& area);
// Record 1 of a one-record table (a print buffer or HOCHING); the fields with blank values when
// the table is empty. The area's record pointer is left where it was.
FieldValues firstRecord(tables::WorkArea& area);
// The visible records of the area in its active order; the record pointer is left where it was.
std::vector<FieldValues> visibleRecords(tables::WorkArea& area);

} // namespace mixyard::print

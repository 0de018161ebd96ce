#pragma once

#include "tables/Catalog.h"

#include <string>
#include <vector>

namespace dbf {
class Table;
}

namespace headoffice {

// One table of the working folder as head office keeps it: the dBASE table's fields as columns
// (a memo field is not carried), behind the plant, the day for the day files, the record number
// and the record's deletion mark. Rows are keyed by plant, day and `key` (a ticket number, an
// order code) or by plant and `key` (a master record's code).
struct ExportedTable {
    const tables::TableDef* def;
    std::string name; // the database table, the dBASE file's name in lower case
    std::string key;  // the key field, in lower case
    bool daily;

    std::vector<dbf::FieldDef> columns() const; // the carried fields
    std::string qualified() const { return "mixyard." + name; }
    std::string incoming() const { return "pg_temp.in_" + name; }
};

const ExportedTable& ticketsTable();
const ExportedTable& ordersTable();
const std::vector<ExportedTable>& masterTables();
const std::vector<const ExportedTable*>& allTables();

// A table file read for export: its rows in COPY text format, one per key, and a fingerprint of
// its fields and records that tells whether anything changed since the last export.
struct ReadTable {
    std::string copyText;
    std::string fingerprint;
    int rows = 0;
};

// Reads `table` (opened shared) into rows behind the given leading values (plant, and the day for a
// day file). A key held by a live record and by records carrying the deletion mark is the live
// record's; a key on two live records is an error naming it, as is a record that cannot be read.
ReadTable readForExport(dbf::Table& table, const ExportedTable& as, const std::vector<std::string>& leading);

// A field's column name: its dBASE name in lower case.
std::string columnName(const std::string& fieldName);

// The fingerprint alone, as readForExport gives it, without decoding a field: what a rerun reads
// to find the files that did not change.
std::string fingerprintOf(dbf::Table& table);

// The fingerprint of a day without this file.
inline const char* noFile = "-";

} // namespace headoffice

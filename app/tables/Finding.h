#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tables {

// What a check of a working folder or of a transfer copy can find.
enum class FindingKind {
    MissingTable,       // a table of the catalogue is not there
    UnreadableHeader,   // not a whole dBASE header
    CountBeyondRecords, // the header counts records the file does not hold
    RecordsAfterCount,  // uncounted records after the counted ones: an append stopped before its count,
                        // or several whole ones behind a header that lags
    TornRecord,         // a partial record or stray bytes after the last whole record
    NoEndMark,          // the end-of-file mark after the last record is missing
    FieldLayout,        // fields differ from the catalogue or from the table a copy replaces
    DeletionFlag,       // a record's first byte is neither blank nor '*'
    UnreadableValue,    // a number, date or memo reference that cannot be read
    MemoReference,      // a memo reference to a block the memo file lacks
    StaleIndex,         // an index or tag whose keys disagree with its table, or an unreadable one
    DuplicateTicket,    // two tickets of one day carry the same number
    OrderTotals,        // an order's CH / NUGE differ from its shipped tickets
    QueueOrder,         // a queue row names an order today's schedule lacks
};

// One finding: the file, the record (0: the file as a whole) and what is wrong, in Korean.
struct Finding {
    FindingKind kind;
    std::filesystem::path file;
    std::uint32_t record = 0;
    std::string what;

    // "SODBF/SO261222.DBF: 레코드 12: ..." with the file named below `base`.
    std::string line(const std::filesystem::path& base) const;
};

// The kinds the repair mends.
bool repairable(FindingKind kind);

} // namespace tables

#pragma once

#include "Catalog.h"
#include "DayOpening.h"
#include "Finding.h"
#include "IndexCheck.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace tables {

// The folder is no working folder, or cannot be read at all.
class FolderUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A table file of the working folder as the check sees it: its layout and the index tags the
// catalogue gives it.
struct CheckedTable {
    std::filesystem::path file;
    std::vector<dbf::FieldDef> layout;
    std::vector<TagDef> tags;
    // The tags are kept only once the table has a production index (the day's schedule gets
    // its tags from the reload); otherwise the table always keeps them.
    bool tagsOnceIndexed = false;
};

// A day's schedule and ticket files as found in YEDBF and SODBF (either may be missing).
struct DayPair {
    std::string stamp; // yymmdd
    std::filesystem::path schedule;
    std::filesystem::path tickets;
};

// The integrity check of a working folder: every table file on its own, every index and tag
// against its table, and the day's meaning (ticket numbers unique in each day's file, each
// order's CH / NUGE equal to its shipped tickets, queue rows that name orders today's schedule
// lacks). Reads only; the program may be running.
class FolderCheck {
public:
    FolderCheck(std::filesystem::path workdir, DayFiles today);

    // Throws FolderUnreadable when the folder is no working folder.
    std::vector<Finding> run() const;

    // The indexes `table` keeps on disk, as the check compares them with its records and the
    // repair rebuilds them: its production index's tags with the catalogue's expressions (a
    // table the catalogue gives no tags keeps the tags its file names), and for today's
    // schedule the index files in idx\. What differs from the catalogue goes to `faults`: a
    // production index that is missing or unreadable, a tag it lacks, one it should not hold,
    // one whose stored expression differs.
    std::vector<StoredIndex> keptIndexes(const CheckedTable& table, dbf::Table& t, std::vector<Finding>& faults) const;

    // The tables of the catalogue and the day's files present, in that order.
    std::vector<CheckedTable> tables() const;
    std::vector<DayPair> days() const;
    const std::filesystem::path& workdir() const { return workdir_; }
    const DayFiles& today() const { return today_; }

private:
    void checkIndexesOf(const CheckedTable& table, std::vector<Finding>& out) const;
    void checkDays(std::vector<Finding>& out) const;

    std::filesystem::path workdir_;
    DayFiles today_;
};

// The tags of the reload in the day's schedule: J on JAN and K on CODE.
const std::vector<TagDef>& reloadScheduleTags();

} // namespace tables

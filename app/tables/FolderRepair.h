#pragma once

#include "FolderCheck.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tables {

// The program (or another one) holds the folder's tables: nothing was changed.
class RepairRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RepairOutcome {
    std::vector<std::string> changes; // each change made, one line each
    std::vector<Finding> left;        // what the check still finds afterwards
};

// Mends what can be mended without losing a record: the record count set to the whole records
// present, the end mark restored, a torn last record cut after it has been copied to a side file
// (<table>.TORN beside it), stale or damaged indexes rebuilt, order totals rebooked from their
// tickets. Every table of the folder is held exclusively while it works; when any of them is
// open elsewhere nothing is changed and RepairRefused is thrown.
class FolderRepair {
public:
    explicit FolderRepair(FolderCheck check) : check_(std::move(check)) {}

    RepairOutcome run();

private:
    FolderCheck check_;
};

// The side file that keeps what the repair cut from the end of `table`.
std::filesystem::path tornSideFile(const std::filesystem::path& table);

} // namespace tables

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

// Mends what can be mended without losing a record: a record count that runs past the file set
// to the whole records present, whole records behind a count that lagged counted again, the end
// mark restored, a torn last record or an uncounted one
// (an append stopped before its count) cut after the table store has copied it to a side file
// (<table>.tail beside it), stale or damaged indexes rebuilt, order totals rebooked from their
// tickets. Every table of the folder is held exclusively while it works; when any of them is
// open elsewhere nothing is changed and RepairRefused is thrown.
class FolderRepair {
public:
    explicit FolderRepair(FolderCheck check) : check_(std::move(check)) {}

    RepairOutcome run();

private:
    FolderCheck check_;
};

} // namespace tables

#pragma once

#include <cstdint>

namespace tables {
class Workspace;
}

namespace mixyard {
struct ProgramState;
}

namespace mixyard::reports {

// The approval boxes of the report layouts, one SEO record per layout (work area 40).
class ApprovalBoxes {
public:
    ApprovalBoxes(tables::Workspace& workspace, ProgramState& state);

    // Finds the record of the layout named in finame (blanks trimmed, letter case counting),
    // appending one with three default boxes when there is none, and sets 결재칸수 and the titles
    // of that count from it: title i of n boxes goes to 결재 n (n - i + 1). The record is left
    // current; its number is returned.
    std::uint32_t load();

private:
    tables::Workspace& workspace_;
    ProgramState& state_;
};

} // namespace mixyard::reports

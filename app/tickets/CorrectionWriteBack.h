#pragma once

#include <cstdint>

namespace tables {
class Workspace;
}

namespace mixyard {

struct ProgramState;

// What printing a corrected ticket stores: the print buffer's record replaces ticket so_pos in
// the day's ticket file and in the work list, and the ticket's volume moves from its old order
// to the first order (in the schedule's current order) with the buffer's customer, site and mix,
// or to a new order with the next order code. The ticket takes that order's code; the order
// becomes the schedule's current record (recpos).
//
// Only a ticket that counts as shipped (CHEK neither 1 nor 5) is booked: the old volume comes off
// only if the stored ticket counted, the new one goes on only if the buffer's does.
class CorrectionWriteBack {
public:
    CorrectionWriteBack(tables::Workspace& workspace, ProgramState& state) : workspace_(workspace), state_(state) {}

    // Returns the record number of the order the ticket now belongs to.
    std::uint32_t run();

private:
    std::uint32_t targetOrder(const char* scode, const char* hcode, const char* bcode) const;

    tables::Workspace& workspace_;
    ProgramState& state_;
};

} // namespace mixyard

#pragma once

#include <vector>

namespace mixyard::reports {

// The report kinds of the daily report screen; there is no kind 2.
struct ReportKind {
    int number;          // prt_chk
    const char* control; // the button's object name
    const char* button;  // its text
    const char* title;   // the title line
    const char* layout;  // finame: the layout in PRINT
};

const std::vector<ReportKind>& reportKinds();
// nullptr for a number that is no kind.
const ReportKind* reportKind(int number);

} // namespace mixyard::reports

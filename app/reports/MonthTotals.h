#pragma once

#include <QDate>

namespace tables {
class Workspace;
}

namespace mixyard::reports {

// The shipped volume of the month before a day: customers whose code begins with 2 apart.
struct MonthTotals {
    double others = 0; // tmg1
    double class2 = 0; // tmg2
};

// Sums the ticket files of days 1 to day - 1 of `day`'s month, each opened in turn in work area
// 60. A missing file counts as nothing; one that cannot be read is a ProgramError naming it.
MonthTotals monthToYesterday(tables::Workspace& workspace, const QDate& day);

} // namespace mixyard::reports

#pragma once

#include <QString>

#include <cstdint>

namespace tables {
class Workspace;
}

namespace mixyard {

struct ProgramState;

// The eight totals of the shipping screen. Volumes are kept in hundredths of a cubic metre, so
// that the sums are exact whatever the number of records.
struct DayTotals {
    std::int64_t scheduled = 0;   // Text1 "예정": sum of YE over the day's schedule
    std::int64_t shipped = 0;     // Text2 "출하": sum of CH
    std::int64_t remaining = 0;   // Text3 "잔량": the first minus the second
    std::int64_t trucks = 0;      // Text4 "차": sum of NUGE
    std::int64_t shipped1 = 0;    // Text5 "출하1": LUBE of plant 1's shipped tickets
    std::int64_t shipped2 = 0;    // Text30 "출하2": the same for plant 2
    std::int64_t trips1 = 0;      // Text16 "차1": plant 1's tickets not marked deleted (CHEK 1)
    std::int64_t trips2 = 0;      // Text31 "차2": the same for plant 2

    friend bool operator==(const DayTotals&, const DayTotals&) = default;
};

// tot_yejung without the screen: reads each of the day's files once.
//
// Tickets (CHUL_SONG): a ticket with CHEK 1 (deleted) or 5 (returned) adds nothing to the
// shipped volume; one with CHEK 1 is no trip either. The plant follows the parity of BNO
// (plantOfDigit). A ticket record with the deletion mark never counts (tickets are deleted by
// their mark CHEK; the restore mode of the schedule does not bring such records in).
//
// Schedule (CHUL_YEJUNG): records with the deletion mark count only while the workspace shows
// them (the schedule's restore mode). When `recpos` lies beyond the last record (or the record
// pointer is past the end), the pointer moves to the last record; `recpos` becomes the
// pointer's record and the pointer is left there. A work area that is not open counts as empty.
DayTotals tot_yejung(tables::Workspace& workspace, ProgramState& state);

// The boxes' formats: volumes 9999.99, counts 9999. A value wider than the format is shown in
// full rather than as a row of stars.
QString formatVolume(std::int64_t hundredths);
QString formatCount(std::int64_t count);

} // namespace mixyard

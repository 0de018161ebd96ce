#pragma once

#include "ReportKinds.h"
#include "tables/dbf/Record.h"

#include <QString>

#include <memory>
#include <vector>

namespace tables {
class Workspace;
}

namespace mixyard {
class Clock;
struct ProgramState;
}

namespace mixyard::reports {

// One column of a kind's list: its header and the result field it shows.
struct ReportColumn {
    const char* header;
    const char* field;
    const char* format; // a number's display format ("9999.99"); empty for text
};

// A kind as the screen shows it: its rows (myResult; for kind 7 the schedule copy itself), the
// list's columns, the total and its unit.
struct ReportView {
    const ReportKind* kind = nullptr;
    std::vector<ReportColumn> columns;
    std::vector<dbf::Record> rows;
    double total = 0;
    QString unit;
};

// The daily report's kinds over the work copies (openReportTables): each showing (dis_grid)
// sets the report's program-wide values, recomputes the month to yesterday, builds the kind's
// selection and, for kinds 4 and 5, feeds its chart table.
class DailyReport {
public:
    DailyReport(tables::Workspace& workspace, ProgramState& state, const Clock& clock);

    // dis_grid: throws a ProgramError for a number that is no kind, or a day file that cannot
    // be read.
    const ReportView& show(int kind);
    // Whether a kind has been shown since the report was made.
    bool anyShown() const { return shown_.kind != nullptr; }
    const ReportView& shown() const { return shown_; }
    // The records the layout of the kind last shown runs over: its selection, made again for
    // kind 6 (myResult1).
    std::vector<dbf::Record> printRecords();

private:
    std::vector<dbf::Record> build(int kind);
    void setTotals(int kind);

    tables::Workspace& workspace_;
    ProgramState& state_;
    const Clock& clock_;
    ReportView shown_;
};

} // namespace mixyard::reports

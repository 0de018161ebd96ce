#pragma once

namespace tables {
class Workspace;
}

namespace mixyard {
struct ProgramState;
}

namespace mixyard::reports {

// What the daily report screen opens: the work copies IM_SONG (area 13) of the day's ticket file
// and IM_YEJUNG (area 16, in order-code order through YEDBF\YE_IDX) of the day's schedule, both
// exclusive and rebuilt, and the chart tables and SEO, shared. The day's files are taken from
// their work areas (4, 10) when the shipping screen has them open, else opened there from
// lcsjfname and lcyjfname.
void openReportTables(tables::Workspace& workspace, const ProgramState& state);

} // namespace mixyard::reports

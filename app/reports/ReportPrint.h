#pragma once

#include "print/PrintData.h"

namespace tables {
class Workspace;
}

namespace mixyard {
struct ProgramState;
}

namespace mixyard::reports {

class DailyReport;

// What the layout of the kind last shown is run over: finame set to its layout, the approval
// boxes loaded (gul), its records, the report's values, HOCHING and the two chart texts.
// Nothing when no kind has been shown.
print::PrintData reportPrintData(DailyReport& report, tables::Workspace& workspace, ProgramState& state);

} // namespace mixyard::reports

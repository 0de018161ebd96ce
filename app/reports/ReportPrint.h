#pragma once

#include "print/LayoutStore.h"
#include "print/PrintData.h"

#include <filesystem>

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

// The kind last shown as an Excel workbook holding what its printed page holds (see
// ReportWorkbook.h); nothing when no kind has been shown.
void saveReportWorkbook(const print::LayoutStore& layouts, DailyReport& report, tables::Workspace& workspace,
                        ProgramState& state, const std::filesystem::path& file);

} // namespace mixyard::reports

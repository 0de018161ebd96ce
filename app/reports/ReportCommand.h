#pragma once

#include <QDate>
#include <QString>

#include <cstdio>
#include <filesystem>

namespace mixyard::reports {

// mixyard --workdir DIR --report KIND --date YYYY-MM-DD [--pdf OUT.pdf] [--xlsx OUT.xlsx]: the
// report of kind KIND (1, 3, 4, 5, 6, 7) over the day's ticket and schedule files of that date,
// with its month to yesterday, approval boxes and charts, into a PDF file and/or an Excel
// workbook (an empty name: none; each see CommandOutput). KIND is one digit, the date exactly
// YYYY-MM-DD within the years the day files can name. No window. Returns the exit code (2: an
// output refused, nothing written); errors go to `err`.
int printReportCommand(const std::filesystem::path& workdir, const QString& kind, const QString& date,
                       const QString& out, std::FILE* err, const QString& xlsx = {});

} // namespace mixyard::reports

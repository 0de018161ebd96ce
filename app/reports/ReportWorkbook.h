#pragma once

#include "print/Layout.h"
#include "print/PrintData.h"

#include <QString>

#include <filesystem>

namespace mixyard::reports {

// A printed report as an Excel workbook, read off its layout so that the sheet holds what the
// page holds: the header's lines (title, range, plant, time of printing) one row each, the
// column titles over the detail band's items, one row per record, and the summary's lines.
// Numbers are written as numbers with the layout's decimals; texts as UTF-8. The file is
// written under a temporary name beside `file` and renamed into place when whole; a failure
// is a ProgramError naming the file, and leaves no partial file.
void writeReportWorkbook(const print::Layout& layout, const QString& layoutName, const QString& sheetTitle,
                         const print::PrintData& data, const std::filesystem::path& file);

} // namespace mixyard::reports

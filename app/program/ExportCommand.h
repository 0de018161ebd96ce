#pragma once

#include <QString>

#include <cstdio>

namespace mixyard {

// mixyard --export-pg CONNINFO --plant NAME [--from DATE] [--to DATE] DIR: the plant's day files
// and master tables into the head office's database (tables/export/HeadOfficeExport.h). Dates are
// YYYY-MM-DD; without them every day file of the folder is exported. Returns the exit code.
int runExportCommand(const QString& conninfo, const QString& plant, const QString& from, const QString& to,
                     const QString& dir, std::FILE* out, std::FILE* err);

} // namespace mixyard

#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace headoffice {

struct ExportRequest {
    std::string conninfo;
    std::string plant; // the name head office knows the plant by
    std::optional<std::chrono::year_month_day> from, to;
    std::filesystem::path workdir;
};

// mixyard --export-pg: copies a plant's day files (orders and tickets with their marks) and the
// master tables they name into the head office's PostgreSQL database, keyed by plant and day.
// The folder is only read, every table opened shared, so the desks never wait for it. Each day is
// one transaction that makes the database's rows of that day equal to the files (rows merged,
// rows no longer in the file removed, with the files' fingerprints): a rerun skips what did not
// change, and a run that dies leaves every day as before or as after.
// Exit 0 done, 1 a day or table could not be exported (the others were; each named on `err`),
// 2 refused before anything was sent (not a working folder, no plant, an unreadable connection
// string).
int exportToHeadOffice(const ExportRequest& request, std::FILE* out, std::FILE* err);

} // namespace headoffice

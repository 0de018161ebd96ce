#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace tables {

struct InstallOptions {
    bool demo = false;      // add a small sample set of master data
    bool overwrite = false; // write over an existing installation
};

class InstallRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lays out a fresh working folder: every data folder, the templates, the queues, the print
// buffers, the settings record, the master tables with their index tags, the default printed
// layouts in PRINT\ and a config.chu for one plant with no port opened. Throws InstallRefused
// when the folder already holds an installation and `overwrite` is not set.
void installWorkingFolder(const std::filesystem::path& dir, const InstallOptions& options);

// The demo's day: a few orders of the sample customers, sites and mixes in the schedule of `day`,
// so that a load can be put into a queue at once. A day that already has an order with a
// volume is left as it is. Returns the number of orders laid in.
int layDemoDay(const std::filesystem::path& dir, std::chrono::year_month_day day);

} // namespace tables

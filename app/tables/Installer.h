#pragma once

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

} // namespace tables

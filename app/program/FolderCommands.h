#pragma once

#include <cstdio>
#include <filesystem>

namespace mixyard {

// The office's commands on a working folder, run without a window and without a question:
//   Reload  the reload from the transfer folders; each step on the terminal.
//           Exit 0 done, 1 a step failed (every table replaced was put back), 2 refused (a
//           faulty copy, or a table to be replaced is held or unreadable): nothing changed.
//   Check   one line per finding. Exit 0 clean, 1 findings, 2 the folder cannot be read.
//   Repair  one line per change, then what is left. Exit 0 clean afterwards, 1 findings left,
//           2 refused (the folder is in use) or the folder cannot be read.
enum class FolderCommand { Reload, Check, Repair };

int runFolderCommand(FolderCommand command, const std::filesystem::path& dir, std::FILE* out, std::FILE* err);

} // namespace mixyard

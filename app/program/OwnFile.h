#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>

namespace mixyard {

// What stands at the path of one of the program's own small files (config.chu, ports.chu, a
// layout) before it is opened: opening a FIFO waits for a writer for ever, and a device or a
// runaway file read whole exhausts the memory. Only a regular file (a link to one included)
// of at most `maxSize` bytes is opened.
enum class OwnFileState { Missing, Regular, NotRegular, TooLarge };

OwnFileState ownFileState(const std::filesystem::path& file,
                          std::uintmax_t maxSize = std::numeric_limits<std::uintmax_t>::max());

} // namespace mixyard

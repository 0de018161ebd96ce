#pragma once

#include <filesystem>
#include <string>

namespace tables {

// The entry of `folder` named `name` in any letter case; empty when there is none. Files copied
// from another station or left by a Windows share may carry lower-case names.
std::filesystem::path findCaseless(const std::filesystem::path& folder, const std::string& name);

// The entry of `folder` named `name` in any case, or folder / name when there is none yet.
std::filesystem::path caselessPath(const std::filesystem::path& folder, const std::string& name);

} // namespace tables

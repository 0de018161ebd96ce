/*
 * Looks up a folder entry by name in any letter case, trying the exact spelling first and then
 * comparing upper-cased names.
 */
#include "CaselessName.h"

#include <cctype>

namespace tables {
namespace fs = std::filesystem;

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

fs::path findCaseless(const fs::path& folder, const std::string& name)
{
    // With the error code, a folder that cannot be opened yields no entries instead of throwing,
    // and the result is empty.
    std::error_code ec;
    if (fs::exists(folder / name, ec))
        return folder / name;
    const std::string wanted = upper(name);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (upper(entry.path().filename().string()) == wanted)
            return entry.path();
    }
    return {};
}

fs::path caselessPath(const fs::path& folder, const std::string& name)
{
    fs::path found = findCaseless(folder, name);
    return found.empty() ? folder / name : found;
}

} // namespace tables

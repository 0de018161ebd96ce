/*
 * Classifies what stands at a path, following links, without opening it.
 */
#include "OwnFile.h"

#include <system_error>

namespace mixyard {

OwnFileState ownFileState(const std::filesystem::path& file, std::uintmax_t maxSize)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        return OwnFileState::Missing;
    if (!std::filesystem::is_regular_file(status))
        return OwnFileState::NotRegular;
    // When the size cannot be read, the file counts as Regular, whatever maxSize is.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size > maxSize ? OwnFileState::TooLarge : OwnFileState::Regular;
}

} // namespace mixyard

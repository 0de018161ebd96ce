#pragma once

#include "dbf/TextCodec.h"

#include <string>
#include <string_view>

// The character of a double-byte code of code page 949 as the platform's converter gives it, and
// for the user-defined area (C9A1-C9FE, FEA1-FEFE), which the C library refuses, the private-use
// character Windows gives it (U+E000-U+E0BB): the store takes it so on every desk. Empty for a
// code that stands for no character of the basic plane.
inline std::string referenceCharacter(unsigned char lead, unsigned char trail)
{
    if ((lead == 0xC9 || lead == 0xFE) && trail >= 0xA1 && trail <= 0xFE) {
        const unsigned p = 0xE000 + (lead == 0xC9 ? 0 : 94) + trail - 0xA1;
        return {static_cast<char>(0xE0 | (p >> 12)), static_cast<char>(0x80 | ((p >> 6) & 0x3F)),
                static_cast<char>(0x80 | (p & 0x3F))};
    }
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string out;
    if (!dbf::convertCharset(std::string_view(pair, 2), "CP949", "UTF-8", out))
        return {};
    const auto b = static_cast<unsigned char>(out.empty() ? 0 : out[0]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return out.size() == length && length <= 3 && b >= 0x80 ? out : std::string();
}

#pragma once

// The 12-byte packed decimal in which dBASE IV MDX tags keep numeric keys.
//
//   byte 0     0x34 + E, where the value is 0.d1d2d3... x 10^E (E < 0: -E zeros follow
//              the decimal point before d1)
//   byte 1     bit 7: negative; bits 6..2: count of digits stored; bit 0: always 1
//   bytes 2-11 the digits, two a byte, high nibble first, zero filled (up to 20 digits)
//
// e.g. 20.5 is 36 0D 20 50 00..., -1 is 35 85 10 00..., 0.01 is 33 05 10 00...; zero is
// 34 01 00.... We store the fewest digits that give back the same double (no leading or
// trailing zeros), so equal numbers always encode to equal bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dbf::bcd {

inline constexpr std::size_t kLength = 12;
using Bytes = std::array<std::uint8_t, kLength>;

// nullopt for a number with no such form: not finite, or a power of ten outside the
// exponent byte.
std::optional<Bytes> encode(double value);

// nullopt for bytes that are not such a number (more than 20 digits, a nibble above 9).
std::optional<double> decode(const std::uint8_t* bytes);

} // namespace dbf::bcd

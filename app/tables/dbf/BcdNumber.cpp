/*
 * Converts doubles to packed decimal keys and back, going through decimal text in both directions.
 * Encoding prints the shortest digits that round-trip and packs them two to a byte; decoding
 * rebuilds a number such as "0.205e2" and leaves the rounding to the standard parser. Neither
 * direction keeps state.
 */
#include "BcdNumber.h"

#include <charconv>
#include <cmath>
#include <string>

namespace dbf::bcd {

namespace {

constexpr int kExponentBias = 0x34;
// 2 * (12 - 2) = 20 digits, since the first two bytes hold the exponent and the sign with the
// count.
constexpr std::size_t kMaxDigits = 2 * (kLength - 2);

} // namespace

std::optional<Bytes> encode(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;

    Bytes out{};
    // Zero is stored with a digit count of 0, which the general path cannot produce because it
    // keeps at least one digit. Negative zero compares equal and gets the same bytes.
    if (value == 0.0) {
        out[0] = kExponentBias;
        out[1] = 0x01;
        return out;
    }

    // The shortest digits that read back as the same double, e.g. "2.05e+01".
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    if (ec != std::errc())
        return std::nullopt;

    std::string digits;
    const char* p = text;
    // The point is dropped: "2.05e+01" leaves the digits 205 and the exponent 1.
    for (; p != end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    if (p == end)
        return std::nullopt;
    ++p;
    bool negativeExponent = false;
    if (p != end && (*p == '+' || *p == '-'))
        negativeExponent = *p++ == '-';
    int exponent = 0;
    if (std::from_chars(p, end, exponent).ec != std::errc())
        return std::nullopt;
    if (negativeExponent)
        exponent = -exponent;

    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits.size() > kMaxDigits)
        return std::nullopt;

    // d.ddd x 10^x is 0.dddd x 10^(x+1).
    const int biased = kExponentBias + exponent + 1;
    // For 20.5 this is 0x34 + 1 + 1 = 0x36.
    if (biased < 0 || biased > 0xFF)
        return std::nullopt;

    out[0] = static_cast<std::uint8_t>(biased);
    // Three digits give 3 << 2 | 1 = 0x0D; -1 has one digit and gives 4 | 1 | 0x80 = 0x85.
    out[1] = static_cast<std::uint8_t>((digits.size() << 2) | 0x01 | (value < 0 ? 0x80 : 0x00));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const auto digit = static_cast<std::uint8_t>(digits[i] - '0');
        out[2 + i / 2] |= (i % 2 == 0) ? static_cast<std::uint8_t>(digit << 4) : digit;
    }
    return out;
}

std::optional<double> decode(const std::uint8_t* bytes)
{
    const std::size_t count = (bytes[1] >> 2) & 0x1F;
    // The five-bit count can say up to 31, which would read past the 12 bytes.
    if (count > kMaxDigits)
        return std::nullopt;

    std::string text = "0.";
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t pair = bytes[2 + i / 2];
        const int digit = (i % 2 == 0) ? (pair >> 4) : (pair & 0x0F);
        if (digit > 9)
            return std::nullopt;
        text += static_cast<char>('0' + digit);
    }
    if (count == 0)
        return 0.0;
    text += 'e';
    text += std::to_string(static_cast<int>(bytes[0]) - kExponentBias);

    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return (bytes[1] & 0x80) ? -value : value;
}

} // namespace dbf::bcd

// Reading field values straight from record bytes: numbers against from_chars, text against the
// platform's code page converter. Both getters take shortcuts for speed (a scan calls them for
// every field of every record); these cases hold the shortcuts to the slow, obvious answer.

#include "Cp949Reference.h"
#include "dbf/Record.h"
#include "dbf/TextCodec.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr int width = 20;

// A record of one field of `type`, holding `raw` padded with blanks to the field's width.
struct OneField {
    explicit OneField(std::string_view raw, dbf::FieldType type)
        : schema("T.DBF", {{"F", type, static_cast<std::uint8_t>(width), 0}}, dbf::TextCodec::cp949()),
          bytes(" " + std::string(raw) + std::string(width - raw.size(), ' '))
    {
    }
    dbf::RecordView view() const { return {schema, bytes.data(), 1}; }

    dbf::Schema schema;
    std::string bytes;
};

// What from_chars makes of the field once blanks and NULs around it and a leading '+' are gone;
// nothing when that is not a finite number that the field's places could hold.
std::optional<double> reference(std::string_view raw)
{
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\0'))
        raw.remove_prefix(1);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0'))
        raw.remove_suffix(1);
    if (raw.empty())
        return 0.0;
    if (raw.front() == '+')
        raw.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    if (ec != std::errc() || end != raw.data() + raw.size() || !std::isfinite(v) || std::fabs(v) >= 1e20)
        return std::nullopt;
    return v;
}

class FieldNumber : public ::testing::TestWithParam<std::string> {};

TEST_P(FieldNumber, ReadsAsFromCharsDoes)
{
    const std::string& raw = GetParam();
    const OneField record(raw, dbf::FieldType::Numeric);
    const auto want = reference(raw);
    if (!want) {
        EXPECT_THROW(record.view().number(0), dbf::Error) << "'" << raw << "'";
        return;
    }
    const double got = record.view().number(0);
    EXPECT_EQ(got, *want) << "'" << raw << "'";
    EXPECT_EQ(std::signbit(got), std::signbit(*want)) << "'" << raw << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Values, FieldNumber,
    ::testing::Values(
        // plain decimals as dBASE writes them
        "", "   12", "6.50", "  -3.25", "0.1", "0.3", "9999999.99", "-0", "-0.00", "+7", "5.", ".5", "-.5",
        "123456789012345", "1234567.89012345", "0.000000000000001", "999999999999999",
        // more digits than a double holds exactly, exponents: from_chars decides
        "1234567890123456", "12345678901234567890",
        "4.9786907366258517", // rounds twice if taken plainly
        "0.123456789012345678", "1e3", "-2.5E-3", "1e19", "-9.9e19",
        // values no field of 20 places can hold
        "nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e+300", "1e20", "-1e20", "1e400",
        // blanks and NULs around the number, NUL padding as other programs write it
        std::string("12\0\0", 4), std::string("\0\0 12", 5), std::string("\0", 1),
        // not numbers
        "1-2", "12 3", "-", ".", "+", "1..2", "abc", "--1", "+-", "1,5", "*****"),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FieldText, TrailingBlanksAndNulsGoLeadingOnesStay)
{
    const struct {
        std::string raw;
        std::string text;
    } cases[] = {
        {"", ""},
        {"A", "A"},
        {"  12", "  12"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"ABCDEFGH        x", "ABCDEFGH        x"},
        {"A" + std::string(width - 2, ' ') + "x", "A" + std::string(width - 2, ' ') + "x"},
        {std::string("\xB4\xEB\xC7\xD1 \0\0", 7), "대한"},
        {"\x8C\x63" "abcdef", "똠abcdef"}, // 똠: a second byte in the ASCII range
        {"12345678\x8C\x63", "12345678똠"},
        {std::string("A       \0        ", 17), "A"},
        {"\xB4\xEB\xC7\xD1\xB0\xC7\xBC\xB3\xB0\xC7\xBC\xB3\xB0\xC7\xBC\xB3\xB0\xC7\xBC\xB3", "대한건설건설건설건설"},
        // the last kept byte at each place of an eight-byte word, blanks and NULs mixed behind it
        {std::string(16, ' '), ""},
        {"x" + std::string(15, ' '), "x"},
        {"       x" + std::string(8, ' '), "       x"},
        {std::string("ABCDEFG\0        ", 16), "ABCDEFG"},
        {std::string("ABC\0 \0  ", 9), "ABC"},
        {"\xB4\xEB" + std::string(14, ' '), "대"},
        {"abcdefghijklmno" + std::string(1, ' '), "abcdefghijklmno"},
    };
    std::string scratch; // one for all cases, as a scan has: each case finds what the last left
    for (const auto& c : cases) {
        const OneField record(c.raw, dbf::FieldType::Character);
        EXPECT_EQ(record.view().text(0), c.text) << "'" << c.raw << "'";
        EXPECT_EQ(record.view().textView(0, scratch), c.text) << "'" << c.raw << "' (view)";
    }
}

// Every double-byte code, alone and between ASCII characters: as the platform converter reads it,
// or U+FFFD for the lead byte when the pair is not a character (the second byte then stands on
// its own).
TEST(Cp949Decode, EveryDoubleByteCodeAgreesWithThePlatformConverter)
{
    const dbf::TextCodec& codec = dbf::TextCodec::cp949();
    const std::string replacement = "\xEF\xBF\xBD";
    int characters = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x40; trail <= 0xFF; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            std::string want = lead != 0x80 && lead != 0xFF && trail != 0xFF
                                   ? referenceCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))
                                   : std::string();
            if (!want.empty()) {
                ++characters;
            } else {
                want = replacement + (trail < 0x80 ? std::string(1, static_cast<char>(trail)) : replacement);
            }
            ASSERT_EQ(codec.decode(pair), want) << std::hex << lead << " " << trail;
            // A blank is never a second byte, so it cannot pair with a stray first byte.
            ASSERT_EQ(codec.decode("a" + pair + " "), "a" + want + " ") << std::hex << lead << " " << trail;
        }
    }
    // The Korean code page has 17,048 characters in double bytes (including the 8,822 extra
    // syllables): a converter that knew only EUC-KR would fall far short of that.
    EXPECT_GT(characters, 17000);
    EXPECT_EQ(codec.decode("\xB4"), replacement); // a lead byte at the end
}

} // namespace

namespace {


// Other dBASE programs write Y and y for true beside T and t; N, n, F, f, ? (not yet set) and a
// blank read false.
TEST(FieldLogical, ReadsTheLettersOtherProgramsWrite)
{
    const std::pair<std::string_view, bool> cases[] = {{"T", true},  {"t", true},  {"Y", true},  {"y", true},
                                                       {"F", false}, {"f", false}, {"N", false}, {"n", false},
                                                       {"?", false}, {" ", false}};
    for (const auto& [raw, want] : cases) {
        const OneField record(raw, dbf::FieldType::Logical);
        EXPECT_EQ(record.view().logical(0), want) << "'" << raw << "'";
    }
}
// Numbers are written without printf when that is safe; every value must come out exactly as
// printf's "%*.*f" writes it (or be refused by both as too wide).
TEST(FieldNumberWriting, WritesWhatPrintfWrites)
{
    struct Layout {
        int width, decimals;
    };
    const Layout layouts[] = {{4, 0}, {5, 2}, {8, 2}, {7, 2}, {3, 1}, {10, 3}, {1, 0}, {20, 9}};
    std::vector<double> values = {0.0, -0.0, 0.004, -0.004, 0.005, 0.015, 0.125, 0.375, 1.005, 2.675, 6.0,
                                  99.99, 99.995, 100.0, -12.5, -0.5, 0.5, 1.5, 2.5, 9999.99, 12345678.9,
                                  1e12, -1e9, 4.35, 1.115, 123.456};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-20000.0, 20000.0);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::round(any(random) * 1000.0) / 1000.0); // three decimals, like typed input
    for (int i = 0; i < 5000; ++i)
        values.push_back(any(random));

    for (const auto& layout : layouts) {
        const dbf::Schema schema("T.DBF", {{"N", dbf::FieldType::Numeric, static_cast<std::uint8_t>(layout.width),
                                            static_cast<std::uint8_t>(layout.decimals)}},
                                 dbf::TextCodec::cp949());
        auto shared = std::make_shared<const dbf::Schema>(schema);
        for (const double v : values) {
            char want[512];
            int n = std::snprintf(want, sizeof want, "%*.*f", layout.width, layout.decimals, v);
            if (std::strspn(want, " -0.") == static_cast<std::size_t>(n) && std::strchr(want, '-'))
                n = std::snprintf(want, sizeof want, "%*.*f", layout.width, layout.decimals, 0.0);
            dbf::Record r(shared);
            if (n > layout.width) {
                EXPECT_THROW(r.setNumber(0, v), dbf::Error) << v;
                continue;
            }
            r.setNumber(0, v);
            ASSERT_EQ(r.view().raw(0), std::string_view(want, static_cast<std::size_t>(n)))
                << v << " in " << layout.width << "." << layout.decimals;
        }
    }
}

} // namespace

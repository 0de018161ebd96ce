#include "Cp949Reference.h"
#include "dbf/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct CodecCase {
    const char* utf8;
    std::string cp949;
};

class Cp949Text : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Cp949Text, EncodesToExactBytesAndBack)
{
    const auto& c = GetParam();
    const auto& codec = dbf::TextCodec::cp949();
    EXPECT_EQ(codec.encode(c.utf8), c.cp949);
    EXPECT_EQ(codec.decode(c.cp949), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Syllables, Cp949Text,
    ::testing::Values(CodecCase{"ABC 123", "ABC 123"},
                      CodecCase{"가", "\xB0\xA1"},
                      CodecCase{"레미콘", "\xB7\xB9\xB9\xCC\xC4\xDC"},
                      // Syllables that exist only in the extended part of 949 (EUC-KR lacks them).
                      CodecCase{"똠", "\x8C\x63"},
                      CodecCase{"햏", "\xC1\x64"},
                      CodecCase{"m³", "m\xA9\xF8"},
                      CodecCase{"(몰탈추가)", "(\xB8\xF4\xC5\xBB\xC3\xDF\xB0\xA1)"}));

TEST(Cp949Text, UnmappableAndInvalidInput)
{
    const auto& codec = dbf::TextCodec::cp949();
    EXPECT_EQ(codec.encode("a😀b"), "a?b");
    // The literal is in two pieces because \xFFb would be read as one hex escape, b being a hex
    // digit.
    EXPECT_EQ(codec.encode("a\xFF" "b"), "a?b"); // malformed UTF-8
    EXPECT_EQ(codec.decode("a\xC8"), "a\xEF\xBF\xBD"); // a lead byte cut off at the end
}

TEST(Cp949Text, FitNeverSplitsADoubleByteCharacter)
{
    const auto& codec = dbf::TextCodec::cp949();
    const std::string bytes = codec.encode("가A나다");
    // 가A나다 takes 2+1+2+2 bytes, so characters end at 2, 3, 5 and 7. Width 4 falls inside 나 and
    // gives 3; width 99 gives the whole length, 7.
    struct {
        std::size_t width, fits;
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {7, 7}, {99, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(codec.fit(bytes, c.width), c.fits) << "width " << c.width;
}

TEST(LanguageDriver, KoreanMarksAndOthers)
{
    EXPECT_EQ(&dbf::TextCodec::forLanguageDriver(0x4E), &dbf::TextCodec::cp949());
    EXPECT_EQ(&dbf::TextCodec::forLanguageDriver(0x79), &dbf::TextCodec::cp949());
    const auto& latin = dbf::TextCodec::forLanguageDriver(0x57);
    EXPECT_STREQ(latin.name(), "CP1252");
    EXPECT_EQ(latin.decode("caf\xE9"), "café");
    EXPECT_EQ(latin.encode("café"), "caf\xE9");
}

// The built-in table was generated from the platform converter once; it must still say what the
// converter says, code by code, in both directions (the user-defined area as Windows has it).
TEST(Cp949Table, EveryDoubleByteCodeAsThePlatformConverterHasIt)
{
    const auto& codec = dbf::TextCodec::cp949();
    int characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x41; trail <= 0xFE; ++trail) {
            const std::string expected = referenceCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string decoded = codec.decode(pair);
            if (expected.empty()) {
                EXPECT_EQ(decoded.substr(0, 3), "\xEF\xBF\xBD") << std::hex << lead << " " << trail;
                continue;
            }
            ++characters;
            ASSERT_EQ(decoded, expected) << std::hex << lead << " " << trail;
            EXPECT_EQ(codec.decode(codec.encode(expected)), expected) << std::hex << lead << " " << trail;
        }
    }
    EXPECT_GT(characters, 17000);
}

// Decoding one character after another through the platform converter: the reference for what the
// quick decoder gives on any bytes.
std::string decodeByCharacter(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        const std::string c = i + 1 < bytes.size() ? referenceCharacter(b, static_cast<unsigned char>(bytes[i + 1])) : "";
        if (c.empty()) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out += c;
            i += 2;
        }
    }
    return out;
}

// Texts of every length up to past the decoder's stack buffer, of ASCII runs long and short,
// Korean, and stray bytes: the decoder takes ASCII eight bytes at a time and characters from its
// table, and must come to the same text as the converter one character at a time.
TEST(Cp949Text, DecodesAnyBytesAsTheConverterCharacterByCharacter)
{
    const auto& codec = dbf::TextCodec::cp949();
    const char* const pieces[] = {"A", "0123456789abcdef", " ", "\xB4\xEB\xC7\xD1", "\x8C\x63", "\xC1\x64",
                                  "\x80", "\xFF", "\xC8", "\xA9\xF8", "(\xB8\xF4)", "1234567"};
    std::uint64_t state = 7;
    std::string scratch; // decodeView's, left longer than the next text by the one before
    for (std::size_t length = 0; length <= 800; length += 1 + length / 16) {
        std::string bytes;
        while (bytes.size() < length) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            bytes += pieces[(state >> 33) % std::size(pieces)];
        }
        for (const std::string& text : {bytes, bytes + "\xB0"}) { // the last one ends inside a character
            ASSERT_EQ(codec.decode(text), decodeByCharacter(text)) << "length " << text.size();
            ASSERT_EQ(codec.decodeView(text, scratch), decodeByCharacter(text)) << "length " << text.size();
        }
        if (length == 400)
            scratch.clear(); // and once from nothing
    }
}

} // namespace

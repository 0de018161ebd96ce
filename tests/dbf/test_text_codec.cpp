/*
 * Checks dbf::TextCodec against bytes written out by hand. The parameterised cases encode UTF-8 to
 * CP949 and decode the same bytes back, so one table row pins both directions. The later tests
 * cover input that cannot be converted, cutting at a byte width, and the choice of codec by
 * language driver number.
 */
#include "dbf/TextCodec.h"

#include <gtest/gtest.h>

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

} // namespace

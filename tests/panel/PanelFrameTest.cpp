/*
 * Checks the bytes exchanged with the panel without opening a port. rowText turns a queue row into
 * eleven characters or a reason for refusal, frameOf joins three such rows into a frame, and
 * decodeFrame and FrameReader take frames apart and find them in a stream. In the other direction,
 * PanelMessage reads letters from the text a panel sends. Expected values are literals, so a
 * layout changed alike in writing and reading still fails here.
 */
#include "panel/PanelFrame.h"
#include "panel/PanelMessage.h"

#include <gtest/gtest.h>

using namespace mixyard::panel;

namespace {

struct RowCase {
    const char* name;
    PanelRow row;
    const char* text; // nullptr: refused
    // Compared only when text is null; the two volume refusals rely on this default.
    RowProblem problem = RowProblem::VolumeOutOfRange;
};

class RowText : public testing::TestWithParam<RowCase> {};

TEST_P(RowText, IsElevenCharactersOrRefused)
{
    const RowCase& c = GetParam();
    const auto text = rowText(c.row);
    if (c.text) {
        ASSERT_TRUE(std::holds_alternative<QByteArray>(text));
        EXPECT_EQ(std::get<QByteArray>(text), QByteArray(c.text));
        EXPECT_EQ(std::get<QByteArray>(text).size(), rowTextSize);
    } else {
        ASSERT_TRUE(std::holds_alternative<RowProblem>(text));
        EXPECT_EQ(std::get<RowProblem>(text), c.problem);
    }
}

// The text is four digits of mix, three of volume in hundredths and four of truck: 9-15, 1.25 and
// 7 give 9015, 125 and 0007. In a double 0.29 * 100 is slightly below 29, so truncation would
// yield 028. A row whose first number is 0 becomes zeros before its volume or truck can be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowText,
    testing::Values(
        RowCase{"FullLoad", {12, "1-234", 6.00, "1234"}, "12346001234"},
        RowCase{"TwoCharacterTruck", {12, "1-234", 6.00, "12"}, "12346000012"},
        RowCase{"TruckTrimmedAndLastFour", {12, "1-234", 6.00, " 71234 "}, "12346001234"},
        RowCase{"HalfCubicMetre", {3, "2-210", 0.50, "5678"}, "22100505678"},
        RowCase{"ShortMixNumber", {3, "9-15", 1.25, "7"}, "90151250007"},
        RowCase{"BlankMixCode", {3, "", 2.00, "1021"}, "00002001021"},
        RowCase{"LargestVolume", {3, "1-180", 9.99, "1021"}, "11809991021"},
        RowCase{"BinaryNoise", {3, "1-180", 0.29, "1021"}, "11800291021"},
        RowCase{"ZeroVolume", {3, "1-180", 0.0, "1021"}, "11800001021"},
        RowCase{"EmptyRowWhateverItHolds", {0, "1-234", 42.0, "서울"}, "00000000000"},
        RowCase{"TenCubicMetres", {3, "1-180", 10.00, "1021"}, nullptr},
        RowCase{"JustBelowZero", {3, "1-180", -0.01, "1021"}, nullptr},
        RowCase{"KoreanTruck", {3, "1-180", 6.00, "서울"}, nullptr, RowProblem::NotAscii},
        RowCase{"KoreanMix", {3, "몰-180", 6.00, "1021"}, nullptr, RowProblem::NotAscii}),
    [](const auto& info) { return info.param.name; });

TEST(Frame, IsSeventyBytesInTheirPlaces)
{
    const QByteArray frame = frameOf({QByteArray("12346001234"), QByteArray("22100505678"), QByteArray("00000000000")});
    // The eleven zeros after row 1 are fixed, so the second row starts at offset 23. The length is
    // 1 + 4 * 11 + 24 + 1 = 70.
    const QByteArray expected = QByteArray("\x02") + "12346001234" + "00000000000" + "22100505678" + "00000000000" +
                                QByteArray(24, ' ') + "\x03";
    EXPECT_EQ(frame, expected);
    ASSERT_EQ(frame.size(), frameSize);

    const auto rows = decodeFrame(frame);
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0].mix, "1-234");
    EXPECT_EQ((*rows)[0].hundredths, 600);
    EXPECT_EQ((*rows)[0].truck, "1234");
    EXPECT_EQ((*rows)[1].mix, "2-210");
    EXPECT_EQ((*rows)[1].hundredths, 50);
    EXPECT_TRUE((*rows)[2].empty);
    // Still 70 bytes long, but the closing \x03 is replaced.
    EXPECT_FALSE(decodeFrame(frame.left(69) + "x"));
}

TEST(Frame, ReaderFindsFramesInPiecesAndDropsNoise)
{
    const QByteArray one = frameOf({QByteArray("12346001234"), QByteArray(emptyRowText), QByteArray(emptyRowText)});
    const QByteArray two = frameOf({QByteArray("22100505678"), QByteArray(emptyRowText), QByteArray(emptyRowText)});
    FrameReader reader;
    EXPECT_TRUE(reader.feed("noise" + one.left(10)).empty());
    // A frame cut short by the next one is dropped; the next is whole.
    EXPECT_TRUE(reader.feed(two.left(5)).empty());
    // The start byte of two discards the ten bytes of one held so far. The 40 bytes after two stay
    // in the reader until the last feed brings the other 30.
    const auto frames = reader.feed(two.mid(5) + one.left(40));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], two);
    const auto last = reader.feed(one.mid(40));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0], one);
}

struct MessageCase {
    const char* name;
    QByteArray received;
    bool blank;
    std::vector<PanelLetter> letters;
};

class Message : public testing::TestWithParam<MessageCase> {};

TEST_P(Message, ReadsLettersOfTheFirstTenCharacters)
{
    const MessageCase& c = GetParam();
    const PanelMessage m = PanelMessage::read(c.received);
    EXPECT_EQ(m.blank, c.blank);
    EXPECT_EQ(m.letters, c.letters);
}

using L = PanelLetter;
// Blanks at the ends are removed before ten characters are counted, so the N after five blanks and
// nine digits is the tenth, while the E after B and nine blanks is the eleventh. NulBytes gives
// its length because a plain literal would end at its first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Messages, Message,
    testing::Values(MessageCase{"Empty", "", true, {}}, MessageCase{"AllBlank", "     ", true, {}},
                    MessageCase{"OneB", "B", false, {L::Batch}},
                    MessageCase{"EitherCase", "bEn", false, {L::Batch, L::End, L::Next}},
                    MessageCase{"InTheirOrder", "NB", false, {L::Next, L::Batch}},
                    MessageCase{"Garbage", "x?\x01\xff\r\n", false, {}},
                    MessageCase{"TenthCounts", "123456789B", false, {L::Batch}},
                    MessageCase{"EleventhIgnored", "1234567890B", false, {}},
                    MessageCase{"BlanksAroundDoNotCount", "     123456789N     ", false, {L::Next}},
                    MessageCase{"InnerBlanksCount", "B         E", false, {L::Batch}},
                    MessageCase{"NulBytes", QByteArray("\0B\0", 3), false, {L::Batch}}),
    [](const auto& info) { return info.param.name; });

} // namespace

// "송장 인쇄" of the free issue screen: the question, the status text, the layout by form digit,
// printer or preview, and what is written: nothing for a free ticket, the write-back for a
// correction.

#include "FunctionRig.h"
#include "tickets/FreeIssuePrint.h"

#include <gtest/gtest.h>

#include <Qt>

#include <fstream>
#include <sstream>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using tables::area::SONG3_PRT;
using Kind = print::Output::Kind;
using Outcome = FreeIssuePrint::Outcome;

// Reads in binary, so line ends aren't converted and the comparison is exact. A file that can't be
// opened gives an empty text, not an error.
std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What is set up (form digit, print switch, correction or not, answer) and what must follow. When
// layout is nullptr, kind and status aren't checked.
struct PrintCase {
    const char* name;
    double prt;
    int printSwitch;
    bool correction;
    MessageService::Button answer;
    Outcome outcome;
    const char* layout; // nullptr: nothing printed
    Kind kind;
    const char* status;
    const char* shownBeside;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class FreeIssuePrintCase : public testing::TestWithParam<PrintCase> {};

// Ticket 12 is brought into the buffer by F4 for a correction or F3 for a re-issue, its volume is
// changed there, and run() is then asked to print it.
TEST_P(FreeIssuePrintCase, PrintsTheBufferAndWritesOnlyACorrection)
{
    const PrintCase& c = GetParam();
    FunctionRig rig;
    rig.day.set(CHUL_YEJUNG, 1, {{"CODE", 1.0}, {"YE", 30.0}, {"CH", 6.0}, {"NUGE", 1.0}});
    rig.day.append(CHUL_SONG, {{"CONO", 12.0}, {"CODE", 1.0}, {"LUBE", 6.0}, {"BNO", std::string("1")},
                               {"PRT", c.prt}, {"SAHO", std::string("대한건설(주)")}});
    rig.openList();
    // The buffer holds ticket 12, as a re-issue (printing nothing here) or a corrected issue leaves it.
    rig.state.송장인쇄 = 0;
    rig.press(1, c.correction ? Qt::Key_F4 : Qt::Key_F3);
    rig.state.송장인쇄 = c.printSwitch;
    // Counted after the key, so just the prints made by run() itself are measured.
    const std::size_t before = rig.pdf.printed().size();
    // Works on the form digit in the buffer, so it has to come after the ticket was loaded; the
    // text it returns is the one shown beside the digit.
    EXPECT_EQ(FreeIssuePrint::normaliseFormDigit(rig.day.workspace), QString::fromUtf8(c.shownBeside));
    // The volume differs from the stored 6 m3, so a write-back can be told from none.
    rig.day.set(SONG3_PRT, 1, {{"LUBE", 5.0}});
    const auto& files = rig.day.files;
    // Taken after F3 or F4, because those keys mark the ticket in the file.
    const std::string tickets = bytesOf(files.tickets), schedule = bytesOf(files.schedule);

    QStringList statuses;
    FreeIssuePrint freePrint(rig.day.workspace, rig.state, rig.answers, rig.printer, rig.errors,
                             [&](const QString& text) { statuses << text; });
    // Set to true beforehand: a print must clear it, and a refusal must leave it as it was.
    rig.state.pbsangsan = true;
    rig.answers.setNextAnswer(c.answer);
    EXPECT_EQ(freePrint.run(), c.outcome);
    EXPECT_EQ(rig.answers.last().title, QStringLiteral("종료 확인"));
    EXPECT_EQ(rig.answers.last().text, QStringLiteral("송장 인쇄 하시겠습니까?"));

    if (!c.layout) {
        EXPECT_EQ(rig.pdf.printed().size(), before);
        EXPECT_TRUE(statuses.isEmpty());
        EXPECT_TRUE(rig.state.pbsangsan);
    } else {
        ASSERT_EQ(rig.pdf.printed().size(), before + 1);
        EXPECT_EQ(rig.pdf.printed().back().layout, QString::fromLatin1(c.layout));
        EXPECT_EQ(rig.pdf.printed().back().kind, c.kind);
        EXPECT_EQ(statuses, QStringList{QString::fromUtf8(c.status)});
        EXPECT_FALSE(rig.state.pbsangsan);
    }
    // The old 6 m3 leave the order and the new 5 come in: 6 - 6 + 5 = 5. A correction answered
    // with No falls into the other branch and must leave both files alone, just like a free
    // ticket.
    if (c.correction && c.layout) {
        EXPECT_DOUBLE_EQ(rig.table(CHUL_SONG).read(1).number("LUBE"), 5);
        EXPECT_DOUBLE_EQ(rig.table(CHUL_YEJUNG).read(1).number("CH"), 5);
        EXPECT_EQ(rig.state.수정발행, 0);
    } else {
        // Byte for byte as before: a free ticket is printed only.
        EXPECT_EQ(bytesOf(files.tickets), tickets);
        EXPECT_EQ(bytesOf(files.schedule), schedule);
    }
    EXPECT_TRUE(rig.errorTexts().isEmpty()) << rig.errorTexts().join(QLatin1Char('\n')).toStdString();
}

using B = MessageService::Button;

// The form digit picks the layout: 0 gives SONG30, and 1 gives SONG31. A 5 is brought to SONG31
// too. The print switch only chooses between printer and preview, so with the switch off the
// outcome is still Printed and the status text the same.
INSTANTIATE_TEST_SUITE_P(
    Prints, FreeIssuePrintCase,
    testing::Values(
        PrintCase{"FreeOwnForm", 0, 1, false, B::Yes, Outcome::Printed, "SONG30", Kind::Printer, "자사송장 인쇄완료",
                  "자사송장"},
        PrintCase{"FreeFormDigit5IsTheOtherForm", 5, 1, false, B::Yes, Outcome::Printed, "SONG31", Kind::Printer,
                  "타사송장 인쇄완료", "타사송장"},
        PrintCase{"FreePrintOffPreview", 0, 0, false, B::Yes, Outcome::Printed, "SONG30", Kind::Preview,
                  "자사송장 인쇄완료", "자사송장"},
        PrintCase{"FreeAnsweredNo", 0, 1, false, B::No, Outcome::NotPrinted, nullptr, Kind::Printer, "", "자사송장"},
        PrintCase{"CorrectionWritesBackAndCloses", 1, 1, true, B::Yes, Outcome::PrintedAndClose, "SONG31",
                  Kind::Printer, "타사송장 인쇄완료", "타사송장"},
        PrintCase{"CorrectionAnsweredNo", 0, 1, true, B::No, Outcome::NotPrinted, nullptr, Kind::Printer, "",
                  "자사송장"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

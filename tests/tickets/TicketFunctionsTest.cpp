// The ticket functions of the ticket management screen on a small day: the questions, the marks
// in the work list and the day's ticket file, the bookings on the orders, the print buffer, the
// re-issue print, and the functions refused on tickets that no longer count as shipped.

#include "FunctionRig.h"
#include "day/DayTotals.h"
#include "tickets/TicketTexts.h"

#include <gtest/gtest.h>

#include <Qt>

#include <map>
#include <random>

namespace {

using namespace mixyard;
namespace t = texts::ticketFunctions;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using tables::area::IM_SONG;
using tables::area::SONG3_PRT;
using Button = MessageService::Button;

// Order 1 (record 1): 18 m3 by 3 trucks, tickets 1 to 3 of 6 m3 on digits 1, 2, 1 and ticket 4
// returned. Order 2 (record 2): tickets 5 (digit 9, form digit 1) and 6 (blank digit).
void fillSmallDay(FunctionRig& rig)
{
    // The orders and their tickets share these site fields, so every ticket agrees with its order
    // in SCODE, HCODE and BCODE.
    auto& day = rig.day;
    const Fields site1{{"SCODE", std::string("100001")}, {"HCODE", std::string("0012")}, {"BCODE", std::string("1-240")}};
    const Fields site2{{"SCODE", std::string("200002")}, {"HCODE", std::string("0031")}, {"BCODE", std::string("2-210")}};
    // The bookings must fit the tickets below, because the tests check the sums. Order 1 has 3 x 6
    // = 18 shipped and 30 - 18 = 12 left, without the returned ticket 4. Order 2 has 4 + 3 = 7
    // shipped and 13 left.
    Fields order1{{"CODE", 1.0}, {"YE", 30.0}, {"CH", 18.0}, {"JAN", 12.0}, {"NUGE", 3.0}};
    order1.insert(order1.end(), site1.begin(), site1.end());
    day.set(CHUL_YEJUNG, 1, order1);
    Fields order2{{"CODE", 2.0}, {"YE", 20.0}, {"CH", 7.0}, {"JAN", 13.0}, {"NUGE", 2.0}};
    order2.insert(order2.end(), site2.begin(), site2.end());
    day.append(CHUL_YEJUNG, order2);

    struct Ticket {
        double code, chek, lube, prt;
        const char* bno;
        const Fields* site;
    };
    const Ticket tickets[] = {{1, 0, 6, 0, "1", &site1}, {1, 0, 6, 0, "2", &site1}, {1, 0, 6, 0, "1", &site1},
                              {1, 5, 6, 0, "2", &site1}, {2, 0, 4, 1, "9", &site2}, {2, 0, 3, 0, " ", &site2}};
    int number = 1;
    for (const Ticket& k : tickets) {
        // The tickets are numbered in the order they are appended, so CONO is also the record
        // number that the tests pass to press().
        Fields f{{"CONO", double(number++)}, {"CODE", k.code},          {"CHEK", k.chek},
                 {"LUBE", k.lube},          {"PRT", k.prt},            {"BNO", std::string(k.bno)},
                 {"CNO", std::string("1021")}, {"CHEK_CONT", std::string(k.chek == 5 ? "회차" : "")}};
        f.insert(f.end(), k.site->begin(), k.site->end());
        day.append(CHUL_SONG, f);
    }
    // The list is opened last so that the work list takes in all six tickets. Tickets appended
    // later need another openList().
    rig.openList();
}

// One key press on one ticket, with the answer given to the question that the key brings up.
struct Step {
    int recno;
    int key;
    Button answer = Button::Yes;
};

struct FunctionCase {
    const char* name;
    std::vector<Step> steps;
    int ticket;                 // the ticket looked at afterwards
    // Order 1 starts at 18 and 3. Only a delete, a restore or a return trip moves these; the other
    // functions mark the ticket and leave the booking alone.
    double ch1, nuge1;          // order 1 afterwards
    double chek;
    // The two files are given apart because a restore leaves its mark in the work list only, while
    // the text in the day's ticket file becomes empty again.
    const char* listMark;
    const char* fileMark;
    const char* bno;
    std::vector<const char*> statuses = {};
    // A refused function still asks first, so refusals count as questions too. Only the case with
    // keys that belong to no function sets this to 0.
    int questions = -1;         // -1: one per step
    const char* printed = nullptr;
    int printSwitch = 1;
    // The 16 are tickets 1 and 3 with 6 each and ticket 5 with 4, so digit 9 counts for plant 1.
    // Moving ticket 1 away gives 10, and bringing ticket 2 over gives 22.
    double shipped1 = 16;       // plant 1's shipped volume afterwards
};

// GoogleTest finds this function by its name and parameter type and uses it to show a case.
// Without it a failure would list the raw bytes of the struct.
void PrintTo(const FunctionCase& c, std::ostream* os) { *os << c.name; }

class TicketFunctionCase : public testing::TestWithParam<FunctionCase> {};

// Plays the steps of a case on a fresh small day, then compares the order, both ticket files, the
// messages, the questions, the print and the plant volume with the table.
TEST_P(TicketFunctionCase, MarksBooksAndRefuses)
{
    const FunctionCase& c = GetParam();
    FunctionRig rig;
    fillSmallDay(rig);
    rig.state.송장인쇄 = c.printSwitch;
    for (const Step& s : c.steps) {
        // The answer has to be set before the key is pressed, because the question is asked during
        // the press.
        rig.answers.setNextAnswer(s.answer);
        rig.press(s.recno, s.key);
    }

    const dbf::Record order = rig.table(CHUL_YEJUNG).read(1);
    EXPECT_DOUBLE_EQ(order.number("CH"), c.ch1);
    EXPECT_DOUBLE_EQ(order.number("NUGE"), c.nuge1);
    // What is left must follow from the 30 ordered, so the table gives CH only. After a delete it
    // is 30 - 12 = 18.
    EXPECT_DOUBLE_EQ(order.number("JAN"), 30 - c.ch1);
    // This variable hides the namespace alias of the same name, but t:: further down still finds
    // the alias, because the lookup of a name before :: passes over variables.
    const auto t = static_cast<std::uint32_t>(c.ticket);
    const dbf::Record list = rig.table(IM_SONG).read(t);
    const dbf::Record file = rig.table(CHUL_SONG).read(t);
    EXPECT_EQ(list.number("CHEK"), c.chek);
    EXPECT_EQ(file.number("CHEK"), c.chek);
    EXPECT_EQ(list.text("CHEK_CONT"), c.listMark);
    EXPECT_EQ(file.text("CHEK_CONT"), c.fileMark);
    EXPECT_EQ(list.text("BNO"), c.bno);
    EXPECT_EQ(file.text("BNO"), c.bno);

    QStringList statuses;
    for (const char* s : c.statuses)
        statuses << QStringLiteral("status ") + QString::fromUtf8(s);
    EXPECT_EQ(rig.functionsScreen.statuses(), statuses);

    const auto& shown = rig.answers.shown();
    // An assertion that stops the test, as the loop below would otherwise pass without a word when
    // no box was shown.
    ASSERT_EQ(static_cast<int>(shown.size()), c.questions < 0 ? static_cast<int>(c.steps.size()) : c.questions);
    for (const auto& box : shown) {
        EXPECT_EQ(box.title, QString::fromUtf8(t::questionTitle));
        EXPECT_EQ(box.icon, MessageService::Icon::Question);
        EXPECT_EQ(box.defaultButton, Button::Yes);
    }

    if (c.printed) {
        ASSERT_EQ(rig.pdf.printed().size(), 1u);
        EXPECT_EQ(rig.pdf.printed().front().layout, QString::fromLatin1(c.printed));
        // A re-issue goes to the printer and not into a file.
        EXPECT_EQ(rig.pdf.printed().front().kind, print::Output::Kind::Printer);
    } else {
        EXPECT_TRUE(rig.pdf.printed().empty());
    }
    // The totals count in hundredths of a cubic metre, so 16 is compared as 1600.
    EXPECT_EQ(tot_yejung(rig.day.workspace, rig.state).shipped1, std::llround(c.shipped1 * 100));
    EXPECT_TRUE(rig.errorTexts().isEmpty()) << rig.errorTexts().join(QLatin1Char('\n')).toStdString();
}

// Short names keep each case in the table below readable.
const int Del = Qt::Key_Delete, Ins = Qt::Key_Insert, F2 = Qt::Key_F2, F3 = Qt::Key_F3, F4 = Qt::Key_F4,
          F5 = Qt::Key_F5, F6 = Qt::Key_F6;

// Some rows need a second look. Deleting ticket 2 leaves plant 1 at 16, because digit 2 belongs to
// the other plant. A second delete asks again but books nothing, so CH stays at 12. Changing the
// plant twice restores digit and volume, yet the mark 4 remains. With the print switch at 0 a
// re-issue is still marked and only the print is left out.
INSTANTIATE_TEST_SUITE_P(
    Keys, TicketFunctionCase,
    testing::Values(
        FunctionCase{"Delete", {{2, Del}}, 2, 12, 2, 1, "삭제", "삭제", "2"},
        FunctionCase{"DeleteTwiceAsksButTakesOffOnce", {{1, Del}, {1, Del}}, 1, 12, 2, 1, "삭제", "삭제", "1",
                     {}, -1, nullptr, 1, 10},
        FunctionCase{"DeleteAnsweredNo", {{1, Del, Button::No}}, 1, 18, 3, 0, "", "", "1"},
        FunctionCase{"DeleteThenRestore", {{1, Del}, {1, Ins}}, 1, 18, 3, 0, "복구", "", "1"},
        FunctionCase{"RestoreNeverDeletedRefused", {{1, Ins}}, 1, 18, 3, 0, "", "", "1", {t::notDeleted}},
        FunctionCase{"RestoreTwiceGivesBackOnce", {{1, Del}, {1, Ins}, {1, Ins}}, 1, 18, 3, 0, "복구", "", "1",
                     {t::notDeleted}},
        FunctionCase{"RestoreReturnedRefused", {{4, Ins}}, 4, 18, 3, 5, "회차", "회차", "2", {t::isReturned}},
        FunctionCase{"DeleteReturnedRefused", {{4, Del}}, 4, 18, 3, 5, "회차", "회차", "2", {t::isReturned}},
        FunctionCase{"PlantChangeMovesTheVolume", {{1, F5}}, 1, 18, 3, 4, "호기", "호기", "2", {}, -1, nullptr, 1, 10},
        FunctionCase{"PlantChangeTwiceGoesBack", {{1, F5}, {1, F5}}, 1, 18, 3, 4, "호기", "호기", "1"},
        FunctionCase{"PlantChangeOfDigit2", {{2, F5}}, 2, 18, 3, 4, "호기", "호기", "1", {}, -1, nullptr, 1, 22},
        FunctionCase{"ReissueDeletedRefused", {{1, Del}, {1, F3}}, 1, 12, 2, 1, "삭제", "삭제", "1", {t::isDeleted},
                     -1, nullptr, 1, 10},
        FunctionCase{"CorrectDeletedRefused", {{1, Del}, {1, F4}}, 1, 12, 2, 1, "삭제", "삭제", "1", {t::isDeleted},
                     -1, nullptr, 1, 10},
        FunctionCase{"PlantChangeDeletedRefused", {{1, Del}, {1, F5}}, 1, 12, 2, 1, "삭제", "삭제", "1",
                     {t::isDeleted}, -1, nullptr, 1, 10},
        FunctionCase{"TangsuDeletedRefused", {{1, Del}, {1, F6}}, 1, 12, 2, 1, "삭제", "삭제", "1", {t::isDeleted},
                     -1, nullptr, 1, 10},
        FunctionCase{"ReissueReturnedRefused", {{4, F3}}, 4, 18, 3, 5, "회차", "회차", "2", {t::isReturned}},
        FunctionCase{"ReturnTripOfReturnedRefused", {{4, F2}}, 4, 18, 3, 5, "회차", "회차", "2", {t::isReturned}},
        FunctionCase{"Tangsu", {{3, F6}}, 3, 18, 3, 6, "탕수", "탕수", "1"},
        FunctionCase{"ReissuePrintsOwnForm", {{3, F3}}, 3, 18, 3, 2, "재발", "재발", "1", {}, -1, "SONG30"},
        FunctionCase{"ReissuePrintOff", {{3, F3}}, 3, 18, 3, 2, "재발", "재발", "1", {}, -1, nullptr, 0},
        FunctionCase{"ReturnTrip", {{3, F2}}, 3, 12, 2, 5, "회차", "회차", "1", {}, -1, nullptr, 1, 10},
        FunctionCase{"OtherKeyAsksNothing", {{1, Qt::Key_A}, {1, Qt::Key_F7}, {1, Qt::Key_Return}}, 1, 18, 3, 0, "",
                     "", "1", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty partner means that the digit cannot be changed to another plant.
struct PartnerCase {
    const char* bno;
    const char* partner;
};

// Digits 1 to 8 form pairs and swap within them, so a second change always leads back. Everything
// else, a blank or a letter included, has no partner, and the key must then refuse the ticket.
TEST(PlantChange, DigitsWithoutPartnerAreRefused)
{
    const PartnerCase cases[] = {{"1", "2"}, {"2", "1"}, {"3", "4"}, {"4", "3"}, {"5", "6"}, {"6", "5"}, {"7", "8"},
                                 {"8", "7"}, {"9", ""},  {"0", ""},  {" ", ""},  {"", ""},   {"x", ""}};
    for (const PartnerCase& c : cases)
        EXPECT_EQ(partnerPlantDigit(QString::fromLatin1(c.bno)), QString::fromLatin1(c.partner)) << c.bno;

    // Ticket 5 has digit 9 and ticket 6 a blank one, so both reach the refusal through the screen
    // function itself.
    for (const int ticket : {5, 6}) {
        FunctionRig rig;
        fillSmallDay(rig);
        // The whole record is compared as bytes, so a change to any field, the mark included,
        // would show.
        const std::string before = rig.table(CHUL_SONG).read(ticket).bytes();
        rig.press(ticket, F5);
        EXPECT_EQ(rig.table(CHUL_SONG).read(ticket).bytes(), before);
        EXPECT_EQ(rig.functionsScreen.statuses(),
                  QStringList{QStringLiteral("status ") + QString::fromUtf8(t::noPartnerPlant)});
    }
}

TEST(Reissue, CopiesTheTicketWithItsMarkAndPrintsItsFormDigit)
{
    FunctionRig rig;
    fillSmallDay(rig);
    rig.press(5, F3);
    const dbf::Record ticket = rig.table(CHUL_SONG).read(5);
    const dbf::Record buffer = rig.table(SONG3_PRT).read(1);
    // The fields are matched by name and not by position, so the check does not depend on the two
    // tables having the same field order. Comparing the raw contents also catches differences in
    // padding.
    for (int i = 0; i < static_cast<int>(ticket.schema().fieldCount()); ++i) {
        const std::string name = ticket.schema().field(i).name;
        EXPECT_EQ(buffer.view().raw(buffer.schema().require(name)), ticket.view().raw(i)) << name;
    }
    // The buffer already holds the new mark, so the ticket has to be marked before it is copied.
    EXPECT_EQ(buffer.text("CHEK_CONT"), "재발");
    ASSERT_EQ(rig.pdf.printed().size(), 1u);
    // The last digit of the layout comes from PRT, which is 1 on this ticket, and not from its
    // plant digit 9. Ticket 3 has PRT 0 and prints SONG30.
    EXPECT_EQ(rig.pdf.printed().front().layout, QStringLiteral("SONG31"));
    EXPECT_FALSE(rig.state.pbsangsan);
    EXPECT_EQ(rig.functionsScreen.calls, QStringList{QStringLiteral("redraw")});
}

TEST(Correction, FillsTheBufferSetsTheFlagsAndOpensTheFreeIssue)
{
    FunctionRig rig;
    fillSmallDay(rig);
    // Starts at 1 so that the 0 checked below shows that the correction turns it off.
    rig.state.임의발행 = 1;
    rig.press(3, F4);
    EXPECT_EQ(rig.state.수정발행, 1);
    EXPECT_EQ(rig.state.임의발행, 0);
    EXPECT_EQ(rig.state.so_pos, 3);
    EXPECT_EQ(rig.table(SONG3_PRT).read(1).number("CONO"), 3);
    EXPECT_EQ(rig.table(SONG3_PRT).read(1).text("CHEK_CONT"), "수정");
    // The order counts: the correction is opened first and the list is redrawn after it. Nothing
    // is printed at this point.
    EXPECT_EQ(rig.functionsScreen.calls, (QStringList{QStringLiteral("correction"), QStringLiteral("redraw")}));
    EXPECT_TRUE(rig.pdf.printed().empty());
}

// Three orders share code 5 and the first is marked deleted, so the booking has to land on record
// 2. The result must be the same whether deleted records are hidden or shown.
TEST(Booking, TakesTheFirstOrderOfTheCodeThatIsNotMarkedDeleted)
{
    for (const bool restoreMode : {false, true}) {
        FunctionRig rig;
        rig.day.set(CHUL_YEJUNG, 1, {{"CODE", 5.0}, {"CH", 10.0}, {"NUGE", 1.0}});
        rig.day.workspace.area(CHUL_YEJUNG).setDeleted(1, true);
        rig.day.append(CHUL_YEJUNG, {{"CODE", 5.0}, {"YE", 6.0}, {"CH", 6.0}, {"NUGE", 1.0}});
        rig.day.append(CHUL_YEJUNG, {{"CODE", 5.0}, {"YE", 6.0}, {"CH", 6.0}, {"NUGE", 1.0}});
        rig.day.append(CHUL_SONG, {{"CONO", 1.0}, {"CODE", 5.0}, {"LUBE", 6.0}, {"BNO", std::string("1")}});
        rig.openList();
        // In restore mode the deleted record 1 is visible and comes first, so the booking must
        // look at the mark itself. Taking 6 off record 2 leaves 0, while records 1 and 3 keep 10
        // and 6.
        rig.day.workspace.setShowDeleted(restoreMode);
        rig.press(1, Del);
        EXPECT_DOUBLE_EQ(rig.table(CHUL_YEJUNG).read(1).number("CH"), 10) << restoreMode;
        EXPECT_DOUBLE_EQ(rig.table(CHUL_YEJUNG).read(2).number("CH"), 0) << restoreMode;
        EXPECT_DOUBLE_EQ(rig.table(CHUL_YEJUNG).read(2).number("NUGE"), 0) << restoreMode;
        EXPECT_DOUBLE_EQ(rig.table(CHUL_YEJUNG).read(3).number("CH"), 6) << restoreMode;
    }
}

// With no ticket in the list each of the seven keys still asks its question, but no order, flag or
// screen may change afterwards, not even by a message.
TEST(EmptyList, EveryFunctionAsksAndDoesNothing)
{
    FunctionRig rig;
    rig.openList();
    const std::string schedule = rig.table(CHUL_YEJUNG).read(1).bytes();
    // The functions are called directly because there is no ticket whose record number could be
    // given to press().
    for (const int key : {Del, Ins, F2, F3, F4, F5, F6})
        rig.functions.del_input(key);
    EXPECT_EQ(rig.answers.shown().size(), 7u);
    EXPECT_EQ(rig.table(CHUL_YEJUNG).read(1).bytes(), schedule);
    EXPECT_TRUE(rig.functionsScreen.calls.isEmpty());
    EXPECT_EQ(rig.state.수정발행, 0);
}

// After every step each order's CH is the volume of its tickets that are neither deleted nor
// returned and NUGE their number, the two files agree on every mark, and the shipping screen's
// per-plant volumes add up to what the orders say was delivered.
void expectBooked(FunctionRig& rig, const std::string& after)
{
    // Holds, for each order code, the volume in hundredths and the number of trucks. Whole numbers
    // keep rounding errors from adding up over many steps.
    std::map<long, std::pair<long long, int>> byOrder;
    const std::uint32_t tickets = rig.count(CHUL_SONG);
    // The loop reads both files by the same record number, so their lengths have to agree first.
    ASSERT_EQ(rig.count(IM_SONG), tickets) << after;
    for (std::uint32_t n = 1; n <= tickets; ++n) {
        const dbf::Record ticket = rig.table(CHUL_SONG).read(n);
        const dbf::Record row = rig.table(IM_SONG).read(n);
        ASSERT_EQ(row.number("CHEK"), ticket.number("CHEK")) << after << " ticket " << n;
        ASSERT_EQ(row.text("BNO"), ticket.text("BNO")) << after << " ticket " << n;
        ASSERT_EQ(row.number("CODE"), ticket.number("CODE")) << after << " ticket " << n;
        const long chek = std::lround(ticket.number("CHEK"));
        auto& [volume, trucks] = byOrder[std::lround(ticket.number("CODE"))];
        // Marks 1 and 5 stand for deleted and returned. Tickets with another mark, such as 2 for a
        // re-issue or 4 for a plant change, were still delivered and count.
        if (chek != 1 && chek != 5) {
            volume += std::llround(ticket.number("LUBE") * 100);
            ++trucks;
        }
    }
    long long delivered = 0;
    for (std::uint32_t n = 1; n <= rig.count(CHUL_YEJUNG); ++n) {
        const dbf::Record order = rig.table(CHUL_YEJUNG).read(n);
        // An order without tickets gets a fresh entry of zeros here, so its CH and NUGE must be 0
        // as well. Each code may stand on one order only, since the sum belongs to the code.
        const auto& [volume, trucks] = byOrder[std::lround(order.number("CODE"))];
        ASSERT_EQ(std::llround(order.number("CH") * 100), volume) << after << " order " << n;
        ASSERT_EQ(std::lround(order.number("NUGE")), trucks) << after << " order " << n;
        delivered += volume;
    }
    const DayTotals totals = tot_yejung(rig.day.workspace, rig.state);
    // Each ticket must count for exactly one plant, whatever its digit, or the two volumes would
    // not add up to the delivered total.
    ASSERT_EQ(totals.shipped1 + totals.shipped2, delivered) << after;
    ASSERT_EQ(totals.shipped, delivered) << after;
}

// Runs random sequences of the ticket functions, mixed with new issues, and checks the books after
// every single step. This reaches combinations that the fixed cases do not list, such as a
// correction after a plant change.
TEST(TicketFunctionsProperty, OrdersHoldTheirCountedTicketsAfterEveryStep)
{
    // The first two sites are those of the small day's orders. The third differs from the first in
    // HCODE alone, so a correction can also move a ticket to a site that neither order has.
    const Fields sites[] = {
        {{"SCODE", std::string("100001")}, {"HCODE", std::string("0012")}, {"BCODE", std::string("1-240")}},
        {{"SCODE", std::string("200002")}, {"HCODE", std::string("0031")}, {"BCODE", std::string("2-210")}},
        {{"SCODE", std::string("100001")}, {"HCODE", std::string("0055")}, {"BCODE", std::string("1-240")}},
    };
    // The names are picked by the same number as the switch below, so both must keep the same
    // order.
    const char* names[] = {"issue", "delete", "restore", "re-issue", "correction", "plant change", "return trip",
                           "탕수"};
    // Fixed seeds make a failure repeatable with the same standard library. Another library may
    // draw other numbers from the same seed, as the distribution is not laid down exactly.
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        FunctionRig rig;
        fillSmallDay(rig);
        rig.state.송장인쇄 = 0;
        std::mt19937 random(seed);
        // Gives a number from 0 to n - 1, so n must be at least 1.
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        for (int step = 0; step < 60; ++step) {
            const int what = pick(8);
            const int ticket = 1 + pick(static_cast<int>(rig.count(CHUL_SONG)));
            // del_input() takes only a key and works on the current row of the list, so the ticket
            // has to be selected first.
            rig.day.workspace.area(IM_SONG).goTo(static_cast<std::uint32_t>(ticket));
            switch (what) {
            case 0: {
                const int plant = 1 + pick(2);
                const auto order = 1 + static_cast<std::uint32_t>(pick(static_cast<int>(rig.count(CHUL_YEJUNG))));
                const double code = rig.table(CHUL_YEJUNG).read(order).number("CODE");
                // The volume runs from 1.0 to 6.5 in steps of 0.5, and the digit is that of the
                // issuing plant.
                rig.setRow(plant, 1, {{"CODE", code}, {"LUBE", 1.0 + pick(12) * 0.5}, {"MOLLUBE", 0.0},
                                      {"TIME", std::string("0930")}, {"CNO", std::string("1021")},
                                      {"BNO", std::string(plant == 1 ? "1" : "2")}});
                (rig.state.*rig.plant(plant).issued)[0] = false;
                // Row 1 is used for every issue, which is why its issued flag is cleared just
                // before.
                rig.issue(plant, 1);
                // The new ticket shows once the ticket screen is opened again.
                rig.openList();
                break;
            }
            case 1: rig.functions.del_input(Del); break;
            case 2: rig.functions.del_input(Ins); break;
            case 3: rig.functions.del_input(F3); break;
            case 4: {
                rig.functions.del_input(F4);
                // The flag stays at 0 when the ticket is deleted or returned and the correction is
                // refused. There is then nothing to write back.
                if (rig.state.수정발행 != 1)
                    break;
                Fields edit = sites[pick(3)];
                // Plays the operator's changes in the buffer: another site, perhaps the same one,
                // and a volume from 0.5 to 8.0.
                edit.push_back({"LUBE", 0.5 + pick(16) * 0.5});
                rig.day.set(SONG3_PRT, 1, edit);
                rig.writeBack.run();
                // Reset by hand, or the next refused correction would look like an accepted one.
                rig.state.수정발행 = 0;
                break;
            }
            case 5: rig.functions.del_input(F5); break;
            case 6: rig.functions.del_input(F2); break;
            default: rig.functions.del_input(F6); break;
            }
            expectBooked(rig, "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + names[what] +
                                  " on ticket " + std::to_string(ticket));
            // A failed assertion ends only expectBooked(), so the test has to stop here itself.
            // Otherwise every later step would fail again on the same wrong books and bury the
            // first message.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace

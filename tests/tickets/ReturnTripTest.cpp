// Return trips, mortar additions and the return-trip issue over a real day: the queue rows they
// prepare, the order entry that follows, and the tickets issued for them.

#include "IssueRig.h"

#include "panel/PanelPorts.h"
#include "day/BatchSender.h"
#include "day/LoadingQueue.h"
#include "day/QueueScreen.h"
#include "day/QueueTexts.h"
#include "day/ReturnTexts.h"
#include "day/ReturnTrips.h"

#include <gtest/gtest.h>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using tables::area::IM_BAEHAP;
using tables::area::IM_SONG;
using Button = MessageService::Button;

QString u(const char* s) { return QString::fromUtf8(s); }

// Keeps only the status texts and drops the other calls, so the tests judge this screen by its
// messages. last() gives an empty string before the first message, so a message that never came
// fails the comparison instead of reading from an empty list.
class QueueScreenLog : public QueueScreen {
public:
    void showStatus(const QString& text) override { statuses << text; }
    void holdStatus(std::chrono::milliseconds) override {}
    void redraw() override {}
    void recomputeTotals() override {}
    void focusInputButton(const Plant&) override {}
    void focusNumberCell(const Plant&, int) override {}
    void editNumberCell(const Plant&, int, int) override {}
    void openTruckPick(const Plant&, int) override {}
    QString last() const { return statuses.isEmpty() ? QString() : statuses.back(); }
    QStringList statuses;
};

// Adds the queue, the batch sender and the return trips to the ticket rig. Each of these members
// is handed members declared before it, so their order at the end of the struct must stay. The
// constructor body fills the tables only after all of them exist.
struct ReturnRig : IssueRig {
    ReturnRig()
    {
        // Order 1: 20 m3 left; order 2: 3 m3 left; order 3: shipped in full.
        day.set(CHUL_YEJUNG, 1, {{"CODE", 1.0}, {"SAHO", std::string("대한건설(주)")}, {"HYUN", std::string("송도 아파트 신축현장")},
                                 {"BCODE", std::string("1-240")}, {"BHAP", std::string("25-240-150")},
                                 {"YE", 26.0}, {"CH", 6.0}, {"NUGE", 1.0}, {"JAN", 20.0}});
        // Orders 2 and 3 land in records 2 and 3, so an order's code is also its record number.
        // The tests count on this when they type a number as a code and then read the order back
        // with order().
        day.append(CHUL_YEJUNG, {{"CODE", 2.0}, {"SAHO", std::string("한빛토건(주)")}, {"HYUN", std::string("인천 물류센터")},
                                 {"BCODE", std::string("1-210")}, {"BHAP", std::string("25-210-120")},
                                 {"YE", 9.0}, {"CH", 6.0}, {"NUGE", 1.0}, {"JAN", 3.0}});
        day.append(CHUL_YEJUNG, {{"CODE", 3.0}, {"SAHO", std::string("서해개발")}, {"YE", 12.0}, {"CH", 12.0},
                                 {"NUGE", 2.0}, {"JAN", 0.0}});
        // Only the designs below are visible.
        for (std::uint32_t r = 1; r <= count(IM_BAEHAP); ++r)
            day.workspace.area(IM_BAEHAP).setDeleted(r, true);
        // Two designs share the ratio 1:3 so that the lookup has a choice to make, and 240 is
        // there as a value that contains a digit without being a ratio.
        day.append(IM_BAEHAP, {{"BCODE", std::string("1-240")}, {"BHCGD", std::string("240")}, {"TYPE", std::string("25-240-150")}});
        day.append(IM_BAEHAP, {{"BCODE", std::string("9-013")}, {"BHCGD", std::string("1:3")}, {"TYPE", std::string("몰탈 1:3")}});
        day.append(IM_BAEHAP, {{"BCODE", std::string("9-014")}, {"BHCGD", std::string("1:3")}, {"TYPE", std::string("몰탈 1:3 B")}});
        selectPlant(state, 1);
        // ticketedLoad() and the checks on the marks reach the work list through the workspace, so
        // it has to be open before they run.
        day.workspace.open(tables::catalog::IM_SONG);
    }

    dbf::Record row(int plantNumber, int r) { return queue.row(plant(plantNumber), r); }
    dbf::Record order(std::uint32_t recno) { return table(CHUL_YEJUNG).read(recno); }
    // Reads whatever record stands last, so a test that could pass on an older ticket must also
    // check the record count.
    dbf::Record lastTicket() { return table(CHUL_SONG).read(count(CHUL_SONG)); }

    // A ticketed load of order 1 (6.00 m3, truck 1021), in the day's tickets and the work list.
    std::uint32_t ticketedLoad()
    {
        // The load matches what order 1 already has booked, CH 6.0 and NUGE 1, so taking it off
        // again leaves that order at zero.
        const Fields fields{{"CONO", 1.0},       {"CODE", 1.0}, {"LUBE", 6.0}, {"CNO", std::string("1021")},
                            {"NAME", std::string("김철수")}, {"BNO", std::string("1")}, {"TIME", std::string("0900")}};
        const auto recno = day.append(CHUL_SONG, fields);
        // The work list is padded with empty rows until it reaches the ticket's record number. The
        // same record then means the same load in both files.
        while (count(IM_SONG) < recno)
            day.append(IM_SONG, {});
        day.set(IM_SONG, recno, fields);
        state.so_pos = static_cast<int>(recno);
        return recno;
    }

    QueueScreenLog queueScreen;
    panel::PanelPorts ports{clock, errors, [] { return std::make_unique<panel::MemoryLink>(); }};
    BatchSender sender{day.workspace, state, ports, queueScreen};
    LoadingQueue queue{day.workspace, state, answers, queueScreen, issuer, sender};
    ReturnTrips returns{day.workspace, state, queueScreen, queue, issuer, answers};
};

// rowVolume is what the queue row holds once the order is chosen: the load of 6.00, or what the
// order has left if that is less, minus the returned volume. With 20 left it is 6.00 - 1.50 =
// 4.50; with 3 left it is 3.00 - 1.00 = 2.00.
struct ReturnCase {
    const char* name;
    int order;
    double returned;
    double rowVolume;
};

class ReturnTrip : public testing::TestWithParam<ReturnCase> {};

// Follows one return trip from the prepared row through the typed order number to the ticket. The
// row holds only the fresh concrete, while the ticket and the order take fresh and returned volume
// together.
TEST_P(ReturnTrip, RowCarriesTheRestAndTheTicketTheWholeLoad)
{
    const ReturnCase& c = GetParam();
    ReturnRig rig;
    // The row starts with the traces of an earlier mortar addition, so the empty fields checked
    // below prove that prepareReturn() clears them.
    rig.setRow(1, 1, {{"MOLTAL", std::string("3")}, {"M_BCODE", std::string("9-013")}, {"M_BHAP", std::string("몰탈 1:3")}});
    rig.state.ip_pos = 1;

    rig.returns.prepareReturn(c.returned);
    EXPECT_EQ(rig.queueScreen.last(),
              u(texts::returns::returnChosenStart) + QString::number(c.returned, 'f', 2) + u(texts::returns::chosenEnd));
    const dbf::Record prepared = rig.row(1, 1);
    EXPECT_EQ(prepared.text("MOLTAL"), "") << "a return trip is no mortar addition";
    EXPECT_EQ(prepared.text("M_BCODE"), "");
    // No order is chosen yet, so the row is figured from a full load of 6.00. The limit of what
    // the order has left comes in only with takeTypedOrderNumber().
    EXPECT_DOUBLE_EQ(prepared.number("LUBE"), 6.0 - c.returned);

    ASSERT_TRUE(rig.queue.takeTypedOrderNumber(c.order));
    EXPECT_DOUBLE_EQ(rig.row(1, 1).number("LUBE"), c.rowVolume);
    EXPECT_EQ(rig.row(1, 2).number("CODE"), 0) << "no mortar row for a return trip";

    const double shippedBefore = rig.order(c.order).number("CH");
    // The truck and the time are filled in by the test, as the steps before this one only settle
    // the order and the volume.
    rig.setRow(1, 1, {{"CNO", std::string("1021")}, {"TIME", std::string("1000")}});
    rig.issue(1, 1);
    const dbf::Record ticket = rig.lastTicket();
    // For order 1 this is 4.50 + 1.50 = 6.00, and its CH goes from 6.00 to 12.00. For order 2 it
    // is 2.00 + 1.00 = 3.00, and CH goes from 6.00 to 9.00.
    EXPECT_DOUBLE_EQ(ticket.number("LUBE"), c.rowVolume + c.returned);
    EXPECT_DOUBLE_EQ(ticket.number("MOLLUBE"), c.returned);
    EXPECT_EQ(ticket.text("MOLTAL"), "");
    EXPECT_DOUBLE_EQ(rig.order(c.order).number("CH"), shippedBefore + c.rowVolume + c.returned);
}

INSTANTIATE_TEST_SUITE_P(Loads, ReturnTrip,
                         testing::Values(ReturnCase{"OnTwentyLeft", 1, 1.50, 4.50},
                                         ReturnCase{"OnThreeLeft", 2, 1.00, 2.00}),
                         [](const auto& info) { return info.param.name; });

// A mortar addition splits one truck load over two queue rows, concrete in row 1 and mortar in row
// 2, yet ends in a single ticket that carries both.
TEST(MortarAddition, RowOneWithRatioThreeGivesAMortarRowAndOneTicket)
{
    ReturnRig rig;
    rig.state.ip_pos = 1;
    const auto mix = rig.returns.mortarDesign(QLatin1Char('3'));
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->code, "9-013") << "the first 1:3 design";

    ASSERT_TRUE(rig.returns.prepareMortar(0.50, QLatin1Char('3'), *mix));
    EXPECT_EQ(rig.queueScreen.last(), u("1 호기입력중  예정(몰탈량 : 0.50(몰탈 1:3))을 선택하세요."));
    // The flags count from zero, so index 1 belongs to row 2. It is set while the row is prepared,
    // which is why issuing row 2 further down adds no ticket.
    EXPECT_TRUE(rig.state.sj1_prt[1]) << "the mortar batch issues no ticket";
    EXPECT_FALSE(rig.state.sj1_prt[0]);

    ASSERT_TRUE(rig.queue.takeTypedOrderNumber(1));
    const dbf::Record concrete = rig.row(1, 1);
    const dbf::Record mortar = rig.row(1, 2);
    // The mortar comes out of the load and not on top of it: 6.00 - 0.50 = 5.50 of concrete, and
    // the ticket adds the two up to 6.00 again.
    EXPECT_DOUBLE_EQ(concrete.number("LUBE"), 5.50);
    EXPECT_EQ(concrete.text("MOLTAL"), "3");
    EXPECT_EQ(mortar.number("CODE"), 1);
    EXPECT_EQ(mortar.text("BCODE"), "9-013");
    EXPECT_DOUBLE_EQ(mortar.number("LUBE"), 0.50);

    rig.setRow(1, 1, {{"CNO", std::string("1021")}, {"TIME", std::string("1000")}});
    const auto before = rig.count(CHUL_SONG);
    rig.issue(1, 1);
    rig.issue(1, 2); // the panel's first batch of the mortar row
    ASSERT_EQ(rig.count(CHUL_SONG), before + 1) << "one ticket for concrete and mortar";
    const dbf::Record ticket = rig.lastTicket();
    EXPECT_DOUBLE_EQ(ticket.number("LUBE"), 6.00);
    EXPECT_DOUBLE_EQ(ticket.number("MOLLUBE"), 0.50);
    EXPECT_EQ(ticket.text("MOLTAL"), "3");
    EXPECT_EQ(ticket.text("M_BCODE"), "9-013");
    EXPECT_EQ(ticket.text("M_BHAP"), "몰탈 1:3");
}

TEST(MortarAddition, DesignLookupByRatio)
{
    ReturnRig rig;
    EXPECT_FALSE(rig.returns.mortarDesign(QLatin1Char('5'))) << "no 1:5 design: the mix design form opens";
    // The digit has to match as the second part of a ratio. A search for the bare digit would find
    // the 2 in 240 and take a concrete design for mortar.
    EXPECT_FALSE(rig.returns.mortarDesign(QLatin1Char('2'))) << "240 is no ratio";
    EXPECT_TRUE(rig.returns.mortarDesign(QLatin1Char('3')));
}

// The refusal has to come before anything is written: row 2 keeps its load, row 1 gets no mortar
// mark and the flag of row 2 stays clear.
TEST(MortarAddition, RefusedWhenTheNextRowHoldsAnotherLoad)
{
    ReturnRig rig;
    rig.setRow(1, 2, {{"CODE", 2.0}, {"SAHO", std::string("한빛토건(주)")}, {"LUBE", 3.0}});
    rig.state.ip_pos = 1;

    EXPECT_FALSE(rig.returns.prepareMortar(0.50, QLatin1Char('3'), {u("몰탈 1:3"), QStringLiteral("9-013")}));

    EXPECT_EQ(rig.queueScreen.last(), QStringLiteral("1") + u(texts::returns::mortarRowTaken));
    EXPECT_EQ(rig.row(1, 2).number("CODE"), 2);
    EXPECT_DOUBLE_EQ(rig.row(1, 2).number("LUBE"), 3.0);
    EXPECT_EQ(rig.row(1, 1).text("MOLTAL"), "");
    EXPECT_FALSE(rig.state.sj1_prt[1]);
}

// Here row 2 has the same order code as row 1 and row 1 is marked for mortar, unlike the refused
// case, where row 2 held order 2. Preparing again replaces the old design 9-013 by 9-014.
TEST(MortarAddition, RowsOwnMortarRowMayBePreparedAgain)
{
    ReturnRig rig;
    rig.setRow(1, 1, {{"CODE", 1.0}, {"MOLTAL", std::string("3")}});
    rig.setRow(1, 2, {{"CODE", 1.0}, {"BCODE", std::string("9-013")}});
    rig.state.ip_pos = 1;
    EXPECT_TRUE(rig.returns.prepareMortar(1.00, QLatin1Char('4'), {u("몰탈 1:4"), QStringLiteral("9-014")}));
    EXPECT_EQ(rig.row(1, 2).text("BCODE"), "9-014");
}

// The return-trip issue: confirmation digit and the plant whose row 6 issues the ticket.
struct IssueCase {
    const char* name;
    // The digit is printed on the ticket as it is, while the plant follows from it: 3 goes to
    // plant 1 and still appears as 3 in BNO.
    int digit;
    int plant;
};

class ReturnTripIssue : public testing::TestWithParam<IssueCase> {};

// The load leaves order 1 and arrives on order 2 as a new ticket, with the old ticket marked in
// both files. The plant's own rows are not used for this; the issue goes through an extra row 6.
TEST_P(ReturnTripIssue, MovesTheLoadThroughRowSixOfThePlantTheDigitNames)
{
    const IssueCase& c = GetParam();
    ReturnRig rig;
    const auto source = rig.ticketedLoad();
    // Each plant gets a different current row, neither of them 6, so the check at the end can tell
    // whether the issue put the right one back.
    rig.state.ip_pos = 2;
    rig.state.ip_pos2 = 3;
    const dbf::Record sourceBefore = rig.order(1);
    const dbf::Record targetBefore = rig.order(2);

    ASSERT_TRUE(rig.returns.issueReturnTrip(2, QStringLiteral("1130"), c.digit));

    for (const int area : {IM_SONG, CHUL_SONG}) {
        const dbf::Record marked = rig.table(area).read(source);
        EXPECT_EQ(marked.number("CHEK"), 5);
        EXPECT_EQ(marked.text("CHEK_CONT"), "회차");
    }
    // Order 1 goes from CH 6, NUGE 1 and JAN 20 to 0, 0 and 26. Order 2 takes the whole 6.00
    // although it has only 3.00 left, so its CH goes from 6 to 12.
    EXPECT_DOUBLE_EQ(rig.order(1).number("CH"), sourceBefore.number("CH") - 6.0);
    EXPECT_DOUBLE_EQ(rig.order(1).number("NUGE"), sourceBefore.number("NUGE") - 1);
    EXPECT_DOUBLE_EQ(rig.order(1).number("JAN"), sourceBefore.number("JAN") + 6.0);
    EXPECT_DOUBLE_EQ(rig.order(2).number("CH"), targetBefore.number("CH") + 6.0);
    EXPECT_DOUBLE_EQ(rig.order(2).number("NUGE"), targetBefore.number("NUGE") + 1);

    const dbf::Record ticket = rig.lastTicket();
    // Makes sure that the last ticket is a new one and not the source ticket that was just marked.
    EXPECT_NE(rig.count(CHUL_SONG), source);
    EXPECT_EQ(ticket.number("CODE"), 2);
    EXPECT_DOUBLE_EQ(ticket.number("LUBE"), 6.0);
    EXPECT_EQ(ticket.text("CNO"), "1021");
    EXPECT_EQ(ticket.text("NAME"), "김철수");
    EXPECT_EQ(ticket.text("TIME"), "1130");
    EXPECT_EQ(ticket.text("BNO"), std::to_string(c.digit));

    const Plant& p = plant(c.plant);
    // The queue starts with five rows, so the sixth was added by the issue, and it stays in the
    // table afterwards.
    EXPECT_EQ(rig.table(p.queueArea).refreshCount(), 6u);
    EXPECT_EQ(rig.row(c.plant, 6).number("CODE"), 2);
    EXPECT_EQ(rig.table(otherPlant(p).queueArea).refreshCount(), 5u) << "the other plant's queue is untouched";
    EXPECT_EQ(rig.state.*p.currentRow, c.plant == 1 ? 2 : 3) << "the remembered row is current again";
    EXPECT_EQ(rig.queueScreen.last(), QString::number(c.plant) + u(texts::queue::issuePrinted));
}

INSTANTIATE_TEST_SUITE_P(Digits, ReturnTripIssue,
                         testing::Values(IssueCase{"Two", 2, 2}, IssueCase{"Three", 3, 1}, IssueCase{"One", 1, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(ReturnTripIssue, TimeDashIsTheClockAtIssue)
{
    ReturnRig rig;
    rig.ticketedLoad();
    // A dash stands for the current time, and the rig's clock is set to 10:15.
    ASSERT_TRUE(rig.returns.issueReturnTrip(2, QStringLiteral("-"), 1));
    EXPECT_EQ(rig.lastTicket().text("TIME"), "1015");
}

// A target that will not take the load leaves the source ticket and its order as they were.
struct RefusedCase {
    const char* name;
    int target;
    Button answer;
    bool targetDeleted = false; // deleted, and shown: the schedule is in restore mode
};

class RefusedReturnTrip : public testing::TestWithParam<RefusedCase> {};

// Each case fails for its own reason but must end in the same message, with the tickets, the
// marks, the source order and the five queue rows as before.
TEST_P(RefusedReturnTrip, ChangesNothing)
{
    const RefusedCase& c = GetParam();
    ReturnRig rig;
    const auto source = rig.ticketedLoad();
    // With deleted records shown, order 2 can still be found. The refusal must therefore come from
    // its deletion mark and not from its being hidden.
    if (c.targetDeleted) {
        rig.day.workspace.area(CHUL_YEJUNG).setDeleted(static_cast<std::uint32_t>(c.target), true);
        rig.day.workspace.setShowDeleted(true);
    }
    // The answer has to be in place before the call. It decides the case of order 3, which has
    // nothing left.
    rig.answers.setNextAnswer(c.answer);
    const auto tickets = rig.count(CHUL_SONG);
    const dbf::Record order = rig.order(1);

    EXPECT_FALSE(rig.returns.issueReturnTrip(c.target, QStringLiteral("1130"), 1));

    EXPECT_EQ(rig.queueScreen.last(), u(texts::queue::orderNotFound));
    EXPECT_EQ(rig.count(CHUL_SONG), tickets);
    EXPECT_EQ(rig.table(CHUL_SONG).read(source).number("CHEK"), 0);
    EXPECT_EQ(rig.table(IM_SONG).read(source).text("CHEK_CONT"), "");
    EXPECT_DOUBLE_EQ(rig.order(1).number("CH"), order.number("CH"));
    EXPECT_DOUBLE_EQ(rig.order(1).number("NUGE"), order.number("NUGE"));
    EXPECT_EQ(rig.table(plant(1).queueArea).refreshCount(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedReturnTrip,
                         testing::Values(RefusedCase{"NotInSchedule", 42, Button::Yes},
                                         RefusedCase{"OverScheduleNo", 3, Button::No},
                                         RefusedCase{"DeletedOrderWhileRestoring", 2, Button::Yes, true}),
                         [](const auto& info) { return info.param.name; });

TEST(ReturnTripIssue, OverScheduleYesTakesTheLoad)
{
    ReturnRig rig;
    rig.ticketedLoad();
    rig.answers.setNextAnswer(Button::Yes);
    EXPECT_TRUE(rig.returns.issueReturnTrip(3, QStringLiteral("1130"), 1));
    EXPECT_EQ(rig.lastTicket().number("CODE"), 3);
}

TEST(ReturnTripIssue, ShortQueueTableIsBroughtToSixRows)
{
    ReturnRig rig;
    rig.ticketedLoad();
    {
        // Rows 3 to 5 removed, as in a queue table written by hand.
        tables::Workspace& ws = rig.day.workspace;
        // Packing rewrites the table and needs it for itself, so the queue is opened exclusively
        // here and in the normal way again afterwards.
        tables::WorkArea& alone = ws.open(tables::area::CH_IP1, "CH_IP1", tables::catalog::CH_IP1.path(ws.workdir()),
                                          dbf::Access::Exclusive);
        // Marking only flags the rows; pack() is what removes them and brings the table from five
        // rows to two.
        for (std::uint32_t r = 3; r <= 5; ++r)
            alone.setDeleted(r, true);
        alone.table().pack();
        ws.open(tables::catalog::CH_IP1);
    }
    tables::WorkArea& queue = rig.day.workspace.area(plant(1).queueArea);
    ASSERT_EQ(queue.table().refreshCount(), 2u);

    ASSERT_TRUE(rig.returns.issueReturnTrip(2, QStringLiteral("1130"), 1));

    // The issue needs row 6 itself, so a table of two rows must grow by four and not by one.
    EXPECT_EQ(queue.table().refreshCount(), 6u);
    EXPECT_EQ(rig.lastTicket().number("CODE"), 2);
    EXPECT_DOUBLE_EQ(rig.lastTicket().number("LUBE"), 6.0);
}

} // namespace

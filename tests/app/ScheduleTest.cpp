// The day's schedule as the schedule grid keeps it: order numbers, deletion, the lookups by typed
// code, the remaining volume, the interval text and the three order moves by record position.

#include "program/ProgramState.h"
#include "ShippingDay.h"
#include "day/MixName.h"
#include "day/Schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mixyard;
using tables::area::CHUL_YEJUNG;
using tables::area::IM_BAEHAP;
using tables::area::IM_GER;

// Runs the schedule's operations against real table files in a temporary folder and reads the
// stored records back. A test puts its orders in with day.set, day.append or fill, calls an
// operation on schedule, and checks the result through schedule.order, the work area or
// positions(). CODE travels with an order when records move while the record position does not, so
// a list of CODE by position shows both moves and deletions. The schedule is built from
// day.workspace and state, so those two members must stay declared before it.
class ScheduleTest : public ::testing::Test {
protected:
    tables::WorkArea& orders() { return day.workspace.area(CHUL_YEJUNG); }

    // CODE and deletion mark of every record, by record position: "1", "3*", ...
    std::vector<std::string> positions()
    {
        std::vector<std::string> out;
        // The scan runs over the table itself, so deleted records are listed with their asterisk
        // even while the work area hides them.
        orders().table().scan([&](const dbf::RecordView& r) {
            out.push_back(std::to_string(static_cast<int>(r.number("CODE"))) + (r.deleted() ? "*" : ""));
            return true;
        });
        return out;
    }

    // Orders 1..n by record position with the given remaining volumes; `deleted` marks some.
    void fill(const std::vector<double>& remaining, const std::vector<int>& deleted = {})
    {
        // A new day already holds record 1 with CODE 1, so the first volume is set on it and the
        // others are appended. An empty list throws at at(0).
        day.set(CHUL_YEJUNG, 1, {{"JAN", remaining.at(0)}, {"YE", 10.0}});
        for (std::size_t i = 1; i < remaining.size(); ++i)
            day.append(CHUL_YEJUNG, {{"CODE", double(i + 1)}, {"JAN", remaining[i]}, {"YE", 10.0}});
        // The codes serve as record numbers here, which holds because fill numbers the appended
        // orders in step with their positions, starting from a day with one record.
        for (const int code : deleted)
            orders().setDeleted(static_cast<std::uint32_t>(code), true);
    }

    ShippingDay day;
    ProgramState state;
    Schedule schedule{day.workspace, state};
};

TEST_F(ScheduleTest, NewOrdersAreNumberedAboveEveryNumberGivenDeletedOrdersIncluded)
{
    ASSERT_EQ(positions(), (std::vector<std::string>{"1"})); // a new day: one empty order numbered 1

    const auto second = schedule.addOrder();
    EXPECT_EQ(schedule.order(second).number("CODE"), 2);
    // The new order becomes the current one in both places that keep a position: the program state
    // and the work area.
    EXPECT_EQ(state.recpos, static_cast<int>(second));
    EXPECT_EQ(orders().recno(), second);

    const auto third = schedule.addOrder();
    schedule.deleteOrder(third);
    const auto fourth = schedule.addOrder();
    // Deletion only marks record 3, so its CODE still counts as the highest number and the next
    // one is 3 + 1 = 4.
    EXPECT_EQ(schedule.order(fourth).number("CODE"), 4) << "the deleted number 3 is never given again";
    EXPECT_EQ(positions(), (std::vector<std::string>{"1", "2", "3*", "4"}));
}

TEST_F(ScheduleTest, AddingAnOrderGoesBackToRecordOrderWithDeletedOrdersHidden)
{
    fill({5, 5, 5}, {2});
    // With CODE 9 on record 1 the highest number no longer equals the record count: the added
    // order is record 4 but gets number 9 + 1 = 10.
    day.set(CHUL_YEJUNG, 1, {{"CODE", 9.0}}); // record order and number order differ
    day.workspace.setShowDeleted(true);
    schedule.useOrderNumberOrder();

    const auto added = schedule.addOrder();
    EXPECT_EQ(schedule.order(added).number("CODE"), 10);
    EXPECT_FALSE(day.workspace.showDeleted());
    EXPECT_EQ(orders().order(), "");
    // Record 2 is hidden again and the new record 4 comes last, in plain record order.
    EXPECT_EQ(orders().visibleRecords(), (std::vector<std::uint32_t>{1, 3, 4}));
}

TEST_F(ScheduleTest, DeletingInRestoreModeHidesDeletedOrdersAgain)
{
    fill({5, 5, 5}, {2});
    day.workspace.setShowDeleted(true); // restore mode ticked
    // All three records count here, the deleted one included, which proves that restore mode was
    // on before the deletion.
    ASSERT_EQ(orders().visibleCount(), 3u);

    schedule.deleteOrder(3);
    EXPECT_FALSE(day.workspace.showDeleted());
    // Both the order deleted earlier and the one deleted just now disappear.
    EXPECT_EQ(orders().visibleRecords(), (std::vector<std::uint32_t>{1}));
}

TEST_F(ScheduleTest, RestoreModeMarkDeletesAndRestores)
{
    fill({5, 5}, {2});
    // The same call works both ways: record 2 was deleted and comes back, record 1 was not and
    // gets the mark. Neither changes its position.
    schedule.toggleDeleted(2);
    schedule.toggleDeleted(1);
    EXPECT_EQ(positions(), (std::vector<std::string>{"1*", "2"}));
}

TEST_F(ScheduleTest, ShippedIsAnyDeliveryAboveZero)
{
    day.set(CHUL_YEJUNG, 1, {{"CH", 0.01}});
    day.append(CHUL_YEJUNG, {{"CODE", 2.0}, {"CH", 0.0}});
    day.append(CHUL_YEJUNG, {{"CODE", 3.0}, {"CH", -2.0}}); // corrected below nothing
    EXPECT_TRUE(schedule.isShipped(1));
    EXPECT_FALSE(schedule.isShipped(2));
    EXPECT_FALSE(schedule.isShipped(3));
    // A record number past the end answers false instead of failing, so callers may ask without
    // checking it first.
    EXPECT_FALSE(schedule.isShipped(99)) << "no such record";
}

TEST_F(ScheduleTest, TypedCustomerCodeTakesTheFirstCustomerBeginningWithIt)
{
    day.append(IM_GER, {{"GCODE", std::string("312000")}, {"GERAE", std::string("삼일이")}});
    day.append(IM_GER, {{"GCODE", std::string("120007")}, {"GERAE", std::string("일이공")}});
    day.append(IM_GER, {{"GCODE", std::string("123456")}, {"GERAE", std::string("일이삼")}});

    struct Case {
        const char* typed;
        Schedule::Lookup result;
        const char* code;
        const char* name;
    };
    // "12" fits 120007 and 123456 and takes the first, while 312000 has it in the middle and is
    // passed over. Blanks around the typed code are ignored. Empty input and a code without a
    // match ask for the form and leave the order's customer empty.
    const Case cases[] = {
        {"12", Schedule::Lookup::Taken, "120007", "일이공"},
        {" 123 ", Schedule::Lookup::Taken, "123456", "일이삼"},
        {"2", Schedule::Lookup::Taken, "200001", "우리레미콘(관납)"},
        {"", Schedule::Lookup::OpenForm, "", ""},
        {"99", Schedule::Lookup::OpenForm, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case reads record 1 afresh. takeCustomer fills the record in hand without storing
        // it, so the customer taken by one case does not show up in the next.
        dbf::Record order = schedule.order(1);
        EXPECT_EQ(schedule.takeCustomer(order, QString::fromUtf8(c.typed)), c.result);
        EXPECT_EQ(order.text("SCODE"), c.code);
        EXPECT_EQ(order.text("SAHO"), c.name);
    }
}

TEST_F(ScheduleTest, CustomerSearchFollowsTheTablesCurrentOrder)
{
    day.append(IM_GER, {{"GCODE", std::string("120007")}, {"GERAE", std::string("하나")}});
    day.append(IM_GER, {{"GCODE", std::string("123456")}, {"GERAE", std::string("가나")}});
    // By name 가나 comes before 하나, so 123456 is found first although 120007 has the lower code and
    // the earlier record.
    day.workspace.area(IM_GER).setOrder("T_SAHO");
    EXPECT_EQ(schedule.findCustomer(QStringLiteral("12"))->code, QStringLiteral("123456"));
}

TEST_F(ScheduleTest, ShippedOrderRefusesCustomerSiteAndMix)
{
    // A delivery of 6 makes the order count as shipped; the customer, site and mix fields are
    // filled so that any overwriting would show.
    day.set(CHUL_YEJUNG, 1, {{"CH", 6.0}, {"SCODE", std::string("100001")}, {"HCODE", std::string("0001")},
                             {"BCODE", std::string("1-180")}, {"BHAP", std::string("25-180-80")}});
    // The bytes of the whole record are compared, so a change to any field is noticed, not just to
    // the four set above.
    const std::string before(schedule.order(1).bytes());

    dbf::Record order = schedule.order(1);
    EXPECT_EQ(schedule.takeCustomer(order, QStringLiteral("2")), Schedule::Lookup::Refused);
    EXPECT_EQ(schedule.takeSite(order, QStringLiteral("0003")), Schedule::Lookup::Refused);
    EXPECT_EQ(order.bytes(), before);
    // takeMixByCode works on the stored record by its number, unlike the two calls above, so the
    // record is read again for the comparison.
    EXPECT_EQ(schedule.takeMixByCode(1, QStringLiteral("2-210")), Schedule::Lookup::Refused);
    EXPECT_EQ(schedule.order(1).bytes(), before);
}

TEST_F(ScheduleTest, TypedSiteCodeFillsCodeAndName)
{
    dbf::Record order = schedule.order(1);
    // Sites are matched by their beginning too: "000" takes site 0001.
    EXPECT_EQ(schedule.takeSite(order, QStringLiteral("000")), Schedule::Lookup::Taken);
    EXPECT_EQ(order.text("HCODE"), "0001");
    EXPECT_EQ(order.text("HYUN"), "송도 아파트 신축현장");
}

TEST_F(ScheduleTest, MixByCodeStoresTheNameWithoutAdmixtureAndRewritesTheDesign)
{
    tables::WorkArea& designs = day.workspace.area(IM_BAEHAP);
    // Record numbers start at 1, so 0 can stand for "not found" in the check after the loop.
    std::uint32_t design = 0;
    for (const auto recno : designs.visibleRecords())
        if (designs.table().read(recno).text("BCODE") == "1-270")
            design = recno;
    ASSERT_NE(design, 0u);
    // The design gets a name ending in admixture characters, so that its rewriting to the plain
    // name can be seen.
    day.set(IM_BAEHAP, design, {{"TYPE", std::string("25-270-150고강")}});
    day.set(CHUL_YEJUNG, 1, {{"HONHWA", std::string("이전 혼화")}});

    // The typed text is trimmed and matched by its beginning, so " 1-27 " finds 1-270. The order's
    // admixture text stays, while its mix name and the design's own TYPE both get the name without
    // admixture.
    EXPECT_EQ(schedule.takeMixByCode(1, QStringLiteral(" 1-27 ")), Schedule::Lookup::Taken);
    const dbf::Record order = schedule.order(1);
    EXPECT_EQ(order.text("BCODE"), "1-270");
    EXPECT_EQ(order.text("BHAP"), "25-270-150");
    EXPECT_EQ(order.text("HONHWA"), "이전 혼화");
    EXPECT_EQ(designs.table().read(design).text("TYPE"), "25-270-150");

    // The form's pick composes the same design with the admixture's first characters.
    const MixName picked = storeMixName(designs, design);
    EXPECT_EQ(picked.name, QStringLiteral("25-270-150고강도"));
    EXPECT_NE(picked.name, QString::fromStdString(order.text("BHAP")));

    // A code that fits no design and a null string both lead to the form.
    EXPECT_EQ(schedule.takeMixByCode(1, QStringLiteral("7-")), Schedule::Lookup::OpenForm);
    EXPECT_EQ(schedule.takeMixByCode(1, QString()), Schedule::Lookup::OpenForm);
}

TEST_F(ScheduleTest, MixNameWithoutAdmixtureKeepsBlankParts)
{
    dbf::Record design = day.workspace.area(IM_BAEHAP).table().blank();
    design.setText("BHCGD", "1:3");
    design.setText("REMK", "몰탈");
    // The name has three parts joined by hyphens. The first and last are empty here and keep two
    // blanks each, and the remark text does not enter the name.
    EXPECT_EQ(Schedule::mixNameWithoutAdmixture(design.view()), QStringLiteral("  -1:3-  "));
}

TEST_F(ScheduleTest, RemainingIsOrderedMinusDeliveredAndStored)
{
    // The stored remainder of 99 is stale on purpose: it must be replaced by 30.5 - 12.25 = 18.25.
    day.set(CHUL_YEJUNG, 1, {{"YE", 30.5}, {"CH", 12.25}, {"JAN", 99.0}});
    schedule.updateRemaining(1);
    EXPECT_DOUBLE_EQ(schedule.order(1).number("JAN"), 18.25);
    day.set(CHUL_YEJUNG, 1, {{"CH", 31.0}});
    schedule.updateRemaining(1);
    // Delivering more than ordered gives 30.5 - 31 = -0.5; the remainder is not cut off at zero.
    EXPECT_DOUBLE_EQ(schedule.order(1).number("JAN"), -0.5);
}

TEST_F(ScheduleTest, EmptyNumbersBecomeZeroOnFocusOthersStay)
{
    day.set(CHUL_YEJUNG, 1, {{"CH", 4.5}});
    // An empty number field and a stored zero are different states, so blankness is checked on the
    // field itself besides its value.
    const auto blank = [&](const char* f) {
        const dbf::Record r = schedule.order(1);
        return r.view().isBlank(r.schema().require(f));
    };
    ASSERT_TRUE(blank("YE"));
    schedule.zeroWhenEmpty(1, "YE");
    schedule.zeroWhenEmpty(1, "CH");
    EXPECT_FALSE(blank("YE"));
    EXPECT_EQ(schedule.order(1).number("YE"), 0);
    EXPECT_EQ(schedule.order(1).number("CH"), 4.5);
}

TEST(ScheduleInterval, RightAlignedNumberOfThreeCharacters)
{
    struct Case {
        const char* typed;
        std::optional<const char*> stored;
    };
    // The text is read as a number and padded to three places, so "007" loses its zeros and
    // becomes "  7". Empty input is accepted and stays empty, whereas nullopt means refused: too
    // long, not a number, or negative.
    const Case cases[] = {
        {"5", "  5"}, {" 15 ", " 15"}, {"007", "  7"}, {"999", "999"}, {"", ""}, {"  ", ""},
        {"1000", std::nullopt}, {"1a", std::nullopt}, {"-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto got = Schedule::intervalText(QString::fromUtf8(c.typed));
        // This must stop the case on a mismatch, because the comparison below dereferences the
        // expected text.
        ASSERT_EQ(got.has_value(), c.stored.has_value());
        if (got) {
            EXPECT_EQ(*got, QString::fromUtf8(*c.stored));
        }
    }
}

// The fixture of the moves: five orders by record position, 2 and 4 deleted.
TEST_F(ScheduleTest, MovesCarryDeletionMarksAndLeaveRecposAlone)
{
    // taken is a record position before the move, and after lists CODE by position with an
    // asterisk for deleted orders.
    struct Case {
        const char* name;
        std::uint32_t taken;
        bool toTop;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"bottom from the middle", 3, false, {"1", "2*", "4*", "5", "3"}},
        {"bottom from the first", 1, false, {"2*", "3", "4*", "5", "1"}},
        {"bottom of the last", 5, false, {"1", "2*", "3", "4*", "5"}},
        {"top from the middle", 3, true, {"3", "1", "2*", "4*", "5"}},
        {"top from the last", 5, true, {"5", "1", "2*", "3", "4*"}},
        {"deleted taken in restore mode", 4, false, {"1", "2*", "3", "5", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a day of its own, since a move rearranges the records the next case
        // would start from.
        ShippingDay d;
        ProgramState st;
        Schedule s{d.workspace, st};
        tables::WorkArea& a = d.workspace.area(CHUL_YEJUNG);
        for (int code = 2; code <= 5; ++code)
            d.append(CHUL_YEJUNG, {{"CODE", double(code)}, {"YE", double(code)}});
        a.setDeleted(2, true);
        a.setDeleted(4, true);
        d.workspace.setShowDeleted(true);
        // recpos names the moved order beforehand and must keep its number afterwards, even though
        // another order may then stand at that position: with 3 taken to the bottom, position 3
        // holds order 4.
        st.recpos = static_cast<int>(c.taken);

        c.toTop ? s.moveToTop(c.taken) : s.moveToBottom(c.taken);

        std::vector<std::string> got;
        a.table().scan([&](const dbf::RecordView& r) {
            got.push_back(std::to_string(static_cast<int>(r.number("CODE"))) + (r.deleted() ? "*" : ""));
            // YE was set equal to CODE except on the first order, whose YE was never filled and
            // reads as 0.
            EXPECT_EQ(r.number("YE"), r.number("CODE") == 1 ? 0 : r.number("CODE")) << "fields travel with CODE";
            return true;
        });
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(st.recpos, static_cast<int>(c.taken));
        EXPECT_FALSE(d.workspace.showDeleted());
    }
}

TEST_F(ScheduleTest, PushCompletedMovesZeroRemaindersDownAndLeavesNegativeOnesInPlace)
{
    // CODE 1..6 with JAN: 0, 5, -1.5, 0 (deleted), 0, 2.
    fill({0, 5, -1.5, 0, 0, 2}, {4});
    // Orders 1 and 5 go to the end and keep their sequence. Order 4 also has a zero remainder but
    // is deleted, so it is not collected, and the negative remainder of order 3 does not count as
    // completed.
    schedule.pushCompleted();
    EXPECT_EQ(positions(), (std::vector<std::string>{"2", "3", "4*", "6", "1", "5"}));
}

TEST_F(ScheduleTest, PushCompletedWithoutCompletedOrdersMovesNothing)
{
    fill({1, -2, 3});
    schedule.pushCompleted();
    EXPECT_EQ(positions(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(ScheduleTest, OrderNumberOrderShowsTheWholeScheduleByNumber)
{
    fill({1, 1, 1});
    schedule.moveToTop(3);
    schedule.useOrderNumberOrder();
    // After the move the records hold orders 3, 1, 2, so number order visits records 2, 3, 1 and
    // the position ends on the first of them.
    EXPECT_EQ(orders().visibleRecords(), (std::vector<std::uint32_t>{2, 3, 1}));
    EXPECT_EQ(orders().recno(), 2u);
}

} // namespace

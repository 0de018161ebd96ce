// tot_yejung over a day in the tables: the shipped and trip rules by ticket mark and plant digit,
// deleted records, and the schedule record that recpos names afterwards.

#include "program/ProgramState.h"
#include "ShippingDay.h"
#include "day/DayTotals.h"
#include "day/Plant.h"

#include <gtest/gtest.h>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;

class DayTotalsTest : public ::testing::Test {
protected:
    DayTotalsTest() { fillDay(day); }

    ShippingDay day;
    ProgramState state;
};

TEST_F(DayTotalsTest, CountsTheFixtureDay)
{
    const DayTotals t = tot_yejung(day.workspace, state);
    EXPECT_EQ(t.scheduled, 5050);  // 12 + 30.5 + 8; the deleted order's 100 left out
    EXPECT_EQ(t.shipped, 2775);    // 6 + 12.25 + 9.5
    EXPECT_EQ(t.remaining, 2275);
    EXPECT_EQ(t.trucks, 6);
    EXPECT_EQ(t.shipped1, 1225);   // 6 + 4.25 + 2: CHEK 0, 2, 4 with odd digits
    EXPECT_EQ(t.shipped2, 1250);   // 5.5 + 3 + 2.75 + 1.25: even, blank and non-digit
    EXPECT_EQ(t.trips1, 4);        // the returned ticket is a trip, the deleted one is not
    EXPECT_EQ(t.trips2, 5);
}

TEST_F(DayTotalsTest, DeletedOrdersCountWhileTheWorkspaceShowsThemMarkedTicketsNever)
{
    day.workspace.setShowDeleted(true);
    const DayTotals t = tot_yejung(day.workspace, state);
    EXPECT_EQ(t.scheduled, 15050);
    EXPECT_EQ(t.remaining, 12275);
    EXPECT_EQ(t.trucks, 6);
    EXPECT_EQ(t.shipped1, 1225);
    EXPECT_EQ(t.trips1, 4);
    EXPECT_EQ(t.shipped2, 1250);
}

TEST_F(DayTotalsTest, ATicketAppendedByAnotherWorkstationIsCounted)
{
    const DayTotals before = tot_yejung(day.workspace, state);
    {
        dbf::Table other = dbf::Table::open(day.files.tickets);
        dbf::Record r = other.blank();
        assign(r, {{"BNO", std::string("2")}, {"LUBE", 6.0}});
        other.append(r);
    }
    const DayTotals after = tot_yejung(day.workspace, state);
    EXPECT_EQ(after.shipped2, before.shipped2 + 600);
    EXPECT_EQ(after.trips2, before.trips2 + 1);
    EXPECT_EQ(after.shipped1, before.shipped1);
}

TEST_F(DayTotalsTest, WithoutTheDaysFilesEverythingIsZero)
{
    day.workspace.close(CHUL_SONG);
    day.workspace.close(CHUL_YEJUNG);
    state.recpos = 3;
    EXPECT_EQ(tot_yejung(day.workspace, state), DayTotals{});
    EXPECT_EQ(state.recpos, 3);
}

// recpos before the call, whether the last order is deleted, recpos afterwards.
struct RecposCase {
    int before;
    bool lastDeleted;
    int after;
};

class DayTotalsRecpos : public DayTotalsTest, public ::testing::WithParamInterface<RecposCase> {};

TEST_P(DayTotalsRecpos, NamesAnExistingRecordAndLeavesThePointerThere)
{
    const RecposCase c = GetParam();
    tables::WorkArea& schedule = day.workspace.area(CHUL_YEJUNG);
    if (c.lastDeleted)
        schedule.setDeleted(4, true);
    if (c.before >= 1 && c.before <= 4)
        schedule.goTo(static_cast<std::uint32_t>(c.before));
    state.recpos = c.before;

    tot_yejung(day.workspace, state);
    EXPECT_EQ(state.recpos, c.after);
    EXPECT_EQ(schedule.recno(), static_cast<std::uint32_t>(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, DayTotalsRecpos,
                         ::testing::Values(RecposCase{2, false, 2}, RecposCase{4, false, 4},
                                           RecposCase{9, false, 4},   // beyond the last record
                                           RecposCase{5, true, 2}));  // the last visible one: 3 and 4 are deleted

TEST(PlantOfDigit, OddDigitsArePlantOneEverythingElsePlantTwo)
{
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"3", 1}, {"9", 1}, {"2", 2}, {"4", 2}, {"0", 2}, {" ", 2}, {"", 2},
        {"x", 2}, {" 7", 1}, {"-3", 1}, {"12", 2}, {"21", 1},
    };
    for (const auto& [bno, expected] : cases)
        EXPECT_EQ(plantOfDigit(bno), expected) << "BNO '" << bno << "'";
}

TEST(TotalFormats, VolumesWithTwoDecimalsCountsWhole)
{
    EXPECT_EQ(formatVolume(0), "0.00");
    EXPECT_EQ(formatVolume(5), "0.05");
    EXPECT_EQ(formatVolume(2275), "22.75");
    EXPECT_EQ(formatVolume(-150), "-1.50");
    EXPECT_EQ(formatVolume(-5), "-0.05");
    EXPECT_EQ(formatVolume(1234567), "12345.67"); // wider than 9999.99: shown, not starred
    EXPECT_EQ(formatCount(12), "12");
}

} // namespace

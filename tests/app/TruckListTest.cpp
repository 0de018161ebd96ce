// The truck list's rows: trips per truck from the day's tickets.

#include "ShippingDay.h"
#include "shipping/TruckList.h"

#include <gtest/gtest.h>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;

struct Row {
    std::string cno;
    std::string name;
    double trips;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows(ShippingDay& day)
{
    std::vector<Row> out;
    std::uint32_t expectedRecno = 1;
    for (const dbf::Record& r : truckTrips(day.workspace.area(CHUL_SONG))) {
        EXPECT_EQ(r.recno(), expectedRecno++);
        out.push_back({r.text("CNO"), r.text("NAME"), r.number("회전수")});
    }
    return out;
}

TEST(TruckList, TripsPerTruckInTruckNumberOrder)
{
    ShippingDay day;
    const auto ticket = [&](const char* cno, const char* name, double chek) {
        return day.append(CHUL_SONG, {{"CNO", std::string(cno)}, {"NAME", std::string(name)}, {"CHEK", chek}});
    };
    ticket("2040", "최동욱", 0);
    ticket("1021", "김철수", 0);
    ticket("1021", "김철수", 1); // deleted ticket: no trip
    ticket("0900", "박민수", 5); // return trip: a trip
    ticket("2040", "정상훈", 3); // another driver later in the day
    ticket("3107", "강재원", 1); // only a deleted ticket: no row
    const auto marked = ticket("0900", "박민수", 0);
    day.workspace.area(CHUL_SONG).setDeleted(marked, true);

    const std::vector<Row> expected{{"0900", "박민수", 1}, {"1021", "김철수", 1}, {"2040", "정상훈", 2}};
    EXPECT_EQ(rows(day), expected);
    day.workspace.setShowDeleted(true); // the schedule's restore mode
    EXPECT_EQ(rows(day), expected);
}

TEST(TruckList, AnEmptyDayHasNoRows)
{
    ShippingDay day;
    EXPECT_TRUE(rows(day).empty());
}

} // namespace

// The truck list's rows: trips per truck from the day's tickets.

#include "ShippingDay.h"
#include "day/TruckList.h"

#include <gtest/gtest.h>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;

// The defaulted comparison covers the three fields, so comparing two vectors of rows checks names,
// trips and row order at once. Trip counts are small whole numbers, which a double holds exactly.
struct Row {
    std::string cno;
    std::string name;
    double trips;
    bool operator==(const Row&) const = default;
};

// Besides collecting the rows, this checks that the records come numbered 1, 2, 3 without a gap. A
// wrong number fails the test but the loop goes on, so the caller's comparison still runs.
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
    // This ticket has CHEK 0 and would count by that field, but its record is marked deleted.
    // Truck 0900 keeps one trip, from the CHEK 5 ticket.
    const auto marked = ticket("0900", "박민수", 0);
    day.workspace.area(CHUL_SONG).setDeleted(marked, true);

    // 2040 has two counting tickets under two drivers and shows the later one's name. 1021 loses
    // its CHEK 1 ticket and stays at 1, and 3107 drops out.
    const std::vector<Row> expected{{"0900", "박민수", 1}, {"1021", "김철수", 1}, {"2040", "정상훈", 2}};
    EXPECT_EQ(rows(day), expected);
    // With deleted records visible, the marked ticket of 0900 must still not raise its count from
    // 1 to 2.
    day.workspace.setShowDeleted(true); // the schedule's restore mode
    EXPECT_EQ(rows(day), expected);
}

TEST(TruckList, AnEmptyDayHasNoRows)
{
    ShippingDay day;
    EXPECT_TRUE(rows(day).empty());
}

// A small day for the truck views: orders 1 and 2, tickets of both plants, one deleted, one
// returned, one carrying mortar; written out of time order.
struct ViewDay {
    ViewDay()
    {
        const auto ticket = [&](double code, const char* cno, const char* name, const char* time, double chek,
                                const char* state, const char* bno, double lube) {
            day.append(CHUL_SONG, {{"CODE", code}, {"CNO", std::string(cno)}, {"NAME", std::string(name)},
                                   {"TIME", std::string(time)}, {"CHEK", chek}, {"CHEK_CONT", std::string(state)},
                                   {"BNO", std::string(bno)}, {"LUBE", lube}});
        };
        ticket(1, "1021", "김철수", "1010", 0, "", "1", 6.0);
        ticket(1, "1021", "김철수", "0910", 1, "삭제", "1", 6.0);
        ticket(2, "2040", "최동욱", "0930", 5, "회차", "2", 6.0);
        ticket(2, "2040", "최동욱", "1100", 0, "", "2", 6.0);
        ticket(1, "3107", "강재원", "0950", 0, "", "3", 6.0); // with mortar (digit 3)
    }
    ShippingDay day;
};

// The texts keep the order of the records, so comparing the result checks the sorting as well as
// the content.
std::vector<std::string> column(const std::vector<dbf::Record>& rows, const char* field)
{
    std::vector<std::string> out;
    for (const dbf::Record& r : rows)
        out.push_back(r.text(field));
    return out;
}

TEST(TruckViews, TheListCountsTripsTheViewsListEveryTicketByTime)
{
    ViewDay v;
    tables::WorkArea& tickets = v.day.workspace.area(CHUL_SONG);
    // One deleted of two: 1 trip in the list; the returned ticket is a trip.
    const std::vector<Row> expected{{"1021", "김철수", 1}, {"2040", "최동욱", 2}, {"3107", "강재원", 1}};
    EXPECT_EQ(rows(v.day), expected);

    // Unlike the trip list, this keeps the deleted ticket: 1021 has two tickets here and "총 2 회",
    // against 1 trip above. The 0910 ticket was appended second and comes first.
    const auto truck = truckTickets(tickets, QStringLiteral("1021"));
    EXPECT_EQ(column(truck, "TIME"), (std::vector<std::string>{"0910", "1010"}));
    EXPECT_EQ(column(truck, "CHEK_CONT"), (std::vector<std::string>{"삭제", ""}));
    EXPECT_EQ(tripCountText(truck.size()), QString::fromUtf8("총 2 회"));

    const auto order = orderTickets(tickets, 1);
    EXPECT_EQ(column(order, "TIME"), (std::vector<std::string>{"0910", "0950", "1010"}));
    EXPECT_EQ(column(order, "CNO"), (std::vector<std::string>{"1021", "3107", "1021"}));
    EXPECT_EQ(column(orderTickets(tickets, 2), "CHEK_CONT"), (std::vector<std::string>{"회차", ""}));
    EXPECT_TRUE(truckTickets(tickets, QStringLiteral("9999")).empty());
}

TEST(TruckViews, AHeaderClickSortsTheListAndOrdersTheTruckMaster)
{
    ViewDay v;
    std::vector<dbf::Record> list = truckTrips(v.day.workspace.area(CHUL_SONG));
    sortTruckTrips(list, true);
    // 강재원, 김철수, 최동욱 in name order.
    EXPECT_EQ(column(list, "CNO"), (std::vector<std::string>{"3107", "1021", "2040"}));
    // In number order 3107 was the third row. Sorted by name it is first and carries record number
    // 1, so the numbers follow the new row order.
    EXPECT_EQ(list.front().recno(), 1u);
    sortTruckTrips(list, false);
    EXPECT_EQ(column(list, "CNO"), (std::vector<std::string>{"1021", "2040", "3107"}));

    tables::WorkArea& trucks = v.day.workspace.area(tables::area::IM_CAR);
    // The second record is chosen so that a change of order that fell back to the first one could
    // be noticed.
    trucks.goTop();
    trucks.skip(1);
    const std::uint32_t current = trucks.recno();
    ASSERT_NE(current, 0u);
    orderTruckMaster(v.day.workspace, true);
    EXPECT_EQ(trucks.order(), "T_NAME");
    EXPECT_EQ(trucks.recno(), current) << "the current truck stays";
    orderTruckMaster(v.day.workspace, false);
    EXPECT_EQ(trucks.order(), "T_CODE");
}

} // namespace

/*
 * Checks the figures of the daily report and its month-to-yesterday sums against tickets and
 * orders of known volume. A test first writes day files into a temporary ReportFolder, then reads
 * them through a Workspace or an OpenReport, so the writing has to come before the opening.
 * show(kind) answers in two places, the returned view and the shared ProgramState, and the tests
 * compare both. What one show() leaves in the state is still there for the next on the same
 * OpenReport, so the order of calls matters, and a test that needs a fresh start opens another
 * report.
 */
#include "ReportFixture.h"

#include "app/TestApplication.h"
#include "reports/ChartFeed.h"
#include "reports/MonthTotals.h"

#include <gtest/gtest.h>

#include <fstream>

using mixyard::reports::monthToYesterday;

namespace {

// An empty list sums to 0. The fixture's volumes are whole or half cubic metres, which a double
// holds exactly, so the sums carry no rounding error.
double sumOf(const std::vector<dbf::Record>& rows, const char* field)
{
    double sum = 0;
    for (const auto& r : rows)
        sum += r.number(field);
    return sum;
}

// The first match wins, and no match gives nullptr, so callers check the result before using it.
// The pointer leads into the caller's vector and is good only while that vector lives unchanged.
const dbf::Record* rowWhere(const std::vector<dbf::Record>& rows, const char* field, const std::string& value)
{
    for (const auto& r : rows) {
        if (r.text(field) == value)
            return &r;
    }
    return nullptr;
}

} // namespace

TEST(MonthToYesterday, SumsTheShippedVolumeOfTheEarlierDaysByCustomerClass)
{
    ReportFolder folder;
    folder.writeMonth();
    // One workspace serves all the cases, so a call must also come out right after the calls
    // before it.
    tables::Workspace ws(folder.dir.path());
    struct Case {
        // The day itself is left out of its own sum: the 3rd has a file with 6 and 3 shipped, yet
        // asking for the 3rd gives just the 12 and 6 of the 1st.
        QDate day;
        double others, class2;
    } cases[] = {
        {QDate(2024, 6, 1), 0, 0},    // the first of the month: nothing before it
        {QDate(2024, 6, 2), 12, 6},   // the 1st only
        {QDate(2024, 6, 3), 12, 6},   // the 2nd has no file
        {QDate(2024, 6, 10), 18, 9},  // 1st and 3rd; the deleted and returned loads count nowhere
        {QDate(2024, 7, 10), 0, 0},   // another month's files are not read
    };
    for (const Case& c : cases) {
        // For the 10th, others is 12 + 6 = 18 and class 2 is 6 + 3 = 9. Counting the deleted and
        // the returned 6 would give 24 and 15.
        const auto totals = monthToYesterday(ws, c.day);
        EXPECT_DOUBLE_EQ(totals.others, c.others) << c.day.toString().toStdString();
        EXPECT_DOUBLE_EQ(totals.class2, c.class2) << c.day.toString().toStdString();
    }
    // The past day files are read through this area, which must be closed again when the sum is
    // done.
    EXPECT_FALSE(ws.isOpen(tables::area::PAST_TICKETS));
}

// A Windows share may leave a day file's name in lower case; it still counts.
TEST(MonthToYesterday, ADayFileNamedInLowerCaseCounts)
{
    ReportFolder folder;
    folder.writeMonth();
    // Taken before the rename, while day() still finds the file under its first name.
    const auto upper = folder.day(QDate(2024, 6, 3)).tickets;
    const auto lower = upper.parent_path() / "so240603.dbf";
    std::filesystem::rename(upper, lower);
    // day() looks at the folder again on this call and must answer with the name the file has now.
    EXPECT_EQ(folder.day(QDate(2024, 6, 3)).tickets, lower);
    tables::Workspace ws(folder.dir.path());
    // Were the renamed file passed over, the sums would be those of the 1st alone, 12 and 6, with
    // no error to show it.
    const auto totals = monthToYesterday(ws, QDate(2024, 6, 10));
    EXPECT_DOUBLE_EQ(totals.others, 18);
    EXPECT_DOUBLE_EQ(totals.class2, 9);
}

TEST(MonthToYesterday, ADamagedDayFileIsAnErrorNamingIt)
{
    ReportFolder folder;
    folder.writeMonth();
    const auto file = folder.day(QDate(2024, 6, 3)).tickets;
    // The stream is a temporary, so the text is written and the file closed at the end of this
    // statement, before the workspace reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a table";
    tables::Workspace ws(folder.dir.path());
    try {
        monthToYesterday(ws, QDate(2024, 6, 10));
        // Reached when nothing was thrown. An exception of another type passes the handler below
        // and fails the test too.
        FAIL() << "no error";
    } catch (const mixyard::ProgramError& e) {
        EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos) << e.what();
    }
    // The error path has to close the area as well, or the next use of it would find the damaged
    // file's area still open.
    EXPECT_FALSE(ws.isOpen(tables::area::PAST_TICKETS));
}

TEST(DailyReport, ShowingAKindSetsTheDatesAndTheMonthToYesterday)
{
    ReportFolder folder;
    folder.writeMonth();
    folder.writeToday();
    OpenReport r(folder);
    // A single call fills both the date fields and the month's sums; the start and end dates are
    // equal because the report covers one day.
    r.report.show(1);
    EXPECT_EQ(r.state.prt_chk, 1);
    EXPECT_EQ(r.state.lcyy, QStringLiteral("2024/06/10"));
    EXPECT_EQ(r.state.start_date, r.state.lcyy);
    EXPECT_EQ(r.state.end_date, r.state.lcyy);
    EXPECT_DOUBLE_EQ(r.state.tmg1, 18);
    EXPECT_DOUBLE_EQ(r.state.tmg2, 9);
}

// Deleted and returned tickets count in no volume of the kinds over shipped tickets.
TEST(DailyReport, KindsOverShippedTicketsLeaveDeletedAndReturnedOut)
{
    ReportFolder folder;
    folder.writeToday();
    struct Case {
        int kind;
        // Kinds 1 and 3 give a row for each of the three customers with shipped tickets, kind 4
        // one for each of two mixes. Kind 6 lists tickets: seven less the deleted and the returned
        // one is five, the zero-volume ticket included.
        std::size_t rows;
        const char* firstKeyField;
        std::string firstKey;
    } cases[] = {
        {1, 3, "SCODE", "100001"},
        {3, 3, "SCODE", "100001"},
        {4, 2, "BCODE", "1-210"},
        {6, 5, "SCODE", "100001"},
    };
    for (const Case& c : cases) {
        OpenReport r(folder);
        const auto& view = r.report.show(c.kind);
        SCOPED_TRACE(c.kind);
        // 6 + 5.5 + 4 + 2 + 0 = 17.5. The state, the view and the sum over the rows must agree, so
        // a row lost or counted twice shows up.
        EXPECT_DOUBLE_EQ(r.state.lube_total, 17.5);
        EXPECT_DOUBLE_EQ(view.total, 17.5);
        EXPECT_DOUBLE_EQ(sumOf(view.rows, "출하량"), 17.5);
        ASSERT_EQ(view.rows.size(), c.rows);
        EXPECT_EQ(view.rows.front().text(c.firstKeyField), c.firstKey);
        EXPECT_EQ(view.unit, QStringLiteral("m3"));
    }
}

TEST(DailyReport, CustomerClassTotalsAndTicketCount)
{
    ReportFolder folder;
    folder.writeToday();
    OpenReport r(folder);
    r.report.show(1);
    EXPECT_DOUBLE_EQ(r.state.ga_total, 4);
    EXPECT_DOUBLE_EQ(r.state.po_total, 2);
    const auto& receipts = r.report.show(3);
    // Two receipts for order 1, one for order 2 and two for order 3, whose zero-volume ticket
    // still counts here.
    EXPECT_DOUBLE_EQ(r.state.cnt1_total, 5);
    const dbf::Record* first = rowWhere(receipts.rows, "SCODE", "100001");
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->number("CNT1"), 2); // its deleted ticket is no receipt
    // Kind 3 lists in order-code order.
    EXPECT_EQ(receipts.rows.at(1).number("CODE"), 2);
}

// Every kind computes the totals its page prints itself, whichever kind was shown before it
// (kind 7 leaves the ordered volumes, a fresh report nothing). The day's shipped tickets: class 2
// ships 4, class 3 ships 2, five tickets; the schedule orders 20 for class 2.
TEST(DailyReport, EveryKindComputesItsTotalsWhateverWasShownBefore)
{
    ReportFolder folder;
    folder.writeToday();
    struct Case {
        int before; // 0: none
        int kind;
        double ga, po, tickets;
    } cases[] = {
        {0, 3, 4, 2, 5}, {0, 4, 4, 2, 5}, {7, 3, 4, 2, 5}, {7, 4, 4, 2, 5},
        {7, 1, 4, 2, 5}, {7, 6, 4, 2, 5}, {1, 7, 20, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.kind));
        OpenReport r(folder);
        // Same report, so the totals of the earlier kind are still in the state when the kind
        // under test runs. In the last case the 2 and the 5 are the figures kind 1 gives, while 20
        // is the ordered volume.
        if (c.before)
            r.report.show(c.before);
        r.report.show(c.kind);
        EXPECT_DOUBLE_EQ(r.state.ga_total, c.ga);
        EXPECT_DOUBLE_EQ(r.state.po_total, c.po);
        EXPECT_DOUBLE_EQ(r.state.cnt1_total, c.tickets);
    }
}

TEST(DailyReport, VehicleKindShowsReturnedAndDeletedVolumesApart)
{
    ReportFolder folder;
    folder.writeToday();
    OpenReport r(folder);
    const auto& view = r.report.show(5);
    EXPECT_EQ(view.unit, QStringLiteral("회"));
    // This kind's total counts trips, 3 + 1 + 0, while lube_total stays the shipped volume.
    EXPECT_DOUBLE_EQ(view.total, 4);
    EXPECT_DOUBLE_EQ(r.state.총회전수, 4);
    EXPECT_DOUBLE_EQ(r.state.lube_total, 17.5);
    struct Case {
        std::string cno;
        // all is shipped + returned + deleted, for truck 1022 5.5 + 3 + 0 = 8.5. trips counts
        // shipped loads alone, so truck 1099 keeps a row with none.
        double shipped, returned, returnedCount, deleted, deletedCount, all, trips;
    } cases[] = {
        {"1021", 12, 0, 0, 0, 0, 12, 3},
        {"1022", 5.5, 3, 1, 0, 0, 8.5, 1}, // its zero-volume ticket dropped out
        {"1099", 0, 0, 0, 6, 1, 6, 0},     // only a deleted ticket
    };
    ASSERT_EQ(view.rows.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cno);
        const dbf::Record* row = rowWhere(view.rows, "CNO", c.cno);
        ASSERT_TRUE(row);
        EXPECT_DOUBLE_EQ(row->number("출하량"), c.shipped);
        EXPECT_DOUBLE_EQ(row->number("회차량"), c.returned);
        EXPECT_DOUBLE_EQ(row->number("회차수"), c.returnedCount);
        EXPECT_DOUBLE_EQ(row->number("삭제량"), c.deleted);
        EXPECT_DOUBLE_EQ(row->number("삭제수"), c.deletedCount);
        EXPECT_DOUBLE_EQ(row->number("총출하량"), c.all);
        EXPECT_DOUBLE_EQ(row->number("회전수"), c.trips);
    }
}

TEST(DailyReport, AfterTheVehicleKindZeroVolumeTicketsAreNoReceipts)
{
    ReportFolder folder;
    folder.writeToday();
    OpenReport r(folder);
    // Copied, not bound by reference: show() returns a reference, and the later calls may change
    // what it refers to.
    const auto before = r.report.show(3).rows;
    r.report.show(5);
    const auto& after = r.report.show(3);
    EXPECT_DOUBLE_EQ(rowWhere(before, "SCODE", "300001")->number("CNT1"), 2);
    // Customer 300001 has a ticket of 2 and one of 0. Showing kind 5 drops the second from the
    // work copy, so this count falls from 2 to 1 and the day's from 5 to 4.
    EXPECT_DOUBLE_EQ(rowWhere(after.rows, "SCODE", "300001")->number("CNT1"), 1);
    EXPECT_DOUBLE_EQ(r.state.cnt1_total, 4);
}

TEST(DailyReport, ScheduleKindTotalsEveryOrderInCodeOrder)
{
    ReportFolder folder;
    folder.writeToday();
    OpenReport r(folder);
    r.report.show(1);
    const auto& view = r.report.show(7);
    // 20 + 30 + 12.5 + 8; order 4 counts although nothing was shipped for it.
    EXPECT_DOUBLE_EQ(view.total, 70.5);
    EXPECT_DOUBLE_EQ(r.state.ga_total, 20);
    ASSERT_EQ(view.rows.size(), 4u);
    // The fixture writes the orders as 2, 1, 4, 3, so file order would fail here.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.rows.at(static_cast<std::size_t>(i)).number("CODE"), i + 1);
    EXPECT_DOUBLE_EQ(r.state.po_total, 2); // not computed by kind 7: kind 1's value stays
}

// An order carrying the deletion mark is in neither the rows nor the totals of kind 7, whether
// the mark came with the day's schedule or was set on the work copy.
TEST(DailyReport, ScheduleKindLeavesDeletedOrdersOutOfRowsAndTotals)
{
    struct Case {
        const char* name;
        bool deletedInDayFile; // else order 2 (시청, class 2, 20) is marked in the work copy
        double total, class2;
        std::vector<int> codes;
    };
    for (const Case& c : {Case{"in the day's schedule", true, 70.5, 20, {1, 2, 3, 4}},
                          Case{"in the work copy", false, 50.5, 0, {1, 3, 4}}}) {
        SCOPED_TRACE(c.name);
        ReportFolder folder;
        // No tickets, so the totals can come from nothing but the schedule.
        folder.writeTickets(fixtureToday, {});
        std::vector<Order> orders{{2, "200001", "시청", 20},
                                  {1, "100001", "대한건설", 30},
                                  {4, "100002", "미출하", 12.5},
                                  {3, "300001", "한빛", 8}};
        // The extra order stands in the middle of the file. Counted by mistake, its 15 would raise
        // the total to 85.5.
        if (c.deletedInDayFile)
            orders.insert(orders.begin() + 2, Order{5, "200002", "취소건설", 15, true});
        folder.writeOrders(fixtureToday, orders);
        OpenReport r(folder);
        // Record 1 is order 2, written first. The mark is set after the work copy is opened and
        // before show() reads it; the total falls to 70.5 - 20 = 50.5.
        if (!c.deletedInDayFile)
            r.workspace.area(tables::area::IM_YEJUNG).table().setDeleted(1, true);
        const auto& view = r.report.show(7);
        EXPECT_DOUBLE_EQ(view.total, c.total);
        EXPECT_DOUBLE_EQ(r.state.lube_total, c.total);
        EXPECT_DOUBLE_EQ(r.state.ga_total, c.class2);
        std::vector<int> codes;
        for (const auto& row : view.rows)
            codes.push_back(static_cast<int>(row.number("CODE")));
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(DailyReport, AnEmptyDayGivesEmptyListsAndZeroTotals)
{
    ReportFolder folder;
    folder.writeTickets(fixtureToday, {});
    folder.writeOrders(fixtureToday, {});
    for (int kind : {1, 3, 4, 5, 6, 7}) {
        // A fresh report for each kind, so a zero can't be left over from the kind before.
        OpenReport r(folder);
        const auto& view = r.report.show(kind);
        EXPECT_TRUE(view.rows.empty()) << kind;
        EXPECT_DOUBLE_EQ(view.total, 0) << kind;
    }
}

TEST(DailyReport, TheChartsOfKindsFourAndFiveAreKeptInTheirTables)
{
    ReportFolder folder;
    folder.writeToday();
    OpenReport r(folder);
    r.report.show(4);
    // A line of labels, then a line of values, a tab before each entry and CRLF after each line.
    // Volumes are seven characters wide with two decimals; the second is 6 + 5.5 + 2 = 13.5.
    EXPECT_EQ(mixyard::reports::storedChart(r.workspace.area(tables::area::TEPO_GR2)),
              QStringLiteral("\t25-210-120\t25-240-150\r\n\t   4.00\t  13.50\r\n"));
    r.report.show(5);
    // Trips are whole numbers, three characters wide. Truck 1099 stays on the chart with 0.
    EXPECT_EQ(mixyard::reports::storedChart(r.workspace.area(tables::area::TEPO_GR1)),
              QStringLiteral("\t1021 김철수\t1022 이영희\t1099 박민수\r\n\t  3\t  1\t  0\r\n"));
}

/*
 * Tests the opening of a shipping day in a working folder installed anew for each test. The steps
 * from dayOpeningSteps run one by one against a Workspace, make the day's schedule and ticket
 * files and open tables into numbered areas; the tests then look at the areas or at the files on
 * disk. The steps fill the DayFiles handed to them and open into the Workspace, so both must live
 * until the steps have run. Some tests open the day twice or first prepare trouble: a missing
 * table, records in the templates, a table held elsewhere. The last two lay the demo's orders
 * before or after an opening.
 */
#include "TableHolder.h"
#include "TempDir.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace tables;
using namespace std::chrono;

// A fixed day keeps the tests apart from the clock; its files are YE261222.DBF and SO261222.DBF.
constexpr year_month_day day1{year{2026}, month{12}, day{22}};

class DayOpeningTest : public ::testing::Test {
protected:
    void SetUp() override { installWorkingFolder(dir.path(), {.demo = true}); }

    // Opens the day as the shipping screen does; every step must succeed.
    DayFiles openDay(Workspace& ws, year_month_day today = day1)
    {
        DayFiles files;
        // No exception is caught here: a step that throws ends the test, and the trace names the
        // step. The file names are returned after the last step has run.
        for (auto& step : dayOpeningSteps(ws, dir.path(), today, files)) {
            SCOPED_TRACE(step.name);
            step.run();
        }
        return files;
    }

    TempDir dir;
};

TEST_F(DayOpeningTest, NamesCarryTheDateAsYymmdd)
{
    // A month and a day of one digit show the padding: 2027-01-05 must become 270105, not 2715.
    const DayFiles f = DayFiles::forDate("/w", year_month_day{year{2027}, month{1}, day{5}});
    EXPECT_EQ(f.schedule, std::filesystem::path("/w/YEDBF/YE270105.DBF"));
    EXPECT_EQ(f.tickets, std::filesystem::path("/w/SODBF/SO270105.DBF"));
}

TEST_F(DayOpeningTest, FirstStartCreatesTheDaysFilesAndOpensEveryTable)
{
    Workspace ws(dir.path());
    const DayFiles files = openDay(ws);
    EXPECT_TRUE(std::filesystem::exists(files.schedule));
    WorkArea& schedule = ws.area("CHUL_YEJUNG");
    EXPECT_EQ(schedule.number(), area::CHUL_YEJUNG);
    // A new day starts with one order, numbered 1, while its ticket table starts empty.
    ASSERT_EQ(schedule.table().knownCount(), 1u);
    EXPECT_EQ(schedule.current().number("CODE"), 1);
    EXPECT_EQ(schedule.order(), "");
    EXPECT_EQ(ws.area("CHUL_SONG").table().knownCount(), 0u);
    for (const int n : {area::CH_IP1, area::CH_IP2, area::CHUL_SONG, area::IM_CAR, area::IM_BAEHAP, area::IM_GER,
                        area::IM_HYUN, area::HOCHING, area::CHUL_YEJUNG, area::GOL, area::SIMENT, area::SONG_PRT,
                        area::SONG2_PRT, area::SONG3_PRT})
        EXPECT_TRUE(ws.isOpen(n)) << n;
    for (const char* idx : {"A_IDX", "B_IDX", "C_IDX", "D_IDX", "E_IDX"})
        EXPECT_TRUE(std::filesystem::exists(dir / "idx" / (std::string(idx) + ".NDX"))) << idx;
    // The index files must be filled, not just present: with A_IDX selected, the key of the first
    // order has to lead to its record.
    schedule.setOrder("A_IDX");
    EXPECT_TRUE(schedule.seek("1"));
    // The file was prepared under a scratch name; none is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "YEDBF"))
        EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();
}

TEST_F(DayOpeningTest, StepsShowTheirCaptionsInOrder)
{
    Workspace ws(dir.path());
    DayFiles files;
    std::vector<std::string> captions;
    // The steps are listed but not run, so the captions must be there as soon as the list is
    // built. Steps without a caption are passed over.
    for (const auto& step : dayOpeningSteps(ws, dir.path(), day1, files)) {
        if (!step.caption.empty())
            captions.push_back(step.caption);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "1호기입력 초기화 작업중", "2호기입력 초기화 작업중", "예정 자료 초기화 작업중",
                            "금일 예정 자료 초기화 작업중", "송장 자료 초기화 작업중", "금일 송장 자료 초기화 작업중",
                            "차량 자료 초기화 작업중", "규격 자료 초기화 작업중", "거래처 자료 초기화 작업중",
                            "현장 자료 초기화 작업중", "기초 자료 초기화 작업중", "골재 자료 초기화 작업중",
                            "시멘트 자료 초기화 작업중", "1호기 송장인쇄 자료 초기화 작업중",
                            "2호기 송장인쇄 자료 초기화 작업중", "임의 송장인쇄 자료 초기화 작업중"}));
}

TEST_F(DayOpeningTest, SecondStartKeepsEveryOrderAndTicket)
{
    {
        // The first Workspace ends with this block, so the second start works from what is on disk
        // and not from tables still open.
        Workspace ws(dir.path());
        openDay(ws);
        WorkArea& schedule = ws.area("CHUL_YEJUNG");
        dbf::Record order = schedule.table().blank();
        order.setNumber("CODE", 2);
        order.setText("SAHO", "대한건설(주)");
        schedule.append(order);
        dbf::Record ticket = ws.area("CHUL_SONG").table().blank();
        ticket.setNumber("CONO", 1);
        ws.area("CHUL_SONG").append(ticket);
    }
    Workspace ws(dir.path());
    openDay(ws);
    // The first order plus the one appended make 2; a start that prepared the schedule again would
    // give 1, and one that added another first order would give 3.
    EXPECT_EQ(ws.area("CHUL_YEJUNG").table().knownCount(), 2u);
    EXPECT_EQ(ws.area("CHUL_YEJUNG").table().read(2).text("SAHO"), "대한건설(주)");
    EXPECT_EQ(ws.area("CHUL_SONG").table().knownCount(), 1u);
    // The index files were rebuilt over both orders.
    WorkArea& schedule = ws.area("CHUL_YEJUNG");
    schedule.setOrder("C_IDX");
    // Part of a name is enough for the seek: the key is the beginning of the customer's name in
    // record 2.
    EXPECT_TRUE(schedule.seek("대한"));
    EXPECT_EQ(schedule.recno(), 2u);
}

TEST_F(DayOpeningTest, ARunPastMidnightKeepsTheDayItOpened)
{
    Workspace ws(dir.path());
    const DayFiles files = openDay(ws);
    // Nothing of the next day is made by a run that opened the day before.
    WorkArea& schedule = ws.area("CHUL_YEJUNG");
    // The blank order must go to the file the run opened: one first order and this one make the 2
    // records counted below through a fresh open of that path.
    schedule.appendBlank();
    EXPECT_EQ(schedule.table().path(), files.schedule);
    EXPECT_FALSE(std::filesystem::exists(DayFiles::forDate(dir.path(), year_month_day{year{2026}, month{12}, day{23}}).schedule));
    EXPECT_EQ(dbf::Table::open(files.schedule).knownCount(), 2u);
}

TEST_F(DayOpeningTest, AMissingTableFailsOnlyItsOwnStep)
{
    std::filesystem::remove(catalog::HYUN.path(dir.path()));
    Workspace ws(dir.path());
    DayFiles files;
    std::vector<std::string> failed;
    // The errors are caught inside the loop, so the steps after the failed one still run and the
    // list shows whether it stayed the only one.
    for (auto& step : dayOpeningSteps(ws, dir.path(), day1, files)) {
        try {
            step.run();
        } catch (const dbf::Error& e) {
            failed.push_back(step.name);
            EXPECT_NE(std::string(e.what()).find("HYUN"), std::string::npos);
        }
    }
    EXPECT_EQ(failed, std::vector<std::string>{"open MADBF\\HYUN"});
    EXPECT_FALSE(ws.isOpen(area::IM_HYUN));
    EXPECT_TRUE(ws.isOpen(area::HOCHING));
}

// Templates that hold records of their own (one live, one deleted) still give a day that starts
// with the one first order and no ticket.
TEST_F(DayOpeningTest, ADayMadeFromTemplatesWithRecordsHoldsNoneOfThem)
{
    for (const TableDef* templ : {&catalog::YEJUNG, &catalog::SONGJANG}) {
        dbf::Table t = dbf::Table::open(templ->path(dir.path()));
        // The two templates number their records in different fields, CODE for orders and CONO for
        // tickets; the rest of the preparation is the same for both.
        const char* number = templ == &catalog::YEJUNG ? "CODE" : "CONO";
        for (const int n : {7, 8}) {
            dbf::Record r = t.blank();
            r.setNumber(number, n);
            r.setText("SAHO", "견본 거래처");
            t.append(r);
        }
        t.setDeleted(2, true);
    }
    Workspace ws(dir.path());
    const DayFiles files = openDay(ws);

    dbf::Table& schedule = ws.area("CHUL_YEJUNG").table();
    ASSERT_EQ(schedule.refreshCount(), 1u);
    const dbf::Record first = schedule.read(1);
    EXPECT_FALSE(first.deleted());
    EXPECT_EQ(first.number("CODE"), 1);
    // An empty customer name shows that the first order was made blank and did not take over the
    // template's text.
    EXPECT_EQ(first.text("SAHO"), "");

    dbf::Table& tickets = ws.area("CHUL_SONG").table();
    EXPECT_EQ(tickets.refreshCount(), 0u);
    const std::string head = [&] {
        std::ifstream in(files.tickets, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The header length is read from bytes 8 and 9, low byte first, so at least 10 bytes must be
    // there. The casts keep a byte of 0x80 or more from turning negative: 0x61 and 0x01 give
    // 0x161, which is 353. The file's size is compared as well because a record count of 0 would
    // not show records left behind the header.
    ASSERT_GE(head.size(), 10u);
    const std::size_t headerLength = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
    EXPECT_EQ(head.size(), headerLength + 1) << "the ticket file holds more than its header and end mark";
}

// Another workstation holds the ticket work table open (ticket management keeps it open, alone):
// opening the day must not copy the empty template over it, and the refusal is the store's error.
TEST_F(DayOpeningTest, TheTicketWorkTableHeldByAnotherWorkstationIsLeftAlone)
{
    const auto work = catalog::IM_SONG.path(dir.path());
    // Both passes use the same folder, so the second one finds the day's files made and the first
    // pass's ticket still in the work table. That is why the end of the loop asks for at least one
    // record and reads the last.
    for (const dbf::Access access : {dbf::Access::Exclusive, dbf::Access::Shared}) {
        SCOPED_TRACE(access == dbf::Access::Exclusive ? "exclusive" : "shared");
        TableHolder other(work, access, [](dbf::Table& t) {
            dbf::Record r = t.blank();
            r.setNumber("CONO", 41);
            t.append(r);
        });
        // Without a real hold the copy would meet no resistance and the test would prove nothing.
        ASSERT_TRUE(other.holding());

        Workspace ws(dir.path());
        DayFiles files;
        std::vector<std::string> failed;
        for (auto& step : dayOpeningSteps(ws, dir.path(), day1, files)) {
            try {
                // A LockError has its own handler, ahead of the general one, so that it counts as
                // a failure and is not taken for the expected refusal.
                step.run();
            } catch (const dbf::LockError& e) {
                ADD_FAILURE() << step.name << ": " << e.what();
            } catch (const dbf::Error& e) {
                failed.push_back(step.name);
                EXPECT_EQ(e.file(), work.string());
            }
        }
        EXPECT_EQ(failed, std::vector<std::string>{"copy SEDBF\\IM_SONG to SODBF\\IM_SONG"});
        EXPECT_TRUE(ws.isOpen(area::CHUL_SONG));
        // The hold must end before the table is opened here, or an exclusive one would stand in
        // the way of this test too.
        other.release();
        dbf::Table t = dbf::Table::open(work);
        ASSERT_GE(t.knownCount(), 1u);
        EXPECT_EQ(t.read(t.knownCount()).number("CONO"), 41);
    }
}

} // namespace

namespace {

// The demo's day, before the day is first opened or after (its blank first order taken over):
// orders of the sample master data with volume left, and the day then opens as any other.
TEST_F(DayOpeningTest, DemoDayHasOrdersOfTheSampleDataAndIsLaidOnce)
{
    for (const bool openedFirst : {false, true}) {
        SCOPED_TRACE(openedFirst ? "after the day was opened" : "before the day is opened");
        TempDir folder;
        installWorkingFolder(folder.path(), {.demo = true});
        DayFiles files;
        if (openedFirst) {
            // This Workspace is closed at the end of the block, before the demo's orders are laid.
            Workspace ws(folder.path());
            for (auto& step : dayOpeningSteps(ws, folder.path(), day1, files))
                step.run();
        }
        ASSERT_EQ(layDemoDay(folder.path(), day1), 3);
        EXPECT_EQ(layDemoDay(folder.path(), day1), 0) << "a day with orders is left as it is";

        Workspace ws(folder.path());
        for (auto& step : dayOpeningSteps(ws, folder.path(), day1, files))
            step.run();
        dbf::Table& schedule = ws.area("CHUL_YEJUNG").table();
        // It is 3 in both passes: when the day was opened first, its blank order becomes one of
        // the three and does not stay as a fourth.
        ASSERT_EQ(schedule.refreshCount(), 3u);
        dbf::Table& designs = ws.area(area::IM_BAEHAP).table();
        for (std::uint32_t n = 1; n <= 3; ++n) {
            const dbf::Record order = schedule.read(n);
            EXPECT_EQ(order.number("CODE"), n);
            EXPECT_GT(order.number("YE"), 0);
            // Nothing is shipped yet, so the remaining volume JAN equals the ordered volume YE and
            // CH is 0.
            EXPECT_EQ(order.number("JAN"), order.number("YE"));
            EXPECT_EQ(order.number("CH"), 0);
            bool known = false;
            // The scan goes on while its callback returns true, so it stops at the first design
            // with the order's code.
            designs.scan([&](const dbf::RecordView& d) {
                known = known || d.text("BCODE") == order.text("BCODE");
                return !known;
            });
            EXPECT_TRUE(known) << order.text("BCODE") << " is a sample design";
        }
    }
}

TEST_F(DayOpeningTest, DemoDayLeavesADayWithOrdersAlone)
{
    Workspace ws(dir.path());
    const DayFiles files = openDay(ws);
    dbf::Table& schedule = ws.area("CHUL_YEJUNG").table();
    dbf::Record first = schedule.read(1);
    // One order with a volume, here 18 on the first record, is enough to make this a day with
    // orders. The bytes are compared so that a change in any field would show.
    first.setNumber("YE", 18);
    schedule.write(first);
    const std::string before = schedule.read(1).bytes();
    EXPECT_EQ(layDemoDay(dir.path(), day1), 0);
    EXPECT_EQ(schedule.refreshCount(), 1u);
    EXPECT_EQ(schedule.read(1).bytes(), before);
}

} // namespace

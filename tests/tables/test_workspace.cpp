/*
 * Checks the navigation, ordering, searching and index upkeep of work areas against real table
 * files in a temporary folder. The fixture installs the folder and appends six customers through
 * an open area, so the tests that use that table start from the same records 1 to 6. Some tests
 * then go round the first workspace, with a second workspace, a directly opened table or a changed
 * index file, and look at whether the area still walks the records in the right order. The
 * expected record numbers all follow from the order in which the fixture appends.
 */
#include "TempDir.h"
#include "tables/Catalog.h"
#include "tables/IndexCheck.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"
#include "dbf/Index.h"

#include <gtest/gtest.h>

namespace {

using namespace tables;

// A customer table in a fresh installation, with some codes sharing prefixes and duplicates.
class WorkspaceTest : public ::testing::Test {
protected:
    // The folder has to be installed before the table can be opened. The rows go in out of code
    // order, so that record order, code order and name order all differ: 120001 repeats in records
    // 3 and 4, and 가나건설 in records 2 and 5.
    void SetUp() override
    {
        installWorkingFolder(dir.path(), {});
        WorkArea& ger = ws.open(catalog::GER);
        for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
                 {"120003", "삼성건설"}, {"100001", "가나건설"}, {"120001", "다라산업"},
                 {"120001", "마바종합"}, {"300001", "가나건설"}, {"200001", "사아개발"}}) {
            dbf::Record r = ger.table().blank();
            r.setText("GCODE", code);
            r.setText("GERAE", name);
            ger.append(r);
        }
    }

    // Follows whatever order is set on the area, so the same call gives record order or key order.
    // It leaves the area at the end, and a caller that needs a position must move again.
    std::vector<std::string> walk(WorkArea& a, const char* field)
    {
        std::vector<std::string> out;
        for (a.goTop(); !a.eof(); a.skip())
            out.push_back(a.current().text(field));
        return out;
    }

    // Must stay declared before ws, which takes its path when constructed; members are destroyed
    // in reverse, so the workspace goes first.
    TempDir dir;
    Workspace ws{dir.path()};
};

TEST_F(WorkspaceTest, AreasByNumberAndAlias)
{
    // The addresses are compared: number and alias must lead to the same object, and the alias
    // matches in lower case too.
    EXPECT_EQ(&ws.area(area::IM_GER), &ws.area("im_ger"));
    EXPECT_THROW(ws.area(area::IM_HYUN), dbf::Error);
    EXPECT_THROW(ws.area("NOPE"), dbf::Error);
}

TEST_F(WorkspaceTest, OrdersWalkInKeyOrderWithEqualKeysInRecordOrder)
{
    WorkArea& ger = ws.area("IM_GER");
    EXPECT_EQ(walk(ger, "GCODE"), (std::vector<std::string>{"120003", "100001", "120001", "120001", "300001", "200001"}));
    ger.setOrder("T_CODE");
    EXPECT_EQ(walk(ger, "GERAE"), (std::vector<std::string>{"가나건설", "다라산업", "마바종합", "삼성건설", "사아개발", "가나건설"}));
    ger.setOrder("T_SAHO");
    std::vector<std::uint32_t> recnos;
    for (ger.goTop(); !ger.eof(); ger.skip())
        recnos.push_back(ger.recno());
    // 가나건설 is in records 2 and 5, and the equal keys come out with the lower record number first.
    EXPECT_EQ(recnos, (std::vector<std::uint32_t>{2, 5, 3, 4, 6, 1}));
    EXPECT_THROW(ger.setOrder("T_HCODE"), dbf::Error);
}

TEST_F(WorkspaceTest, SeekFindsTheFirstKeyThatBeginsWithTheText)
{
    WorkArea& ger = ws.area("IM_GER");
    ger.setOrder("T_CODE");
    struct {
        const char* prefix;
        // Codes in key order are 100001 (2), 120001 (3), 120001 (4), 120003 (1), 200001 (6),
        // 300001 (5). "12" therefore lands on record 3, the first of three matches. "13" begins no
        // code, and the 0 stands for a failed seek, which also leaves recno() at 0.
        std::uint32_t recno;
    } cases[] = {{"12", 3}, {"1200", 3}, {"120003", 1}, {"2", 6}, {"13", 0}, {"", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(ger.seek(c.prefix), c.recno != 0) << c.prefix;
        EXPECT_EQ(ger.recno(), c.recno) << c.prefix;
    }
    ger.setOrder("T_SAHO");
    EXPECT_TRUE(ger.seek("가나"));
    EXPECT_EQ(ger.recno(), 2u);
    ger.setOrder("");
    EXPECT_THROW(ger.seek("1"), dbf::Error);
}

TEST_F(WorkspaceTest, DeletedRecordsAreHiddenUnlessTheSwitchShowsThem)
{
    WorkArea& ger = ws.area("IM_GER");
    ger.setDeleted(3, true);
    ger.setOrder("T_CODE");
    EXPECT_EQ(ger.visibleRecords(), (std::vector<std::uint32_t>{2, 4, 1, 6, 5}));
    EXPECT_TRUE(ger.seek("1200"));
    EXPECT_EQ(ger.recno(), 4u); // the deleted 120001 is skipped
    ger.setOrder("");
    EXPECT_EQ(ger.visibleCount(), 5u);
    ws.setShowDeleted(true);
    EXPECT_EQ(ger.visibleCount(), 6u);
    EXPECT_EQ(ger.visibleRecords().size(), 6u);
    ws.setShowDeleted(false);
    // Record 3 is deleted, so one step from 2 lands on 4, and one step back returns to 2.
    ger.goTo(2);
    ger.skip();
    EXPECT_EQ(ger.recno(), 4u);
    ger.skip(-1);
    EXPECT_EQ(ger.recno(), 2u);
    ger.skip(-5); // stays on the first
    EXPECT_EQ(ger.recno(), 1u);
    ger.goBottom();
    EXPECT_EQ(ger.recno(), 6u);
    ger.skip();
    EXPECT_TRUE(ger.eof());
}

TEST_F(WorkspaceTest, IndexesFollowWritesFromThisAndAnotherWorkstation)
{
    WorkArea& ger = ws.area("IM_GER");
    ger.setOrder("T_CODE");
    dbf::Record r = ger.table().read(1);
    // Moves record 1 from fourth place in code order to the first, so goTop finds it only if the
    // write also moved its key.
    r.setText("GCODE", "000009");
    ger.write(r);
    ger.goTop();
    EXPECT_EQ(ger.recno(), 1u);

    // A second workstation appends to the same table and index.
    {
        Workspace other(dir.path());
        WorkArea& theirs = other.open(catalog::GER);
        dbf::Record n = theirs.table().blank();
        n.setText("GCODE", "000001");
        n.setText("GERAE", "새 거래처");
        theirs.append(n);
    }
    // The first call names the area whose table the other workstation changed; the second, below,
    // finds nothing new and returns an empty list.
    EXPECT_TRUE(ws.refreshShared() == std::vector<int>{area::IM_GER});
    ger.goTop();
    EXPECT_EQ(ger.current().text("GERAE"), "새 거래처");
    EXPECT_TRUE(ws.refreshShared().empty());

    // The stored index agrees with the table: a fresh open adopts it.
    Workspace third(dir.path());
    WorkArea& again = third.open(catalog::GER);
    again.setOrder("T_CODE");
    EXPECT_EQ(walk(again, "GCODE").front(), "000001");
    EXPECT_EQ(walk(again, "GCODE").size(), 7u);
}

TEST_F(WorkspaceTest, AnIndexOlderThanItsTableIsRebuilt)
{
    ws.closeAll();
    const auto table = catalog::GER.path(dir.path());
    // Another program appends without keeping the index.
    {
        dbf::Table t = dbf::Table::open(table);
        dbf::Record r = t.blank();
        r.setText("GCODE", "000007");
        t.append(r);
    }
    auto mdx = table;
    mdx.replace_extension(".MDX");
    // Puts the index clearly behind the table, even if the file clock gave both the same time.
    std::filesystem::last_write_time(mdx, std::filesystem::last_write_time(table) - std::chrono::seconds(10));
    WorkArea& ger = ws.open(catalog::GER);
    ger.setOrder("T_CODE");
    ger.goTop();
    EXPECT_EQ(ger.current().text("GCODE"), "000007");
    // The rebuild must also reach the disk, not just the open area.
    EXPECT_GE(std::filesystem::last_write_time(mdx), std::filesystem::last_write_time(table));
}

TEST_F(WorkspaceTest, ADamagedIndexFileIsRebuiltNotTrusted)
{
    ws.closeAll();
    auto mdx = catalog::GER.path(dir.path());
    mdx.replace_extension(".MDX");
    // Resizing also renews the file's time, so the index does not look older than its table and
    // its age alone cannot give the damage away.
    std::filesystem::resize_file(mdx, 700);
    WorkArea& ger = ws.open(catalog::GER);
    ger.setOrder("T_CODE");
    ger.goTop();
    EXPECT_EQ(ger.current().text("GCODE"), "100001");
}

} // namespace

namespace {

// A second opening in the same work area (the ticket screen opens IM_SONG each time it starts)
// replaces the first: the first must not refuse it as if another workstation held the table.
// Tags of a table's production index that its work area does not declare (the reload gives the
// day's schedule J and K) are kept current by every write through the workspace, whichever way
// the table was opened.
TEST_F(WorkspaceTest, WritesKeepEveryTagOfTheProductionIndexCurrent)
{
    const auto file = catalog::IM_YEJUNG.path(dir.path());
    {
        dbf::Table t = dbf::Table::open(file);
        // Attached before the appends, so that each new record enters both tags.
        t.attach(dbf::Index::tag("J", "JAN"));
        t.attach(dbf::Index::tag("K", "CODE"));
        for (int code = 1; code <= 3; ++code) {
            dbf::Record r = t.blank();
            r.setNumber("CODE", code);
            r.setNumber("JAN", 10 * code);
            t.append(r);
        }
    }
    for (const bool byPath : {false, true}) {
        WorkArea& a = byPath ? ws.open(50, "ORDERS", file) : ws.open(catalog::IM_YEJUNG);
        dbf::Record r = a.table().read(1);
        // The keys start as 10, 20, 30. 25 moves record 1 behind record 2, and 35 in the second
        // pass moves it behind record 3, so a tag left alone would be out of order each time.
        r.setNumber("JAN", byPath ? 35 : 25);
        a.write(r);
        a.appendBlank();
        // Closed first, so that the check below works from a new opening of the file and not from
        // the area's own state.
        ws.close(a.number());
        dbf::Table t = dbf::Table::open(file);
        const auto tags = productionTags(t);
        ASSERT_EQ(tags.size(), 2u);
        const auto stale = checkIndexes(t, tags);
        EXPECT_TRUE(stale.empty()) << (stale.empty() ? "" : stale[0].what);
    }
}

TEST_F(WorkspaceTest, ReopeningATableInItsOwnAreaReplacesTheFirstOpening)
{
    WorkArea& first = ws.open(catalog::IM_SONG);
    first.appendBlank();
    WorkArea& again = ws.open(catalog::IM_SONG);
    EXPECT_EQ(&ws.area("IM_SONG"), &again);
    // The blank record appended through the first opening is still counted after the second.
    EXPECT_EQ(again.table().knownCount(), 1u);

    const auto file = catalog::IM_YEJUNG.path(dir.path());
    ws.open(40, "DAY", file, dbf::Access::Exclusive);
    // An exclusive opening shuts out every other one, so this succeeds only if the area's first
    // opening has let go of the file.
    WorkArea& day = ws.open(40, "DAY", file, dbf::Access::Exclusive);
    EXPECT_EQ(day.table().access(), dbf::Access::Exclusive);

    // The same holds for a shared table with its index tags.
    WorkArea& ger = ws.open(catalog::GER);
    ger.setOrder("T_CODE");
    ger.goTop();
    EXPECT_EQ(ger.current().text("GCODE"), "100001");
}

} // namespace

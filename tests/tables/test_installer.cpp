/*
 * Lays out working folders in temporary directories and reads them back through the table store.
 * The first test looks at the bare installation: folders, table layouts, starting rows and the
 * configuration file. The second installs twice over the same folder to show when existing data is
 * kept and when it is replaced. The last opens the demo tables through a Workspace and looks for
 * the kinds of rows a day's work draws on. Each test has its own folder, so none depends on
 * another.
 */
#include "TempDir.h"
#include "tables/Catalog.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tables;

TEST(Installer, LaysOutEveryTableAndFolder)
{
    TempDir dir;
    installWorkingFolder(dir.path(), {});
    for (const char* folder : {"MADBF", "YEDBF", "SODBF", "SEDBF", "GRDBF", "TDBF", "idx", "PRINT", "MADBF/IMSI",
                               "YEDBF/IMSI", "SODBF/IMSI"})
        EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
    for (const TableDef* def : catalog::all()) {
        SCOPED_TRACE(def->file);
        dbf::Table t = dbf::Table::open(def->path(dir.path()));
        EXPECT_EQ(t.schema().fieldCount(), def->fields.size());
        EXPECT_EQ(t.languageDriver(), 0x4E);
    }
    // Queues: five empty rows with the plant's digit.
    for (auto [def, bno] : {std::pair{&catalog::CH_IP1, "1"}, std::pair{&catalog::CH_IP2, "2"}}) {
        dbf::Table q = dbf::Table::open(def->path(dir.path()));
        // Stops here if rows are missing, because the loop reads records 1 to 5 by number.
        ASSERT_EQ(q.knownCount(), 5u);
        for (std::uint32_t i = 1; i <= 5; ++i) {
            EXPECT_EQ(q.read(i).number("CODE"), 0);
            EXPECT_EQ(q.read(i).text("BNO"), bno);
        }
    }
    for (const TableDef* one : {&catalog::SONG_PRT, &catalog::SONG2_PRT, &catalog::SONG3_PRT, &catalog::HOCHING,
                                &catalog::GRAPH, &catalog::GRAPH1, &catalog::GRAPH2})
        EXPECT_EQ(dbf::Table::open(one->path(dir.path())).knownCount(), 1u) << one->file;
    for (const TableDef* none : {&catalog::YEJUNG, &catalog::SONGJANG, &catalog::IM_SONG_CLEAN, &catalog::GER})
        EXPECT_EQ(dbf::Table::open(none->path(dir.path())).knownCount(), 0u) << none->file;
    // The ticket state word holds two Korean syllables.
    dbf::Table buffer = dbf::Table::open(catalog::SONG_PRT.path(dir.path()));
    // The record is changed in memory and not written back; reading the full word again shows that
    // the field is wide enough for it.
    dbf::Record r = buffer.read(1);
    r.setText("CHEK_CONT", "재발");
    EXPECT_EQ(r.text("CHEK_CONT"), "재발");

    std::ifstream config(dir / "config.chu", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(config)), {});
    // The length is asserted first because the checks below index fixed positions, the furthest
    // ending at byte 34.
    ASSERT_EQ(text.size(), 40u);
    EXPECT_EQ(text[4], '1');            // one plant
    EXPECT_EQ(text[8], ' ');            // no port digit: no port opened
    EXPECT_EQ(text.substr(31, 4), "CHUL");
}

TEST(Installer, RefusesToWriteOverAnInstallationUnlessTold)
{
    TempDir dir;
    installWorkingFolder(dir.path(), {.demo = true});
    EXPECT_THROW(installWorkingFolder(dir.path(), {}), InstallRefused);
    // The six demo rows are still there, so the refusal came before this table was touched.
    EXPECT_EQ(dbf::Table::open(catalog::GER.path(dir.path())).knownCount(), 6u);
    // Told to overwrite, and without demo data, the installer leaves the same table empty.
    installWorkingFolder(dir.path(), {.overwrite = true});
    EXPECT_EQ(dbf::Table::open(catalog::GER.path(dir.path())).knownCount(), 0u);
}

TEST(Installer, DemoDataCoversWhatADayNeeds)
{
    TempDir dir;
    installWorkingFolder(dir.path(), {.demo = true});
    Workspace ws(dir.path());
    std::set<char> classes;
    WorkArea& ger = ws.open(catalog::GER);
    // Collects the first character of each code; the set then has to match exactly, so an
    // unexpected class fails as well as a missing one.
    for (auto recno : ger.visibleRecords())
        classes.insert(ger.table().read(recno).text("GCODE")[0]);
    EXPECT_EQ(classes, (std::set<char>{'1', '2', '3'}));
    WorkArea& designs = ws.open(catalog::BAEHAP);
    std::set<std::string> mortar;
    for (auto recno : designs.visibleRecords()) {
        const std::string strength = designs.table().read(recno).text("BHCGD");
        // Mortar designs give a mixing ratio in place of a strength, so the prefix picks them out
        // of the other designs.
        if (strength.starts_with("1:"))
            mortar.insert(strength);
    }
    EXPECT_EQ(mortar, (std::set<std::string>{"1:3", "1:5"}));
    WorkArea& cements = ws.open(catalog::SIMENT);
    bool flyAsh = false;
    for (auto recno : cements.visibleRecords())
        flyAsh |= cements.table().read(recno).text("FLY") != "0";
    EXPECT_TRUE(flyAsh);
    WorkArea& trucks = ws.open(catalog::CARNO);
    // The order is set before goTop, so the current record is the first by that tag and not simply
    // record 1.
    trucks.setOrder("T_NAME");
    trucks.goTop();
    EXPECT_FALSE(trucks.current().text("NAME").empty());
}

} // namespace

// The reload from the transfer folders: the copies present replace their tables in order, a
// faulty copy is named before anything changes, and what is replaced is kept in the backup.
#include "ReloadFixture.h"
#include "TableHolder.h"
#include "tables/FolderCheck.h"
#include "tables/IndexCheck.h"
#include "tables/Reload.h"
#include "dbf/Index.h"
#include "dbf/IndexFile.h"
#include "dbf/TextCodec.h"
#include "tables/FolderRepair.h"

#include <map>
#include <optional>

namespace {

using namespace folder;
namespace fs = std::filesystem;
namespace catalog = tables::catalog;

class ReloadTest : public FolderTest {
protected:
    // The fixed stamp makes the results predictable: the backup goes to BACKUP/20261222-101500 and
    // the day's ticket file is named SO261222. Two calls in one test therefore share the stamp on
    // purpose.
    tables::Reload reload() const { return tables::Reload(dir.path(), files, "20261222-101500"); }

    // Runs every step; returns the names of the steps that failed.
    static std::vector<std::string> runAll(const tables::Reload& r)
    {
        // A failing step doesn't stop the run, so the steps after it are still carried out and the
        // list shows exactly which ones failed, in step order. Only dbf::Error counts as a failed
        // step; an exception of another type leaves the function and fails the test.
        std::vector<std::string> failed;
        for (const auto& step : r.steps()) {
            try {
                step.run();
            } catch (const dbf::Error&) {
                failed.push_back(step.name);
            }
        }
        return failed;
    }
};

// Puts copies of two masters in the transfer folder and compares whole files byte by byte, so that
// a touched record, header or date in a table without a copy would show.
TEST_F(ReloadTest, MasterCopiesOnlyReplaceTheMastersAndLeaveTheDayFiles)
{
    putMasterCopy(dir.path(), catalog::GER, {{"500001", "새 거래처"}, {"500002", "둘째 거래처"}});
    putMasterCopy(dir.path(), catalog::CARNO, {{"7001", "홍길동"}});
    // The old contents have to be read before the steps run, because the tables are replaced in
    // place under the same names.
    const std::string schedule = readAll(files.schedule), tickets = readAll(files.tickets);
    const std::string oldCustomers = readAll(table(catalog::GER));
    const std::string oldSites = readAll(table(catalog::HYUN));

    const auto r = reload();
    // verify() comes before the steps and returns the faults found in the copies; an empty list
    // means the steps may run.
    ASSERT_TRUE(r.verify().empty());
    std::vector<std::string> names;
    for (const auto& step : r.steps())
        names.push_back(step.name);
    // The steps follow their own order, not the order in which the copies were put: GER was put
    // first, yet CARNO is replaced first. The ticket file step is listed even though no day copy
    // is present. It leaves an existing file as it is, which the byte comparison of the tickets
    // below confirms.
    EXPECT_EQ(names, (std::vector<std::string>{"replace MADBF\\CARNO", "replace MADBF\\GER",
                                               "make SODBF\\SO261222 from SODBF\\SONGJANG"}));
    EXPECT_TRUE(runAll(r).empty());

    // The two new records are the whole table now: a copy replaces the old records and isn't
    // merged with them.
    EXPECT_EQ(column(table(catalog::GER), "GERAE"), (std::vector<std::string>{"새 거래처", "둘째 거래처"}));
    EXPECT_EQ(column(table(catalog::CARNO), "NAME"), (std::vector<std::string>{"홍길동"}));
    EXPECT_EQ(readAll(table(catalog::HYUN)), oldSites);
    EXPECT_EQ(readAll(files.schedule), schedule);
    EXPECT_EQ(readAll(files.tickets), tickets);
    // The backup holds the replaced tables as they were, and only those.
    const fs::path backup = dir / "BACKUP" / "20261222-101500" / "MADBF";
    EXPECT_EQ(readAll(backup / "GER.DBF"), oldCustomers);
    EXPECT_TRUE(fs::exists(backup / "GER.MDX"));
    EXPECT_TRUE(fs::exists(backup / "CARNO.DBF"));
    EXPECT_FALSE(fs::exists(backup / "HYUN.DBF"));
    // The replaced tables' tags follow their new records: the folder checks clean.
    std::string left;
    // The findings are joined into one text instead of being counted, so a failure prints what the
    // folder check found.
    for (const auto& f : tables::FolderCheck(dir.path(), files).run())
        left += f.line(dir.path()) + "\n";
    EXPECT_EQ(left, "");
}

TEST_F(ReloadTest, TheReloadedScheduleCarriesTheTagsJAndK)
{
    // The arguments after the table are the order code, the ordered volume, the shipped volume and
    // the number of trucks. The volumes are chosen so that the remaining volume sorts differently
    // from the code: 30 - 12 = 18, 20 - 6 = 14 and 60 - 0 = 60.
    putDayCopy(files.schedule, catalog::scheduleFields(), [](dbf::Table& t) {
        addOrder(t, 1, 30, 12, 2);
        addOrder(t, 2, 20, 6, 1);
        addOrder(t, 3, 60, 0, 0);
    });
    const auto r = reload();
    ASSERT_TRUE(r.verify().empty());
    EXPECT_TRUE(runAll(r).empty());
    EXPECT_EQ(column(files.schedule, "CODE"), (std::vector<std::string>{"   1", "   2", "   3"}));
    dbf::Table schedule = dbf::Table::open(files.schedule);
    // The tags are read back from the index beside the schedule and then checked against its
    // records, so both the definitions and the stored keys are covered.
    const auto tags = tables::productionTags(schedule);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].tag, "J");
    EXPECT_EQ(tags[0].expression, "JAN");
    EXPECT_EQ(tags[1].tag, "K");
    EXPECT_EQ(tags[1].expression, "CODE");
    EXPECT_TRUE(tables::checkIndexes(schedule, tags).empty());
    // J orders by the remaining volume: 14 (order 2), 18 (order 1), 60 (order 3).
    const auto j = dbf::readMdx(schedule.productionIndexPath())[0].image.entries;
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ((std::vector<std::uint32_t>{j[0].recno, j[1].recno, j[2].recno}), (std::vector<std::uint32_t>{2, 1, 3}));
}

// The shipping screen keeps J and K current with the schedule once the day is opened again.
TEST_F(ReloadTest, TheTagsJAndKFollowTheScheduleAfterTheNextOpening)
{
    putDayCopy(files.schedule, catalog::scheduleFields(), [](dbf::Table& t) {
        addOrder(t, 1, 30, 12, 2);
        addOrder(t, 2, 20, 6, 1);
    });
    ASSERT_TRUE(runAll(reload()).empty());
    {
        // The workspace lives in its own block so that its files are closed before the schedule is
        // opened again for the check.
        tables::Workspace ws(dir.path());
        for (auto& step : tables::dayOpeningSteps(ws, dir.path(), day1, files))
            step.run();
        auto& a = ws.area(tables::area::CHUL_YEJUNG);
        // Order 2 moves in J from 14, before order 1 with 18, to 99, behind it. With the blank
        // record appended after it, the index has to follow both a changed key and a new one.
        dbf::Record r = a.table().read(2);
        r.setNumber("JAN", 99);
        a.write(r);
        a.appendBlank();
    }
    dbf::Table schedule = dbf::Table::open(files.schedule);
    EXPECT_TRUE(tables::checkIndexes(schedule, tables::productionTags(schedule)).empty());
}

// One way to spoil a good copy: damage rewrites the file in place, and says is a piece of the
// message that verify() must then give for it.
struct BadCopy {
    const char* name;
    std::function<void(const fs::path& copy)> damage;
    const char* says;
};

void PrintTo(const BadCopy& c, std::ostream* os) { *os << c.name; }

class FaultyCopy : public ReloadTest, public ::testing::WithParamInterface<BadCopy> {};

// Only the GER copy is damaged while a sound CARNO copy lies beside it, so the first fault has to
// point at the right file. The test calls verify() alone and runs no step.
TEST_P(FaultyCopy, IsNamedWithItsFaultBeforeAnythingChanges)
{
    putMasterCopy(dir.path(), catalog::CARNO, {{"7001", "홍길동"}});
    const fs::path copy = putMasterCopy(dir.path(), catalog::GER, {{"500001", "새 거래처"}, {"500002", "둘째"}});
    GetParam().damage(copy);
    const auto faults = reload().verify();
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0].file, copy);
    EXPECT_NE(faults[0].line(dir.path()).find(GetParam().says), std::string::npos) << faults[0].line(dir.path());
    // rfind with position 0 tests for a beginning: the line must start with the copy's path
    // relative to the working folder, followed by the message.
    EXPECT_EQ(faults[0].line(dir.path()).rfind("MADBF/IMSI/GER.DBF: ", 0), 0u) << faults[0].line(dir.path());
}

// Each case starts from a well-formed copy with two records. HalfCopied cuts the last 20 bytes,
// which takes the end of the second record and leaves one whole record, the number its message
// gives. The names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Copies, FaultyCopy,
    ::testing::Values(
        BadCopy{"HalfCopied", [](const fs::path& p) { writeAll(p, readAll(p).substr(0, readAll(p).size() - 20)); },
                "온전한 레코드는 1개"},
        BadCopy{"WithoutEndMark",
                [](const fs::path& p) {
                    // Only the last byte goes, so the records are all complete and the end mark
                    // alone is at fault.
                    std::string b = readAll(p);
                    b.pop_back();
                    writeAll(p, b);
                },
                "끝 표시"},
        BadCopy{"OtherFieldLayout",
                [](const fs::path& p) {
                    // The table itself is well formed; just the width of GERAE differs, 30 instead
                    // of 40.
                    dbf::Table::create(p, std::vector<dbf::FieldDef>{{"GCODE", dbf::FieldType::Character, 6, 0},
                                                                     {"GERAE", dbf::FieldType::Character, 30, 0}});
                },
                "GERAE 필드가 C(40)이어야 하는데 C(30)입니다"},
        BadCopy{"MissingField",
                [](const fs::path& p) {
                    dbf::Table::create(p, std::vector<dbf::FieldDef>{{"GCODE", dbf::FieldType::Character, 6, 0}});
                },
                "GERAE 필드가 없습니다"},
        BadCopy{"NotATable", [](const fs::path& p) { writeAll(p, "PK\x03\x04" + std::string(60, 'z')); }, "dBASE 테이블이 아닙니다"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReloadTest, TodaysTicketFileIsMadeFromTheTemplateWhenMissing)
{
    // With the ticket file gone and no ticket copy present, the step has nothing but the template
    // to start from: the result has the ticket fields and no records.
    fs::remove(files.tickets);
    putMasterCopy(dir.path(), catalog::CARNO, {{"7001", "홍길동"}});
    EXPECT_TRUE(runAll(reload()).empty());
    ASSERT_TRUE(fs::exists(files.tickets));
    dbf::Table t = dbf::Table::open(files.tickets);
    EXPECT_EQ(t.knownCount(), 0u);
    EXPECT_EQ(t.schema().fields().size(), catalog::ticketFields().size());
}

TEST_F(ReloadTest, BeforeTheDaysFirstStartTheDayFilesAreMadeAndFilled)
{
    // Without the day files there is nothing to replace, and still both steps must succeed and
    // take their records from the copies.
    fs::remove(files.schedule);
    fs::remove(files.tickets);
    putDayCopy(files.schedule, catalog::scheduleFields(), [](dbf::Table& t) { addOrder(t, 4, 12, 0, 0); });
    putDayCopy(files.tickets, catalog::ticketFields(), [](dbf::Table& t) {
        addTicket(t, 1, 4, 6);
        addTicket(t, 2, 4, 6);
    });
    EXPECT_TRUE(runAll(reload()).empty());
    // The number comes back right-aligned in its four places, hence the three blanks before the 4.
    EXPECT_EQ(column(files.schedule, "CODE"), (std::vector<std::string>{"   4"}));
    EXPECT_EQ(column(files.tickets, "CONO"), (std::vector<std::string>{"   1", "   2"}));
}

// Another workstation holds one table open: that step fails, the others are taken, and the
// held table is as it was.
TEST_F(ReloadTest, ATableHeldElsewhereFailsItsStepOnly)
{
    putMasterCopy(dir.path(), catalog::GER, {{"500001", "새 거래처"}});
    putMasterCopy(dir.path(), catalog::HYUN, {{"0009", "새 현장"}});
    const std::string customers = readAll(table(catalog::GER));
    // The holder keeps GER open until the end of the test. A shared opening is enough to make the
    // replacement fail.
    TableHolder holder(table(catalog::GER), dbf::Access::Shared);
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(runAll(reload()), (std::vector<std::string>{"replace MADBF\\GER"}));
    EXPECT_EQ(readAll(table(catalog::GER)), customers);
    EXPECT_EQ(column(table(catalog::HYUN), "HYUNJANG"), (std::vector<std::string>{"새 현장"}));
}

TEST_F(ReloadTest, CopiesWithLowerCaseNamesAreFound)
{
    // The copy is written under its usual name and then renamed, so that only the letter case of
    // the name differs.
    const fs::path copy = putMasterCopy(dir.path(), catalog::SIMENT, {{"7", "새 시멘트"}});
    fs::rename(copy, copy.parent_path() / "siment.dbf");
    EXPECT_TRUE(runAll(reload()).empty());
    EXPECT_EQ(column(table(catalog::SIMENT), "SIMENT"), (std::vector<std::string>{"새 시멘트"}));
}

TEST_F(ReloadTest, ASecondReloadInTheSameSecondKeepsItsOwnBackup)
{
    putMasterCopy(dir.path(), catalog::GER, {{"500001", "새 거래처"}});
    // The first reload has to run before the second is created, so that its backup folder is
    // already in use when the second picks a name for the same stamp.
    const auto first = reload();
    runAll(first);
    const auto second = reload();
    EXPECT_NE(second.backupFolder(), first.backupFolder());
    runAll(second);
    EXPECT_TRUE(fs::exists(second.backupFolder() / "MADBF" / "GER.DBF"));
    // The copy stays in the transfer folder, so the second run replaces GER once more. Its backup
    // holds the table as the first run left it, while the first backup holds the table from before
    // both.
    EXPECT_NE(readAll(first.backupFolder() / "MADBF" / "GER.DBF"), readAll(second.backupFolder() / "MADBF" / "GER.DBF"));
}

std::string findings(const fs::path& dir, const tables::DayFiles& files)
{
    std::string out;
    for (const auto& f : tables::FolderCheck(dir, files).run())
        out += f.line(dir) + "\n";
    return out;
}

// Every file of the folder's tables and indexes, by path, with its bytes.
std::map<fs::path, std::string> tableFiles(const fs::path& dir)
{
    std::map<fs::path, std::string> out;
    for (const char* folder : {"MADBF", "YEDBF", "SODBF", "idx"}) {
        for (const auto& e : fs::directory_iterator(dir / folder)) {
            if (e.is_regular_file())
                out[e.path()] = readAll(e.path());
        }
    }
    return out;
}

struct UnusableTarget {
    const char* name;
    std::function<std::optional<TableHolder>(const fs::path& table)> make;
    const char* says;
};

void PrintTo(const UnusableTarget& c, std::ostream* os) { *os << c.name; }

class UnusableTargetTest : public ReloadTest, public ::testing::WithParamInterface<UnusableTarget> {};

// A table to be replaced that cannot be opened for exclusive use stops the reload before it
// replaces anything, even the tables before it.
TEST_P(UnusableTargetTest, IsNamedBeforeAnythingIsReplaced)
{
    putMasterCopy(dir.path(), catalog::CARNO, {{"7001", "홍길동"}});
    putMasterCopy(dir.path(), catalog::GER, {{"500001", "새 거래처"}});
    putMasterCopy(dir.path(), catalog::HONHWA, {{"09", "새 혼화제"}});
    const auto holder = GetParam().make(table(catalog::GER));
    const auto before = tableFiles(dir.path());
    const auto r = reload();
    ASSERT_TRUE(r.verify().empty());
    const auto held = r.checkTargets();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].file, table(catalog::GER));
    EXPECT_NE(held[0].what.find(GetParam().says), std::string::npos) << held[0].what;
    EXPECT_EQ(tableFiles(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnusableTargetTest,
    ::testing::Values(
        UnusableTarget{"HeldElsewhere",
                       [](const fs::path& t) { return std::optional<TableHolder>(std::in_place, t, dbf::Access::Shared); },
                       "다른 프로그램이 열어 두고 있어"},
        UnusableTarget{"CountingMissingRecords",
                       [](const fs::path& t) {
                           std::string b = readAll(t);
                           b[4] = static_cast<char>(b[4] + 5);
                           writeAll(t, b);
                           return std::optional<TableHolder>();
                       },
                       "바꿀 테이블을 열 수 없습니다"}),
    [](const auto& info) { return std::string(info.param.name); });

// The last step fails once every other table is replaced: all of them are put back as they
// were, byte for byte, indexes included, and the folder checks clean.
TEST_F(ReloadTest, AStepThatFailsPutsBackEveryTableAlreadyReplaced)
{
    putMasterCopy(dir.path(), catalog::GER, {{"500001", "새 거래처"}});
    putMasterCopy(dir.path(), catalog::HYUN, {{"0009", "새 현장"}});
    putDayCopy(files.schedule, catalog::scheduleFields(), [](dbf::Table& t) { addOrder(t, 7, 60, 0, 0); });
    putDayCopy(files.tickets, catalog::ticketFields(), [](dbf::Table& t) { addTicket(t, 1, 7, 6); });
    const auto before = tableFiles(dir.path());
    const auto r = reload();
    ASSERT_TRUE(r.checkTargets().empty());
    std::optional<TableHolder> holder;
    std::vector<std::string> ran;
    EXPECT_THROW(r.run([&](std::size_t, std::size_t, const tables::ReloadStep& step) {
        ran.push_back(step.name);
        if (step.name == "replace SODBF\\SO261222")
            holder.emplace(files.tickets, dbf::Access::Shared); // another workstation comes in
    }),
                 dbf::InUseError);
    EXPECT_EQ(ran.size(), 5u); // GER, HYUN, the schedule, making the ticket file, the tickets
    holder.reset();
    EXPECT_EQ(tableFiles(dir.path()), before);
    EXPECT_EQ(findings(dir.path(), files), "");
}

// A copy whose header names another code page (0x57) holds the station's code page 949 text all
// the same: its bytes are taken as they are, never read as that code page and written anew.
TEST_F(ReloadTest, ACopyNamingAnotherCodePageKeepsItsTextBytes)
{
    const auto p = dir / "MADBF" / "IMSI" / "GER.DBF";
    dbf::Table::create(p, catalog::GER.fields, {.languageDriver = 0x57});
    const std::string name = dbf::TextCodec::cp949().encode("새 거래처");
    {
        dbf::Table t = dbf::Table::open(p);
        dbf::Record r = t.blank();
        r.setRaw(0, "500001");
        r.setRaw(1, name);
        t.append(r);
    }
    ASSERT_TRUE(runAll(reload()).empty());
    dbf::Table t = dbf::Table::open(table(catalog::GER));
    EXPECT_EQ(t.languageDriver(), 0x4E);
    EXPECT_EQ(t.read(1).text("GERAE"), "새 거래처");
    EXPECT_EQ(findings(dir.path(), files), "");
}

// A day that starts with a reload of its schedule and tickets.
class ReloadedDay : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        putDayCopy(files.schedule, catalog::scheduleFields(), [](dbf::Table& t) {
            addOrder(t, 1, 30, 12, 2);
            addOrder(t, 2, 20.3, 6.1, 1);
        });
        putDayCopy(files.tickets, catalog::ticketFields(), [](dbf::Table& t) {
            addTicket(t, 1, 1, 6);
            addTicket(t, 2, 2, 6.1);
            addTicket(t, 3, 1, 6);
        });
        tables::Reload(dir.path(), files, "20261222-101500").run();
    }
};

// The schedule's index files in idx\ are those of the day's last opening: the reload makes them
// follow the new schedule, and a ticket issued afterwards keeps them and the tags current (its
// load is booked on the order inside the ticket file's append, as the issuer books it).
TEST_F(ReloadedDay, EveryIndexIsCurrentAfterTheReloadAndAfterATicket)
{
    EXPECT_EQ(findings(dir.path(), files), "");
    {
        tables::Workspace ws(dir.path());
        for (auto& step : tables::dayOpeningSteps(ws, dir.path(), day1, files))
            step.run();
        dbf::Table& schedule = ws.area(tables::area::CHUL_YEJUNG).table();
        ws.area(tables::area::CHUL_SONG).table().appendWith([&](dbf::Table& t) {
            schedule.update(2, [](dbf::Record& o) {
                o.setNumber("CH", o.number("CH") + 6);
                o.setNumber("NUGE", o.number("NUGE") + 1);
                o.setNumber("JAN", o.number("YE") - o.number("CH"));
                return true;
            });
            dbf::Record r = t.blank();
            r.setNumber("CONO", 4);
            r.setNumber("CODE", 2);
            r.setNumber("LUBE", 6);
            r.setDate("DATE", {2026, 12, 22});
            return r;
        });
    }
    EXPECT_EQ(findings(dir.path(), files), "");
}

// The repair's rebooking moves JAN: the tag J on it and the idx files move with it.
TEST_F(ReloadedDay, ARepairThatRebooksAnOrderKeepsItsTagsCurrent)
{
    {
        dbf::Table t = dbf::Table::open(files.schedule);
        dbf::Record r = t.read(1);
        r.setNumber("CH", 0);
        r.setNumber("NUGE", 0);
        t.write(r);
    }
    ASSERT_EQ(findings(dir.path(), files),
              "YEDBF/YE261222.DBF: 레코드 1: 주문 1의 CH / NUGE가 0.00 / 0인데 SO261222.DBF의 송장으로는 12.00 / 2입니다\n");
    {
        // JAN as the wrong totals have it.
        dbf::Table t = dbf::Table::open(files.schedule);
        t.attach(dbf::Index::tag("J", "JAN"));
        t.attach(dbf::Index::tag("K", "CODE"));
        dbf::Record r = t.read(1);
        r.setNumber("JAN", 30);
        t.write(r);
        for (const auto& i : tables::scheduleIndexes())
            t.attach(dbf::Index::ndx(dir / "idx" / (std::string(i.file) + ".NDX"), i.expression));
    }
    const auto outcome = tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
    EXPECT_EQ(outcome.changes.size(), 1u);
    std::string left;
    for (const auto& f : outcome.left)
        left += f.line(dir.path()) + "\n";
    EXPECT_EQ(left, "");
    EXPECT_DOUBLE_EQ(dbf::Table::open(files.schedule).read(1).number("JAN"), 18);
}

} // namespace

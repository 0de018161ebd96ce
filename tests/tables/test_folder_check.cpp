// The integrity check finds each kind of fault in its file and record; the repair mends the safe
// ones without losing a record and leaves the others to the office.
#include "FolderFixture.h"
#include "TableHolder.h"
#include "tables/FolderCheck.h"
#include "tables/FolderRepair.h"
#include "dbf/IndexFile.h"
#include "dbf/Shape.h"

#include <algorithm>

namespace {

using namespace folder;
using tables::Finding;
using tables::FindingKind;
namespace fs = std::filesystem;

// Makes a new FolderCheck for each call, so a call after a fault was laid reads the files as they
// are then.
std::vector<Finding> check(const fs::path& dir, const tables::DayFiles& files)
{
    return tables::FolderCheck(dir, files).run();
}

// Joins the findings into text, one line each with the path relative to the folder. Comparing this
// with an empty string makes a failed test print the findings themselves.
std::string lines(const std::vector<Finding>& findings, const fs::path& dir)
{
    std::string out;
    for (const auto& f : findings)
        out += f.line(dir) + "\n";
    return out;
}

// Writes `bytes` into a table file at `offset`.
void patch(const fs::path& p, std::size_t offset, const std::string& bytes)
{
    // The file is read whole, changed in memory and written back. The new bytes replace as many
    // old ones, so the length stays the same as long as they end within the file.
    std::string all = readAll(p);
    all.replace(offset, bytes.size(), bytes);
    writeAll(p, all);
}

// Gives the place of a record's first byte, its deletion flag. Records count from 1 and follow the
// header, whose length is in bytes 8 and 9: with a header of 353 bytes and records of 50, record 3
// begins at 353 + 2 * 50 = 453. The table must still open, so the offset has to be worked out
// before the damage is written.
std::size_t recordOffset(const fs::path& p, std::uint32_t recno)
{
    const dbf::Table t = dbf::Table::open(p);
    const std::string all = readAll(p);
    const std::size_t header = static_cast<unsigned char>(all[8]) | (static_cast<unsigned char>(all[9]) << 8);
    return header + (recno - 1) * t.schema().recordLength();
}

std::size_t fieldOffset(const fs::path& p, std::uint32_t recno, const char* field)
{
    const dbf::Table t = dbf::Table::open(p);
    // The record's start already lies on the deletion flag, so the schema's offset has to count
    // that byte too.
    return recordOffset(p, recno) + t.schema().offset(t.schema().require(field));
}

// The count is a number of four bytes at offset 4, low byte first. Only the low byte is written,
// which is right while both the old and the new count are below 256, as with the handful of
// records here.
void setCount(const fs::path& p, std::uint32_t n) { patch(p, 4, std::string(1, static_cast<char>(n))); }

// One row of the fault table: how to damage a folder that has no findings, and what the check and
// the repair must then say about it.
struct Fault {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<void(const fs::path& dir, const tables::DayFiles& day)> apply;
    FindingKind kind;
    // Worked out when the test runs, because the folder is a new temporary one for each row.
    std::function<fs::path(const fs::path& dir, const tables::DayFiles& day)> file;
    // The record the finding must name, counted from 1; 0 when the fault concerns the file as a
    // whole.
    std::uint32_t record;
    // Whether the repair mends this kind of fault. If not, the finding must still be there after
    // the repair.
    bool repaired;
};

// GoogleTest finds this through the namespace of Fault and prints the row's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// Matches the signature of Fault::file; the folder is not needed, as DayFiles holds the full path.
fs::path tickets(const fs::path&, const tables::DayFiles& d) { return d.tickets; }
fs::path schedule(const fs::path&, const tables::DayFiles& d) { return d.schedule; }
// The definition is captured by reference and read when the test runs, so it must outlive the
// fault table; a temporary would not do.
auto in(const tables::TableDef& def)
{
    return [&def](const fs::path& dir, const tables::DayFiles&) { return def.path(dir); };
}
auto mdxOf(const tables::TableDef& def)
{
    // Names the index file beside the table, GER.MDX for GER.DBF. replace_extension returns a
    // reference to the local path, but the lambda's return type is deduced as a value, so a copy
    // leaves the function.
    return [&def](const fs::path& dir, const tables::DayFiles&) {
        fs::path p = def.path(dir);
        return p.replace_extension(".MDX");
    };
}

// Each row runs on a fixture of its own, so the damage of one fault does not reach the next.
class FolderFault : public FolderTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FolderFault, IsFoundInItsFileAndMendedWhenSafe)
{
    const Fault& fault = GetParam();
    // The folder must give no findings beforehand, or a finding after the damage could not be put
    // down to the fault.
    ASSERT_EQ(lines(check(dir.path(), files), dir.path()), "");
    fault.apply(dir.path(), files);

    const auto found = check(dir.path(), files);
    const fs::path file = fault.file(dir.path(), files);
    // The damage may bring findings of other kinds as well, so the row's kind is searched for and
    // its first finding is compared. The search must succeed before the iterator is used, hence
    // the ASSERT.
    const auto hit = std::find_if(found.begin(), found.end(), [&](const Finding& f) { return f.kind == fault.kind; });
    ASSERT_NE(hit, found.end()) << lines(found, dir.path());
    EXPECT_EQ(hit->file, file) << hit->line(dir.path());
    EXPECT_EQ(hit->record, fault.record) << hit->line(dir.path());
    // What the program says of this kind must agree with the row, and the repair below must then
    // behave the same way.
    EXPECT_EQ(tables::repairable(fault.kind), fault.repaired);

    // Taken after the damage and by measuring the file, because Table::open can refuse a ticket
    // file whose count is wrong. The last check caps it at 5, the number of tickets the folder
    // starts with.
    std::uint32_t ticketsBefore = dbf::measure(files.tickets).wholeRecords;
    const auto outcome = tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
    const bool left = std::any_of(outcome.left.begin(), outcome.left.end(),
                                  [&](const Finding& f) { return f.kind == fault.kind && f.file == file; });
    EXPECT_EQ(left, !fault.repaired) << lines(outcome.left, dir.path());
    if (fault.repaired) {
        // A mended fault must be reported as a change, and nothing else may be left, including
        // findings that came along with the fault.
        EXPECT_FALSE(outcome.changes.empty());
        EXPECT_EQ(lines(outcome.left, dir.path()), "");
    }
    // No counted ticket is ever dropped.
    EXPECT_GE(dbf::measure(files.tickets).wholeRecords, std::min(ticketsBefore, 5u));
}

// Each row gives name, damage, kind, file, record and whether it is mended. The ticket file starts
// with 5 records: a count of 7 is a fault of the whole file, so record 0, while counts of 4 and 3
// name the first record not counted, 5 and 4.
INSTANTIATE_TEST_SUITE_P(
    Faults, FolderFault,
    ::testing::Values(
        Fault{"CountBeyondRecords", [](auto&, auto& d) { setCount(d.tickets, 7); }, FindingKind::CountBeyondRecords,
              tickets, 0, true},
        // A ticket append stopped between its record and its count.
        Fault{"RecordsAfterCount", [](auto&, auto& d) { setCount(d.tickets, 4); }, FindingKind::RecordsAfterCount,
              tickets, 5, true},
        // Two uncounted whole records: nothing an append leaves, a header that lags.
        Fault{"TwoRecordsAfterCount", [](auto&, auto& d) { setCount(d.tickets, 3); }, FindingKind::RecordsAfterCount,
              tickets, 4, true},
        Fault{"TornLastRecord",
              [](auto&, auto& d) {
                  // The last byte is the end mark. As a blank it becomes the deletion flag of a
                  // sixth record, and the few characters after it are too short for a whole one.
                  std::string b = readAll(d.tickets);
                  b.back() = ' ';
                  writeAll(d.tickets, b + "   6   1");
              },
              FindingKind::TornRecord, tickets, 6, true},
        Fault{"NoEndMark",
              [](auto&, auto& d) {
                  // Takes away just the end mark; the five records stay whole and the count stays
                  // right.
                  std::string b = readAll(d.tickets);
                  b.pop_back();
                  writeAll(d.tickets, b);
              },
              FindingKind::NoEndMark, tickets, 0, true},
        Fault{"FieldWidth",
              [](const fs::path& dir, auto&) {
                  // Replaces the table by an empty one with the same kind of file but other field
                  // widths than the catalogue gives. Its old index goes as well, so that no tags
                  // of the former table stand beside it.
                  dbf::Table::create(tables::catalog::GOLJAE.path(dir), std::vector<dbf::FieldDef>{
                                         {"GNO", dbf::FieldType::Character, 2, 0}, {"GOL", dbf::FieldType::Character, 20, 0}});
                  fs::remove(fs::path(tables::catalog::GOLJAE.path(dir)).replace_extension(".MDX"));
              },
              FindingKind::FieldLayout, in(tables::catalog::GOLJAE), 0, false},
        Fault{"DeletionFlag", [](auto&, auto& d) { patch(d.tickets, recordOffset(d.tickets, 2), "X"); },
              FindingKind::DeletionFlag, tickets, 2, false},
        Fault{"UnreadableNumber", [](auto&, auto& d) { patch(d.tickets, fieldOffset(d.tickets, 3, "LUBE"), " 6x00"); },
              FindingKind::UnreadableValue, tickets, 3, false},
        Fault{"UnreadableDate", [](auto&, auto& d) { patch(d.tickets, fieldOffset(d.tickets, 1, "DATE"), "20261340"); },
              FindingKind::UnreadableValue, tickets, 1, false},
        Fault{"MemoBeyondTheMemoFile",
              [](const fs::path& dir, auto&) {
                  // A memo field holds a block number, ten characters wide and set to the right;
                  // block 99 lies past the end of this memo file.
                  const auto p = tables::catalog::GRAPH1.path(dir);
                  patch(p, fieldOffset(p, 1, "gen1"), "        99");
              },
              FindingKind::MemoReference, in(tables::catalog::GRAPH1), 1, false},
        Fault{"StaleTag",
              [](const fs::path& dir, auto&) {
                  dbf::Table t = dbf::Table::open(tables::catalog::GER.path(dir)); // no tags kept current
                  // The new record itself is sound and only the tags lack it, so the finding must
                  // name GER.MDX and not the table.
                  dbf::Record r = t.blank();
                  r.setText("GCODE", "100009");
                  t.append(r);
              },
              FindingKind::StaleIndex, mdxOf(tables::catalog::GER), 0, true},
        Fault{"MissingProductionIndex",
              [](const fs::path& dir, auto&) { fs::remove(fs::path(tables::catalog::GER.path(dir)).replace_extension(".MDX")); },
              FindingKind::StaleIndex, mdxOf(tables::catalog::GER), 0, true},
        // The index file names the tags it holds: one it lacks is found against the catalogue.
        Fault{"MissingTag",
              [](const fs::path& dir, auto&) {
                  // The index is written back well formed but without its last tag, so reading the
                  // file alone would show nothing wrong.
                  const auto mdx = fs::path(tables::catalog::HYUN.path(dir)).replace_extension(".MDX");
                  auto tags = dbf::readMdx(mdx);
                  tags.pop_back();
                  dbf::writeMdx(mdx, "HYUN.DBF", tags);
              },
              FindingKind::StaleIndex, mdxOf(tables::catalog::HYUN), 0, true},
        Fault{"DamagedKeyExpression",
              [](const fs::path& dir, auto&) {
                  // Offset 7 is the last letter of HYUNJANG, so the stored expression becomes
                  // HYUNJANF.
                  const auto mdx = fs::path(tables::catalog::HYUN.path(dir)).replace_extension(".MDX");
                  const std::string b = readAll(mdx);
                  patch(mdx, b.find("HYUNJANG") + 7, "F");
              },
              FindingKind::StaleIndex, mdxOf(tables::catalog::HYUN), 0, true},
        Fault{"DamagedIndexFile",
              [](const fs::path& dir, auto&) {
                  writeAll(fs::path(tables::catalog::CARNO.path(dir)).replace_extension(".MDX"), "not an index");
              },
              FindingKind::StaleIndex, mdxOf(tables::catalog::CARNO), 0, true},
        Fault{"StaleScheduleIndexFile",
              [](auto&, auto& d) {
                  dbf::Table t = dbf::Table::open(d.schedule); // the idx\ files not kept current
                  addOrder(t, 3, 10, 0, 0);
              },
              FindingKind::StaleIndex, [](const fs::path& dir, auto&) { return dir / "idx" / "A_IDX.NDX"; }, 0, true},
        // Bytes that are no character of code page 949 (0xFF leads none).
        Fault{"TextOutsideTheCodePage", [](auto&, auto& d) { patch(d.tickets, fieldOffset(d.tickets, 2, "SAHO"), "\xFF\xFF"); },
              FindingKind::UnreadableValue, tickets, 2, false},
        Fault{"DuplicateTicketNumber", [](auto&, auto& d) { patch(d.tickets, fieldOffset(d.tickets, 3, "CONO"), "   2"); },
              FindingKind::DuplicateTicket, tickets, 3, false},
        Fault{"OrderTotals",
              [](auto&, auto& d) {
                  // Order 2 has one shipped ticket of 6, so a NUGE of 4 contradicts the ticket
                  // file, from which the right number can be worked out again.
                  dbf::Table t = dbf::Table::open(d.schedule);
                  dbf::Record r = t.read(2);
                  r.setNumber("NUGE", 4);
                  t.write(r);
              },
              FindingKind::OrderTotals, schedule, 2, true},
        Fault{"QueueRowOfNoOrder",
              [](const fs::path& dir, auto&) {
                  // No order of the day has the code 77. The row does not tell which order was
                  // meant, so the finding is left standing.
                  dbf::Table t = dbf::Table::open(tables::catalog::CH_IP1.path(dir));
                  dbf::Record r = t.read(2);
                  r.setNumber("CODE", 77);
                  t.write(r);
              },
              FindingKind::QueueOrder, in(tables::catalog::CH_IP1), 2, false},
        Fault{"MissingTable", [](const fs::path& dir, auto&) { fs::remove(tables::catalog::HONHWA.path(dir)); },
              FindingKind::MissingTable, in(tables::catalog::HONHWA), 0, false},
        Fault{"UnreadableHeader", [](const fs::path& dir, auto&) { writeAll(tables::catalog::SEO.path(dir), "garbage"); },
              FindingKind::UnreadableHeader, in(tables::catalog::SEO), 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A ticket deleted for good carries no number of the day any more: sharing one with a live
// ticket, before or after it, is no duplicate.
TEST_F(FolderTest, ADeletedRecordSharingALiveTicketsNumberIsNoDuplicate)
{
    // The folder starts with 5 ticket records, so the appends below become records 6 to 9: a
    // deleted 2, a deleted 6, a live 6 and at last a second live 6.
    dbf::Table t = dbf::Table::open(files.tickets);
    addTicket(t, 2, 2, 6); // after the live ticket 2
    t.setDeleted(6, true);
    addTicket(t, 6, 2, 6); // before the live ticket 6
    t.setDeleted(7, true);
    addTicket(t, 6, 2, 6, 1);
    EXPECT_EQ(lines(check(dir.path(), files), dir.path()), "");
    addTicket(t, 6, 2, 6, 1); // a live one is
    // The finding stands at the later record, 9, and points to 8, the first live ticket 6; the
    // deleted one in record 7 is passed over.
    EXPECT_EQ(lines(check(dir.path(), files), dir.path()), "SODBF/SO261222.DBF: 레코드 9: 송장번호 6은(는) 레코드 8번에도 있습니다\n");
}

// One damaged byte in a stored key expression: the repair rebuilds both tags from the
// catalogue's expressions, so the file holds every tag the catalogue gives the table.
TEST_F(FolderTest, RepairRebuildsTagsFromTheCatalogueNotFromADamagedFile)
{
    const auto mdx = fs::path(tables::catalog::HYUN.path(dir.path())).replace_extension(".MDX");
    patch(mdx, readAll(mdx).find("HYUNJANG") + 7, "F");
    const auto found = check(dir.path(), files);
    // The finding gives the tag, the expression the catalogue asks for and the one stored, so a
    // single changed letter can be seen.
    EXPECT_EQ(lines(found, dir.path()), "MADBF/HYUN.MDX: 태그 T_HSAHO의 키 식이 HYUNJANG이어야 하는데 HYUNJANF입니다\n");

    const auto outcome = tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
    EXPECT_EQ(lines(outcome.left, dir.path()), "");
    // The tags are read back from disk and compared as pairs in order, so a missing, extra or
    // renamed tag would fail as well as a wrong expression.
    std::vector<std::pair<std::string, std::string>> tags;
    for (const auto& t : dbf::readMdx(mdx))
        tags.emplace_back(t.name, t.image.expression);
    EXPECT_EQ(tags, (std::vector<std::pair<std::string, std::string>>{{"T_HCODE", "HCODE"}, {"T_HSAHO", "HYUNJANG"}}));
}

// No opening step has run in this folder; forDate gives just the names, and a day not yet opened
// is no finding.
TEST(FolderCheck, AFreshDemoFolderIsClean)
{
    TempDir dir;
    tables::installWorkingFolder(dir.path(), {.demo = true});
    const auto files = tables::DayFiles::forDate(dir.path(), day1);
    EXPECT_EQ(lines(check(dir.path(), files), dir.path()), "");
}

// One missing table is a finding, but a folder with no tables at all, or one that does not exist,
// throws, so that it cannot pass for a folder with an ordinary list of faults.
TEST(FolderCheck, AFolderWithoutTablesCannotBeRead)
{
    TempDir dir;
    EXPECT_THROW(check(dir.path(), tables::DayFiles::forDate(dir.path(), day1)), tables::FolderUnreadable);
    EXPECT_THROW(check(dir / "nowhere", tables::DayFiles::forDate(dir.path(), day1)), tables::FolderUnreadable);
}

TEST_F(FolderTest, RepairKeepsATornRecordInASideFileBeforeCuttingIt)
{
    // The blank put over the end mark belongs to the torn record, so the side file must begin with
    // it: the blank and the nine characters after it make the ten expected below.
    std::string b = readAll(files.tickets);
    b.back() = ' ';
    writeAll(files.tickets, b + "   6 torn");
    tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
    EXPECT_EQ(readAll(files.tickets.string() + ".tail"), "    6 torn");
    EXPECT_EQ(dbf::Table::open(files.tickets).knownCount(), 5u);
}

// A header written back from an older state (a file server's cache) counts none of the day's
// five tickets: they were issued and printed, so the repair counts them again, keeps every
// order's booking and says so; nothing goes to a side file.
TEST_F(FolderTest, RepairCountsWholeTicketsBehindACountThatLags)
{
    const std::string before = readAll(files.tickets);
    setCount(files.tickets, 0);
    // The ticket file can no longer be opened as a table, so the check and the repair have to work
    // from what the file holds.
    EXPECT_THROW(dbf::Table::open(files.tickets), dbf::Error);
    const auto found = check(dir.path(), files);
    // Just one finding: with the tickets taken as missing, the orders' bookings would look wrong
    // too, and a repair that trusted them would set the totals to 0.
    ASSERT_EQ(found.size(), 1u) << lines(found, dir.path());
    EXPECT_EQ(found[0].kind, FindingKind::RecordsAfterCount);
    EXPECT_NE(found[0].what.find("온전한 레코드가 5개"), std::string::npos) << found[0].what;

    const auto outcome = tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
    EXPECT_EQ(lines(outcome.left, dir.path()), "");
    ASSERT_EQ(outcome.changes.size(), 1u);
    EXPECT_EQ(outcome.changes[0], fs::relative(files.tickets, dir.path()).generic_string() +
                                      ": 헤더가 세지 않던 온전한 레코드 5개를 그대로 두고 세어 레코드 수를 0에서 "
                                      "5(으)로 고쳤습니다");
    // The records as they were, the count and the stamp of the change in the header aside.
    EXPECT_EQ(readAll(files.tickets).substr(32), before.substr(32));
    EXPECT_EQ(dbf::Table::open(files.tickets).knownCount(), 5u);
    EXPECT_FALSE(fs::exists(files.tickets.string() + ".tail"));
    dbf::Table schedule = dbf::Table::open(files.schedule);
    // Order 1 keeps its two loads of 6 and order 2 its one, as booked before the count was lost.
    EXPECT_DOUBLE_EQ(schedule.read(1).number("CH"), 12);
    EXPECT_EQ(schedule.read(1).number("NUGE"), 2);
    EXPECT_DOUBLE_EQ(schedule.read(2).number("CH"), 6);
    EXPECT_EQ(schedule.read(2).number("NUGE"), 1);
}

TEST_F(FolderTest, RepairRebooksOrderTotalsFromShippedTickets)
{
    {
        // The table is closed at the end of this block, so the test itself holds none when the
        // repair runs.
        dbf::Table t = dbf::Table::open(files.schedule);
        dbf::Record r = t.read(1);
        r.setNumber("CH", 99);
        r.setNumber("NUGE", 9);
        t.write(r);
    }
    tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
    dbf::Table t = dbf::Table::open(files.schedule);
    const dbf::Record r = t.read(1);
    EXPECT_DOUBLE_EQ(r.number("CH"), 12); // tickets 1 and 3; 4 is deleted
    EXPECT_EQ(r.number("NUGE"), 2);
    // The remaining volume is YE - CH, here 30 - 12 = 18.
    EXPECT_DOUBLE_EQ(r.number("JAN"), 18);
}

// While the program holds the folder nothing is changed, not even what could be mended.
TEST_F(FolderTest, RepairRefusesWhileTheProgramHoldsTheFolder)
{
    // A fault the repair would otherwise mend, so that a repair that did not refuse would change
    // the file.
    setCount(files.tickets, 3);
    writeAll(dir / "CHUL.$$$", "");
    const std::string before = readAll(files.tickets);
    {
        // A shared hold is enough for the refusal; the program need not have the table to itself.
        TableHolder holder(tables::catalog::CARNO.path(dir.path()), dbf::Access::Shared);
        ASSERT_TRUE(holder.holding());
        try {
            tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
            FAIL() << "repaired a folder in use";
        } catch (const tables::RepairRefused& e) {
            // The refusal must name both signs of use, the marker file and the table held open, so
            // the office can see what to close.
            EXPECT_NE(std::string(e.what()).find("CHUL.$$$"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("MADBF/CARNO.DBF"), std::string::npos) << e.what();
        }
        EXPECT_EQ(readAll(files.tickets), before);
    }
    // A marker left by a run that did not end: with no table held the repair goes ahead.
    const auto outcome = tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
    EXPECT_EQ(lines(outcome.left, dir.path()), "");
    // The two whole records after the count are more than an unfinished append leaves: they are
    // counted again, not cut.
    EXPECT_EQ(dbf::Table::open(files.tickets).knownCount(), 5u);
    // The same size as before shows that the count went from 3 to 5 over records left in place,
    // with nothing cut or added.
    EXPECT_EQ(readAll(files.tickets).size(), before.size());
    EXPECT_FALSE(fs::exists(files.tickets.string() + ".tail"));
}

} // namespace

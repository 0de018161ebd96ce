// Indexes kept by a table: key order, when a stored index file is trusted, the header lock
// around rebuilding and replacing the files, and other processes writing and being killed.

#include "ChildProcess.h"
#include "IndexTestSupport.h"
#include "TableFixture.h"
#include "worker/IndexWorker.h"

#include "dbf/File.h"
#include "dbf/Index.h"
#include "dbf/IndexFile.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

namespace {

using dbf::Index;
using dbf::Table;
namespace fs = std::filesystem;

constexpr std::uint64_t headerLock = 1'000'000'000;

std::uint64_t stampOf(const fs::path& table)
{
    const std::string bytes = readAll(table);
    std::uint64_t stamp = 0;
    for (int i = 27; i >= 20; --i)
        stamp = (stamp << 8) | static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(i)));
    return stamp;
}

std::vector<std::string> temporaryFiles(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& name : indextest::namesIn(folder)) {
        if (name.ends_with(".tmp"))
            out.push_back(name);
    }
    return out;
}

// The keys of every record of the table, taken afresh.
std::vector<dbf::IndexEntry> freshKeys(Table& table, const indexworker::IndexDef& def)
{
    auto index = indexworker::makeIndex(table, def);
    index->rebuild(table);
    return index->entries();
}

bool sameEntries(const std::vector<dbf::IndexEntry>& a, const std::vector<dbf::IndexEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.text == y.text && x.number == y.number && x.recno == y.recno;
    });
}

// Every attached index holds exactly the keys of the records.
void expectKeysMatchRecords(Table& table)
{
    for (const auto& def : indexworker::indexes) {
        SCOPED_TRACE(def.name);
        ASSERT_NE(table.index(def.name), nullptr);
        indextest::expectSameEntries(table.index(def.name)->entries(), freshKeys(table, def));
    }
}

// The index files as another workstation would find them: a file carrying the table's stamp is
// "current" and must hold the right keys ("wrong" when not); any other is "outdated" and
// would be rebuilt.
struct FileCheck {
    int current = 0;
    int outdated = 0;
    int wrong = 0;
};

FileCheck checkIndexFiles(const fs::path& path)
{
    FileCheck check;
    Table table = Table::open(path);
    const std::uint64_t stamp = stampOf(path);
    std::vector<dbf::IndexTag> tags;
    try {
        tags = dbf::readMdx(table.productionIndexPath());
    } catch (const dbf::Error&) {
    }
    for (const auto& def : indexworker::indexes) {
        std::optional<dbf::IndexImage> image;
        try {
            if (def.ndx)
                image = dbf::readNdx(indexworker::ndxFile(table, def));
            for (auto& t : tags) {
                if (!def.ndx && t.name == def.name)
                    image = t.image;
            }
        } catch (const dbf::Error&) {
        }
        if (!image || stamp == 0 || image->tableStamp != stamp)
            ++check.outdated;
        else if (sameEntries(image->entries, freshKeys(table, def)))
            ++check.current;
        else
            ++check.wrong;
    }
    return check;
}

class TableIndexes : public TableTest {
protected:
    fs::path makeTable(const std::vector<std::pair<std::string, int>>& rows)
    {
        const auto p = create("T.DBF", indexworker::fields);
        Table t = Table::open(p);
        indexworker::attachIndexes(t);
        for (const auto& [name, number] : rows)
            add(t, name, number);
        return p;
    }

    static std::uint32_t add(Table& t, const std::string& name, int number)
    {
        dbf::Record r = t.blank();
        r.setText("SAHO", name);
        r.setNumber("CONO", number);
        return t.append(r);
    }

    static void rename(Table& t, std::uint32_t recno, const std::string& name)
    {
        dbf::Record r = t.read(recno);
        r.setText("SAHO", name);
        t.write(r);
    }

    std::vector<fs::path> indexFiles() const { return {dir / "SAHO.NDX", dir / "KEY.NDX", dir / "T.MDX"}; }
};

// --- key order ----------------------------------------------------------------------------

std::vector<std::uint32_t> recnos(const Index& index)
{
    std::vector<std::uint32_t> out;
    for (const auto& e : index.entries())
        out.push_back(e.recno);
    return out;
}

// Text keys are code page 949 bytes compared unsigned: ASCII before Korean, whatever the
// signedness of char. Checked after the rebuild, after appends and changes, in the files
// written and in the files read back by the next opening.
TEST_F(TableIndexes, TextKeysAreInUnsignedByteOrder)
{
    const auto p = makeTable({{"대한건설", 1}, {"SK건설", 2}, {"한빛건설", 3}, {"ABC산업", 4}, {"가나건설", 5}});
    Table t = Table::open(p);
    t.attach(Index::ndx(dir / "ORDER.NDX", "SAHO"));
    t.attach(Index::tag("T_ORDER", "SAHO"));
    struct Step {
        const char* what;
        std::function<void()> apply;
        std::vector<std::uint32_t> order;
    };
    const Step steps[] = {
        {"rebuilt", [] {}, {4, 2, 5, 1, 3}},
        {"appended", [&] { add(t, "1차건설", 6), add(t, "현대", 7); }, {6, 4, 2, 5, 1, 3, 7}},
        {"changed", [&] { rename(t, 4, "황금"), rename(t, 7, "SK"); }, {6, 7, 2, 5, 1, 3, 4}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        EXPECT_EQ(recnos(*t.index("ORDER")), step.order);
        EXPECT_EQ(recnos(*t.index("T_ORDER")), step.order);
        std::vector<std::uint32_t> inFile;
        for (const auto& e : dbf::readNdx(dir / "ORDER.NDX").entries)
            inFile.push_back(e.recno);
        EXPECT_EQ(inFile, step.order);
    }
    Table again = Table::open(p);
    again.attach(Index::ndx(dir / "ORDER.NDX", "SAHO"));
    again.attach(Index::tag("T_ORDER", "SAHO"));
    EXPECT_EQ(recnos(*again.index("ORDER")), steps[2].order);
    EXPECT_EQ(recnos(*again.index("T_ORDER")), steps[2].order);
}

// --- trusting a stored index ----------------------------------------------------------------

struct TrustCase {
    const char* name;
    bool changedWithoutIndexes; // a workstation that keeps no indexes changed a key meanwhile
    int indexSecondsAfterTable; // the index files' modification time against the table's
    bool rewritten;
};

class IndexTrust : public TableIndexes, public ::testing::WithParamInterface<TrustCase> {};

void setTime(const fs::path& file, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

std::time_t modifiedSeconds(const fs::path& file)
{
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mtim.tv_sec;
}

// Times decide nothing (on a file server they come late and from another clock): a file is
// taken when its stamp is the table's, and rebuilt otherwise.
TEST_P(IndexTrust, AFileIsTakenOnlyWhenItsStampIsTheTables)
{
    const auto& c = GetParam();
    const auto p = makeTable({{"가나", 1}, {"다라", 2}, {"마바", 3}});
    if (c.changedWithoutIndexes) {
        Table plain = Table::open(p);
        rename(plain, 2, "ABC");
    }
    const std::time_t when = std::time(nullptr) - 7200;
    setTime(p, when);
    for (const auto& f : indexFiles())
        setTime(f, when + c.indexSecondsAfterTable);

    Table t = Table::open(p);
    indexworker::attachIndexes(t);
    expectKeysMatchRecords(t);
    EXPECT_EQ(t.index("SAHO")->entries().front().recno, c.changedWithoutIndexes ? 2u : 1u);
    // A file written again has the time of now, two hours after the one it was given.
    for (const auto& f : indexFiles())
        EXPECT_EQ(modifiedSeconds(f) != when + c.indexSecondsAfterTable, c.rewritten) << f;
    const FileCheck files = checkIndexFiles(p);
    EXPECT_EQ(files.current, 4);
    EXPECT_EQ(files.wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Index, IndexTrust,
    ::testing::Values(TrustCase{"ChangedWithTheSameTime", true, 0, true},
                      TrustCase{"ChangedAndTheIndexLooksNewer", true, 60, true},
                      TrustCase{"UnchangedWithTheSameTime", false, 0, false},
                      TrustCase{"UnchangedAndTheIndexLooksOlder", false, -3600, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that passes every test of its header (stamp, expression, key length, entry count, key
// order) but lists one record twice and leaves another out is not taken: it is rebuilt, and a
// walk of the index visits every record once.
TEST_F(TableIndexes, AFileListingARecordTwiceIsRebuilt)
{
    const auto p = makeTable({{"가", 1}, {"나", 2}, {"다", 3}, {"라", 4}, {"마", 5}});
    auto forge = [&](dbf::IndexImage& image) {
        ASSERT_EQ(image.entries.size(), 5u);
        ASSERT_EQ(image.entries[2].recno, 3u);
        image.entries[2].recno = 2; // record 2 twice, record 3 nowhere; the keys stay in order
    };
    dbf::IndexImage ndx = dbf::readNdx(dir / "SAHO.NDX");
    forge(ndx);
    dbf::writeNdx(dir / "SAHO.NDX", ndx);
    std::vector<dbf::IndexTag> tags = dbf::readMdx(dir / "T.MDX");
    for (auto& tag : tags) {
        if (tag.name == "T_SAHO")
            forge(tag.image);
    }
    dbf::writeMdx(dir / "T.MDX", "T.DBF", tags);

    Table t = Table::open(p);
    indexworker::attachIndexes(t);
    for (const char* name : {"SAHO", "T_SAHO"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint32_t> walked = recnos(*t.index(name));
        EXPECT_EQ(walked, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    }
    expectKeysMatchRecords(t);
    EXPECT_EQ(checkIndexFiles(p).current, 4);
}

// Date keys are the Julian day numbers other dBASE programs store, in the NDX file and in the
// MDX tag alike: checked in the stored bytes against known days.
TEST_F(TableIndexes, DateKeysAreJulianDayNumbers)
{
    const std::vector<dbf::FieldDef> fields = {{"DATE", dbf::FieldType::Date, 8, 0}};
    const auto p = create("D.DBF", fields);
    struct Day {
        dbf::Date date;
        double julian;
    };
    // In key order, each in its own record: record n holds days[n - 1].
    const Day days[] = {{{1970, 1, 1}, 2440588}, {{2000, 1, 1}, 2451545}, {{2024, 2, 29}, 2460370}};
    {
        Table t = Table::open(p);
        t.attach(Index::ndx(dir / "DATE.NDX", "DATE"));
        t.attach(Index::tag("T_DATE", "DATE"));
        for (const Day& d : days) {
            dbf::Record r = t.blank();
            r.setDate("DATE", d.date);
            t.append(r);
        }
    }
    auto doubleBytes = [](double v) {
        std::string b(8, '\0');
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    // NDX: one leaf at byte 512; each item is the child page, the record number and the key.
    const indextest::Bytes ndx = indextest::readBytes(dir / "DATE.NDX");
    ASSERT_EQ(indextest::u32(ndx, 512), 3u);
    for (std::size_t i = 0; i < std::size(days); ++i) {
        EXPECT_EQ(indextest::u32(ndx, 512 + 4 + 16 * i + 4), i + 1) << i;
        EXPECT_EQ(indextest::f64(ndx, 512 + 4 + 16 * i + 8), days[i].julian) << i;
    }
    // MDX: each key's bytes are in the file, and read back in key order.
    const std::string mdx = readAll(dir / "D.MDX");
    for (const Day& d : days)
        EXPECT_NE(mdx.find(doubleBytes(d.julian)), std::string::npos) << d.julian;
    const std::vector<dbf::IndexTag> tags = dbf::readMdx(dir / "D.MDX");
    ASSERT_EQ(tags.size(), 1u);
    ASSERT_EQ(tags[0].image.entries.size(), std::size(days));
    for (std::size_t i = 0; i < std::size(days); ++i)
        EXPECT_EQ(tags[0].image.entries[i].number, days[i].julian) << i;
}

// A change that another workstation's indexes hold in memory is seen at the next move in an
// order, and the files it finds are taken (its own stamp is on them).
TEST_F(TableIndexes, AnotherWorkstationsChangeIsSeenAtTheNextSync)
{
    const auto p = makeTable({{"가나", 1}, {"다라", 2}});
    Table a = Table::open(p);
    indexworker::attachIndexes(a);
    Table b = Table::open(p);
    indexworker::attachIndexes(b);
    rename(b, 2, "ABC");
    a.syncIndexes();
    expectKeysMatchRecords(a);
    EXPECT_EQ(a.index("SAHO")->entries().front().recno, 2u);
}

// Each change that may move a key gives the table a new stamp; a deletion mark moves none.
// The stamp is all that changes in the reserved header bytes, which other readers ignore.
TEST_F(TableIndexes, EveryChangeThatMayMoveAKeyMovesTheStamp)
{
    const auto p = makeTable({{"가나", 1}, {"다라", 2}});
    const auto source = create("S.DBF", indexworker::fields);
    {
        Table s = Table::open(source);
        add(s, "마바", 3);
    }
    struct Change {
        const char* what;
        std::function<void(Table&)> apply;
        bool moves;
    };
    const Change changes[] = {
        {"append", [](Table& t) { add(t, "사아", 4); }, true},
        {"write", [](Table& t) { rename(t, 1, "자차"); }, true},
        {"write of the same bytes", [](Table& t) { t.write(t.read(1)); }, true},
        {"append from another table", [&](Table& t) {
             Table s = Table::open(source);
             t.appendFrom(s);
         }, true},
        {"delete", [](Table& t) { t.setDeleted(2, true); }, false},
        {"recall", [](Table& t) { t.setDeleted(2, false); }, false},
        {"pack", [](Table& t) { t.pack(); }, true},
        {"zap", [](Table& t) { t.zap(); }, true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const std::string before = readAll(p).substr(0, 32);
        {
            Table t = Table::open(p, {.access = dbf::Access::Exclusive});
            c.apply(t);
        }
        const std::string after = readAll(p).substr(0, 32);
        EXPECT_EQ(after.substr(20, 8) != before.substr(20, 8), c.moves);
        EXPECT_NE(after.substr(20, 8), std::string(8, '\0'));
        EXPECT_EQ(after.substr(12, 8), std::string(8, '\0'));
        EXPECT_EQ(after.substr(28, 4), before.substr(28, 4));
    }
}

// --- the header lock ------------------------------------------------------------------------

// While another holder keeps the header lock, a reader orders by the table itself for that call
// and replaces no file; once the lock is free, the files are brought up to date.
TEST_F(TableIndexes, AReaderThatFindsTheHeaderHeldLeavesTheFilesAlone)
{
    const auto p = makeTable({{"가나", 1}, {"다라", 2}});
    Table t = Table::open(p, {.locks = {.attempts = 3, .pause = std::chrono::microseconds(100)}});
    indexworker::attachIndexes(t);
    {
        Table plain = Table::open(p);
        rename(plain, 2, "ABC");
    }
    std::vector<std::string> files;
    for (const auto& f : indexFiles())
        files.push_back(readAll(f));

    dbf::File other = dbf::File::open(p);
    ASSERT_TRUE(other.tryLock(headerLock, 1, dbf::File::LockKind::Write));
    t.syncIndexes();
    expectKeysMatchRecords(t);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(readAll(indexFiles()[i]), files[i]) << indexFiles()[i];
    EXPECT_EQ(checkIndexFiles(p).outdated, 4);

    other.unlock(headerLock, 1);
    t.syncIndexes();
    expectKeysMatchRecords(t);
    EXPECT_EQ(checkIndexFiles(p).current, 4);
}

TEST_F(TableIndexes, TemporaryFilesLeftByAKillAreRemovedAtTheNextOpen)
{
    const auto p = makeTable({{"가나", 1}});
    const std::vector<std::string> leftovers = {"SAHO.NDX.123-0.tmp", "KEY.NDX.98765-12.tmp", "T.MDX.5-3.tmp"};
    const std::vector<std::string> others = {"SAHO.NDX.notes.tmp", "OTHER.NDX.1-1.tmp", "T.DBF.tmp"};
    for (const auto& name : leftovers)
        writeAll(dir / name, "cut short");
    for (const auto& name : others)
        writeAll(dir / name, "not ours");
    Table t = Table::open(p);
    indexworker::attachIndexes(t);
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(temporaryFiles(dir.path())), sorted(others));
}

// --- other processes ------------------------------------------------------------------------

// MIXYARD_INDEX_WORKER in the environment names the worker where the tests run away from
// their build (on the SMB guest).
pid_t spawnWorker(const std::vector<std::string>& args)
{
    const char* moved = std::getenv("MIXYARD_INDEX_WORKER");
    return spawnProgram(moved ? moved : MIXYARD_INDEX_WORKER, args);
}

// A sanitizer build starts each worker many times slower; there the kill loop runs a fifth of
// the kills, the count that proves it being the plain build's.
#ifdef __SANITIZE_ADDRESS__
constexpr int kills = 60;
#else
constexpr int kills = 300;
#endif

// A writer killed at any moment (SIGKILL, as a power cut of the process would) never leaves an
// index file that carries the table's stamp with wrong keys; the next opening rebuilds what
// is outdated and removes the temporary files the kill left.
TEST_F(TableIndexes, AKilledWriterNeverLeavesATrustedFileWithWrongKeys)
{
    std::vector<std::pair<std::string, int>> rows;
    for (int i = 0; i < 100; ++i)
        rows.emplace_back(indexworker::names[i % 6] + std::to_string(i), i);
    const auto p = makeTable(rows);
    std::mt19937 random(4711);
    int outdated = 0, leftovers = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        const std::uint64_t before = stampOf(p);
        const pid_t pid = spawnWorker({p.string(), "write", "0", std::to_string(random())});
        ASSERT_GT(pid, 0);
        // Wait until the writer has begun to change the table, then kill it somewhere in its work.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (stampOf(p) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(pid, SIGKILL);
        EXPECT_EQ(waitExit(pid), 128 + SIGKILL);
        ASSERT_NE(stampOf(p), before) << "the writer never changed the table";

        leftovers += temporaryFiles(dir.path()).empty() ? 0 : 1;
        const FileCheck files = checkIndexFiles(p);
        ASSERT_EQ(files.wrong, 0);
        outdated += files.outdated > 0 ? 1 : 0;

        Table t = Table::open(p);
        indexworker::attachIndexes(t);
        expectKeysMatchRecords(t);
        ASSERT_EQ(temporaryFiles(dir.path()), std::vector<std::string>{});
        if (HasFailure())
            return;
    }
    std::cout << kills << " kills: " << outdated << " left outdated index files, " << leftovers
              << " left temporary files; none left a trusted file with wrong keys\n";
    RecordProperty("kills", kills);
    RecordProperty("outdated", outdated);
    RecordProperty("leftovers", leftovers);
    EXPECT_GT(outdated, 0) << "no kill landed inside a change: the test saw nothing";
}

// Four writers and four readers at once: the readers rebuild and replace files too, but only
// under the header lock. So whenever this test holds the header lock meanwhile, as a fifth
// workstation, every file carrying the table's stamp holds the table's keys; and at the end
// every file carries the final stamp and the final keys.
TEST_F(TableIndexes, FourWritersAndFourReadersLeaveEveryKeyOnItsRecord)
{
    std::vector<std::pair<std::string, int>> rows;
    for (int i = 0; i < 50; ++i)
        rows.emplace_back(indexworker::names[i % 6] + std::to_string(i), i);
    const auto p = makeTable(rows);
    std::vector<pid_t> running;
    for (int i = 0; i < 4; ++i) {
        running.push_back(spawnWorker({p.string(), "write", "150", std::to_string(100 + i)}));
        running.push_back(spawnWorker({p.string(), "read", "600"}));
    }
    dbf::File header = dbf::File::open(p);
    int checks = 0, wrong = 0;
    while (!running.empty()) {
        // Eight processes poll the same lock: ask often, or this one seldom gets a turn.
        for (int attempt = 0; attempt < 2000; ++attempt) {
            if (header.tryLock(headerLock, 1, dbf::File::LockKind::Write)) {
                wrong += checkIndexFiles(p).wrong;
                ++checks;
                header.unlock(headerLock, 1);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            if (::waitpid(*it, &status, WNOHANG) == *it) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker " << *it;
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(wrong, 0) << "in " << checks << " checks while the workers ran";

    const FileCheck files = checkIndexFiles(p);
    EXPECT_EQ(files.current, 4);
    EXPECT_EQ(files.wrong, 0);
    Table t = Table::open(p);
    indexworker::attachIndexes(t);
    expectKeysMatchRecords(t);
}

} // namespace

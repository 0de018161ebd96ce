// Two workstations on one shared folder. MIXYARD_SHARE_A and MIXYARD_SHARE_B name two mounts
// of the same share, each its own SMB session (tools/smb-guest runs these tests so); without
// them both stations see one temporary folder of this machine. The other station is another
// process working through the other mount.

#include "worker/ShareWorker.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "dbf/Header.h"
#include "dbf/Index.h"
#include "dbf/IndexFile.h"
#include "dbf/Table.h"
#include "worker/IndexWorker.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path programBeside(const std::string& name)
{
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args)
{
    return spawnProgram(programBeside(program).string(), args);
}

bool waitFor(const fs::path& file)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::uint64_t stampOf(const fs::path& table)
{
    std::ifstream in(table, std::ios::binary);
    unsigned char b[dbf::changeStampSize] = {};
    in.seekg(dbf::changeStampAt);
    in.read(reinterpret_cast<char*>(b), sizeof b);
    return dbf::decodeChangeStamp(b);
}

// How many records each (writer, number) pair has in the table.
std::map<std::pair<int, int>, int> writtenBy(const fs::path& table)
{
    std::map<std::pair<int, int>, int> seen;
    dbf::Table t = dbf::Table::open(table, shareworker::shared);
    t.scan([&](const dbf::RecordView& r) {
        ++seen[{static_cast<int>(r.number("WHO")), static_cast<int>(r.number("SEQ"))}];
        return true;
    });
    return seen;
}

void expectEveryRecordOnce(const fs::path& table, const std::map<int, int>& countByWriter)
{
    const auto seen = writtenBy(table);
    std::size_t total = 0;
    for (const auto& [who, count] : countByWriter) {
        total += static_cast<std::size_t>(count);
        for (int seq = 1; seq <= count; ++seq) {
            const auto it = seen.find({who, seq});
            ASSERT_TRUE(it != seen.end() && it->second == 1) << "writer " << who << " record " << seq;
        }
    }
    EXPECT_EQ(seen.size(), total);
}

class Share : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        const char* a = std::getenv("MIXYARD_SHARE_A");
        const char* b = std::getenv("MIXYARD_SHARE_B");
        const std::string name = "share-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        if (a && b) {
            a_ = fs::path(a) / name;
            b_ = fs::path(b) / name;
        } else {
            local_.emplace();
            a_ = b_ = local_->path() / name;
        }
        fs::create_directories(a_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(a_, ignored);
    }

    fs::path makeTable(const std::string& name = "T.DBF")
    {
        dbf::Table::create(a_ / name, shareworker::fields);
        return a_ / name;
    }

    fs::path a_, b_; // this test's folder as station A and station B see it
    std::optional<TempDir> local_;
};

// A table that the other station appends to is not damaged: 300 opens while it appends 2 ×
// 1,000 records, none refused, and every record there once.
TEST_F(Share, SharedOpensWhileTheOtherStationAppendsAreNeverRefused)
{
    const fs::path table = makeTable();
    const pid_t first = spawn("share_worker", {"append", (b_ / "T.DBF").string(), "1000", "1"});
    const pid_t second = spawn("share_worker", {"append", (b_ / "T.DBF").string(), "1000", "2"});
    std::vector<std::string> refusals;
    int duringAppends = 0;
    for (int i = 0; i < 300; ++i) {
        try {
            dbf::Table t = dbf::Table::open(table, shareworker::shared);
            duringAppends += t.knownCount() > 0 && t.knownCount() < 2000 ? 1 : 0;
        } catch (const dbf::Error& e) {
            refusals.push_back(e.what());
        }
    }
    EXPECT_EQ(waitExit(first), 0);
    EXPECT_EQ(waitExit(second), 0);
    EXPECT_TRUE(refusals.empty()) << refusals.size() << " of 300 opens refused, the first: " << refusals.front();
    expectEveryRecordOnce(table, {{1, 1000}, {2, 1000}});
    std::printf("opens while the other station appended: %d of 300\n", duringAppends);
}

// Both stations rewrite indexed keys at once; afterwards every index file carries
// the table's stamp and the keys a rebuild from the table gives.
TEST_F(Share, IndexFilesWrittenFromTwoStationsEqualARebuild)
{
    const fs::path table = a_ / "I.DBF";
    dbf::Table::create(table, indexworker::fields);
    {
        dbf::Table t = dbf::Table::open(table);
        indexworker::attachIndexes(t);
        for (int i = 0; i < 100; ++i) {
            dbf::Record r = t.blank();
            r.setText("SAHO", indexworker::names[i % 6] + std::to_string(i));
            r.setNumber("CONO", i);
            t.append(r);
        }
    }
    // Enough rewrites that the two stations overlap for long: on a local disk they run fast, on
    // the emulated share every one takes a good part of a second.
    const std::string rewrites = local_ ? "400" : "40";
    const pid_t onA = spawn("index_worker", {table.string(), "rewrite", rewrites, "11"});
    const pid_t onB = spawn("index_worker", {(b_ / "I.DBF").string(), "rewrite", rewrites, "12"});
    ASSERT_EQ(waitExit(onA), 0);
    ASSERT_EQ(waitExit(onB), 0);

    dbf::Table t = dbf::Table::open(table);
    const std::uint64_t stamp = stampOf(table);
    ASSERT_NE(stamp, 0u);
    std::optional<std::vector<dbf::IndexTag>> tags;
    for (const auto& def : indexworker::indexes) {
        SCOPED_TRACE(def.name);
        const auto rebuilt = indexworker::makeIndex(t, def);
        rebuilt->bind(t.schema());
        rebuilt->rebuild(t);
        dbf::IndexImage stored;
        if (def.ndx) {
            stored = dbf::readNdx(indexworker::ndxFile(t, def));
        } else {
            if (!tags)
                tags = dbf::readMdx(t.productionIndexPath());
            for (const auto& tag : *tags) {
                if (tag.name == def.name)
                    stored = tag.image;
            }
        }
        EXPECT_EQ(stored.tableStamp, stamp);
        const auto& want = rebuilt->entries();
        ASSERT_EQ(stored.entries.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(stored.entries[i].recno, want[i].recno) << "entry " << i;
            ASSERT_EQ(stored.entries[i].text, want[i].text) << "entry " << i;
            ASSERT_EQ(stored.entries[i].number, want[i].number) << "entry " << i;
        }
    }
}

// The index files are written again on every change from one station while the other keeps
// reading them: neither station meets an error, and the reader's keys follow the table.
TEST_F(Share, IndexSavesWhileTheOtherStationReadsThem)
{
    const fs::path table = a_ / "I.DBF";
    dbf::Table::create(table, indexworker::fields);
    {
        dbf::Table t = dbf::Table::open(table);
        indexworker::attachIndexes(t);
        t.appendBlank();
    }
    const pid_t writer = spawn("index_worker", {(b_ / "I.DBF").string(), "write", "60", "5"});
    dbf::Table t = dbf::Table::open(table, shareworker::shared);
    indexworker::attachIndexes(t);
    int status = -1;
    int rounds = 0;
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        t.syncIndexes();
        for (const auto& index : t.indexes())
            ASSERT_EQ(index->entries().size(), t.knownCount()) << index->name();
        ++rounds;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    t.syncIndexes();
    dbf::Table fresh = dbf::Table::open(table);
    indexworker::attachIndexes(fresh);
    for (const auto& index : t.indexes()) {
        const auto other = fresh.index(index->name());
        ASSERT_TRUE(other);
        EXPECT_EQ(index->entries().size(), other->entries().size());
    }
    std::printf("reads while the other station saved: %d\n", rounds);
}

// A pack right after another station (or this one) had the table open: the table stays, and
// the other station opens and appends to the packed table.
TEST_F(Share, PackAfterAnotherStationHadTheTableOpen)
{
    for (const bool sameStation : {false, true}) {
        SCOPED_TRACE(sameStation ? "opened on this station" : "opened on the other station");
        const fs::path table = makeTable(sameStation ? "P1.DBF" : "P2.DBF");
        const fs::path there = b_ / table.filename();
        if (sameStation) {
            dbf::Table t = dbf::Table::open(table, shareworker::shared);
            for (int i = 1; i <= 50; ++i) {
                dbf::Record r = t.blank();
                r.setNumber("WHO", 1);
                r.setNumber("SEQ", i);
                t.append(r);
            }
        } else {
            ASSERT_EQ(waitExit(spawn("share_worker", {"append", there.string(), "50", "1"})), 0);
        }
        {
            dbf::Table t = dbf::Table::open(table, {.access = dbf::Access::Exclusive});
            for (std::uint32_t n = 26; n <= 50; ++n)
                t.setDeleted(n, true);
            t.pack();
            EXPECT_EQ(t.knownCount(), 25u);
        }
        ASSERT_EQ(waitExit(spawn("share_worker", {"append", there.string(), "10", "2"})), 0);
        expectEveryRecordOnce(table, {{1, 25}, {2, 10}});
    }
}

// A copy over a table that the other station holds open is refused and leaves that station
// working; once it has closed the table, the copy goes through and it opens the copy.
TEST_F(Share, CopyOverATableTheOtherStationHoldsOpen)
{
    const fs::path table = makeTable();
    const fs::path source = a_ / "SOURCE.DBF";
    dbf::Table::create(source, shareworker::fields);
    ASSERT_EQ(waitExit(spawn("share_worker", {"append", (b_ / "SOURCE.DBF").string(), "7", "9"})), 0);

    const fs::path ready = a_ / "ready", release = a_ / "release";
    const pid_t holder = spawn("share_worker", {"hold", (b_ / "T.DBF").string(), "1", (b_ / "ready").string(),
                                                (b_ / "release").string()});
    ASSERT_TRUE(waitFor(ready));
    EXPECT_THROW(dbf::Table::copyFile(source, table), dbf::InUseError);
    std::ofstream(release) << "done\n";
    EXPECT_EQ(waitExit(holder), 0);
    const auto held = writtenBy(table);
    ASSERT_FALSE(held.empty());
    for (const auto& [key, n] : held)
        EXPECT_TRUE(key.first == 1 && n == 1) << key.first << "/" << key.second;

    dbf::Table::copyFile(source, table);
    ASSERT_EQ(waitExit(spawn("share_worker", {"append", (b_ / "T.DBF").string(), "3", "2"})), 0);
    expectEveryRecordOnce(table, {{9, 7}, {2, 3}});
}

} // namespace

// Repairing the end of a table file (what a killed writer leaves) and appending under one lock.
#include "TableFixture.h"
#include "dbf/Shape.h"

#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using dbf::Access;
using dbf::Table;

const std::size_t headerBytes = 32 + 32 * 6 + 1;

// What a writer can leave at the end of a table of three records.
struct Ending {
    const char* name;
    std::function<void(std::string& bytes, std::size_t recordLength)> apply;
    std::uint32_t wholeRecords; // what measure() finds
    std::uint32_t countAfter;   // the count after the repair
    std::size_t cutBytes;       // the bytes handed over and kept in the side file before the cut
    bool torn;                  // a shared open calls the file damaged
};

class TableEnding : public TableTest, public ::testing::WithParamInterface<Ending> {
protected:
    std::filesystem::path damaged()
    {
        const auto p = create();
        {
            Table t = Table::open(p);
            for (int i = 1; i <= 3; ++i)
                addTicket(t, i, "현장", i);
            recordLength = t.schema().recordLength();
        }
        std::string bytes = readAll(p);
        GetParam().apply(bytes, recordLength);
        writeAll(p, bytes);
        return p;
    }
    std::size_t recordLength = 0;
};

void setCount(std::string& b, std::uint32_t n) { b[4] = static_cast<char>(n); }

TEST_P(TableEnding, IsMeasuredAndRepairedKeepingWhatIsCut)
{
    const auto p = damaged();
    const Ending& e = GetParam();
    const dbf::Shape shape = dbf::measure(p);
    EXPECT_EQ(shape.wholeRecords, e.wholeRecords);
    EXPECT_FALSE(shape.sound());
    EXPECT_EQ(shape.damaged(), e.torn);
    if (e.torn)
        EXPECT_THROW(Table::open(p), dbf::Error);
    else
        EXPECT_EQ(Table::open(p).knownCount(), e.wholeRecords);

    std::vector<dbf::Mending> seen;
    {
        Table t = Table::open(p, {.access = Access::Exclusive, .repair = true,
                                  .beforeMending = [&](const dbf::Mending& m) { seen.push_back(m); }});
        EXPECT_EQ(t.knownCount(), e.countAfter);
        for (std::uint32_t i = 1; i <= t.knownCount(); ++i)
            EXPECT_EQ(t.read(i).number("CONO"), i);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].countAfter, e.countAfter);
    EXPECT_EQ(seen[0].countedAgain, e.countAfter - e.wholeRecords);
    EXPECT_EQ(seen[0].cut.size(), e.cutBytes);
    EXPECT_EQ(seen[0].cutAt, headerBytes + e.countAfter * recordLength);
    if (e.cutBytes > 0) {
        EXPECT_EQ(seen[0].keptIn, std::filesystem::path(p.string() + ".tail"));
        EXPECT_EQ(readAll(seen[0].keptIn), seen[0].cut);
    } else {
        EXPECT_TRUE(seen[0].keptIn.empty());
    }
    EXPECT_TRUE(dbf::measure(p).sound());
    EXPECT_EQ(std::filesystem::file_size(p), headerBytes + e.countAfter * recordLength + 1);
}

TEST_P(TableEnding, StaysUnchangedWhenTheKeeperFails)
{
    const auto p = damaged();
    const std::string before = readAll(p);
    EXPECT_THROW(Table::open(p, {.access = Access::Exclusive, .repair = true,
                                 .beforeMending = [](const dbf::Mending&) { throw dbf::Error("side", "disk full"); }}),
                 dbf::Error);
    EXPECT_EQ(readAll(p), before);
    EXPECT_FALSE(std::filesystem::exists(p.string() + ".tail"));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TableEnding,
    ::testing::Values(
        // Record and end mark written, the new count not: the append never returned, so the
        // record is no part of the table; the repair keeps it (43 bytes and the mark) aside.
        Ending{"RecordAfterTheCount", [](std::string& b, std::size_t) { setCount(b, 2); }, 2, 2, 44, false},
        // The same append killed just after its record, before the mark behind it.
        Ending{"RecordAfterTheCountWithoutEndMark",
               [](std::string& b, std::size_t) {
                   setCount(b, 2);
                   b.pop_back();
               },
               2, 2, 43, false},
        // More than one whole record behind the count is nothing an append leaves: a header
        // written back from an older state. They were counted once; the repair counts them again
        // and the shared open refuses the file until then.
        Ending{"TwoRecordsAfterTheCount", [](std::string& b, std::size_t) { setCount(b, 1); }, 1, 3, 0, true},
        Ending{"TwoRecordsAfterTheCountThenACutAppend",
               [](std::string& b, std::size_t) {
                   setCount(b, 1);
                   b.back() = ' ';
                   b += "  12";
               },
               1, 3, 5, true},
        // A garbled record among them: no lagging count but a torn tail, all kept aside.
        Ending{"TwoRecordsAfterTheCountOneGarbled",
               [](std::string& b, std::size_t length) {
                   setCount(b, 1);
                   b[headerBytes + 2 * length + 1] = 'x'; // inside CONO of record 3
               },
               1, 1, 87, true},
        // Half a fourth record written over the end mark: an append killed in the middle of its
        // write. No part of the table either, kept aside all the same.
        Ending{"RecordCutShortAfterTheCount", [](std::string& b, std::size_t) { b.back() = ' '; b += "  12"; }, 3, 3, 5, false},
        // The file cut inside the last counted record: its first 34 of 43 bytes are left.
        Ending{"TornCountedRecord", [](std::string& b, std::size_t) { b.resize(b.size() - 10); }, 2, 2, 34, true},
        Ending{"NoEndMark", [](std::string& b, std::size_t) { b.pop_back(); }, 3, 3, 0, false},
        Ending{"BytesAfterTheEndMark", [](std::string& b, std::size_t) { b += "xyz"; }, 3, 3, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, ASoundFileIsLeftAsItIs)
{
    const auto p = create();
    {
        Table t = Table::open(p);
        addTicket(t, 1, "현장", 1);
    }
    const std::string before = readAll(p);
    bool called = false;
    Table::open(p, {.access = Access::Exclusive, .repair = true,
                    .beforeMending = [&](const dbf::Mending&) { called = true; }});
    EXPECT_FALSE(called);
    EXPECT_EQ(readAll(p), before);
    EXPECT_TRUE(dbf::measure(p).sound());
}

// The number of a new record is taken from the last one under the header lock: two processes
// that number their records that way never take the same number.
TEST_F(TableTest, AppendWithTakesTheNextNumberUnderTheLock)
{
    const auto p = create();
    constexpr int perProcess = 150;
    inTwoProcesses([&](int child) {
        Table t = Table::open(p);
        for (int i = 0; i < perProcess; ++i) {
            t.appendWith([&](Table& table) {
                const std::uint32_t n = table.knownCount();
                dbf::Record r = table.blank();
                r.setNumber("CONO", n == 0 ? 1 : table.read(n).number("CONO") + 1);
                r.setText("SAHO", child ? "둘째" : "첫째");
                ::usleep(50); // widens the moment between reading the last number and appending
                return r;
            });
        }
    });
    Table t = Table::open(p);
    ASSERT_EQ(t.knownCount(), 2u * perProcess);
    std::set<int> numbers;
    t.scan([&](const dbf::RecordView& r) {
        numbers.insert(static_cast<int>(r.number("CONO")));
        return true;
    });
    EXPECT_EQ(numbers.size(), 2u * perProcess);
    EXPECT_EQ(*numbers.rbegin(), 2 * perProcess);
}

// A booking adds to what is stored: two processes that add to one record through update() at
// the same time lose none of each other's additions; a change that says no writes nothing.
TEST_F(TableTest, UpdateReadsAndWritesInOneHold)
{
    const auto p = create();
    {
        Table t = Table::open(p);
        dbf::Record r = t.blank();
        r.setNumber("CONO", 0);
        t.append(r);
    }
    constexpr int perProcess = 150;
    inTwoProcesses([&](int) {
        Table t = Table::open(p);
        for (int i = 0; i < perProcess; ++i) {
            t.update(1, [](dbf::Record& r) {
                const double n = r.number("CONO");
                ::usleep(50); // widens the moment between the read and the write
                r.setNumber("CONO", n + 1);
                return true;
            });
        }
    });
    Table t = Table::open(p);
    EXPECT_EQ(t.read(1).number("CONO"), 2 * perProcess);

    const std::string before = t.read(1).bytes();
    const dbf::Record kept = t.update(1, [](dbf::Record& r) {
        r.setNumber("CONO", 7);
        return false;
    });
    EXPECT_EQ(kept.bytes(), before);
    EXPECT_EQ(t.read(1).bytes(), before);
}

TEST_F(TableTest, AppendWithRefusesARecordOfAnotherTable)
{
    const auto p = create();
    const auto q = create("OTHER.DBF", {{"X", dbf::FieldType::Character, 3, 0}});
    Table t = Table::open(p);
    Table other = Table::open(q);
    EXPECT_THROW(t.appendWith([&](Table&) { return other.blank(); }), dbf::Error);
    EXPECT_EQ(t.refreshCount(), 0u);
}

} // namespace

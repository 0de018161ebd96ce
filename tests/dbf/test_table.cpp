/*
 * Exercises the dBASE table store by writing through Table and judging the result through a
 * reopened handle, a second handle or the raw bytes on disk. Fixture helpers supply a six-field
 * table and its tickets, and tests that damage a file close the writing handle, edit the bytes
 * with readAll and writeAll, then open the table again. Contention is produced with a second
 * handle, a lock taken directly through File, a thread or another process. The last tests kill a
 * pack part-way or stage what it leaves behind, so they depend on a plain open finishing or
 * discarding that work.
 */
#include "TableFixture.h"
#include "TableHolder.h"

#include "dbf/File.h"
#include "dbf/Header.h"
#include "dbf/Index.h"
#include "dbf/TextCodec.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace {

using dbf::Access;
using dbf::Table;

TEST_F(TableTest, EveryFieldTypeRoundTrips)
{
    const auto p = create();
    {
        // The writing handle lives in its own block, so it is closed before the reopen below and
        // the values checked there come from the file and not from the handle that set them.
        Table t = Table::open(p);
        dbf::Record r = t.blank();
        r.setNumber("CONO", 1234);
        r.setText("SAHO", "대한건설 (주)");
        r.setNumber("LUBE", 6.5);
        r.setDate("DATE", {2026, 12, 22});
        r.setLogical("OK", true);
        r.setText("CHEK_CONT", "삭제");
        EXPECT_EQ(t.append(r), 1u);
        t.appendBlank();
    }
    Table t = Table::open(p);
    ASSERT_EQ(t.knownCount(), 2u);
    const dbf::Record r = t.read(1);
    EXPECT_EQ(r.number("cono"), 1234);
    EXPECT_EQ(r.text("SAHO"), "대한건설 (주)");
    EXPECT_DOUBLE_EQ(r.number("LUBE"), 6.5);
    // The stored form is fixed width and right-aligned: 6.5 in a field of 5 with 2 decimals
    // becomes "6.50", four characters, with one leading space.
    EXPECT_EQ(r.view().raw(t.schema().require("LUBE")), " 6.50");
    EXPECT_EQ(r.date("DATE"), (dbf::Date{2026, 12, 22}));
    EXPECT_TRUE(r.logical("OK"));
    EXPECT_EQ(r.text("CHEK_CONT"), "삭제");
    const dbf::Record blank = t.read(2);
    // A blank field is no error. It reads as 0, an empty string, an empty date or false, unlike a
    // field holding characters that make no value, which throws.
    EXPECT_EQ(blank.number("CONO"), 0);
    EXPECT_EQ(blank.text("SAHO"), "");
    EXPECT_TRUE(blank.date("DATE").empty());
    EXPECT_FALSE(blank.logical("OK"));
}

TEST_F(TableTest, TextIsCutAtACharacterBoundary)
{
    Table::create(dir / "C.DBF", std::vector<dbf::FieldDef>{{"T", dbf::FieldType::Character, 5, 0}});
    Table t = Table::open(dir / "C.DBF");
    struct {
        const char* in;
        const char* stored;
    } cases[] = {
        {"가나다", "가나"},   // 6 bytes into 5: the third syllable would be split
        {"A가나", "A가나"},   // exactly 5 bytes
        {"AB가나", "AB가"},
        {"ABCDEFG", "ABCDE"},
        {"", ""},
    };
    // Widths count bytes in code page 949, where a Hangul syllable takes two. "AB가나" is 2 + 2 + 2
    // = 6 bytes, so a field of 5 keeps "AB가", four bytes, and gives up the fifth rather than store
    // half a syllable.
    for (const auto& c : cases) {
        dbf::Record r = t.blank();
        r.setText("T", c.in);
        const auto recno = t.append(r);
        EXPECT_EQ(t.read(recno).text("T"), c.stored) << c.in;
        // The raw field stays 5 bytes even when the text is shorter or empty. Record offsets are
        // computed from fixed widths, so a short field would shift everything behind it.
        EXPECT_EQ(t.read(recno).view().raw(0).size(), 5u);
    }
}

TEST_F(TableTest, NumbersThatDoNotFitAreRefused)
{
    Table t = Table::open(create());
    dbf::Record r = t.blank();
    // CONO is four digits wide. A number that needs five is refused outright, where text would be
    // cut, because a number missing a digit is a different number.
    EXPECT_THROW(r.setNumber("CONO", 12345), dbf::Error);
    EXPECT_THROW(r.setNumber("LUBE", 100.0), dbf::Error); // 5 places with 2 decimals: up to 99.99
    // Rounding to two decimals turns -0.001 into zero, and the minus sign must go with it: the
    // stored text is " 0.00", not "-0.00".
    r.setNumber("LUBE", -0.001);
    EXPECT_EQ(r.view().raw(t.schema().require("LUBE")), " 0.00");
    // The fit is judged after rounding: 99.994 becomes "99.99" and fills the five places, while
    // 100.0 would need the six characters of "100.00".
    r.setNumber("LUBE", 99.994);
    EXPECT_DOUBLE_EQ(r.number("LUBE"), 99.99);
    EXPECT_THROW(r.setText("CONO", "1"), dbf::Error);
}

TEST_F(TableTest, FieldNamesIgnoreCaseAndMissingOnesAreErrors)
{
    Table t = Table::open(create());
    // Positions count from 0 in definition order, so SAHO, the second field, is 1. find reports a
    // missing name as -1, and require throws instead.
    EXPECT_EQ(t.schema().find("saho"), 1);
    EXPECT_EQ(t.schema().find("NOPE"), -1);
    try {
        t.schema().require("NOPE");
        FAIL();
    } catch (const dbf::Error& e) {
        // The message has to carry both the field and the table's file name, since a bare field
        // name would not tell which of several open tables lacks it.
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("T.DBF"), std::string::npos);
    }
}

TEST_F(TableTest, KoreanFieldNamesAreStoredIn949)
{
    const auto p = dir / "H.DBF";
    Table::create(p, std::vector<dbf::FieldDef>{{"출하자", dbf::FieldType::Character, 10, 0},
                                                {"배치수1", dbf::FieldType::Numeric, 5, 1}});
    const std::string bytes = readAll(p);
    // The first field descriptor follows the 32-byte file header and begins with the name. Three
    // syllables at two bytes each give the 6 bytes compared here.
    EXPECT_EQ(bytes.substr(32, 6), dbf::TextCodec::cp949().encode("출하자"));
    Table t = Table::open(p);
    EXPECT_EQ(t.schema().find("배치수1"), 1);
}

TEST_F(TableTest, DeletionMarksZapAndPack)
{
    const auto p = create();
    {
        Table t = Table::open(p);
        for (int i = 1; i <= 5; ++i)
            addTicket(t, i, "거래처" + std::to_string(i), i);
        // Record 4 is marked and restored again, so that the pack below proves it looks at the
        // present mark: of five records only number 2 may disappear.
        t.setDeleted(2, true);
        t.setDeleted(4, true);
        t.setDeleted(4, false);
        EXPECT_TRUE(t.read(2).deleted());
        EXPECT_FALSE(t.read(4).deleted());
        // Both calls rewrite the table and move or drop records under other users, so a shared
        // handle is refused and the block below opens the table exclusively.
        EXPECT_THROW(t.pack(), dbf::Error); // shared
        EXPECT_THROW(t.zap(), dbf::Error);
    }
    {
        Table t = Table::open(p, {.access = Access::Exclusive});
        t.pack();
        ASSERT_EQ(t.knownCount(), 4u);
        std::vector<int> left;
        t.scan([&](const dbf::RecordView& r) {
            left.push_back(static_cast<int>(r.number(0)));
            return true;
        });
        EXPECT_EQ(left, (std::vector<int>{1, 3, 4, 5}));
        // The file must really shrink, not just its count. Header 32 + 32 * 6 + 1 = 225 bytes,
        // four records of 43 bytes and the end mark make 225 + 172 + 1 = 398.
        EXPECT_EQ(std::filesystem::file_size(p), 32u + 32 * 6 + 1 + 4u * t.schema().recordLength() + 1);
        t.zap();
        EXPECT_EQ(t.knownCount(), 0u);
    }
    Table t = Table::open(p);
    EXPECT_EQ(t.knownCount(), 0u);
    // A table with no records still ends with the end-of-file mark 0x1A directly behind the
    // header.
    EXPECT_EQ(readAll(p).back(), '\x1A');
}

TEST_F(TableTest, AppendFromCopiesByFieldNameAndSkipsDeleted)
{
    const auto from = create("FROM.DBF");
    {
        Table t = Table::open(from);
        addTicket(t, 7, "한일레미콘", 6);
        addTicket(t, 8, "지워진 것", 3);
        t.setDeleted(2, true);
        addTicket(t, 9, "긴 거래처 이름입니다", 1.25);
    }
    // Other order, one field narrower, one field only in the target, one only in the source.
    const auto to = dir / "TO.DBF";
    Table::create(to, std::vector<dbf::FieldDef>{{"EXTRA", dbf::FieldType::Character, 3, 0},
                                                 {"SAHO", dbf::FieldType::Character, 9, 0},
                                                 {"CONO", dbf::FieldType::Numeric, 6, 0}});
    Table target = Table::open(to);
    Table source = Table::open(from);
    // The result counts the records copied. The source holds three, one of them marked deleted, so
    // 2 are reported and number 9 lands at record 2 of the target.
    EXPECT_EQ(target.appendFrom(source), 2u);
    ASSERT_EQ(target.refreshCount(), 2u);
    EXPECT_EQ(target.read(1).number("CONO"), 7);
    // Five syllables are 10 bytes and the target field holds 9, so the copy is cut to four
    // syllables, 8 bytes. Copying between widths follows the same boundary rule as setText.
    EXPECT_EQ(target.read(1).text("SAHO"), "한일레미");
    EXPECT_EQ(target.read(2).number("CONO"), 9);
    EXPECT_EQ(target.read(2).text("SAHO"), "긴 거래처"); // 9 bytes exactly
    // A target field with no namesake in the source is left blank; the source's extra fields are
    // dropped without an error.
    EXPECT_EQ(target.read(2).text("EXTRA"), "");
}

TEST_F(TableTest, CopyFileBringsTheMemoAlong)
{
    const auto p = dir / "G.DBF";
    Table::create(p, std::vector<dbf::FieldDef>{{"gen1", dbf::FieldType::Memo, 10, 0}});
    {
        Table t = Table::open(p);
        dbf::Record r = t.blank();
        // writeMemo stores the text and puts the reference to it into the record in hand, so it
        // comes before the append. Over 700 bytes exceed one 512-byte memo block, which makes the
        // later reads follow a memo across blocks.
        t.writeMemo(r, 0, "차량별 운행\t3\n" + std::string(700, 'x'));
        t.append(r);
        dbf::Record empty = t.blank();
        t.append(empty);
    }
    // The version byte 0x83 is how a dBASE III header says that a memo file belongs to the table;
    // readers look for that file because of it.
    EXPECT_EQ(static_cast<unsigned char>(readAll(p)[0]), 0x83);
    Table::copyFile(p, dir / "COPY.DBF");
    Table t = Table::open(dir / "COPY.DBF");
    EXPECT_EQ(t.readMemo(t.read(1).view(), 0), "차량별 운행\t3\n" + std::string(700, 'x'));
    EXPECT_EQ(t.readMemo(t.read(2).view(), 0), "");
    dbf::Record r = t.read(2);
    // The byte 0x1A ends a memo's text in the memo file, so a text containing it would read back
    // cut short. The literal is split in two because "\x1Ab" would be taken as one longer hex
    // escape.
    EXPECT_THROW(t.writeMemo(r, 0, "a\x1A" "b"), dbf::Error);
    t.writeMemo(r, 0, "두 번째");
    // Until this write the new memo is referred to only by the record in memory. The stored record
    // 2 gets its reference here, and record 1 must still find its own text afterwards.
    t.write(r);
    EXPECT_EQ(t.readMemo(t.read(2).view(), 0), "두 번째");
    EXPECT_EQ(t.readMemo(t.read(1).view(), 0).size(), 700u + std::string("차량별 운행\t3\n").size());
}

TEST_F(TableTest, SharedAndExclusiveOpenExcludeEachOther)
{
    const auto p = create();
    {
        Table shared = Table::open(p);
        // Both handles belong to this process, so the exclusion has to work between handles and
        // not merely between processes.
        EXPECT_THROW(Table::open(p, {.access = Access::Exclusive}), dbf::Error);
        Table second = Table::open(p); // shared with shared is fine
    }
    // The two shared handles were closed at the end of the block above; with either of them still
    // open this would throw.
    Table exclusive = Table::open(p, {.access = Access::Exclusive});
    EXPECT_THROW(Table::open(p), dbf::Error);
}

TEST_F(TableTest, AnotherHandlesAppendIsSeen)
{
    const auto p = create();
    Table a = Table::open(p);
    Table b = Table::open(p);
    addTicket(a, 1, "A", 1);
    addTicket(b, 2, "B", 2); // b re-reads the count before appending
    // A handle keeps the count it last read. The append through b made two records in the file,
    // but a goes on saying 1 until something makes it look again.
    EXPECT_EQ(a.knownCount(), 1u);
    EXPECT_EQ(a.read(2).text("SAHO"), "B"); // reading past the known count re-reads it
    EXPECT_EQ(a.knownCount(), 2u);
    // A number past the known count leads to a fresh look at the file, and only when the record is
    // not there either does the read fail.
    EXPECT_THROW(a.read(3), dbf::Error);
}

TEST_F(TableTest, HeldRecordLockIsRetriedThenRefused)
{
    const auto p = create();
    // Five attempts with pauses of 100 microseconds let a refusal arrive in about half a
    // millisecond, which keeps the refused calls below quick.
    Table t = Table::open(p, {.locks = {.attempts = 5, .pause = std::chrono::microseconds(100)}});
    addTicket(t, 1, "A", 1);
    // Another holder keeps the header lock: appends and writes give up after the retries.
    dbf::File other = dbf::File::open(p);
    // Locks are taken on single bytes far beyond the data: offset 1,000,000,000 stands for the
    // header and 1,000,000,000 + n for record n. Holding such a byte hinders other writers without
    // covering any stored byte.
    ASSERT_TRUE(other.tryLock(1'000'000'000, 1, dbf::File::LockKind::Write));
    EXPECT_THROW(addTicket(t, 2, "B", 1), dbf::LockError);
    // Reading goes through while another holder has the header lock; writing the same record back
    // does not.
    dbf::Record r = t.read(1);
    EXPECT_THROW(t.write(r), dbf::LockError);
    other.unlock(1'000'000'000, 1);
    ASSERT_TRUE(other.tryLock(1'000'000'001, 1, dbf::File::LockKind::Write)); // record 1 only
    EXPECT_THROW(t.write(r), dbf::LockError);
    other.unlock(1'000'000'001, 1);
    // The same record object goes through once both locks are free, so a refused write leaves it
    // usable.
    t.write(r);
    addTicket(t, 2, "B", 1);
    // Two records, not three: the append refused above must not have left anything that counts.
    EXPECT_EQ(t.refreshCount(), 2u);
}

// One station appends without a pause between its appends, each holding the header 3 ms (what
// follows a ticket in the same hold); the other, whose retries of a refused header lock last about
// seven such holds, still gets every one of its appends in, and so does the first. Taken without
// a turn, the header goes back to the loop nearly every time and the other is refused. On a local
// disk; over a share the share tests do this with their own budget.
TEST_F(TableTest, AnAppendLoopCannotKeepAnotherWriterOutOfTheHeader)
{
    const auto p = create();
    // The two atomics are all that the threads share. Each thread opens its own Table, so they
    // meet only at the file's locks.
    std::atomic<bool> stop{false};
    std::atomic<int> loopAppends{0};
    std::thread loop([&] {
        // A million attempts 50 microseconds apart give about 50 seconds of pauses, so the loop
        // itself does not give up while the other writer has its turn.
        Table t = Table::open(p, {.locks = {.attempts = 1'000'000, .pause = std::chrono::microseconds(50)}});
        const dbf::Record r = [&] {
            dbf::Record blank = t.blank();
            blank.setNumber("CONO", 1);
            return blank;
        }();
        while (!stop) {
            // The second callback runs after the append while the header is still held, so its 3
            // ms sleep lengthens the hold itself and not the gap between two appends.
            t.appendWith([&](Table&) { return r; },
                         [](std::uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); });
            ++loopAppends;
        }
    });
    // Ten appends first, so that the loop is surely running at full pace before the other writer
    // begins; otherwise early appends could slip in without competition.
    while (loopAppends < 10)
        std::this_thread::yield();
    Table t = Table::open(p, {.locks = {.attempts = 100, .pause = std::chrono::microseconds(200)}});
    int refused = 0;
    for (int i = 0; i < 50; ++i) {
        try {
            addTicket(t, 2, "WAIT", 1);
        } catch (const dbf::LockError&) {
            ++refused;
        }
    }
    // Ten further appends are awaited after the 50, which shows that the loop was not starved in
    // its turn. If it were stuck, this wait would not end.
    const int before = loopAppends;
    while (loopAppends < before + 10)
        std::this_thread::yield();
    stop = true;
    loop.join();
    EXPECT_EQ(refused, 0) << "of 50 appends beside the loop's " << before;
}

// Marking a record deleted, or restoring it, is a write like any other: while another
// workstation holds the record's lock the mark is refused after the retries and the record's
// first byte stays as it was.
TEST_F(TableTest, ADeletionMarkWaitsForTheRecordLock)
{
    const auto p = create();
    Table t = Table::open(p, {.locks = {.attempts = 5, .pause = std::chrono::microseconds(100)}});
    addTicket(t, 1, "A", 1);
    addTicket(t, 2, "B", 1);
    t.setDeleted(2, true);
    const dbf::Header h = dbf::parseHeader(readAll(p), p.string());
    // Record n starts at headerLength + (n - 1) * recordLength, and its first byte is the deletion
    // mark: '*' for deleted, a space for live. For record 2 that is 225 + 43 = 268.
    auto firstByte = [&](std::uint32_t recno) { return readAll(p).at(h.headerLength + (recno - 1) * h.recordLength); };
    struct Case {
        const char* name;
        std::uint32_t recno;
        bool deleted;
    };
    const Case cases[] = {{"delete", 1, true}, {"restore", 2, false}};
    dbf::File other = dbf::File::open(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char before = firstByte(c.recno);
        // Only the record's own lock byte is taken and the header stays free, so the refusal below
        // can come from nothing but the record lock.
        ASSERT_TRUE(other.tryLock(1'000'000'000 + c.recno, 1, dbf::File::LockKind::Write));
        EXPECT_THROW(t.setDeleted(c.recno, c.deleted), dbf::LockError);
        EXPECT_EQ(firstByte(c.recno), before);
        other.unlock(1'000'000'000 + c.recno, 1);
        t.setDeleted(c.recno, c.deleted);
        EXPECT_EQ(firstByte(c.recno), c.deleted ? '*' : ' ');
    }
}

// A table the store makes or changes carries today's date in its header (byte 1 the year - 1900,
// bytes 2 and 3 the month and the day), as dBASE readers expect; every kind of change is tried
// on a header that says 2001-02-03.
TEST_F(TableTest, EveryChangeDatesTheHeaderToday)
{
    auto today = [] {
        const std::time_t now = std::time(nullptr);
        const std::tm* tm = std::localtime(&now);
        // tm_year already counts from 1900 and fits the header's year byte as it is, 2026 giving
        // 126; tm_mon counts from 0 and needs the 1 added.
        return std::string{static_cast<char>(tm->tm_year), static_cast<char>(tm->tm_mon + 1),
                           static_cast<char>(tm->tm_mday)};
    };
    auto dateOf = [](const std::filesystem::path& file) { return readAll(file).substr(1, 3); };
    const auto other = create("O.DBF");
    {
        Table o = Table::open(other);
        addTicket(o, 9, "O", 1);
    }
    const std::string before = today();
    EXPECT_EQ(dateOf(create("NEW.DBF")), before);

    const auto p = create();
    {
        Table t = Table::open(p);
        for (int i = 1; i <= 3; ++i)
            addTicket(t, i, "A", 1);
    }
    struct Change {
        const char* name;
        Access access;
        std::function<void(Table&)> run;
    };
    // The changes run in this order on one table and build on each other: "restore" undoes
    // "delete", and "zap" comes last because it leaves no records to work on. The update alters
    // nothing but returns true, which makes it a write that must date the header too.
    const Change changes[] = {
        {"append", Access::Shared, [](Table& t) { addTicket(t, 4, "B", 1); }},
        {"overwrite", Access::Shared, [](Table& t) { t.write(t.read(1)); }},
        {"update", Access::Shared, [](Table& t) { t.update(2, [](dbf::Record&) { return true; }); }},
        {"delete", Access::Shared, [](Table& t) { t.setDeleted(3, true); }},
        {"restore", Access::Shared, [](Table& t) { t.setDeleted(3, false); }},
        {"append from", Access::Shared, [&](Table& t) {
             Table o = Table::open(other);
             t.appendFrom(o);
         }},
        {"pack", Access::Exclusive, [](Table& t) { t.pack(); }},
        {"zap", Access::Exclusive, [](Table& t) { t.zap(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        std::string bytes = readAll(p);
        // The old date is put back before every change, so one change's stamp cannot pass for the
        // next one's. 101 is 2001 - 1900, followed by month 2 and day 3.
        bytes.replace(1, 3, std::string{101, 2, 3});
        writeAll(p, bytes);
        {
            Table t = Table::open(p, {.access = c.access});
            c.run(t);
        }
        const std::string date = dateOf(p);
        // The date is compared with the day the test began and with the present day, so a run that
        // passes midnight between the two still succeeds.
        EXPECT_TRUE(date == before || date == today()) << int(date[0]) << "-" << int(date[1]) << "-" << int(date[2]);
        EXPECT_EQ(dbf::parseHeader(readAll(p), p.string()).updated.year, 1900 + static_cast<unsigned char>(date[0]));
    }
}

TEST_F(TableTest, TwoProcessesAppendingAtOnceLoseNothing)
{
    const auto p = create();
    constexpr int perProcess = 500;
    // The numbers tell the writers apart: child 0 uses 0 to 499 and child 1 uses 1000 to 1499.
    // They do not overlap, so a record overwritten by the other process shows as a number missing
    // from the set below.
    inTwoProcesses([&](int child) {
        Table t = Table::open(p);
        for (int i = 0; i < perProcess; ++i)
            addTicket(t, child * 1000 + i, child ? "둘째" : "첫째", 1);
    });
    Table t = Table::open(p, {.access = Access::Exclusive}); // no repair asked: the file must be whole
    ASSERT_EQ(t.knownCount(), 2u * perProcess);
    std::set<int> seen;
    t.scan([&](const dbf::RecordView& r) {
        const int cono = static_cast<int>(r.number(0));
        EXPECT_EQ(r.text(1), cono >= 1000 ? "둘째" : "첫째");
        seen.insert(cono);
        return true;
    });
    EXPECT_EQ(seen.size(), 2u * perProcess);
    // The exact length rules out gaps and leftovers between the two writers' records: 225 + 1000 *
    // 43 + 1 = 43226 bytes.
    EXPECT_EQ(std::filesystem::file_size(p), 32u + 32 * 6 + 1 + 2u * perProcess * t.schema().recordLength() + 1);
}

// --- damaged files ----------------------------------------------------------

struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
    const char* says;
    bool repairable;
    std::uint32_t recordsAfterRepair;
};

class DamagedTable : public TableTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedTable, GivesAClearErrorNamingTheFile)
{
    const auto p = create();
    {
        Table t = Table::open(p);
        for (int i = 1; i <= 3; ++i)
            addTicket(t, i, "현장", i);
    }
    std::string bytes = readAll(p);
    GetParam().apply(bytes);
    writeAll(p, bytes);
    try {
        // A plain open must refuse the file and leave mending to a caller who asks for it, which
        // takes exclusive access together with repair.
        Table::open(p);
        FAIL() << "opened a damaged table";
    } catch (const dbf::Error& e) {
        EXPECT_EQ(e.file(), p.string());
        EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
    }
    if (GetParam().repairable) {
        {
            Table t = Table::open(p, {.access = Access::Exclusive, .repair = true});
            EXPECT_EQ(t.knownCount(), GetParam().recordsAfterRepair);
            for (std::uint32_t i = 1; i <= t.knownCount(); ++i)
                EXPECT_EQ(t.read(i).number("CONO"), i);
            // An append after the repair shows that count, record positions and end agree again;
            // the fresh open that follows would refuse the table if they did not.
            addTicket(t, 9, "다음", 1);
        }
        EXPECT_EQ(Table::open(p).knownCount(), GetParam().recordsAfterRepair + 1);
    }
}

// A 32-byte file header, 32 bytes for each of the six fields and one terminator byte: 225. Record
// 1 begins at this offset, and the terminator is the byte before it.
const std::size_t headerBytes = 32 + 32 * 6 + 1;

// The bytes changed are 0 version, 4 low byte of the record count, 8-9 header length, 10-11 record
// length, and 32 + 11 the first field's type. Lengths are stored low byte first, so FF 7F claims a
// header of 32767 bytes. Only a wrong count or a torn end can be repaired: damage to the layout
// leaves nothing to tell where records begin.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTable,
    ::testing::Values(
        Damage{"CountBeyondEnd", [](std::string& b) { b[4] = 9; }, "헤더의 레코드 수는 9개인데", true, 3},
        Damage{"TornLastRecord", [](std::string& b) { b.resize(b.size() - 10); }, "온전한 레코드가 2개뿐입니다", true, 2},
        Damage{"Empty", [](std::string& b) { b.clear(); }, "파일이 너무 짧아", false, 0},
        Damage{"GarbageVersion", [](std::string& b) { b[0] = 'G'; }, "dBASE 테이블이 아닙니다 (버전 바이트 71)", false, 0},
        Damage{"HeaderLengthBeyondFile", [](std::string& b) { b[8] = '\xFF'; b[9] = '\x7F'; }, "헤더가 잘려", false, 0},
        Damage{"RecordLengthWrong", [](std::string& b) { b[10] = 3; b[11] = 0; }, "레코드 길이는 3인데", false, 0},
        Damage{"NoFieldTerminator", [](std::string& b) { b[headerBytes - 1] = 'X'; }, "필드 목록의 끝 표시", false, 0},
        Damage{"UnknownFieldType", [](std::string& b) { b[32 + 11] = 'Q'; }, "알 수 없는 필드 형식입니다 (Q)", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, UnreadableValuesAreErrorsNotZeros)
{
    const auto p = create();
    {
        Table t = Table::open(p);
        addTicket(t, 1, "A", 1);
    }
    std::string bytes = readAll(p);
    // Offset headerBytes holds record 1's deletion mark, so one further is the first character of
    // CONO. Opening still succeeds, as the layout is intact; the error comes when the value is
    // asked for, because a 0 would look like a real number.
    bytes[headerBytes + 1] = '*'; // CONO
    writeAll(p, bytes);
    Table t = Table::open(p);
    EXPECT_THROW(t.read(1).number("CONO"), dbf::Error);
}

} // namespace

namespace {

TEST_F(TableTest, AStoredIndexThatAgreesIsAdoptedAndADateIndexReadsBack)
{
    const auto p = create();
    {
        Table t = Table::open(p);
        addTicket(t, 2, "나", 1);
        addTicket(t, 1, "가", 1);
        // Record 1 gets a date and record 2 keeps a blank one, while CONO is 2 and 1 in that
        // order. Both indexes must therefore put record 2 first, against the file order.
        dbf::Record r = t.read(1);
        r.setDate("DATE", {2026, 12, 1});
        t.write(r);
        t.attach(dbf::Index::ndx(dir / "DATE.NDX", "DATE"));
        t.attach(dbf::Index::ndx(dir / "CONO.NDX", "CONO"));
    }
    // The modification time is the evidence: an index rebuilt on attach would be written again and
    // carry a later time.
    const auto written = std::filesystem::last_write_time(dir / "DATE.NDX");
    Table t = Table::open(p);
    t.attach(dbf::Index::ndx(dir / "DATE.NDX", "DATE"));
    t.attach(dbf::Index::ndx(dir / "CONO.NDX", "CONO"));
    // Adopted, not rebuilt: the files were not written again.
    EXPECT_EQ(std::filesystem::last_write_time(dir / "DATE.NDX"), written);
    EXPECT_EQ(t.index("DATE")->keyType(), dbf::KeyType::Date);
    EXPECT_EQ(t.index("DATE")->entries().front().recno, 2u); // blank date sorts first
    EXPECT_EQ(t.index("CONO")->entries().front().recno, 2u);
}

} // namespace

namespace {

TEST_F(TableTest, CreateRefusesLayoutsTheFormatCannotHold)
{
    struct {
        const char* name;
        std::vector<dbf::FieldDef> fields;
        const char* says;
    } cases[] = {
        {"none", {}, "필드가 하나도 없는"},
        {"nameless", {{"", dbf::FieldType::Character, 5, 0}}, "이름이 없는 필드"},
        {"wide number", {{"N", dbf::FieldType::Numeric, 21, 0}}, "N 필드: 숫자 필드의 폭이 잘못되었습니다"},
        {"short date", {{"D", dbf::FieldType::Date, 6, 0}}, "8바이트"},
        {"too long", std::vector<dbf::FieldDef>(300, {"C", dbf::FieldType::Character, 250, 0}), "65535바이트"},
    };
    // "too long" fails only in the sum: 300 fields of 250 bytes are each acceptable, but 75000
    // bytes exceed what the header's 16-bit record length can hold.
    for (const auto& c : cases) {
        try {
            Table::create(dir / "BAD.DBF", c.fields);
            ADD_FAILURE() << c.name << ": created";
        } catch (const dbf::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
        // The layout must be checked before the file is made, or a refused create would leave a
        // broken table behind under that name.
        EXPECT_FALSE(std::filesystem::exists(dir / "BAD.DBF")) << c.name;
    }
}

} // namespace

namespace {

// Other programs write tables that end with the last record, without the end-of-file mark.
TEST_F(TableTest, ATableWithoutTheEndMarkOpensSharedAndTheNextAppendWritesIt)
{
    const auto p = create();
    {
        Table t = Table::open(p);
        for (int i = 1; i <= 3; ++i)
            addTicket(t, i, "현장", i);
    }
    std::string bytes = readAll(p);
    ASSERT_EQ(bytes.back(), '\x1A');
    bytes.pop_back();
    writeAll(p, bytes);

    {
        Table t = Table::open(p);
        ASSERT_EQ(t.knownCount(), 3u);
        EXPECT_EQ(t.read(3).number("CONO"), 3);
        EXPECT_EQ(readAll(p), bytes) << "opening changed the file";
        addTicket(t, 4, "다음", 1);
        const std::string after = readAll(p);
        // The file grows by a record and one byte, 43 + 1 = 44. With a mark already present the
        // record would replace it and the growth would be 43.
        EXPECT_EQ(after.size(), bytes.size() + t.schema().recordLength() + 1);
        EXPECT_EQ(after.back(), '\x1A');
    }
    EXPECT_EQ(Table::open(p, {.access = Access::Exclusive}).knownCount(), 4u);
}

// A value the field could never hold is an error that names the file, the record and the field,
// whether it is read record by record or by a scan.
TEST_F(TableTest, ImpossibleValuesAreUnreadableOnEveryReadingPath)
{
    struct Case {
        const char* field;
        std::string value; // as stored, padded by the table to the field's width
    };
    // The dates have the right width but name no day: 2025 is no leap year, April has 30 days, and
    // month 13 and day 0 do not exist. The numbers are spellings the C library's number parser
    // accepts, such as "nan", "inf" and exponents, so that parser's success alone is not enough.
    const Case cases[] = {
        {"DATE", "20260231"}, {"DATE", "20250229"}, {"DATE", "20260431"}, {"DATE", "20261301"},
        {"DATE", "20260100"}, {"DATE", "2026-1-1"}, {"LUBE", "nan"},      {"LUBE", "inf"},
        {"LUBE", "-inf"},     {"LUBE", "1e+300"},   {"LUBE", "1e5"},      {"CONO", "NaN"},
    };
    const auto p = create();
    Table t = Table::open(p);
    addTicket(t, 1, "멀쩡한 것", 1);
    for (const auto& c : cases) {
        dbf::Record r = t.blank();
        // setRaw puts the characters in without the checks of setNumber and setDate, which would
        // refuse such values before they reached the file.
        r.setRaw(t.schema().require(c.field), c.value);
        t.append(r);
    }
    dbf::Record leap = t.blank();
    leap.setDate("DATE", {2024, 2, 29});
    t.append(leap);

    auto expectUnreadable = [&](const dbf::RecordView& r, const Case& c) {
        try {
            const int f = r.schema().require(c.field);
            if (r.schema().field(f).type == dbf::FieldType::Date)
                r.date(f);
            else
                r.number(f);
            ADD_FAILURE() << c.field << " '" << c.value << "' was read";
        } catch (const dbf::Error& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.file(), p.string());
            EXPECT_NE(what.find("레코드 " + std::to_string(r.recno()) + "번의 " + c.field + " 필드"), std::string::npos)
                << what;
        }
    };
    // Record 1 is good, the twelve bad values fill records 2 to 13, and last = 2 + 12 = 14 is the
    // leap day. Record n therefore belongs to cases[n - 2].
    const std::uint32_t last = 2 + static_cast<std::uint32_t>(std::size(cases));
    for (std::uint32_t recno = 2; recno < last; ++recno)
        expectUnreadable(t.read(recno).view(), cases[recno - 2]);
    int scanned = 0;
    // The error is raised by reading the field, inside the callback, and is caught there. The scan
    // goes on, so one bad value does not hide the records behind it.
    t.scan([&](const dbf::RecordView& r) {
        if (r.recno() >= 2 && r.recno() < last) {
            expectUnreadable(r, cases[r.recno() - 2]);
            ++scanned;
        }
        return true;
    });
    EXPECT_EQ(scanned, static_cast<int>(std::size(cases)));
    EXPECT_EQ(t.read(1).number("LUBE"), 1);
    EXPECT_EQ(t.read(last).date("DATE"), (dbf::Date{2024, 2, 29}));

    dbf::Record r = t.blank();
    EXPECT_THROW(r.setDate("DATE", {2026, 2, 31}), dbf::Error);
    // Century years are leap years only when divisible by 400, so 29 February is refused for 2100
    // and accepted for 2000.
    EXPECT_THROW(r.setDate("DATE", {2100, 2, 29}), dbf::Error);
    r.setDate("DATE", {2000, 2, 29});
}

// Another process holds the table; copying a template over it must leave its records alone.
TEST_F(TableTest, ACopyOntoATableThatAnyoneHoldsOpenIsRefused)
{
    const auto templ = create("EMPTY.DBF");
    const auto target = create("WORK.DBF");
    for (const Access access : {Access::Exclusive, Access::Shared}) {
        SCOPED_TRACE(access == Access::Exclusive ? "exclusive" : "shared");
        TableHolder other(target, access, [](Table& t) { addTicket(t, 77, "다른 작업장", 6); });
        ASSERT_TRUE(other.holding());
        // The handler for LockError stands before the one for Error, so that a lock given up after
        // retries cannot pass for the expected refusal.
        try {
            Table::copyFile(templ, target);
            ADD_FAILURE() << "copied over an open table";
        } catch (const dbf::LockError& e) {
            ADD_FAILURE() << "a refusal is not a lock that stayed busy: " << e.what();
        } catch (const dbf::Error& e) {
            EXPECT_EQ(e.file(), target.string());
            EXPECT_NE(std::string(e.what()).find("덮어쓸 수 없습니다"), std::string::npos) << e.what();
        }
        // The holder has to let go first; in the exclusive round the open on the next line would
        // otherwise be refused.
        other.release();
        Table t = Table::open(target);
        // The template is empty, so a copy that went through in spite of the error would leave no
        // record here.
        ASSERT_GE(t.knownCount(), 1u);
        EXPECT_EQ(t.read(t.knownCount()).number("CONO"), 77);
    }
}

// With nobody holding it, the copy goes into the existing file: a rename over it would delete
// the file under a workstation that opens it at that moment on a file server.
TEST_F(TableTest, ACopyIsWrittenIntoTheExistingFile)
{
    const auto templ = create("TEMPL.DBF");
    {
        Table t = Table::open(templ);
        addTicket(t, 1, "견본", 1);
    }
    const auto target = create("WORK.DBF");
    {
        Table t = Table::open(target);
        for (int i = 0; i < 50; ++i)
            addTicket(t, 100 + i, "지난 작업", 1);
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    Table::copyFile(templ, target);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // The same inode number means the same file was rewritten; a rename would have brought in
    // another one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A copy is the template's bytes under a change stamp of its own, so that index files of
    // what the target held before are never taken for the copy's.
    const auto stampOf = [](const std::string& bytes) { return bytes.substr(dbf::changeStampAt, dbf::changeStampSize); };
    // The stamp is set to zero bytes of the same length, so every other byte can be compared at
    // its own place. For the target this also proves the cut from 50 records to the template's
    // one.
    const auto withoutStamp = [](std::string bytes) {
        return bytes.replace(dbf::changeStampAt, dbf::changeStampSize, dbf::changeStampSize, '\0');
    };
    const std::string source = readAll(templ);
    for (const auto& copy : {target, dir / "NEW.DBF"}) {
        if (copy != target)
            Table::copyFile(templ, copy);
        const std::string bytes = readAll(copy);
        EXPECT_EQ(withoutStamp(bytes), withoutStamp(source)) << copy;
        EXPECT_NE(stampOf(bytes), stampOf(source)) << copy;
    }
}

// A pack killed at a random moment, again and again: each time the table must open as it is
// and hold exactly the records from before the pack or exactly those after it.
TEST_F(TableTest, APackKilledAtAnyMomentLeavesTheOldTableOrTheNewOne)
{
    const auto p = create();
    using Rows = std::vector<std::pair<int, bool>>; // CONO, deleted
    Rows old;
    {
        Table t = Table::open(p);
        for (int i = 0; i < 30000; ++i) {
            addTicket(t, i % 10000, "거래처", 1);
            // Every third record is marked, 10000 of 30000, so a pack has to move most of the
            // others. Numbers wrap at 10000 because CONO holds four digits.
            const bool deleted = i % 3 == 1;
            if (deleted)
                t.setDeleted(t.knownCount(), true);
            old.emplace_back(i % 10000, deleted);
        }
    }
    Rows packed;
    for (const auto& row : old) {
        if (!row.second)
            packed.push_back(row);
    }
    const std::string original = readAll(p);

    // How long one pack takes here: the kills are spread over about that time.
    auto window = std::chrono::microseconds(0);
    {
        Table t = Table::open(p, {.access = Access::Exclusive});
        const auto start = std::chrono::steady_clock::now();
        t.pack();
        window = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    // The fixed seed repeats the same random sequence on every run, although the delays still
    // depend on the measured window.
    std::mt19937 random(20260105);
    int killedMidway = 0, leftOld = 0, leftNew = 0, finished = 0;
    for (int round = 0; round < 1000 && killedMidway < 100; ++round) {
        writeAll(p, original);
        // The child writes one byte once it has the table open, and the delay to the kill starts
        // from there. Without it many kills would fall into process start or the open, before any
        // packing.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            // Both outcomes end in _exit, which keeps the child from running on into the parent's
            // rounds and from running the test program's exit handlers.
            try {
                Table t = Table::open(p, {.access = Access::Exclusive});
                (void)!::write(ready[1], "r", 1);
                t.pack();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        // The parent has closed its own writing end, so a child that dies before its signal yields
        // end of file here instead of a read that waits for ever.
        const bool started = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        // The delay reaches to one and a half times the window, so kills can fall on the last
        // steps of a slow pack as well: a window of 10000 microseconds gives 0 to 15001.
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<std::int64_t>(0, window.count() * 3 / 2 + 1)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(started && (WIFSIGNALED(status) || WEXITSTATUS(status) == 0)) << "round " << round;
        // Keep the kills landing inside the pack whatever the machine's load.
        if (WIFSIGNALED(status)) {
            // A kill lengthens the window by a tenth and a finished pack shortens it by a fifth,
            // 10000 becoming 11000 or 8000. The two balance at roughly seven kills in ten rounds,
            // with delays spread over the whole pack.
            ++killedMidway;
            window = window * 11 / 10;
        } else {
            ++finished;
            window = window * 8 / 10;
        }

        Rows now;
        // A shared open without repair has to be enough, since the next user after a crash knows
        // nothing of the pack. Numbers and deletion marks are compared in order, so a mixture of
        // old and new records matches neither list.
        Table t = Table::open(p);
        t.scan([&](const dbf::RecordView& r) {
            now.emplace_back(static_cast<int>(r.number(0)), r.deleted());
            return true;
        });
        if (now == old)
            ++leftOld;
        else if (now == packed)
            ++leftNew;
        else
            FAIL() << "round " << round << ": " << now.size() << " records, neither the old table nor the packed one";
    }
    std::printf("pack kill loop: %d killed midway (%d finished), left the old table %d times, the new one %d times\n",
                killedMidway, finished, leftOld, leftNew);
    // A run in which nearly every pack finished first would prove nothing, so a minimum of real
    // interruptions is demanded.
    EXPECT_GE(killedMidway, 50);
}

} // namespace

// What a pack that died leaves beside the table: its side file is copied in only when the table
// already carries its stamp (the copy had begun); otherwise it is removed and the table kept.
TEST_F(TableTest, APackSideFileIsFinishedOnlyWhenTheTableCarriesItsStamp)
{
    struct Case {
        const char* name;
        bool copyBegun;   // the table's header already holds the side file's stamp
        bool sideWhole;   // the side file's header (written last) is there
        Access access;
        bool finished;
    };
    const Case cases[] = {
        {"copy begun, shared open", true, true, Access::Shared, true},
        {"copy begun, exclusive open", true, true, Access::Exclusive, true},
        {"copy never begun", false, true, Access::Shared, false},
        {"side file not whole", true, false, Access::Exclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = dir / "T.DBF";
        const auto packedPath = dir / "X.DBF";
        std::filesystem::remove(p);
        std::filesystem::remove(packedPath);
        Table::create(p, sampleFields());
        {
            Table t = Table::open(p);
            for (int i = 1; i <= 5; ++i)
                addTicket(t, i, "거래처", i);
        }
        // Packing a copy yields the very bytes a pack of the table would produce, under a stamp of
        // their own, and leaves the table itself at five records.
        Table::copyFile(p, packedPath);
        {
            Table x = Table::open(packedPath, {.access = Access::Exclusive});
            x.setDeleted(2, true);
            x.pack();
        }
        const std::string packed = readAll(packedPath);
        std::string table = readAll(p);
        // Only the stamp is carried over and the five old records stay, which is the state at the
        // very start of the copy.
        if (c.copyBegun)
            table.replace(dbf::changeStampAt, dbf::changeStampSize, packed.substr(dbf::changeStampAt, dbf::changeStampSize));
        writeAll(p, table);
        std::string side = packed;
        // Zeroing the 32 header bytes imitates a pack killed while still writing its side file.
        // Such a file must not be copied in even when the stamps would point to it.
        if (!c.sideWhole)
            std::fill_n(side.begin(), 32, '\0');
        writeAll(dir / "T.PAK", side);

        {
            Table t = Table::open(p, {.access = c.access});
            EXPECT_EQ(t.knownCount(), c.finished ? 4u : 5u);
        }
        // The whole file is compared: a finished pack equals the side file byte for byte, and a
        // discarded one leaves the table exactly as it was prepared. The side file goes in both
        // cases, so a later open cannot act on it again.
        EXPECT_EQ(readAll(p), c.finished ? packed : table);
        EXPECT_FALSE(std::filesystem::exists(dir / "T.PAK"));
    }
}

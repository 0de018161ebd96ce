// A full disk or a refused write during any change of a table: the change is taken back and the
// files are byte for byte as before, or the change went through whole. The fault seam
// (dbf::WriteFault) makes each write call of an operation fail in turn; a child process stopped
// at each write call stands in for a crash; a child with a small file size limit meets a real
// refusal from the system.

#include "FolderSnapshot.h"
#include "TableFixture.h"

#include "dbf/File.h"
#include "dbf/Header.h"
#include "dbf/Index.h"
#include "dbf/IndexFile.h"
#include "dbf/Shape.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <numeric>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using dbf::Access;
using dbf::FieldType;
using dbf::Table;
using dbf::WriteFault;

const std::vector<dbf::FieldDef> memoFields = {
    {"CONO", FieldType::Numeric, 4, 0},
    {"SAHO", FieldType::Character, 20, 0},
    {"NOTE", FieldType::Memo, 10, 0},
};

fs::path interopScript(const char* name)
{
    return fs::path(MIXYARD_SOURCE_DIR) / "tests" / "dbf" / "interop" / name;
}

struct Reading {
    int status = -1;
    std::string out;
};

// Runs one of the Python reader scripts on a table.
Reading readWith(const char* script, const fs::path& table)
{
    const std::string command =
        "/usr/bin/python3 '" + interopScript(script).string() + "' '" + table.string() + "' 2>&1";
    Reading r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        r.out.append(buffer, got);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The first value of every record line of a reader's listing.
std::vector<std::string> firstValues(const std::string& listing)
{
    std::vector<std::string> values;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("record\t", 0) != 0)
            continue;
        const std::string rest = line.substr(9); // "record\t0\t"
        values.push_back(rest.substr(0, rest.find('\t')));
    }
    return values;
}

std::uint32_t memoPointer(const fs::path& memo)
{
    const std::string bytes = readAll(memo);
    if (bytes.size() < 4)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Where the next memo goes must be just behind the last block in the file: one block short and
// the next memo overwrites the end of the one before.
void expectPointerAtEnd(const fs::path& memo)
{
    const auto size = fs::file_size(memo);
    EXPECT_EQ(size % 512, 0u) << memo;
    EXPECT_EQ(memoPointer(memo) * std::uint64_t{512}, size) << memo;
}

std::uint32_t headerCount(const fs::path& table)
{
    const std::string bytes = readAll(table);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    return b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<std::uint32_t>(b[7]) << 24);
}

dbf::Record ticket(Table& t, int cono, const std::string& saho)
{
    dbf::Record r = t.blank();
    r.setNumber("CONO", cono);
    r.setText("SAHO", saho);
    return r;
}

fs::path ticketTable(const fs::path& dir, const std::string& name = "T.DBF", int records = 3)
{
    const fs::path p = dir / name;
    Table::create(p, sampleFields());
    Table t = Table::open(p);
    for (int i = 1; i <= records; ++i)
        t.append(ticket(t, i, "대한건설" + std::to_string(i)));
    return p;
}

void attachIndexes(Table& t, const fs::path& dir)
{
    t.attach(dbf::Index::ndx(dir / "A_IDX.NDX", "CONO"));
    t.attach(dbf::Index::ndx(dir / "B_IDX.NDX", "SAHO"));
    t.attach(dbf::Index::tag("T_SAHO", "SAHO"));
}

fs::path indexedTable(const fs::path& dir)
{
    const fs::path p = ticketTable(dir);
    Table t = Table::open(p);
    attachIndexes(t, dir);
    return p;
}

// Each index of the table lists exactly its records, in key order.
void expectIndexesMatch(const fs::path& p, const fs::path& dir)
{
    Table t = Table::open(p);
    attachIndexes(t, dir);
    for (const auto& index : t.indexes()) {
        SCOPED_TRACE(index->name());
        std::vector<std::uint32_t> listed;
        for (const auto& e : index->entries())
            listed.push_back(e.recno);
        std::sort(listed.begin(), listed.end());
        std::vector<std::uint32_t> all(t.knownCount());
        std::iota(all.begin(), all.end(), 1u);
        EXPECT_EQ(listed, all);
    }
}

fs::path memoTable(const fs::path& dir, const std::string& name = "M.DBF")
{
    const fs::path p = dir / name;
    Table::create(p, memoFields);
    Table t = Table::open(p);
    for (int i = 1; i <= 2; ++i) {
        dbf::Record r = ticket(t, i, "메모");
        t.writeMemo(r, 2, std::string(700 * i, 'a' + i));
        t.append(r);
    }
    return p;
}

struct Operation {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;
    std::function<void(const fs::path& dir)> run;
    // Checks the files after the operation went through.
    std::function<void(const fs::path& dir)> completed;
    std::vector<std::string> tables; // opened by python3-dbf before and after
};

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all = {
        {"append", [](const fs::path& d) { ticketTable(d); },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             t.append(ticket(t, 4, "한빛종합건설"));
         },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             ASSERT_EQ(t.knownCount(), 4u);
             EXPECT_EQ(t.read(4).text("SAHO"), "한빛종합건설");
             EXPECT_EQ(fs::file_size(d / "T.DBF"), t.read(4).bytes().size() * 4 + 32 * 7 + 1 + 1);
         },
         {"T.DBF"}},
        {"append with index files", [](const fs::path& d) { indexedTable(d); },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             attachIndexes(t, d);
             t.append(ticket(t, 4, "가나다"));
         },
         [](const fs::path& d) {
             expectIndexesMatch(d / "T.DBF", d);
             EXPECT_EQ(headerCount(d / "T.DBF"), 4u);
         },
         {"T.DBF"}},
        {"overwrite", [](const fs::path& d) { ticketTable(d); },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             dbf::Record r = t.read(2);
             r.setText("SAHO", "서해산업개발");
             t.write(r);
         },
         [](const fs::path& d) { EXPECT_EQ(Table::open(d / "T.DBF").read(2).text("SAHO"), "서해산업개발"); },
         {"T.DBF"}},
        {"deletion mark",
         [](const fs::path& d) {
             // A header dated some other day: the mark dates it today, and a failure takes that back.
             std::string bytes = readAll(ticketTable(d));
             bytes.replace(1, 3, std::string{101, 2, 3});
             writeAll(d / "T.DBF", bytes);
         },
         [](const fs::path& d) { Table::open(d / "T.DBF").setDeleted(2, true); },
         [](const fs::path& d) { EXPECT_TRUE(Table::open(d / "T.DBF").read(2).deleted()); },
         {"T.DBF"}},
        {"overwrite with index files", [](const fs::path& d) { indexedTable(d); },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             attachIndexes(t, d);
             dbf::Record r = t.read(2);
             r.setText("SAHO", "가가가");
             r.setNumber("CONO", 99);
             t.write(r);
         },
         [](const fs::path& d) {
             expectIndexesMatch(d / "T.DBF", d);
             Table t = Table::open(d / "T.DBF");
             auto index = dbf::Index::ndx(d / "B_IDX.NDX", "SAHO");
             t.attach(index);
             EXPECT_EQ(index->entries().front().recno, 2u);
         },
         {"T.DBF"}},
        {"memo append", [](const fs::path& d) { memoTable(d); },
         [](const fs::path& d) {
             Table t = Table::open(d / "M.DBF");
             dbf::Record r = t.read(1);
             t.writeMemo(r, 2, std::string(1500, 'z'));
         },
         [](const fs::path& d) {
             expectPointerAtEnd(d / "M.DBT");
             Table t = Table::open(d / "M.DBF");
             EXPECT_EQ(t.readMemo(t.read(2).view(), 2), std::string(1400, 'c'));
         },
         {"M.DBF"}},
        {"append from another table", [](const fs::path& d) {
             ticketTable(d);
             ticketTable(d, "S.DBF", 5);
         },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             Table source = Table::open(d / "S.DBF");
             t.appendFrom(source);
         },
         [](const fs::path& d) { EXPECT_EQ(Table::open(d / "T.DBF").knownCount(), 8u); }, {"T.DBF"}},
        // More records than one block of the copy: a failure in a later block takes back the
        // blocks already written and counted.
        {"append from a table of several blocks", [](const fs::path& d) {
             ticketTable(d);
             const fs::path source = d / "S.DBF";
             Table::create(source, sampleFields());
             Table s = Table::open(source, {.access = Access::Exclusive});
             for (int i = 1; i <= 30'000; ++i)
                 s.append(ticket(s, i % 10'000, "거래처" + std::to_string(i)));
         },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             Table source = Table::open(d / "S.DBF");
             t.appendFrom(source);
         },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             ASSERT_EQ(t.knownCount(), 30'003u);
             for (const std::uint32_t n : {4u, 24'000u, 30'003u})
                 EXPECT_EQ(t.read(n).text("SAHO"), "거래처" + std::to_string(n - 3)) << n;
         },
         {"T.DBF"}},
        {"copy over an existing table", [](const fs::path& d) {
             memoTable(d);
             memoTable(d, "W.DBF");
             Table w = Table::open(d / "W.DBF");
             dbf::Record r = ticket(w, 9, "지난 작업");
             w.writeMemo(r, 2, std::string(3000, 'w'));
             w.append(r);
         },
         [](const fs::path& d) { Table::copyFile(d / "M.DBF", d / "W.DBF"); },
         [](const fs::path& d) {
             Table t = Table::open(d / "W.DBF");
             EXPECT_EQ(t.knownCount(), 2u);
             EXPECT_EQ(readAll(d / "W.DBT"), readAll(d / "M.DBT"));
         },
         {"W.DBF"}},
        {"copy to a new table", [](const fs::path& d) { memoTable(d); },
         [](const fs::path& d) { Table::copyFile(d / "M.DBF", d / "N.DBF"); },
         [](const fs::path& d) { EXPECT_EQ(Table::open(d / "N.DBF").knownCount(), 2u); }, {"M.DBF"}},
        {"pack", [](const fs::path& d) {
             Table t = Table::open(ticketTable(d));
             t.setDeleted(2, true);
         },
         [](const fs::path& d) { Table::open(d / "T.DBF", {.access = Access::Exclusive}).pack(); },
         [](const fs::path& d) { EXPECT_EQ(Table::open(d / "T.DBF").knownCount(), 2u); }, {"T.DBF"}},
        {"zap", [](const fs::path& d) { ticketTable(d); },
         [](const fs::path& d) { Table::open(d / "T.DBF", {.access = Access::Exclusive}).zap(); },
         [](const fs::path& d) { EXPECT_EQ(Table::open(d / "T.DBF").knownCount(), 0u); }, {"T.DBF"}},
        {"create", [](const fs::path&) {}, [](const fs::path& d) { Table::create(d / "C.DBF", memoFields); },
         [](const fs::path& d) {
             EXPECT_EQ(Table::open(d / "C.DBF").knownCount(), 0u);
             expectPointerAtEnd(d / "C.DBT");
         },
         {}},
        {"repair of a torn tail",
         [](const fs::path& d) {
             const std::string bytes = readAll(ticketTable(d));
             writeAll(d / "T.DBF", bytes.substr(0, bytes.size() - 1) + " 4  ab");
         },
         [](const fs::path& d) { Table::open(d / "T.DBF", {.access = Access::Exclusive, .repair = true}); },
         [](const fs::path& d) {
             EXPECT_EQ(Table::open(d / "T.DBF").knownCount(), 3u);
             EXPECT_EQ(readAll(d / "T.DBF.tail"), " 4  ab");
         },
         {}},
        {"first index file", [](const fs::path& d) { ticketTable(d); },
         [](const fs::path& d) {
             Table t = Table::open(d / "T.DBF");
             t.attach(dbf::Index::ndx(d / "A_IDX.NDX", "CONO"));
         },
         [](const fs::path& d) { EXPECT_EQ(dbf::readNdx(d / "A_IDX.NDX").entries.size(), 3u); }, {"T.DBF"}},
    };
    return all;
}

class FailedWrite : public ::testing::TestWithParam<std::tuple<std::size_t, WriteFault::Kind>> {};

std::string caseName(const ::testing::TestParamInfo<FailedWrite::ParamType>& info)
{
    std::string name = operations()[std::get<0>(info.param)].name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name + (std::get<1>(info.param) == WriteFault::Kind::Fail ? "_nothing_written" : "_half_written");
}

// Each write call of the operation fails in turn, until the operation runs through without
// meeting the fault: every failure leaves every file byte for byte as it was and nothing beside
// them, and says in Korean which file and why.
TEST_P(FailedWrite, LeavesTheFilesAsTheyWereOrCompletes)
{
    const Operation& op = operations()[std::get<0>(GetParam())];
    const WriteFault::Kind kind = std::get<1>(GetParam());
    int failures = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("write call " + std::to_string(at));
        TempDir dir;
        op.prepare(dir.path());
        const FolderSnapshot before = FolderSnapshot::of(dir.path());
        if (at == 1) {
            for (const auto& table : op.tables) {
                const Reading r = readWith("read_dbf.py", dir / table);
                EXPECT_EQ(r.status, 0) << table << " before: " << r.out;
            }
        }
        std::string error;
        bool fired = false;
        {
            WriteFault fault(at, kind);
            try {
                op.run(dir.path());
            } catch (const dbf::WriteError& e) {
                error = e.what();
            }
            fired = fault.fired();
        }
        if (!error.empty()) {
            ++failures;
            EXPECT_TRUE(fired) << error;
            const FolderSnapshot after = FolderSnapshot::of(dir.path());
            EXPECT_TRUE(after == before) << FolderSnapshot::difference(before, after);
            EXPECT_NE(error.find(dir.path().string()), std::string::npos) << error;
            EXPECT_NE(error.find("디스크나 공유 폴더가 가득 차서 쓰지 못했습니다"), std::string::npos) << error;
        } else {
            op.completed(dir.path());
            for (const auto& [name, bytes] : FolderSnapshot::of(dir.path()).entries) {
                EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with(".new") || name.ends_with(".PAK")) << name;
            }
            for (const auto& table : op.tables) {
                const Reading r = readWith("read_dbf.py", dir / table);
                EXPECT_EQ(r.status, 0) << table << " after: " << r.out;
            }
        }
        if (!fired || HasFailure())
            break;
    }
    EXPECT_GT(failures, 0) << "no write call failed: the operation writes nothing?";
    RecordProperty("failures", failures);
}

INSTANTIATE_TEST_SUITE_P(EveryWriteCall, FailedWrite,
                         ::testing::Combine(::testing::Range<std::size_t>(0, operations().size()),
                                            ::testing::Values(WriteFault::Kind::Fail, WriteFault::Kind::Short)),
                         caseName);

// Stops a child process at its `at`-th write call, as a crash would; returns its exit status
// (WriteFault::stopExitCode when it was stopped, 0 when it ran through).
int stoppedAt(int at, const std::function<void()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        {
            WriteFault fault(at, WriteFault::Kind::Stop);
            try {
                work();
            } catch (...) {
                code = 3;
            }
        }
        std::_Exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An append stopped before any one of its writes: the table opens shared and holds the old
// records, or the old ones and the whole new one, and its count says exactly that. Writing the
// count before the record would leave a count that promises a record not (wholly) there. The
// same on a table opened exclusively, which appends without locks.
class StoppedAppend : public ::testing::TestWithParam<Access> {};

TEST_P(StoppedAppend, CutShortAnywhereLeavesACountOfWholeRecords)
{
    for (int at = 1;; ++at) {
        SCOPED_TRACE("stopped before write call " + std::to_string(at));
        TempDir dir;
        const fs::path p = ticketTable(dir.path());
        const int status = stoppedAt(at, [&] {
            Table t = Table::open(p, {.access = GetParam()});
            t.append(ticket(t, 4, "한빛종합건설"));
        });
        ASSERT_TRUE(status == 0 || status == WriteFault::stopExitCode) << status;
        Table t = Table::open(p);
        ASSERT_TRUE(t.knownCount() == 3u || t.knownCount() == 4u) << t.knownCount();
        for (std::uint32_t i = 1; i <= t.knownCount(); ++i)
            EXPECT_EQ(t.read(i).number("CONO"), static_cast<double>(i));
        if (t.knownCount() == 4u) {
            EXPECT_EQ(t.read(4).text("SAHO"), "한빛종합건설");
        }
        t.append(ticket(t, 5, "다음"));
        EXPECT_EQ(t.read(t.knownCount()).text("SAHO"), "다음");
        if (status == 0 || HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(BothAccesses, StoppedAppend, ::testing::Values(Access::Shared, Access::Exclusive),
                         [](const auto& info) { return info.param == Access::Shared ? "Shared" : "Exclusive"; });

// Memo blocks of many sizes, one after another: after every write the next-free pointer stands
// just behind the last block, and every memo reads back whole.
TEST_F(TableTest, TheMemoPointerFollowsEveryWrite)
{
    const auto p = create("M.DBF", memoFields);
    Table t = Table::open(p);
    std::vector<std::string> texts;
    for (const std::size_t length : {1u, 509u, 510u, 511u, 512u, 1022u, 1024u, 3000u, 5u}) {
        SCOPED_TRACE(length);
        dbf::Record r = t.blank();
        texts.push_back(std::string(length, static_cast<char>('a' + texts.size())));
        t.writeMemo(r, 2, texts.back());
        t.append(r);
        expectPointerAtEnd(dir / "M.DBT");
    }
    for (std::uint32_t i = 1; i <= t.knownCount(); ++i)
        EXPECT_EQ(t.readMemo(t.read(i).view(), 2), texts[i - 1]) << i;
}

// What lies behind the last counted record, as an open finds it.
struct TailCase {
    const char* name;
    std::string tail;    // bytes after the three counted records (the end mark cut off)
    bool opensShared;    // the table opens shared as it is
    bool copiedOnRepair; // the exclusive repair copies the tail to a side file
};

class TornTail : public TableTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TornTail, IsDamagedOnASharedOpenAndCopiedAsideByTheRepair)
{
    const TailCase& c = GetParam();
    const auto p = ticketTable(dir.path());
    std::string bytes = readAll(p);
    ASSERT_EQ(bytes.back(), dbf::endOfFile);
    bytes.pop_back();
    const std::string records = bytes;
    const std::size_t length = Table::open(p).read(1).bytes().size();
    std::string tail = c.tail;
    // "<record>": a whole record never counted, with the end mark after the last of them.
    const std::string record = " " + std::string(length - 1, 'X');
    if (tail == "<record>")
        tail = record + "\x1A";
    else if (tail == "<record><record>")
        tail = record + record + "\x1A";
    bytes += tail;
    writeAll(p, bytes);

    if (c.opensShared) {
        EXPECT_EQ(Table::open(p).knownCount(), 3u);
        // The next append writes over whatever an earlier one left uncounted.
        const fs::path next = dir / "NEXT.DBF";
        fs::copy_file(p, next);
        {
            Table t = Table::open(next);
            t.append(ticket(t, 4, "다음"));
        }
        EXPECT_TRUE(dbf::measure(next).sound());
        EXPECT_EQ(Table::open(next).read(4).text("SAHO"), "다음");
    } else {
        try {
            Table::open(p);
            ADD_FAILURE() << "a torn tail opened shared";
        } catch (const dbf::Error& e) {
            EXPECT_NE(std::string(e.what()).find("손상됨"), std::string::npos) << e.what();
        }
        EXPECT_THROW(Table::open(p, {.access = Access::Exclusive}), dbf::Error);
    }

    {
        Table t = Table::open(p, {.access = Access::Exclusive, .repair = true});
        EXPECT_EQ(t.knownCount(), 3u);
    }
    const std::string repaired = readAll(p);
    EXPECT_EQ(repaired.substr(0, dbf::changeStampAt), records.substr(0, dbf::changeStampAt));
    EXPECT_EQ(repaired.substr(32), records.substr(32) + "\x1A");
    if (c.copiedOnRepair) {
        ASSERT_TRUE(fs::exists(dir / "T.DBF.tail"));
        EXPECT_EQ(readAll(dir / "T.DBF.tail"), tail);
    } else {
        EXPECT_FALSE(fs::exists(dir / "T.DBF.tail"));
    }
    const Reading r = readWith("read_dbfread.py", p);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(firstValues(r.out), (std::vector<std::string>{"1", "2", "3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Tails, TornTail,
    ::testing::Values(TailCase{"end_mark", "\x1A", true, false},
                      TailCase{"no_end_mark", "", true, false},
                      // The first bytes of an append that was killed or refused, the mark not yet written.
                      TailCase{"start_of_a_record_never_counted", " 4  \xEB\x8C\x80", true, true},
                      TailCase{"stray_bytes", "x4  ab", false, true},
                      TailCase{"refused_record_after_the_mark", "\x1A 4  ab", false, true},
                      TailCase{"two_marks", "\x1A\x1A", false, true},
                      TailCase{"a_whole_record_never_counted", "<record>", true, true},
                      TailCase{"two_whole_records_never_counted", "<record><record>", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A second workstation opening the table while an append is under way may see, on a network
// share, the file grown before the record's bytes arrive; it looks again under the header lock
// and does not call the table damaged.
TEST_F(TableTest, AnAppendUnderWayIsNotTakenForATornTail)
{
    const auto p = ticketTable(dir.path());
    std::string bytes = readAll(p);
    bytes.pop_back();
    const std::string whole = bytes + "\x1A";
    writeAll(p, bytes + std::string(6, '\0'));
    dbf::File writer = dbf::File::open(p);
    ASSERT_TRUE(writer.tryLock(1'000'000'000, 1, dbf::File::LockKind::Write));
    std::jthread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writer.truncate(whole.size() - 1);
        writer.writeAt(whole.size() - 1, "\x1A", 1);
        writer.unlock(1'000'000'000, 1);
    });
    const Table t = Table::open(p, {.locks = {.attempts = 100000, .pause = std::chrono::microseconds(100)}});
    finish.join();
    EXPECT_EQ(t.knownCount(), 3u);
    EXPECT_EQ(readAll(p), whole);
}

// A real refusal by the system: a child whose file size limit ends in the middle of a record
// appends until the system refuses. The table is whole afterwards, its count is that of the
// appends that returned, and dbfread reads exactly those records.
TEST_F(TableTest, AppendingUntilTheFileSizeLimitLeavesAWholeTable)
{
    const auto p = create();
    const auto length = static_cast<rlim_t>(Table::open(p).blank().bytes().size());
    const rlim_t limit = fs::file_size(p) + 40 * length + length / 2;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0)
            std::_Exit(4);
        try {
            Table t = Table::open(p);
            for (int cono = 1;; ++cono) {
                addTicket(t, cono, "대한건설", 1.5);
                const std::string line = "ok " + std::to_string(cono) + "\n";
                (void)!::write(report[1], line.data(), line.size());
            }
        } catch (const dbf::WriteError& e) {
            const std::string line = std::string("refused ") + (e.cause() == dbf::WriteError::Cause::Full ? "full " : "other ") +
                                     e.what() + "\n";
            (void)!::write(report[1], line.data(), line.size());
        } catch (const std::exception& e) {
            const std::string line = std::string("error ") + e.what() + "\n";
            (void)!::write(report[1], line.data(), line.size());
        }
        std::_Exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::vector<std::string> written;
    std::string refusal;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ok ", 0) == 0)
            written.push_back(line.substr(3));
        else
            refusal = line;
    }
    ASSERT_EQ(written.size(), 40u) << said;
    EXPECT_EQ(refusal.rfind("refused full ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find(p.string()), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("파일 크기 한도에 이르러 쓰지 못했습니다"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("파일은 쓰기 전 그대로입니다"), std::string::npos) << refusal;

    const std::string bytes = readAll(p);
    EXPECT_EQ(headerCount(p), written.size());
    EXPECT_EQ(bytes.size(), 32u * 7 + 1 + written.size() * length + 1);
    EXPECT_EQ(bytes.back(), dbf::endOfFile);
    EXPECT_EQ(Table::open(p).knownCount(), written.size());
    const Reading r = readWith("read_dbfread.py", p);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(firstValues(r.out), written);
    const Reading strict = readWith("read_dbf.py", p);
    EXPECT_EQ(strict.status, 0) << strict.out;
}

} // namespace

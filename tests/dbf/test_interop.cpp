// Independent readers agree with our files, and we read theirs: dbfread, the strict dbf package
// and GDAL's ogrinfo run as child processes on tables written here. The Python readers are the
// Debian packages seen by /usr/bin/python3; the scripts in interop/ print what they read (format
// in interop/rows.py). A reader that is missing fails the test.

#include "TableFixture.h"

#include "dbf/TextCodec.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

extern char** environ;

namespace {

using dbf::Access;
using dbf::FieldType;
using dbf::Table;

const char* const python = "/usr/bin/python3";

std::filesystem::path scriptDir()
{
    if (const char* src = std::getenv("MIXYARD_SOURCE_DIR"))
        return std::filesystem::path(src) / "tests" / "dbf" / "interop";
    // Not __FILE__: a compiler cache may have made it relative to the build folder.
    return std::filesystem::path(MIXYARD_SOURCE_DIR) / "tests" / "dbf" / "interop";
}

struct Child {
    int status = -1; // exit code; -1 when the program did not end normally
    std::string out;
    std::string err;

    std::string describe() const { return "exit " + std::to_string(status) + ", stderr:\n" + err; }
};

// Runs a program with stdout and stderr caught in files of `dir`. SHAPE_ENCODING is taken out
// of the environment so that GDAL has to find the code page in the file itself.
Child run(const std::filesystem::path& dir, std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        if (std::string_view(*e).rfind("SHAPE_ENCODING=", 0) != 0)
            envp.push_back(*e);
    }
    envp.push_back(nullptr);
    const auto outPath = dir / "child.out", errPath = dir / "child.err";

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        const char msg[] = "cannot start the program\n";
        (void)!write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    Child r;
    if (pid < 0)
        return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(outPath);
    r.err = readAll(errPath);
    if (r.status == 127)
        r.err += "(" + args[0] + " is not installed?)";
    return r;
}

std::vector<std::string> split(std::string_view s, char sep)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = s.find(sep, at);
        parts.emplace_back(s.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return parts;
        at = end + 1;
    }
}

// --- the rows written and expected ------------------------------------------------------------

// Fields in our terms and in the dbf package's notation.
const std::vector<dbf::FieldDef> fields = {
    {"CONO", FieldType::Numeric, 4, 0}, {"SAHO", FieldType::Character, 10, 0},
    {"LUBE", FieldType::Numeric, 5, 2}, {"DATE", FieldType::Date, 8, 0},
    {"OK", FieldType::Logical, 1, 0},   {"NOTE", FieldType::Memo, 10, 0},
};
const char* const dbfPackageFields = "CONO N(4,0); SAHO C(10); LUBE N(5,2); DATE D; OK L; NOTE M";
constexpr int memoField = 5;

// Values as the reader scripts print them (interop/rows.py): empty for blank, YYYYMMDD dates,
// T/F logicals.
using Values = std::vector<std::string>;

enum class How { Append, BlankThenWrite, DeleteAndRecall, AppendAndDelete };

struct Row {
    How how;
    Values in;      // what we write
    Values out;     // what every reader must see; empty: the same as `in`
    const Values& expected() const { return out.empty() ? in : out; }
    bool deleted() const { return how == How::AppendAndDelete; }
};

// Korean text at the full width of SAHO (five double-byte characters in ten bytes), the
// syllables that only code page 949 has (똠, 햏), text cut at a character boundary, deleted
// records in the middle and at the end, a blank record, an overwritten one and a recalled one.
const std::vector<Row> rows = {
    {How::BlankThenWrite, {"12", "대한건설똠", "6.5", "20261222", "T", "메모 본문 햏"}, {}},
    {How::AppendAndDelete, {"7", "삭제된기록", "0.25", "20270101", "F", "지운 기록의 메모"}, {}},
    {How::Append, {"", "", "", "", "", ""}, {}},
    {How::Append, {"9999", "A한국레미콘", "-3.25", "19991231", "F", ""}, {"9999", "A한국레미", "-3.25", "19991231", "F", ""}},
    {How::DeleteAndRecall, {"1", "(주)ABC", "99.99", "20000229", "T", "짧은 메모"}, {}},
    {How::AppendAndDelete, {"8", "끝행", "", "", "", "마지막"}, {}},
};

dbf::Date parseDate(const std::string& s)
{
    return {std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2))};
}

void fill(Table& t, dbf::Record& r, const Values& v)
{
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        if (v[i].empty())
            continue;
        switch (fields[i].type) {
        case FieldType::Numeric: r.setNumber(i, std::stod(v[i])); break;
        case FieldType::Character: r.setText(i, v[i]); break;
        case FieldType::Date: r.setDate(i, parseDate(v[i])); break;
        case FieldType::Logical: r.setLogical(i, v[i] == "T"); break;
        case FieldType::Memo: t.writeMemo(r, i, v[i]); break;
        }
    }
}

// Our own reading of a record in the scripts' notation.
Values ours(Table& t, const dbf::RecordView& r)
{
    Values v;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        switch (t.schema().field(i).type) {
        case FieldType::Numeric: {
            std::ostringstream s;
            s << r.number(i);
            v.push_back(r.isBlank(i) ? "" : s.str());
            break;
        }
        case FieldType::Character: v.push_back(r.text(i)); break;
        case FieldType::Date: {
            const dbf::Date d = r.date(i);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
            v.push_back(d.empty() ? "" : buf);
            break;
        }
        case FieldType::Logical: // '?' is dBASE's "not set", written by the dbf package for None
            v.push_back(r.isBlank(i) || r.raw(i) == "?" ? "" : r.logical(i) ? "T" : "F");
            break;
        case FieldType::Memo: v.push_back(t.readMemo(r, i)); break;
        }
    }
    return v;
}

// Numbers are compared by value (readers print 6.5 as "6.5" or "6.50"), the rest as text.
void expectSameValues(const Values& expected, const Values& actual, const std::string& where)
{
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (fields[i].type == FieldType::Numeric && !expected[i].empty() && !actual[i].empty())
            EXPECT_DOUBLE_EQ(std::stod(actual[i]), std::stod(expected[i])) << where << " field " << fields[i].name;
        else
            EXPECT_EQ(actual[i], expected[i]) << where << " field " << fields[i].name;
    }
}

// What a reader script printed.
struct Listing {
    std::string encoding;
    long count = -1;
    std::vector<std::pair<bool, Values>> records; // deleted, values
};

Listing parseListing(const std::string& out)
{
    Listing l;
    for (const auto& line : split(out, '\n')) {
        if (line.empty())
            continue;
        auto cells = split(line, '\t');
        if (cells[0] == "encoding" && cells.size() == 2)
            l.encoding = cells[1];
        else if (cells[0] == "count" && cells.size() == 2)
            l.count = std::stol(cells[1]);
        else if (cells[0] == "record" && cells.size() >= 2)
            l.records.emplace_back(cells[1] == "1", Values(cells.begin() + 2, cells.end()));
        else
            ADD_FAILURE() << "unexpected line from the reader: " << line;
    }
    return l;
}

// --- our files, read by the others ----------------------------------------------------------

// The state of the table when the readers look at it.
enum class State { Written, Packed, Zapped };
const char* name(State s)
{
    switch (s) {
    case State::Written: return "Written";
    case State::Packed: return "Packed";
    case State::Zapped: return "Zapped";
    }
    return "?";
}
void PrintTo(State s, std::ostream* os) { *os << name(s); }

class OurTable : public TableTest, public ::testing::WithParamInterface<State> {
protected:
    void SetUp() override
    {
        path = create("TICKET.DBF", fields);
        Table t = Table::open(path, {.access = Access::Exclusive});
        for (const Row& row : rows) {
            dbf::Record r = t.blank();
            fill(t, r, row.in);
            std::uint32_t recno = 0;
            if (row.how == How::BlankThenWrite) {
                recno = t.appendBlank();
                r.setRecno(recno);
                t.write(r);
            } else {
                recno = t.append(r);
            }
            if (row.how == How::DeleteAndRecall || row.how == How::AppendAndDelete)
                t.setDeleted(recno, true);
            if (row.how == How::DeleteAndRecall)
                t.setDeleted(recno, false);
        }
        for (const Row& row : rows) {
            const bool kept = GetParam() == State::Written || (GetParam() == State::Packed && !row.deleted());
            if (kept)
                expected.push_back(&row);
        }
        if (GetParam() == State::Packed)
            t.pack();
        if (GetParam() == State::Zapped)
            t.zap();
        // The readers also meet the change stamp in the reserved header bytes 20-27.
        ASSERT_NE(readAll(path).substr(20, 8), std::string(8, '\0'));
    }

    std::size_t expectedDeleted() const
    {
        return static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), [](const Row* r) { return r->deleted(); }));
    }

    std::filesystem::path path;
    std::vector<const Row*> expected; // the records of the file, in record order
};

TEST_P(OurTable, WeReadBackWhatWeWrote)
{
    Table t = Table::open(path);
    ASSERT_EQ(t.knownCount(), expected.size());
    t.scan([&](const dbf::RecordView& r) {
        const Row& row = *expected[r.recno() - 1];
        EXPECT_EQ(r.deleted(), row.deleted()) << "record " << r.recno();
        expectSameValues(row.expected(), ours(t, r), "record " + std::to_string(r.recno()));
        return true;
    });
}

TEST_P(OurTable, DbfreadTakesCp949FromTheMarkAndSeesEveryRecord)
{
    const Child r = run(dir.path(), {python, (scriptDir() / "read_dbfread.py").string(), path.string()});
    ASSERT_EQ(r.status, 0) << r.describe();
    const Listing l = parseListing(r.out);
    EXPECT_EQ(l.encoding, "cp949");
    EXPECT_EQ(l.count, static_cast<long>(expected.size()));
    // dbfread gives the live records, then the deleted ones, each in file order.
    std::vector<const Row*> order;
    for (bool deleted : {false, true}) {
        for (const Row* row : expected) {
            if (row->deleted() == deleted)
                order.push_back(row);
        }
    }
    ASSERT_EQ(l.records.size(), order.size()) << r.out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(l.records[i].first, order[i]->deleted()) << "listed record " << i;
        expectSameValues(order[i]->expected(), l.records[i].second, "dbfread record " + std::to_string(i));
    }
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(l.records.begin(), l.records.end(), [](const auto& x) { return x.first; })),
              expectedDeleted());
}

TEST_P(OurTable, StrictDbfPackageReadsTheSameValuesAndMarks)
{
    const Child r = run(dir.path(), {python, (scriptDir() / "read_dbf.py").string(), path.string()});
    ASSERT_EQ(r.status, 0) << r.describe();
    const Listing l = parseListing(r.out);
    EXPECT_EQ(l.encoding, "cp949");
    EXPECT_EQ(l.count, static_cast<long>(expected.size()));
    ASSERT_EQ(l.records.size(), expected.size()) << r.out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(l.records[i].first, expected[i]->deleted()) << "record " << i + 1;
        expectSameValues(expected[i]->expected(), l.records[i].second, "dbf record " + std::to_string(i + 1));
    }
}

// ogrinfo prints "  NAME (Type) = value" under "OGRFeature(layer):fid"; deleted records are not
// listed, and a blank value is "(null)" or missing.
std::map<long, std::map<std::string, std::string>> ogrFeatures(const std::string& out)
{
    std::map<long, std::map<std::string, std::string>> features;
    std::map<std::string, std::string>* current = nullptr;
    for (const auto& line : split(out, '\n')) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            current = &features[std::stol(line.substr(line.find("):") + 2))];
            continue;
        }
        const auto open = line.find(" ("), eq = line.find(") = ");
        if (current && line.rfind("  ", 0) == 0 && open != std::string::npos && eq != std::string::npos)
            (*current)[line.substr(2, open - 2)] = line.substr(eq + 4);
    }
    return features;
}

TEST_P(OurTable, OgrinfoFindsCp949InTheFileAndReadsWithoutErrors)
{
    const Child summary = run(dir.path(), {"ogrinfo", "-al", "-so", "-mdd", "all", path.string()});
    ASSERT_EQ(summary.status, 0) << summary.describe();
    EXPECT_EQ(summary.err.find("ERROR"), std::string::npos) << summary.err;
    EXPECT_NE(summary.out.find("SOURCE_ENCODING=CP949"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("Feature Count: " + std::to_string(expected.size()) + "\n"), std::string::npos)
        << summary.out;

    const Child all = run(dir.path(), {"ogrinfo", "-al", path.string()});
    ASSERT_EQ(all.status, 0) << all.describe();
    EXPECT_EQ(all.err.find("ERROR"), std::string::npos) << all.err;
    const auto features = ogrFeatures(all.out);
    EXPECT_EQ(features.size(), expected.size() - expectedDeleted()) << all.out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto f = features.find(static_cast<long>(i));
        if (expected[i]->deleted()) {
            EXPECT_EQ(f, features.end()) << "deleted record " << i + 1 << " listed";
            continue;
        }
        ASSERT_NE(f, features.end()) << "record " << i + 1 << " missing\n" << all.out;
        Values seen;
        for (int k = 0; k < memoField; ++k) { // GDAL shows a memo field as its block number
            auto it = f->second.find(fields[k].name);
            std::string v = it == f->second.end() || it->second == "(null)" ? "" : it->second;
            if (fields[k].type == FieldType::Date)
                std::erase(v, '/');
            seen.push_back(v);
        }
        seen.push_back(expected[i]->expected()[memoField]);
        expectSameValues(expected[i]->expected(), seen, "ogrinfo record " + std::to_string(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Interop, OurTable, ::testing::Values(State::Written, State::Packed, State::Zapped),
                         [](const auto& info) { return std::string(name(info.param)); });

// --- their file, read by us -----------------------------------------------------------------

TEST_F(TableTest, WeReadAndExtendATableTheDbfPackageWrote)
{
    const auto path = dir / "THEIRS.DBF";
    const auto rowsFile = dir / "rows.txt";
    std::vector<const Row*> theirs;
    {
        std::string text = std::string(dbfPackageFields) + "\n";
        for (const Row& row : rows) {
            if (row.how == How::DeleteAndRecall || !row.out.empty())
                continue; // recalling and cutting are ours to do
            text += row.deleted() ? "1" : "0";
            for (const auto& v : row.in)
                text += "\t" + v;
            text += "\n";
            theirs.push_back(&row);
        }
        writeAll(rowsFile, text);
    }
    const Child w = run(dir.path(), {python, (scriptDir() / "write_dbf.py").string(), path.string(), rowsFile.string()});
    ASSERT_EQ(w.status, 0) << w.describe();

    const Row& added = rows.front();
    {
        Table t = Table::open(path);
        const std::uint8_t mark = t.languageDriver();
        EXPECT_TRUE(mark == 0x4E || mark == 0x79) << "language driver " << int(mark);
        EXPECT_STREQ(t.schema().codec().name(), "CP949");
        ASSERT_EQ(t.knownCount(), theirs.size());
        for (std::uint32_t n = 1; n <= t.knownCount(); ++n) {
            const dbf::Record r = t.read(n);
            EXPECT_EQ(r.deleted(), theirs[n - 1]->deleted()) << "record " << n;
            expectSameValues(theirs[n - 1]->expected(), ours(t, r.view()), "record " + std::to_string(n));
        }
        // A record we add, memo included, lands where the dbf package finds it.
        dbf::Record r = t.blank();
        fill(t, r, added.in);
        EXPECT_EQ(t.append(r), theirs.size() + 1);
    }
    theirs.push_back(&added);
    const Child back = run(dir.path(), {python, (scriptDir() / "read_dbf.py").string(), path.string()});
    ASSERT_EQ(back.status, 0) << back.describe();
    const Listing l = parseListing(back.out);
    ASSERT_EQ(l.records.size(), theirs.size()) << back.out;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        EXPECT_EQ(l.records[i].first, theirs[i]->deleted()) << "record " << i + 1;
        expectSameValues(theirs[i]->expected(), l.records[i].second, "dbf record " + std::to_string(i + 1));
    }
}

} // namespace

// The table store against shapelib and against the plain cost of the bytes, on the same files.
//
//   Scan/*      every field of every record of a 200,000- and a 1,000,000-record ticket table
//               (shapelib at the first size only)
//   Scan_Part/* where a full scan's time goes, at the first size: every field touched, and one
//               kind of field read in full (numbers, ASCII texts, Korean texts)
//   Start/*     a fresh process started bare, and started to decode one field of the table
//   Append/*    10,000 records appended to a fresh table, opened shared and opened exclusively
//   Indexes/*   the five schedule indexes over 10,000 orders, against a std::sort of the keys
//   Indexed/*   the schedule with its five index files: opening it (the files are taken as they
//               are), and changing one order (the files are written again)
//
// After the runs a summary gives the ratios the store is held to. The files are made once per
// run in a temporary folder (MIXYARD_BENCH_DIR to choose another place).

#include "dbf/Index.h"
#include "dbf/IndexFile.h"
#include "dbf/Table.h"
#include "dbf/TextCodec.h"

#include "ChildProcess.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;
using dbf::FieldType;

// One ticket table is made for each size. The sizes are also part of the benchmark names in main's
// ratio lines ("Scan_Ours/200000"); after a change here those lines must follow, since the summary
// leaves out a line whose name it can't find.
constexpr std::uint32_t scanSizes[] = {200'000, 1'000'000};
constexpr std::uint32_t appendRecords = 10'000;
constexpr std::uint32_t scheduleRecords = 10'000;

// The order counts: makeRow, setRow and the shapelib writer match values to fields by position.
// The 27 widths add up to 273 bytes, with the deletion mark 274 per record, so 200,000 records
// come to about 55 MB and a million to about 274 MB.
const std::vector<FieldDef> ticketFields = {
    {"CONO", FieldType::Numeric, 4, 0},    {"CODE", FieldType::Numeric, 2, 0},
    {"SCODE", FieldType::Character, 6, 0}, {"SAHO", FieldType::Character, 40, 0},
    {"HCODE", FieldType::Character, 4, 0}, {"HYUN", FieldType::Character, 40, 0},
    {"BCODE", FieldType::Character, 5, 0}, {"BHAP", FieldType::Character, 20, 0},
    {"HONHWA", FieldType::Character, 30, 0}, {"DATE", FieldType::Date, 8, 0},
    {"TIME", FieldType::Character, 4, 0},  {"CNO", FieldType::Character, 4, 0},
    {"NAME", FieldType::Character, 10, 0}, {"LUBE", FieldType::Numeric, 5, 2},
    {"NUGE1", FieldType::Numeric, 4, 0},   {"NUGE2", FieldType::Numeric, 7, 2},
    {"BNO", FieldType::Character, 1, 0},   {"GOL", FieldType::Character, 20, 0},
    {"SIMEN", FieldType::Character, 20, 0}, {"FLY", FieldType::Numeric, 3, 0},
    {"MOLTAL", FieldType::Character, 1, 0}, {"M_BCODE", FieldType::Character, 5, 0},
    {"M_BHAP", FieldType::Character, 20, 0}, {"MOLLUBE", FieldType::Numeric, 4, 2},
    {"PRT", FieldType::Numeric, 1, 0},     {"CHEK", FieldType::Numeric, 1, 0},
    {"CHEK_CONT", FieldType::Character, 4, 0},
};

// CODE has two digits and makeRow draws it from 0 to 98, so 10,000 orders share at most 99 codes:
// about a hundred records per key, which makes the record number decide the order among equals.
const std::vector<FieldDef> scheduleFields = {
    {"CODE", FieldType::Numeric, 2, 0},    {"SCODE", FieldType::Character, 6, 0},
    {"SAHO", FieldType::Character, 40, 0}, {"HCODE", FieldType::Character, 4, 0},
    {"HYUN", FieldType::Character, 40, 0}, {"BCODE", FieldType::Character, 5, 0},
    {"BHAP", FieldType::Character, 20, 0}, {"DATE", FieldType::Date, 8, 0},
    {"RUBE", FieldType::Numeric, 7, 2},    {"CHUL", FieldType::Numeric, 7, 2},
};
// One numeric key and four text keys. Each name serves as the index expression and as the start of
// the index file's name. The factor 5 in the item counts below stands for the length of this list.
const char* const scheduleKeys[] = {"CODE", "SCODE", "SAHO", "BCODE", "BHAP"};

// --- plausible values -------------------------------------------------------------------------

class Random {
public:
    // The same seed gives the same sequence, so tables and rows are the same from run to run and
    // timings can be compared.
    explicit Random(std::uint64_t seed) : s_(seed) {}
    std::uint32_t next()
    {
        // A linear congruential generator that wraps at 64 bits, which is well defined for
        // unsigned numbers. The shift keeps the upper 31 bits, because the low bits of such a
        // generator repeat after short periods.
        s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(s_ >> 33);
    }
    // Gives 0 to n - 1; n must not be 0.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) { return items[below(N)]; }

private:
    std::uint64_t s_;
};

// The syllable 똠 here, like 햏 among the sites, is not in KS X 1001 but in the extension that cp949
// adds, so the texts make the codec handle both ranges.
const char* const companies[] = {"대한건설(주)", "한일레미콘 제2공장", "삼정종합건설", "(주)동아토건 서울지사",
                                 "똠방건설산업", "미래개발(주)", "한국주택공사 현장사무소", "신성엔지니어링"};
const char* const sites[] = {"강남구 역삼동 오피스텔 신축공사", "수원 광교 아파트 3공구", "햏햏빌딩 증축",
                             "인천공항 제2여객터미널", "세종시 행정타운 B블록", "부산 해운대 주상복합"};
const char* const mixes[] = {"25-240-15", "25-210-12", "40-180-08", "25-300-18", "1:3", "1:5"};
const char* const admixtures[] = {"AE감수제 표준형", "고성능 감수제", "지연형 혼화제", "없음"};
const char* const drivers[] = {"김철수", "이영희", "박민준", "최서연", "정똠이", "강지훈"};
const char* const aggregates[] = {"부순자갈 25mm", "강자갈 19mm", "재생골재"};
const char* const cements[] = {"쌍용 보통시멘트", "한일 조강시멘트", "슬래그시멘트"};
// A Hangul syllable takes two bytes in cp949, so the two-syllable words fill the four bytes of
// CHEK_CONT exactly.
const char* const checks[] = {"정상", "취소", "반품", ""};
// The text fields makeRow fills with Korean.
const std::set<std::string> koreanFields = {"SAHO", "HYUN", "HONHWA", "NAME", "GOL", "SIMEN", "CHEK_CONT"};

// Only the member that fits the field's type is filled; the others keep their defaults.
struct Value {
    std::string text; // UTF-8
    double number = 0.0;
    dbf::Date date;
};
using Row = std::vector<Value>;

// Values are drawn in field order from one generator, so adding or moving a field changes the
// values of the fields after it and of the rows that follow.
Row makeRow(const std::vector<FieldDef>& fields, Random& rnd, std::uint32_t n)
{
    Row row(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        Value& v = row[i];
        const std::string name = f.name;
        if (f.type == FieldType::Numeric) {
            const double scale = std::pow(10.0, f.decimals);
            // The largest whole part the field can hold, less the room for the decimals and their
            // point. LUBE, 5 wide with 2 decimals, has 5 - 3 = 2 digits, so top is 99 and scale
            // 100; a draw below 9900 divided by 100 gives 0.00 to 98.99, which fits the width.
            const auto top = static_cast<std::uint32_t>(std::pow(10.0, f.length - (f.decimals ? f.decimals + 1 : 0)) - 1);
            // CONO counts with the row instead of being drawn and starts again at 0 with row
            // 10,000, since the field has four digits.
            v.number = name == "CONO" ? n % 10000 : (rnd.below(top * static_cast<std::uint32_t>(scale))) / scale;
        } else if (f.type == FieldType::Date) {
            // Days stop at 28, so the date exists in whatever month is drawn.
            v.date = {2026, 1 + static_cast<int>(rnd.below(12)), 1 + static_cast<int>(rnd.below(28))};
        } else if (name == "SAHO") {
            v.text = std::string(rnd.pick(companies)) + " " + std::to_string(rnd.below(100));
        } else if (name == "HYUN") {
            v.text = rnd.pick(sites);
        } else if (name == "BHAP" || name == "M_BHAP") {
            v.text = rnd.pick(mixes);
        } else if (name == "HONHWA") {
            v.text = rnd.pick(admixtures);
        } else if (name == "NAME") {
            v.text = rnd.pick(drivers);
        } else if (name == "GOL") {
            v.text = rnd.pick(aggregates);
        } else if (name == "SIMEN") {
            v.text = rnd.pick(cements);
        } else if (name == "CHEK_CONT") {
            v.text = rnd.pick(checks);
        } else if (name == "TIME") {
            char buf[8];
            // Hour and minute as four digits without a colon: 5 and 7 give "0507", the width of
            // TIME.
            std::snprintf(buf, sizeof buf, "%02u%02u", rnd.below(24), rnd.below(60));
            v.text = buf;
        } else {
            // Codes: digits, right-aligned in their width.
            std::string digits = std::to_string(rnd.below(static_cast<std::uint32_t>(std::pow(10.0, std::min<int>(f.length, 6)))));
            // Pads on the left: 42 in the six places of SCODE becomes four spaces and "42". A
            // number as long as the field gets no padding.
            v.text = std::string(f.length > digits.size() ? f.length - digits.size() : 0, ' ') + digits;
        }
    }
    return row;
}

// Holds its rows in memory, for the append benchmarks, which must not spend their timed part on
// making values. Rows count from 1, as in writeTable.
std::vector<Row> makeRows(const std::vector<FieldDef>& fields, std::uint32_t count, std::uint64_t seed)
{
    Random rnd(seed);
    std::vector<Row> rows;
    rows.reserve(count);
    for (std::uint32_t n = 1; n <= count; ++n)
        rows.push_back(makeRow(fields, rnd, n));
    return rows;
}

// Sets each field of the record, so a caller can fill one record again and again without anything
// of the row before staying in it.
void setRow(dbf::Record& r, const std::vector<FieldDef>& fields, const Row& row)
{
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        switch (fields[i].type) {
        case FieldType::Numeric: r.setNumber(i, row[i].number); break;
        case FieldType::Date: r.setDate(i, row[i].date); break;
        default: r.setText(i, row[i].text); break;
        }
    }
}

// Rows are made as they are written: a million of them would not fit in memory at once.
void writeTable(const fs::path& path, const std::vector<FieldDef>& fields, std::uint32_t count, std::uint64_t seed)
{
    dbf::Table::create(path, fields);
    // Opened exclusively, since nothing else uses the new file while it is filled.
    dbf::Table t = dbf::Table::open(path, {.access = dbf::Access::Exclusive});
    dbf::Record r = t.blank();
    Random rnd(seed);
    for (std::uint32_t n = 1; n <= count; ++n) {
        setRow(r, fields, makeRow(fields, rnd, n));
        t.append(r);
    }
}

// The files and values every benchmark works on, made on first use.
struct Files {
    fs::path dir;
    std::map<std::uint32_t, fs::path> tickets; // by record count
    fs::path schedule;
    std::vector<Row> appendRows;
    std::vector<std::vector<std::string>> appendRowsCp949; // text already in the code page, for shapelib

    Files()
    {
        const char* where = std::getenv("MIXYARD_BENCH_DIR");
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string;
        // afterwards it holds the folder's real name.
        std::string pattern = (where ? fs::path(where) : fs::temp_directory_path()) / "bench_dbf-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir = pattern;
        schedule = dir / "YEJUNG.DBF";
        // Both ticket tables start from seed 1, so the large one begins with the same 200,000 rows
        // as the small one, and the two scan sizes differ in length, not in kind of data.
        for (const std::uint32_t records : scanSizes) {
            tickets[records] = dir / ("TICKET" + std::to_string(records) + ".DBF");
            writeTable(tickets[records], ticketFields, records, 1);
        }
        writeTable(schedule, scheduleFields, scheduleRecords, 2);
        appendRows = makeRows(ticketFields, appendRecords, 3);
        // Encoded once, ahead of the timings: shapelib stores the bytes it is handed. The store's
        // own append gets the UTF-8 text instead, so whatever conversion it does is part of its
        // time.
        const auto& codec = dbf::TextCodec::cp949();
        for (const Row& row : appendRows) {
            std::vector<std::string> encoded;
            for (const Value& v : row)
                encoded.push_back(codec.encode(v.text));
            appendRowsCp949.push_back(std::move(encoded));
        }
    }
    ~Files()
    {
        // With an error code, remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Files& files()
{
    // Made by the first call and removed when the program ends. main makes that first call before
    // any timing, so no benchmark pays for writing the tables.
    static Files f;
    return f;
}

void removeTable(const fs::path& p)
{
    std::error_code ec;
    for (const char* ext : {".DBF", ".DBT", ".NDX", ".cpg"}) {
        // replace_extension changes the path itself, so each round starts from a fresh copy. A
        // file that doesn't exist is no error here.
        fs::path q = p;
        fs::remove(q.replace_extension(ext), ec);
    }
}

// --- (a) full scan ----------------------------------------------------------------------------

const fs::path& ticketTable(const benchmark::State& state)
{
    // at() throws for a size without a table, so a benchmark may only be registered with sizes
    // from scanSizes.
    return files().tickets.at(static_cast<std::uint32_t>(state.range(0)));
}

void Scan_Ours(benchmark::State& state)
{
    const auto& path = ticketTable(state);
    for (auto _ : state) {
        // Opened anew in each iteration, so the time covers opening the table as well as reading
        // it, as the shapelib and plain read versions also open the file inside the loop.
        dbf::Table t = dbf::Table::open(path);
        std::size_t sink = 0;
        double sum = 0.0;
        const auto& fields = t.schema().fields();
        std::string scratch; // one buffer for every text field, as a scan that sums or lists does
        t.scan([&](const dbf::RecordView& r) {
            for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
                switch (fields[i].type) {
                case FieldType::Numeric: sum += r.number(i); break;
                case FieldType::Date: sink += static_cast<std::size_t>(r.date(i).day); break;
                case FieldType::Logical: sink += r.logical(i); break;
                default:
                    sink += r.textView(i, scratch).size();
                    break;
                }
            }
            return true;
        });
        // The results are handed over so that the compiler can't drop the reading that produced
        // them.
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(sum);
    }
    // An item is a record here, and the bytes are the whole file's, header included, which makes
    // the rates comparable among the scans.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

enum class ScanPart { Touch, Numbers, AsciiTexts, KoreanTexts };

// Every field touched (its last byte read), and the fields of one kind then read in full: a
// kind's own cost is its time less that of the pass that only touches.
void Scan_Part(benchmark::State& state, ScanPart part)
{
    const auto& path = ticketTable(state);
    for (auto _ : state) {
        dbf::Table t = dbf::Table::open(path);
        const auto& fields = t.schema().fields();
        // Chosen before the scan, so the loop over the records tests no types. For Touch both
        // lists stay empty.
        std::vector<int> numbers, texts; // the fields read in full
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            // A text field not listed in koreanFields counts as ASCII, the codes and mix names
            // among them. Dates are touched but not read in full in any of the parts.
            const bool korean = koreanFields.count(fields[i].name) > 0;
            if (part == ScanPart::Numbers && fields[i].type == FieldType::Numeric)
                numbers.push_back(i);
            else if (fields[i].type == FieldType::Character && part == (korean ? ScanPart::KoreanTexts : ScanPart::AsciiTexts))
                texts.push_back(i);
        }
        std::size_t sink = 0;
        double sum = 0.0;
        std::string scratch;
        t.scan([&](const dbf::RecordView& r) {
            // This pass is the same in all four parts, which is what allows the summary to
            // subtract the time of Touch from the others.
            for (int i = 0; i < static_cast<int>(fields.size()); ++i)
                sink += static_cast<unsigned char>(r.raw(i).back());
            for (const int i : numbers)
                sum += r.number(i);
            for (const int i : texts)
                sink += r.textView(i, scratch).size();
            return true;
        });
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(sum);
    }
}

void Scan_Shapelib(benchmark::State& state)
{
    const auto path = ticketTable(state).string();
    for (auto _ : state) {
        DBFHandle h = DBFOpen(path.c_str(), "rb");
        if (!h) {
            // A run ended this way is skipped by RatioReporter, so the ratio lines that need it
            // are left out of the summary.
            state.SkipWithError("DBFOpen failed");
            return;
        }
        const int records = DBFGetRecordCount(h), fields = DBFGetFieldCount(h);
        // The types are fetched once per open, not per record, to keep the lookup out of the inner
        // loop.
        std::vector<DBFFieldType> types(static_cast<std::size_t>(fields));
        for (int i = 0; i < fields; ++i)
            types[static_cast<std::size_t>(i)] = DBFGetFieldInfo(h, i, nullptr, nullptr, nullptr);
        std::size_t sink = 0;
        double sum = 0.0;
        for (int n = 0; n < records; ++n) {
            // What is neither FTInteger nor FTDouble is read as a string, dates included. shapelib
            // returns the stored bytes without converting them from the code page, so its time
            // holds no decoding. The returned pointer is good only until the next read, hence the
            // strlen on the spot.
            for (int i = 0; i < fields; ++i) {
                if (types[static_cast<std::size_t>(i)] == FTInteger || types[static_cast<std::size_t>(i)] == FTDouble)
                    sum += DBFReadDoubleAttribute(h, n, i);
                else
                    sink += std::strlen(DBFReadStringAttribute(h, n, i));
            }
        }
        DBFClose(h);
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

// The floor: the bytes read into a page-aligned buffer (the kernel copies into a buffer that
// does not start on a page at a fraction of the speed, which would make the floor look higher).
void Scan_PlainRead(benchmark::State& state)
{
    const auto& path = ticketTable(state);
    constexpr std::size_t bufferSize = 1 << 20;
    // aligned_alloc wants a size that is a multiple of the alignment: 1,048,576 is 256 pages of
    // 4096. Its memory has to go back through free, not delete, hence the deleter.
    const std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::aligned_alloc(4096, bufferSize)), &std::free);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t total = 0;
        // Reads until 0, the end of the file, or a negative result. Nothing looks at the bytes, so
        // this is the cost of fetching them alone.
        for (ssize_t got; (got = ::read(fd, buffer.get(), bufferSize)) > 0;)
            total += static_cast<std::size_t>(got);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

// --- (b) appends ------------------------------------------------------------------------------

void appendOurs(benchmark::State& state, dbf::Access access, const char* file)
{
    // Each access mode has a file name of its own, so the two benchmarks don't meet on one table.
    const fs::path path = files().dir / file;
    const auto& rows = files().appendRows;
    for (auto _ : state) {
        // Only the removal of the last iteration's files is kept out of the time. Creating,
        // opening, filling and closing the table all count, as they do for shapelib.
        state.PauseTiming();
        removeTable(path);
        state.ResumeTiming();
        dbf::Table::create(path, ticketFields);
        dbf::Table t = dbf::Table::open(path, {.access = access});
        dbf::Record r = t.blank();
        for (const Row& row : rows) {
            setRow(r, ticketFields, row);
            t.append(r);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * appendRecords);
}

// This and the next differ only in how the table is opened, so the gap between them is the price
// of shared access.
void Append_Ours(benchmark::State& state) { appendOurs(state, dbf::Access::Shared, "APPEND_OURS.DBF"); }
void Append_OursExclusive(benchmark::State& state) { appendOurs(state, dbf::Access::Exclusive, "APPEND_EXCL.DBF"); }

void Append_Shapelib(benchmark::State& state)
{
    const fs::path path = files().dir / "APPEND_SHP.DBF";
    const auto& rows = files().appendRows;
    const auto& texts = files().appendRowsCp949;
    for (auto _ : state) {
        state.PauseTiming();
        removeTable(path);
        state.ResumeTiming();
        DBFHandle h = DBFCreateEx(path.c_str(), "LDID/78");
        if (!h) {
            state.SkipWithError("DBFCreateEx failed");
            return;
        }
        for (const FieldDef& f : ticketFields) {
            // The date goes in as the native type 'D' with its fixed width of 8, so that the file
            // has the same kind of field as the store's own table.
            if (f.type == FieldType::Date)
                DBFAddNativeFieldType(h, f.name.c_str(), 'D', 8, 0);
            else if (f.type == FieldType::Numeric)
                DBFAddField(h, f.name.c_str(), f.decimals ? FTDouble : FTInteger, f.length, f.decimals);
            else
                DBFAddField(h, f.name.c_str(), FTString, f.length, 0);
        }
        for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
            const Row& row = rows[static_cast<std::size_t>(n)];
            for (int i = 0; i < static_cast<int>(ticketFields.size()); ++i) {
                const FieldDef& f = ticketFields[static_cast<std::size_t>(i)];
                const Value& v = row[static_cast<std::size_t>(i)];
                // Numbers without decimals take the integer call, matching the FTInteger the field
                // was created with. The widest such field has four digits, so the cast to int
                // loses nothing.
                if (f.type == FieldType::Numeric && f.decimals == 0) {
                    DBFWriteIntegerAttribute(h, n, i, static_cast<int>(v.number));
                } else if (f.type == FieldType::Numeric) {
                    DBFWriteDoubleAttribute(h, n, i, v.number);
                } else if (f.type == FieldType::Date) {
                    char buf[16];
                    // Year, month and day without separators, as a dBASE date field stores them: 7
                    // March 2026 becomes "20260307".
                    std::snprintf(buf, sizeof buf, "%04d%02d%02d", v.date.year, v.date.month, v.date.day);
                    DBFWriteStringAttribute(h, n, i, buf);
                } else {
                    DBFWriteStringAttribute(h, n, i, texts[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)].c_str());
                }
            }
        }
        // Has to stay inside the timed part: shapelib writes the last record and the final header
        // only on closing.
        DBFClose(h);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * appendRecords);
}

// --- (c) the five schedule indexes ------------------------------------------------------------

void Indexes_Ours(benchmark::State& state)
{
    const auto& path = files().schedule;
    for (auto _ : state) {
        dbf::Table t = dbf::Table::open(path);
        for (const char* key : scheduleKeys) {
            // The suffix _IDX keeps these files apart from the _OPEN and _WRITE ones of the
            // benchmarks below, which use the same five keys in the same folder.
            auto index = dbf::Index::ndx(files().dir / (std::string(key) + "_IDX.NDX"), key);
            index->rebuild(t);
            // Writing the index file is part of the time here, while the reference below only
            // sorts in memory; the ratio between them includes it.
            dbf::writeNdx(index->file(), index->image());
        }
    }
    // An item is one index entry: 10,000 orders times five indexes make 50,000 per iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * scheduleRecords * 5);
}

// The same keys taken from the file and put in order with std::sort: what any index costs at least.
void Indexes_SortReference(benchmark::State& state)
{
    const auto& path = files().schedule;
    // The table is opened through the store only for its schema, outside the timing; the timed
    // loop reads the file's bytes directly.
    const dbf::Table t = dbf::Table::open(path);
    const dbf::Schema& schema = t.schema();
    std::uint16_t headerLength = 0;
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        unsigned char b[12];
        if (::pread(fd, b, sizeof b, 0) != sizeof b) {
            state.SkipWithError("cannot read the header");
            return;
        }
        // Bytes 8 and 9 of a dBASE header give its length, low byte first: 0x61 and 0x01 make
        // 0x0161 = 353, which in the dBASE III layout is 32 bytes, ten field descriptors of 32
        // each and one end mark.
        headerLength = static_cast<std::uint16_t>(b[8] | (b[9] << 8));
        ::close(fd);
    }
    // The distance from one record to the next, deletion mark included: the ten fields take 139
    // bytes, so 140.
    const std::size_t length = schema.recordLength();
    // A key fills either text or number and leaves the other at its default, which lets one
    // comparison serve both kinds.
    struct Key {
        std::string text;
        double number;
        std::uint32_t recno;
    };
    for (auto _ : state) {
        std::string bytes(fs::file_size(path), '\0');
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        // read may deliver less than asked, so it goes on where it stopped until the buffer is
        // full or nothing more comes.
        for (ssize_t got; done < bytes.size() && (got = ::read(fd, bytes.data() + done, bytes.size() - done)) > 0;)
            done += static_cast<std::size_t>(got);
        ::close(fd);
        for (const char* name : scheduleKeys) {
            const int field = schema.require(name);
            const bool numeric = schema.field(field).type == FieldType::Numeric;
            std::vector<Key> keys;
            keys.reserve(scheduleRecords);
            for (std::uint32_t n = 0; n < scheduleRecords; ++n) {
                // Record n, counted from 0, starts n record lengths after the header. Its record
                // number is n + 1, since those count from 1.
                const char* at = bytes.data() + headerLength + n * length + schema.offset(field);
                Key k{{}, 0.0, n + 1};
                if (numeric) {
                    const char* b = at;
                    const char* e = at + schema.field(field).length;
                    // from_chars doesn't skip spaces, and numbers may be padded on the left. For a
                    // blank field b reaches e, from_chars changes nothing and the key stays 0.
                    while (b < e && *b == ' ')
                        ++b;
                    std::from_chars(b, e, k.number);
                } else {
                    // Taken with its padding at full width, so the texts of one field are equally
                    // long and compare byte by byte.
                    k.text.assign(at, schema.field(field).length);
                }
                keys.push_back(std::move(k));
            }
            // For the numeric key the texts are both empty and the number decides; for a text key
            // the numbers are both 0. Equal keys fall to the record number, so no two compare as
            // equal and the result is fixed although std::sort isn't stable.
            std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
                if (const int c = a.text.compare(b.text); c != 0)
                    return c < 0;
                if (a.number != b.number)
                    return a.number < b.number;
                return a.recno < b.recno;
            });
            benchmark::DoNotOptimize(keys.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * scheduleRecords * 5);
}

// Opens the schedule and attaches its five index files, which match the table and are taken.
void Indexed_Open(benchmark::State& state)
{
    const auto& path = files().schedule;
    auto attachAll = [&](dbf::Table& t) {
        for (const char* key : scheduleKeys)
            t.attach(dbf::Index::ndx(files().dir / (std::string(key) + "_OPEN.NDX"), key));
    };
    {
        // An untimed first pass, so that the index files exist and match the table when the timed
        // loop attaches them; the braces close this table before the loop starts.
        dbf::Table t = dbf::Table::open(path);
        attachAll(t);
    }
    for (auto _ : state) {
        dbf::Table t = dbf::Table::open(path);
        attachAll(t);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * scheduleRecords * 5);
}

// Changes the customer name of one order after another: each write keeps the five files current.
void Indexed_Write(benchmark::State& state)
{
    const auto& path = files().schedule;
    // Opened and attached once, before the loop, so an iteration holds only the read, the change
    // and the write of one order.
    dbf::Table t = dbf::Table::open(path);
    for (const char* key : scheduleKeys)
        t.attach(dbf::Index::ndx(files().dir / (std::string(key) + "_WRITE.NDX"), key));
    std::uint32_t recno = 0;
    for (auto _ : state) {
        // Goes through the records from 1 to 10,000 and round again: 0 gives 1, and 10,000 %
        // 10,000 + 1 is 1.
        recno = recno % scheduleRecords + 1;
        dbf::Record r = t.read(recno);
        // SAHO is one of the five keys, so only that index gets a new value; the keys of the other
        // four stay as they were.
        r.setText("SAHO", companies[recno % std::size(companies)]);
        t.write(r);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// --- (d) a fresh process ---------------------------------------------------------------------

// A helper process started bare, and started to open the ticket table and decode one Korean
// text field of its first record: the difference is what a fresh process pays for its first
// decode.
void startHelper(benchmark::State& state, bool decode)
{
    std::vector<std::string> args;
    // The map is ordered by record count, so its first entry is the 200,000-record table. With no
    // arguments the helper just starts and ends.
    if (decode)
        args = {files().tickets.begin()->second.string(), "SAHO"};
    for (auto _ : state) {
        // The time runs from starting the process to its exit. An exit code other than 0 stops the
        // benchmark, and its summary line is then left out.
        if (const int code = waitExit(spawnProgram(MIXYARD_FIRST_DECODE, args)); code != 0) {
            state.SkipWithError("the helper failed");
            return;
        }
    }
}

void Start_Bare(benchmark::State& state) { startHelper(state, false); }
void Start_FirstDecode(benchmark::State& state) { startHelper(state, true); }

// The benchmarks here are measured by the clock on the wall, not by CPU time, so waiting for the
// disk or a child process counts. RatioReporter divides the same real times.
BENCHMARK(Scan_Ours)->Arg(scanSizes[0])->Arg(scanSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime();
// The capture's label becomes part of the name, "Scan_Part/touch/200000", and main's ratio lines
// have to spell it the same way.
BENCHMARK_CAPTURE(Scan_Part, touch, ScanPart::Touch)->Arg(scanSizes[0])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Scan_Part, numbers, ScanPart::Numbers)->Arg(scanSizes[0])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Scan_Part, asciiTexts, ScanPart::AsciiTexts)->Arg(scanSizes[0])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Scan_Part, koreanTexts, ScanPart::KoreanTexts)->Arg(scanSizes[0])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scan_Shapelib)->Arg(scanSizes[0])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scan_PlainRead)->Arg(scanSizes[0])->Arg(scanSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Append_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Append_OursExclusive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Append_Shapelib)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Indexes_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Indexes_SortReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Indexed_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
// Registered after the other benchmarks on the schedule, because it changes the customer names in
// the file they share; in a plain run the others see the table as it was made.
BENCHMARK(Indexed_Write)->Unit(benchmark::kMillisecond)->UseRealTime();
// A process start varies from one time to the next, so these two are repeated 15 times;
// RatioReporter then takes the median.
BENCHMARK(Start_Bare)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly();
BENCHMARK(Start_FirstDecode)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
    // A line ending in true shows a difference in milliseconds instead of a ratio: 0.030 s against
    // 0.020 s gives 10. The last argument makes the files once the command line has been accepted
    // and before the first benchmark, so an unknown option ends the program without writing the
    // tables.
    return RatioReporter::run(
        argc, argv,
        {
            {"scan 200k: ours / plain read", "Scan_Ours/200000", "Scan_PlainRead/200000", "<= 3"},
            {"scan 1M: ours / plain read", "Scan_Ours/1000000", "Scan_PlainRead/1000000", "<= 3"},
            {"scan 200k: shapelib / plain read", "Scan_Shapelib/200000", "Scan_PlainRead/200000", ""},
            {"scan 200k: ours / shapelib", "Scan_Ours/200000", "Scan_Shapelib/200000", "< 1"},
            {"scan 200k: each field touched / plain read", "Scan_Part/touch/200000", "Scan_PlainRead/200000", ""},
            {"scan 200k: numbers (ms over touched)", "Scan_Part/numbers/200000", "Scan_Part/touch/200000", "", true},
            {"scan 200k: ASCII texts (ms over touched)", "Scan_Part/asciiTexts/200000", "Scan_Part/touch/200000", "", true},
            {"scan 200k: Korean texts (ms over touched)", "Scan_Part/koreanTexts/200000", "Scan_Part/touch/200000", "", true},
            {"append shared: ours / shapelib", "Append_Ours", "Append_Shapelib", "<= 1"},
            {"append exclusive: ours / shapelib", "Append_OursExclusive", "Append_Shapelib", "<= 1"},
            {"indexes: ours / std::sort", "Indexes_Ours", "Indexes_SortReference", ""},
            {"process: first decode (ms over a bare start)", "Start_FirstDecode", "Start_Bare", "< 1", true},
        },
        "plain read: into a page-aligned buffer", [] { files(); });
}

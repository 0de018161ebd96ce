// The daily report's reading of the tickets.
//
//   MonthToYesterday/ours       the month-to-yesterday sum of day 31 over the 30 ticket files
//                               before it, 2,000 tickets each (two fields and the mark of each)
//   MonthToYesterday/plainRead  the same 30 files read byte for byte into memory: the floor
//   MonthToYesterday/decodeAll  the same files with all fields of every record decoded
//   DisGrid/<kind>              dis_grid of one kind over a 2,000-ticket day's work copy
//   Process/version             mixyard --version as a whole process: the program's start alone
//   Process/report3             mixyard --report 3 for day 31 into a PDF file as a whole process
//
// Each is repeated 10 times; the median is the figure to read. The working folder is laid out
// once per run in a temporary folder and removed at the end.

#include "program/Clock.h"
#include "program/ProgramState.h"
#include "reports/DailyReport.h"
#include "reports/MonthTotals.h"
#include "reports/WorkCopies.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include "ChildProcess.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Lays out a month of made-up ticket and schedule files, then times the report code on them beside
// plain reading, full decoding and whole runs of the program. workdir() builds the month on its
// first call through writeDay() and hands the same folder to the benchmarks that need data. main()
// passes the runs to RatioReporter, which is given pairs of benchmark names to compare, and
// removes the folder at the end. The data follows from the ticket and order numbers alone, so each
// run meets the same contents.
constexpr int ticketsPerDay = 2000;
const QDate lastDay(2024, 1, 31);

// Both files are made from the templates in dir, so the working folder must be installed first.
// Nothing here is random: the values come from the loop counters.
void writeDay(const fs::path& dir, const QDate& date)
{
    const auto day = tables::DayFiles::forDate(dir, mixyard::toYearMonthDay(date));
    tables::createFromTemplate(tables::catalog::SONGJANG.path(dir), day.tickets, false);
    tables::createFromTemplate(tables::catalog::YEJUNG.path(dir), day.schedule, false);
    tables::Workspace ws(dir);
    tables::WorkArea& a = ws.open(tables::area::CHUL_SONG, "CHUL_SONG", day.tickets);
    for (int i = 1; i <= ticketsPerDay; ++i) {
        dbf::Record r = a.table().blank();
        // Tickets go round the 40 orders, 50 tickets each: ticket 1 belongs to order 2 and ticket
        // 40 to order 1.
        const int order = i % 40 + 1;
        r.setNumber("CONO", i);
        r.setNumber("CODE", order);
        // The first digit is 1 to 3 and the rest is the order number: order 2 gives 300002, order
        // 3 gives 100003. The schedule below uses the same formula, so the codes of both files
        // agree.
        r.setText("SCODE", std::to_string((order % 3 + 1) * 100000 + order));
        r.setText("SAHO", "거래처" + std::to_string(order));
        r.setText("HCODE", std::to_string(1000 + order));
        r.setText("HYUN", "현장" + std::to_string(order));
        // order % 8 gives eight values, 200 to 270 in steps of 10; order 2 gives 1-220.
        r.setText("BCODE", "1-" + std::to_string(200 + order % 8 * 10));
        r.setText("BHAP", "25-" + std::to_string(200 + order % 8 * 10) + "-150");
        r.setText("CNO", std::to_string(1000 + i % 60));
        r.setText("NAME", "기사" + std::to_string(i % 60));
        r.setText("TIME", "0930");
        r.setNumber("LUBE", i % 50 == 0 ? 0 : 6);
        // The test for 25 comes first, so ticket 775, a multiple of both, gets 1. Of 2,000 tickets
        // 80 get 1, 62 get 5 and the rest 0. The 40 tickets with LUBE 0 are among those marked 1.
        r.setNumber("CHEK", i % 25 == 0 ? 1 : i % 31 == 0 ? 5 : 0);
        a.append(r);
    }
    tables::WorkArea& s = ws.open(tables::area::CHUL_YEJUNG, "CHUL_YEJUNG", day.schedule);
    for (int order = 1; order <= 40; ++order) {
        dbf::Record r = s.table().blank();
        r.setNumber("CODE", order);
        r.setText("SCODE", std::to_string((order % 3 + 1) * 100000 + order));
        r.setNumber("YE", 300);
        s.append(r);
    }
}

const fs::path& workdir()
{
    // A static local runs the lambda once, on the first call. The process id in the name keeps
    // runs at the same time apart, and a leftover folder of that name is cleared first.
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("mixyard-bench-reports-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        tables::installWorkingFolder(d, {.demo = true, .overwrite = true});
        for (int day = 1; day <= lastDay.day(); ++day)
            writeDay(d, QDate(lastDay.year(), lastDay.month(), day));
        return d;
    }();
    return dir;
}

std::vector<fs::path> monthFiles()
{
    std::vector<fs::path> files;
    // The bound is exclusive: with day 31 as the last day this lists days 1 to 30.
    for (int day = 1; day < lastDay.day(); ++day)
        files.push_back(
            tables::DayFiles::forDate(workdir(), mixyard::toYearMonthDay(QDate(lastDay.year(), lastDay.month(), day)))
                .tickets);
    return files;
}

void ours(benchmark::State& state)
{
    // The workspace is made once outside the loop, so its construction is not timed.
    tables::Workspace ws(workdir());
    for (auto _ : state)
        benchmark::DoNotOptimize(mixyard::reports::monthToYesterday(ws, lastDay));
}

void plainRead(benchmark::State& state)
{
    const auto files = monthFiles();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            // Allocating and zeroing the buffer falls inside the timing, as does opening the file.
            std::string all(fs::file_size(f), '\0');
            in.read(all.data(), static_cast<std::streamsize>(all.size()));
            bytes += static_cast<std::size_t>(in.gcount());
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void decodeAll(benchmark::State& state)
{
    const auto files = monthFiles();
    tables::Workspace ws(workdir());
    for (auto _ : state) {
        double sum = 0;
        // One string serves all text fields, so its storage can be reused from field to field.
        std::string text;
        for (const auto& f : files) {
            tables::WorkArea& a = ws.open(tables::area::PAST_TICKETS, {}, f);
            const dbf::Schema& s = a.schema();
            a.table().scan([&](const dbf::RecordView& r) {
                for (int i = 0; i < static_cast<int>(s.fieldCount()); ++i) {
                    if (s.field(i).type == dbf::FieldType::Numeric)
                        sum += r.number(i);
                    else if (s.field(i).type == dbf::FieldType::Date)
                        benchmark::DoNotOptimize(r.date(i));
                    else
                        r.text(i, text);
                }
                // Returning true lets the scan go on to the next record.
                return true;
            });
            // The next file is opened in the same area, so this one is closed first.
            ws.close(tables::area::PAST_TICKETS);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void disGrid(benchmark::State& state)
{
    tables::Workspace ws(workdir());
    mixyard::ProgramState program;
    const auto day = tables::DayFiles::forDate(workdir(), mixyard::toYearMonthDay(lastDay));
    program.lcsjfname = QString::fromStdString(day.tickets.string());
    program.lcyjfname = QString::fromStdString(day.schedule.string());
    // On the first of the month: the kind alone, without the month's files.
    const mixyard::SettableClock clock(QDateTime(QDate(lastDay.year(), lastDay.month(), 1), QTime(17, 0)));
    // The two file names in program are set before this call, which is given them through program.
    // The names point to day 31 although the clock says the 1st.
    mixyard::reports::openReportTables(ws, program);
    mixyard::reports::DailyReport report(ws, program, clock);
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(report.show(kind).rows.size());
}

void runMixyard(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        // Starting the child and waiting for its end are both timed. A non-zero exit code ends the
        // benchmark with an error instead of a figure.
        if (waitExit(spawnProgram(MIXYARD_PROGRAM, args)) != 0) {
            state.SkipWithError("mixyard failed");
            return;
        }
    }
}

void versionProcess(benchmark::State& state) { runMixyard(state, {"--version"}); }

void reportProcess(benchmark::State& state)
{
    const fs::path pdf = workdir() / "report3.pdf";
    // workdir() is evaluated before the loop starts, so laying out the month is not part of the
    // measured time.
    runMixyard(state, {"--workdir", workdir().string(), "--report", "3", "--date",
                       lastDay.toString(Qt::ISODate).toStdString(), "--pdf", pdf.string()});
}

} // namespace

BENCHMARK(ours)->Name("MonthToYesterday/ours")->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(plainRead)->Name("MonthToYesterday/plainRead")->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(decodeAll)->Name("MonthToYesterday/decodeAll")->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(disGrid)->Name("DisGrid")->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();

// Real time is needed for the process benchmarks: the work happens in a child, whose CPU time is
// not counted as this process's own.
BENCHMARK(versionProcess)->Name("Process/version")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(reportProcess)->Name("Process/report3")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly();

int main(int argc, char** argv)
{
    // The names repeat those given to Name() above, so a renamed benchmark must be renamed here
    // too. Only the process pair carries a limit, a ratio of at most 2.
    const int rc = RatioReporter::run(
        argc, argv,
        {
            {"month: ours / plain read", "MonthToYesterday/ours", "MonthToYesterday/plainRead", ""},
            {"month: decode all / plain read", "MonthToYesterday/decodeAll", "MonthToYesterday/plainRead", ""},
            {"process: report 3 / version", "Process/report3", "Process/version", "<= 2"},
        },
        nullptr, [] { workdir(); });
    // The result is kept in rc so that the folder can be removed before returning.
    fs::remove_all(workdir());
    return rc;
}

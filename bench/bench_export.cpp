// The head-office export of a month: 30 day files of 2,000 tickets (and 40 orders) each, into a
// private PostgreSQL server started for the run.
//
//   ExportMonth/first       the first export into an empty schema
//   ExportMonth/rerun       the export again with nothing new: fingerprints only
//   ExportMonth/readRows    the same files read and turned into rows, no server: the export's own floor
//   ExportMonth/plainRead   the same files read byte for byte into memory
//
// Each is repeated; the median is the figure to read.

#include "GeneratedMonth.h"
#include "PgServer.h"
#include "tables/Installer.h"
#include "tables/dbf/Table.h"
#include "tables/export/ExportedTable.h"
#include "tables/export/HeadOfficeExport.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr year_month month{year(2026), November};
constexpr int days = 30;

struct Rig {
    Rig()
    {
        tables::installWorkingFolder(dir.path(), {.demo = true});
        writeGeneratedMonth(dir.path(), month, days, 2000, 1);
        server.psql("CREATE DATABASE office");
    }
    int exportMonth()
    {
        std::FILE* quiet = std::fopen("/dev/null", "w");
        const int code = headoffice::exportToHeadOffice({server.conninfo("office"), "북부", {}, {}, dir.path()}, quiet, quiet);
        std::fclose(quiet);
        return code;
    }
    TempDir dir;
    PgServer server;
};

Rig& rig()
{
    static Rig r;
    return r;
}

void first(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        rig().server.psql("DROP SCHEMA IF EXISTS mixyard CASCADE", "office");
        state.ResumeTiming();
        if (rig().exportMonth() != 0)
            state.SkipWithError("export failed");
    }
}

void rerun(benchmark::State& state)
{
    if (rig().exportMonth() != 0)
        state.SkipWithError("export failed");
    for (auto _ : state) {
        if (rig().exportMonth() != 0)
            state.SkipWithError("export failed");
    }
}

void readRows(benchmark::State& state)
{
    for (auto _ : state) {
        for (int d = 1; d <= days; ++d) {
            const auto files = tables::DayFiles::forDate(rig().dir.path(), month / d);
            dbf::Table t = dbf::Table::open(files.tickets);
            benchmark::DoNotOptimize(headoffice::readForExport(t, headoffice::ticketsTable(), {"북부", "2026-11-01"}));
            dbf::Table o = dbf::Table::open(files.schedule);
            benchmark::DoNotOptimize(headoffice::readForExport(o, headoffice::ordersTable(), {"북부", "2026-11-01"}));
        }
    }
}

void plainRead(benchmark::State& state)
{
    std::string bytes;
    for (auto _ : state) {
        for (int d = 1; d <= days; ++d) {
            const auto files = tables::DayFiles::forDate(rig().dir.path(), month / d);
            for (const auto& f : {files.tickets, files.schedule}) {
                std::ifstream in(f, std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), {});
                benchmark::DoNotOptimize(bytes.data());
            }
        }
    }
}

BENCHMARK(first)->Name("ExportMonth/first")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(rerun)->Name("ExportMonth/rerun")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(readRows)->Name("ExportMonth/readRows")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(plainRead)->Name("ExportMonth/plainRead")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();

// The shipping screen's day: 500 orders and 5,000 tickets.
//
//   Totals/tot_yejung      the eight totals over the day
//   Totals/scans           the two plain scans tot_yejung is made of, as the yardstick: the
//                          totals read each file once, so they cost about this much
//   TruckList/rebuild      the trips per truck over the day's tickets
//   TruckViews/truck       the tickets of one truck by time (the truck's sites view opening)
//   TruckViews/order       the tickets of one order by time (the site's trucks view opening)
//   OpenTheDay/tables      opening the day's tables in a fresh workspace (the index files of
//                          the schedule rebuilt, the ticket work table copied)
//   OpenTheDay/screen      the shipping screen's whole opening: the tables, the grids, the totals
//
// The working folder is laid out once per run in a temporary folder (MIXYARD_BENCH_DIR to
// choose another place).

#include "ProgramScreens.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "day/DayTotals.h"
#include "shipping/ShippingWindow.h"
#include "day/TruckList.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace mixyard;

constexpr int orders = 500;
constexpr int tickets = 5000;
const QDate benchDay(2024, 6, 11);

std::chrono::year_month_day ymd(const QDate& d)
{
    return toYearMonthDay(d);
}

void openDay(tables::Workspace& ws, tables::DayFiles& files)
{
    for (const auto& step : tables::dayOpeningSteps(ws, ws.workdir(), ymd(benchDay), files))
        step.run();
}

// The working folder with the day filled in.
const fs::path& workdir()
{
    static const fs::path dir = [] {
        const char* chosen = std::getenv("MIXYARD_BENCH_DIR");
        fs::path d = chosen ? fs::path(chosen) : fs::temp_directory_path() / ("mixyard-bench-shipping-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        tables::installWorkingFolder(d, {.demo = true, .overwrite = true});

        tables::Workspace ws(d);
        tables::DayFiles files;
        openDay(ws, files);
        std::mt19937 random(11);
        tables::WorkArea& schedule = ws.area(tables::area::CHUL_YEJUNG);
        for (int i = 2; i <= orders; ++i) {
            dbf::Record r = schedule.table().blank();
            r.setNumber("CODE", i);
            r.setText("SCODE", std::to_string(100000 + i % 37));
            r.setText("SAHO", "거래처 " + std::to_string(i % 37));
            r.setText("HYUN", "현장 " + std::to_string(i));
            const double ye = 6.0 * static_cast<double>(1 + random() % 20);
            r.setNumber("YE", ye);
            r.setNumber("CH", ye / 2);
            r.setNumber("JAN", ye / 2);
            r.setNumber("NUGE", static_cast<double>(random() % 10));
            schedule.append(r);
        }
        tables::WorkArea& day = ws.area(tables::area::CHUL_SONG);
        for (int i = 1; i <= tickets; ++i) {
            dbf::Record r = day.table().blank();
            r.setNumber("CONO", i);
            r.setNumber("CODE", 1 + i % orders);
            r.setText("CNO", std::to_string(1000 + i % 60));
            r.setText("NAME", "기사" + std::to_string(i % 60));
            r.setText("BNO", std::to_string(1 + random() % 4));
            const int minute = static_cast<int>(random() % (14 * 60));
            char time[5];
            std::snprintf(time, sizeof time, "%02d%02d", 6 + minute / 60, minute % 60);
            r.setText("TIME", time);
            r.setNumber("LUBE", static_cast<double>(random() % 600) / 100.0);
            r.setNumber("CHEK", static_cast<double>(random() % 7));
            day.append(r);
        }
        return d;
    }();
    return dir;
}

void Totals_tot_yejung(benchmark::State& s)
{
    tables::Workspace ws(workdir());
    tables::DayFiles files;
    openDay(ws, files);
    ProgramState state;
    for (auto _ : s) {
        const DayTotals t = tot_yejung(ws, state);
        benchmark::DoNotOptimize(t);
    }
    s.counters["records"] = orders + tickets;
}
BENCHMARK(Totals_tot_yejung)->Name("Totals/tot_yejung")->Unit(benchmark::kMicrosecond);

void Totals_scans(benchmark::State& s)
{
    tables::Workspace ws(workdir());
    tables::DayFiles files;
    openDay(ws, files);
    for (auto _ : s) {
        std::size_t n = 0;
        for (const int area : {tables::area::CHUL_SONG, tables::area::CHUL_YEJUNG})
            ws.area(area).table().scan([&](const dbf::RecordView& r) {
                n += r.deleted() ? 0 : 1;
                return true;
            });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(Totals_scans)->Name("Totals/scans")->Unit(benchmark::kMicrosecond);

void TruckList_rebuild(benchmark::State& s)
{
    tables::Workspace ws(workdir());
    tables::DayFiles files;
    openDay(ws, files);
    for (auto _ : s) {
        auto rows = truckTrips(ws.area(tables::area::CHUL_SONG));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(TruckList_rebuild)->Name("TruckList/rebuild")->Unit(benchmark::kMicrosecond);

// One truck has about 83 of the 5,000 tickets, one order 10.
void TruckViews_truck(benchmark::State& s)
{
    tables::Workspace ws(workdir());
    tables::DayFiles files;
    openDay(ws, files);
    for (auto _ : s) {
        auto rows = truckTickets(ws.area(tables::area::CHUL_SONG), QStringLiteral("1021"));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(TruckViews_truck)->Name("TruckViews/truck")->Unit(benchmark::kMicrosecond);

void TruckViews_order(benchmark::State& s)
{
    tables::Workspace ws(workdir());
    tables::DayFiles files;
    openDay(ws, files);
    for (auto _ : s) {
        auto rows = orderTickets(ws.area(tables::area::CHUL_SONG), 250);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(TruckViews_order)->Name("TruckViews/order")->Unit(benchmark::kMicrosecond);

void OpenTheDay_tables(benchmark::State& s)
{
    workdir();
    for (auto _ : s) {
        tables::Workspace ws(workdir());
        tables::DayFiles files;
        openDay(ws, files);
        benchmark::DoNotOptimize(ws.isOpen(tables::area::CHUL_SONG));
    }
}
BENCHMARK(OpenTheDay_tables)->Name("OpenTheDay/tables")->Unit(benchmark::kMillisecond);

void OpenTheDay_screen(benchmark::State& s)
{
    workdir();
    SettableClock clock(QDateTime(benchDay, QTime(9, 0)));
    ScriptedMessages messages(MessageService::Button::Yes);
    ErrorHandler errors(messages, [](int) {});
    for (auto _ : s) {
        ProgramState state;
        tables::Workspace ws(workdir());
        ProgramScreens screens(state, ws, errors, messages, clock);
        ShippingWindow window(state, ws, errors, messages, clock, screens);
        window.load();
        benchmark::DoNotOptimize(window.totals());
    }
    if (!messages.shown().empty())
        s.SkipWithError(messages.last().text.toStdString().c_str());
}
BENCHMARK(OpenTheDay_screen)->Name("OpenTheDay/screen")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("MIXYARD_BENCH_DIR"))
        fs::remove_all(workdir());
    return 0;
}

// Delivery ticket issue on a day's files on disk, printing off.
//
//   TicketIssue/tickets:10      one ticket issued through the issue routine when the day's ticket
//   TicketIssue/tickets:10000   file holds 10 or 10,000 tickets: the load booked, the next number
//                               found and the ticket appended under the header lock, the print
//                               buffer written. The day is put back to its size after each issue,
//                               so every issue meets the same file. The two must cost about the
//                               same: the next number is read from the end of the file.
//   TicketStorm/processes:1     1,000 tickets issued on one day's files by 1 or by 4 workstation
//   TicketStorm/processes:4     processes at once (1,000 or 250 each), from the start signal to
//                               the last exit; "tickets/s" is the figure to read.
//
// The working folder is laid out once per run in a temporary folder (MIXYARD_BENCH_DIR to
// choose another place).

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "print/LayoutPrinter.h"
#include "day/Plant.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"
#include "tickets/TicketIssuer.h"
#include "day/TicketScreen.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace mixyard;

const QDate benchDay(2024, 6, 11);
constexpr int stormTickets = 1000;

class NoScreen : public TicketScreen {
public:
    void showStatus(const QString&) override {}
    void holdStatus(std::chrono::milliseconds) override {}
    void recomputeTotals() override {}
    void rebuildTruckList(const QString&) override {}
    void redraw() override {}
    void focusInputButton(const Plant&) override {}
};

class NoPrinting : public print::LayoutPrinter {
public:
    void print(const QString&, const print::PrintData&, const print::Output&) override
    {
        throw std::logic_error("printing is off");
    }
};

const fs::path& root()
{
    static const fs::path dir = [] {
        const char* chosen = std::getenv("MIXYARD_BENCH_DIR");
        return chosen ? fs::path(chosen) : fs::temp_directory_path() / ("mixyard-bench-tickets-" + std::to_string(::getpid()));
    }();
    return dir;
}

void openDay(tables::Workspace& ws)
{
    tables::DayFiles files;
    for (const auto& step : tables::dayOpeningSteps(ws, ws.workdir(), toYearMonthDay(benchDay), files))
        step.run();
}

// A working folder whose day holds `tickets` tickets of order 1, and a load of order 1 in row 1 of
// each plant's queue.
fs::path dayWith(int tickets)
{
    const fs::path d = root() / ("day" + std::to_string(tickets));
    fs::remove_all(d);
    fs::create_directories(d);
    tables::installWorkingFolder(d, {.demo = true, .overwrite = true});
    tables::Workspace ws(d);
    openDay(ws);
    dbf::Table& schedule = ws.area(tables::area::CHUL_YEJUNG).table();
    dbf::Record order = schedule.read(1);
    order.setText("SAHO", "대한건설(주)");
    order.setText("HYUN", "송도 아파트 신축현장");
    order.setNumber("YE", 90000);
    order.setNumber("JAN", 90000);
    schedule.write(order);
    for (const int area : {tables::area::CH_IP1, tables::area::CH_IP2}) {
        dbf::Table& queue = ws.area(area).table();
        dbf::Record row = queue.read(1);
        row.setNumber("CODE", 1);
        row.setNumber("LUBE", 6);
        row.setText("TIME", "0930");
        row.setText("CNO", "1021");
        row.setText("NAME", "김철수");
        row.setText("BNO", area == tables::area::CH_IP1 ? "1" : "2");
        queue.write(row);
    }
    dbf::Table& day = ws.area(tables::area::CHUL_SONG).table();
    for (int i = 1; i <= tickets; ++i) {
        dbf::Record r = day.blank();
        // CONO has four places: the filler's numbers repeat so that the next number still fits.
        r.setNumber("CONO", (i - 1) % 9000 + 1);
        r.setNumber("CODE", 1);
        r.setText("SAHO", "대한건설(주)");
        r.setText("CNO", std::to_string(1000 + i % 60));
        r.setText("BNO", std::to_string(1 + i % 2));
        r.setNumber("LUBE", 6);
        day.append(r);
    }
    return d;
}

// The record count in the table file's header (bytes 4 to 7, little-endian) set back to `count`.
void setRecordCount(const fs::path& file, std::uint32_t count)
{
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const char bytes[4] = {static_cast<char>(count & 0xFF), static_cast<char>((count >> 8) & 0xFF),
                           static_cast<char>((count >> 16) & 0xFF), static_cast<char>((count >> 24) & 0xFF)};
    f.seekp(4);
    f.write(bytes, 4);
    if (!f)
        throw std::runtime_error("cannot reset " + file.string());
}

void TicketIssue_one(benchmark::State& s)
{
    const int tickets = static_cast<int>(s.range(0));
    const fs::path dir = dayWith(tickets);
    tables::Workspace ws(dir);
    openDay(ws);
    const fs::path ticketFile = tables::DayFiles::forDate(dir, toYearMonthDay(benchDay)).tickets;
    dbf::Table& schedule = ws.area(tables::area::CHUL_YEJUNG).table();
    const dbf::Record order = schedule.read(1);

    ProgramState state;
    state.openShippingScreen();
    state.송장인쇄 = 0;
    ScriptedMessages answers(MessageService::Button::Yes);
    ErrorHandler errors(answers, [](int) {});
    SystemClock clock;
    NoPrinting printer;
    NoScreen screen;
    TicketIssuer issuer(ws, state, clock, printer, errors, screen);
    const Plant& p = plant(1);
    state.ip_pos = 1;

    for (auto _ : s) {
        state.sj1_prt[0] = false;
        issuer.song_prt(p);
        s.PauseTiming();
        if (!state.sj1_prt[0])
            throw std::runtime_error("no ticket issued");
        setRecordCount(ticketFile, static_cast<std::uint32_t>(tickets));
        schedule.write(order);
        s.ResumeTiming();
    }
    s.counters["tickets"] = tickets;
}
BENCHMARK(TicketIssue_one)
    ->Name("TicketIssue")
    ->ArgName("tickets")
    ->Arg(10)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void TicketStorm(benchmark::State& s)
{
    const int processes = static_cast<int>(s.range(0));
    const int each = stormTickets / processes;
    for (auto _ : s) {
        s.PauseTiming();
        const fs::path dir = dayWith(0);
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = 0; i < processes; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(MIXYARD_TICKET_STORM),
                     {QString::fromStdString(dir.string()), benchDay.toString(Qt::ISODate), QString::number(1 + i % 2),
                      QStringLiteral("1"), QString::number(each)});
            if (!p->waitForStarted(60000))
                throw std::runtime_error("ticket_storm did not start");
            while (!p->canReadLine() && p->state() == QProcess::Running)
                p->waitForReadyRead(1000);
            if (p->readLine().trimmed() != "ready")
                throw std::runtime_error("ticket_storm is not ready");
            running.push_back(std::move(p));
        }
        s.ResumeTiming();
        for (auto& p : running) {
            p->write("g");
            p->waitForBytesWritten(60000);
        }
        for (auto& p : running) {
            if (!p->waitForFinished(240000) || p->exitCode() != 0)
                throw std::runtime_error("ticket_storm failed");
        }
    }
    s.counters["tickets/s"] = benchmark::Counter(static_cast<double>(stormTickets) * static_cast<double>(s.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(TicketStorm)
    ->Name("TicketStorm")
    ->ArgName("processes")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(root());
    return 0;
}

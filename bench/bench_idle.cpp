// The shipping screen left alone over a day of 5,000 tickets: the CPU the whole process uses
// (getrusage, every thread) while its event loop idles, as a share of the time that passed.
//
//   IdleScreen/quiet    nobody else writes: the clock ticks, the shared tables are looked at
//                       every refresh interval and found unchanged
//   IdleScreen/writer   a second process, as another desk would, appends a ticket to the day
//                       and books it on its order every 2 s: each refresh then re-reads the
//                       totals and the schedule
//
// Each run idles 10 s after the screen has opened and settled; "cpu_%" is the figure to read,
// the benchmark's own time is the CPU used in the run. The working folder is laid out once per
// run in a temporary folder (MIXYARD_BENCH_DIR to choose another place).
//
// The writer is this program again, started as `bench_idle --append-every-2s DIR`.

#include "RatioReporter.h"

#include "GeneratedMonth.h"

#include "ProgramScreens.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "shipping/ShippingWindow.h"
#include "tables/Catalog.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mixyard;
using namespace std::chrono_literals;

constexpr int dayTickets = 5000;
constexpr auto idling = 10s;
constexpr auto settling = 3s;
constexpr auto writerInterval = 2s;

std::chrono::year_month_day today()
{
    return toYearMonthDay(QDate::currentDate());
}

const fs::path& workdir()
{
    static const fs::path dir = [] {
        const char* chosen = std::getenv("MIXYARD_BENCH_DIR");
        fs::path d = chosen ? fs::path(chosen)
                            : fs::temp_directory_path() / ("mixyard-bench-idle-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        tables::installWorkingFolder(d, {.demo = true, .overwrite = true});
        writeGeneratedDay(d, today(), dayTickets, 25);
        return d;
    }();
    return dir;
}

// Another desk: a ticket appended and its load booked on the order, every interval, until this
// process is ended (or its parent goes).
int appendEveryInterval(const fs::path& dir)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const auto day = tables::DayFiles::forDate(dir, today());
    tables::Workspace ws(dir);
    tables::WorkArea& tickets = ws.open(tables::area::CHUL_SONG, "CHUL_SONG", day.tickets);
    tables::WorkArea& orders = ws.open(tables::area::CHUL_YEJUNG, "CHUL_YEJUNG", day.schedule);
    for (int n = dayTickets + 1;; ++n) {
        std::this_thread::sleep_for(writerInterval);
        tickets.goBottom();
        dbf::Record ticket = tickets.current();
        ticket.setNumber("CONO", n);
        ticket.setNumber("LUBE", 6);
        ticket.setNumber("CHEK", 0);
        tickets.append(ticket);
        orders.goTo(1 + static_cast<std::uint32_t>(n) % 40);
        dbf::Record order = orders.current();
        order.setNumber("CH", order.number("CH") + 6);
        orders.write(order);
    }
}

class Writer {
public:
    Writer()
    {
        const std::string dir = workdir().string();
        char self[] = "/proc/self/exe";
        char flag[] = "--append-every-2s";
        std::string path = dir;
        char* argv[] = {self, flag, path.data(), nullptr};
        if (::posix_spawn(&pid_, self, nullptr, nullptr, argv, environ) != 0)
            throw std::runtime_error("the writer did not start");
    }
    ~Writer()
    {
        if (running()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Whether the writer still writes: one that failed would leave a quiet screen measured.
    bool running()
    {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = 0;
        return pid_ > 0;
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

private:
    pid_t pid_ = 0;
};

std::chrono::microseconds processCpu()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return std::chrono::seconds(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           std::chrono::microseconds(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void runEventLoopFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

void idle(benchmark::State& s, bool withWriter)
{
    workdir();
    std::optional<Writer> writer;
    if (withWriter)
        writer.emplace();
    SystemClock clock;
    ScriptedMessages messages(MessageService::Button::Yes);
    ErrorHandler errors(messages, [](int) {});
    ProgramState state;
    tables::Workspace ws(workdir());
    ProgramScreens screens(state, ws, errors, messages, clock);
    ShippingWindow window(state, ws, errors, messages, clock, screens);
    window.show();
    window.load();
    runEventLoopFor(settling);
    double share = 0;
    for (auto _ : s) {
        const auto cpu0 = processCpu();
        const auto wall0 = std::chrono::steady_clock::now();
        runEventLoopFor(idling);
        const auto cpu = processCpu() - cpu0;
        const auto wall = std::chrono::steady_clock::now() - wall0;
        s.SetIterationTime(std::chrono::duration<double>(cpu).count());
        share = 100.0 * std::chrono::duration<double>(cpu).count() / std::chrono::duration<double>(wall).count();
    }
    s.counters["cpu_%"] = share;
    s.counters["tickets"] = dayTickets;
    // The screen opened without a question or an error box, or the idling was not the screen's.
    if (!messages.shown().empty())
        s.SkipWithError(messages.last().text.toStdString().c_str());
    else if (writer && !writer->running())
        s.SkipWithError("the writing desk stopped during the idling");
}

void IdleScreen_quiet(benchmark::State& s)
{
    idle(s, false);
}
void IdleScreen_writer(benchmark::State& s)
{
    idle(s, true);
}
BENCHMARK(IdleScreen_quiet)->Name("IdleScreen/quiet")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IdleScreen_writer)->Name("IdleScreen/writer")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--append-every-2s") == 0) {
        try {
            return appendEveryInterval(argv[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_idle writer: %s\n", e.what());
            return 1;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = RatioReporter::run(
        argc, argv,
        {{"idle CPU % (quiet)", "IdleScreen/quiet", nullptr, "< 0.5", false, "cpu_%"},
         {"idle CPU % (a desk writes every 2 s)", "IdleScreen/writer", nullptr, "< 0.5", false, "cpu_%"}},
        "idle CPU: the process's CPU over 10 s of idling, in per cent");
    if (!std::getenv("MIXYARD_BENCH_DIR"))
        fs::remove_all(workdir());
    return rc;
}

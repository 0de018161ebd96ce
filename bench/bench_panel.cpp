// The batching panel's N: from the end of the half-second wait to the last byte of the next
// frame handed to the line, over 1,000 messages. The queue's rows are the real dBASE table;
// before every message (outside the timing) rows 1 to 4 are filled again and N arrives.
//
//   NextFrameAfterN/memory   an in-memory link: the handling, the shift and the frame
//   NextFrameAfterN/pty      QSerialPort on a socat pty pair: with the write to the line
//
// Counters: median_us and worst_us over the 1,000 messages.

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "panel/PanelFrame.h"
#include "panel/PanelPorts.h"
#include "day/BatchSender.h"
#include "day/LoadingQueue.h"
#include "day/PanelMessages.h"
#include "day/Plant.h"
#include "day/QueueScreen.h"
#include "day/TicketIssue.h"
#include "tables/Catalog.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace mixyard;
using Clock_ = std::chrono::steady_clock;

// Sends a one-letter panel message through the real queue and port classes and times the answer.
// Link wires those classes together over a temporary working folder, measure() runs the timed
// loop, and the two benchmarks differ in the line they plug in and in how they make an N arrive.
// For each message the order is fillQueue(), the arrival, a step of the settable clock, then
// readWaitingPorts(), the one timed call. This count sets the iterations of both benchmarks and
// the room reserved for the samples.
constexpr int messages = 1000;

// The bodies are empty, so neither drawing nor holding a status text adds to the measured time.
class QuietScreen : public QueueScreen {
public:
    void showStatus(const QString&) override {}
    void holdStatus(std::chrono::milliseconds) override {}
    void redraw() override {}
    void recomputeTotals() override {}
    void focusInputButton(const Plant&) override {}
    void focusNumberCell(const Plant&, int) override {}
    void editNumberCell(const Plant&, int, int) override {}
    void openTruckPick(const Plant&, int) override {}
};

// Members are built in the order they stand here and are handed to later ones, so the order
// matters: ports needs clock and errors, sender needs ports and screen, and handler needs queue,
// sender and tickets.
struct Link {
    fs::path dir;
    tables::Workspace workspace;
    ProgramState state;
    ScriptedMessages answers{MessageService::Button::Yes};
    ErrorHandler errors{answers, [](int) {}};
    SettableClock clock;
    panel::PanelPorts ports;
    QuietScreen screen;
    IssuedFlagOnly tickets{state};
    BatchSender sender{workspace, state, ports, screen};
    LoadingQueue queue{workspace, state, answers, screen, tickets, sender};
    PanelMessages handler{state, screen, queue, sender, tickets};

    // workspace is built from the member dir, because folder has already been moved from by then.
    Link(fs::path folder, panel::PanelPorts::LinkFactory links, const QString& device)
        : dir(std::move(folder)), workspace(dir), ports(clock, errors, std::move(links))
    {
        tables::installWorkingFolder(dir, {.demo = true});
        workspace.open(tables::catalog::CH_IP1);
        state.settings.read = true;
        state.settings.bpan = QStringLiteral("1");
        state.settings.config_com = 1;
        ports.apply(PortPlan::from(state.settings), {{{device, "9600,N,8,1"}, {"unused", "9600,N,8,1"}}});
        // The lambda keeps this, so a Link must stay where it was built. The mixyard:: prefix is
        // needed because the parameter plant hides the function of that name.
        ports.setReceiver([this](int plant, const QByteArray& text) { handler.bp_comm(mixyard::plant(plant), text); });
    }

    void fillQueue()
    {
        tables::WorkArea& area = workspace.area(tables::area::CH_IP1);
        for (std::uint32_t r = 1; r <= 4; ++r) {
            // Reading the row first keeps the fields that are not set below. CODE takes the row
            // number, so the four rows hold codes 1 to 4 in order.
            dbf::Record row = area.table().read(r);
            row.setNumber("CODE", r);
            row.setText("BCODE", "1-240");
            row.setNumber("LUBE", 6.0);
            row.setText("CNO", "2040");
            row.setText("BNO", "1");
            area.write(row);
        }
    }
};

fs::path freshFolder()
{
    std::string pattern = (fs::temp_directory_path() / "mixyard-bench-panel-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so pattern is the real folder path
    // afterwards. The caller removes the folder.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Times `messages` Ns. Outside the timing `arrive` makes an N arrive (its wait has begun when
// it returns) and `afterEach` checks that one frame went out.
template <class Arrive, class AfterEach>
void measure(benchmark::State& s, Link& link, Arrive arrive, AfterEach afterEach)
{
    std::vector<double> micros;
    micros.reserve(messages);
    for (auto _ : s) {
        link.fillQueue();
        arrive();
        // The wait passes on the settable clock, so no real half second is spent. It must come
        // after the arrival, which starts the wait.
        link.clock.advance(panel::receiveWait);
        const auto start = Clock_::now();
        link.ports.readWaitingPorts();
        const auto end = Clock_::now();
        const double us = std::chrono::duration<double, std::micro>(end - start).count();
        // Google Benchmark takes manual time in seconds: 250 microseconds go in as 0.00025.
        s.SetIterationTime(us / 1e6);
        micros.push_back(us);
        if (!afterEach())
            s.SkipWithError("no frame was written");
    }
    std::sort(micros.begin(), micros.end());
    // With 1,000 sorted samples this is index 500, the upper of the two middle values.
    s.counters["median_us"] = micros[micros.size() / 2];
    s.counters["worst_us"] = micros.back();
}

void NextFrameAfterN_memory(benchmark::State& s)
{
    const fs::path dir = freshFolder();
    {
        Link link(dir, [] { return std::make_unique<panel::MemoryLink>(); }, "mem");
        auto& line = static_cast<panel::MemoryLink&>(link.ports.link(1));
        measure(s, link, [&] { line.deliver("N"); }, [&] {
            // The size must match exactly one frame. Clearing the line afterwards lets the next
            // message be counted from zero.
            const bool one = line.written().size() == panel::frameSize;
            line.clearWritten();
            return one;
        });
    }
    fs::remove_all(dir);
}
BENCHMARK(NextFrameAfterN_memory)->Name("NextFrameAfterN/memory")->Iterations(messages)->UseManualTime()->Unit(benchmark::kMicrosecond);

void NextFrameAfterN_pty(benchmark::State& s)
{
    const fs::path dir = freshFolder();
    QProcess socat;
    socat.start("socat", {QString("pty,raw,echo=0,link=%1").arg(QString::fromStdString((dir / "a").string())),
                          QString("pty,raw,echo=0,link=%1").arg(QString::fromStdString((dir / "b").string()))});
    socat.waitForStarted();
    // A started socat may not have made its two links yet, so they are polled for up to 2,000
    // times 5 ms, about 10 seconds.
    for (int i = 0; i < 2000 && !(fs::exists(dir / "a") && fs::exists(dir / "b")); ++i)
        QThread::msleep(5);
    {
        Link link(dir / "work", [] { return std::make_unique<panel::QtSerialLink>(); },
                  QString::fromStdString((dir / "a").string()));
        // O_NOCTTY keeps the pty from becoming this process's controlling terminal.
        const int panelEnd = ::open((dir / "b").c_str(), O_RDWR | O_NOCTTY);
        const auto arrive = [&] {
            if (::write(panelEnd, "N", 1) != 1)
                return;
            // The byte reaches the port through Qt's event loop, so events are processed until
            // port 1 reports a waiting message; the clock may be advanced only after that.
            while (!link.ports.waiting(1))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        measure(s, link, arrive, [&] {
            char buffer[panel::frameSize];
            qsizetype got = 0;
            // A pty may hand over a frame in pieces. The bytes themselves are not checked, so each
            // piece may overwrite the last; only the count matters.
            while (got < panel::frameSize) {
                const ssize_t n = ::read(panelEnd, buffer, sizeof buffer - static_cast<std::size_t>(got));
                if (n <= 0)
                    return false;
                got += n;
            }
            return true;
        });
        ::close(panelEnd);
    }
    // socat is stopped after the block above has closed both ends of the line.
    socat.terminate();
    socat.waitForFinished();
    fs::remove_all(dir);
}
BENCHMARK(NextFrameAfterN_pty)->Name("NextFrameAfterN/pty")->Iterations(messages)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

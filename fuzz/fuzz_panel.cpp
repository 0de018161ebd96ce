// libFuzzer target: arbitrary bytes from the batching panels.
//
// The first bytes lay out the first three rows of both plants' queues (empty, or a load whose
// volume may lie outside what a frame can carry); the rest arrive on the two serial ports, in
// pieces, with the half-second wait ended between them: 0xFE ends the wait, 0xFD switches the
// port, any other byte arrives. Everything runs through the receive path into the message
// handling of both plants, on in-memory links. A finding: a crash, a sanitizer report, an
// error box, a busy flag left set, or anything written on a port that is not whole frames of
// 70 bytes with digits in every row text.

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

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

using namespace mixyard;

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

std::filesystem::path freshFolder()
{
    char pattern[] = "/tmp/fuzz-panel-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    return pattern;
}

struct World {
    World()
    {
        tables::installWorkingFolder(dir, {});
        workspace.open(tables::catalog::CH_IP1);
        workspace.open(tables::catalog::CH_IP2);
        state.settings.read = true;
        state.settings.bpan = QStringLiteral("2");
        ports.apply(PortPlan::from(state.settings), {{{"mem1", "9600,N,8,1"}, {"mem2", "9600,N,8,1"}}});
        ports.setReceiver([this](int plant, const QByteArray& text) { messages.bp_comm(mixyard::plant(plant), text); });
    }
    ~World() { std::filesystem::remove_all(dir); }

    panel::MemoryLink& link(int port) { return static_cast<panel::MemoryLink&>(ports.link(port)); }

    std::filesystem::path dir = freshFolder();
    tables::Workspace workspace{dir};
    ProgramState state;
    ScriptedMessages answers{MessageService::Button::Yes};
    ErrorHandler errorHandler{answers, [](int) { std::abort(); }};
    SettableClock clock;
    panel::PanelPorts ports{clock, errorHandler, [] { return std::make_unique<panel::MemoryLink>(); }};
    QuietScreen screen;
    IssuedFlagOnly tickets{state};
    BatchSender sender{workspace, state, ports, screen};
    LoadingQueue queue{workspace, state, answers, screen, tickets, sender};
    PanelMessages messages{state, screen, queue, sender, tickets};
};

World* world = nullptr;

void checkFrames(const QByteArray& written)
{
    if (written.size() % panel::frameSize != 0)
        std::abort();
    for (qsizetype at = 0; at < written.size(); at += panel::frameSize) {
        const QByteArray frame = written.mid(at, panel::frameSize);
        const auto rows = panel::decodeFrame(frame);
        if (!rows || frame.mid(12, 11) != panel::emptyRowText || frame.mid(45, 24) != QByteArray(24, ' '))
            std::abort();
        for (const auto& row : *rows)
            for (const char c : row.text)
                if (c < '0' || c > '9')
                    std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = *world;
    std::size_t at = 0;
    for (int p = 1; p <= 2; ++p) {
        tables::WorkArea& queue = w.workspace.area(plant(p).queueArea);
        for (std::uint32_t r = 1; r <= LoadingQueue::rows; ++r) {
            const std::uint8_t b = r <= 3 && at < size ? data[at++] : 0;
            dbf::Record row = queue.table().blank();
            row.setRecno(r);
            row.setNumber("CODE", b == 0 ? 0 : r);
            row.setText("BCODE", "1-234");
            row.setNumber("LUBE", (static_cast<int>(b) - 40) / 8.0); // -4.87 to 26.88 m3
            row.setText("CNO", "1021");
            queue.write(row);
        }
    }
    w.state.openShippingScreen();
    w.state.sj1_prt = {};
    w.state.sj2_prt = {};
    w.link(1).clearWritten();
    w.link(2).clearWritten();

    int port = 1;
    for (; at < size; ++at) {
        const std::uint8_t b = data[at];
        if (b == 0xFE) {
            w.clock.advance(panel::receiveWait);
            w.ports.readWaitingPorts();
        } else if (b == 0xFD) {
            port = port == 1 ? 2 : 1;
        } else {
            w.link(port).deliver(QByteArray(1, static_cast<char>(b)));
        }
    }
    w.clock.advance(panel::receiveWait);
    w.ports.readWaitingPorts();

    if (!w.answers.shown().empty() || w.state.pbsangsan || w.state.pbsangsan2)
        std::abort();
    checkFrames(w.link(1).written());
    checkFrames(w.link(2).written());
    return 0;
}

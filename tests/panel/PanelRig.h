#pragma once

// The panel link and the loading queues on a day opened in a temporary working folder, with a
// screen that records what it is asked to do, scripted answers and an error handler that goes
// on after every error (and records the error boxes).

#include "app/ShippingDay.h"
#include "app/TestApplication.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "panel/PanelPorts.h"
#include "day/BatchSender.h"
#include "day/LoadingQueue.h"
#include "day/PanelMessages.h"
#include "day/Plant.h"
#include "day/QueueScreen.h"
#include "day/TicketIssue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class RecordingScreen : public mixyard::QueueScreen {
public:
    void showStatus(const QString& text) override { statuses.push_back(text); }
    void holdStatus(std::chrono::milliseconds duration) override { holds.push_back(duration); }
    void redraw() override { ++redraws; }
    void recomputeTotals() override { ++totals; }
    void focusInputButton(const mixyard::Plant& plant) override { focus.push_back(QStringLiteral("input %1").arg(plant.number)); }
    void focusNumberCell(const mixyard::Plant& plant, int row) override
    {
        focus.push_back(QStringLiteral("number %1/%2").arg(plant.number).arg(row));
    }
    void editNumberCell(const mixyard::Plant& plant, int row, int code) override
    {
        focus.push_back(QStringLiteral("edit %1/%2 = %3").arg(plant.number).arg(row).arg(code));
    }
    void openTruckPick(const mixyard::Plant& plant, int row) override
    {
        focus.push_back(QStringLiteral("truck pick %1/%2").arg(plant.number).arg(row));
    }

    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.back(); }

    QStringList statuses;
    QStringList focus;
    std::vector<std::chrono::milliseconds> holds;
    int redraws = 0;
    int totals = 0;
};

// The ticket issue of these tests: the issued flag and a count, and what a test wants to do
// while a ticket is being issued (the operator acting during a ticket's preview).
class HookedIssue : public mixyard::TicketIssue {
public:
    explicit HookedIssue(mixyard::ProgramState& state) : flags(state) {}
    void song_prt(const mixyard::Plant& plant) override
    {
        if (duringIssue)
            duringIssue();
        flags.song_prt(plant);
    }
    int issued(int plant) const { return flags.issued(plant); }

    mixyard::IssuedFlagOnly flags;
    std::function<void()> duringIssue;
};

// A settings record for `bpan` and `config_com`, both ports at 9600,N,8,1.
inline mixyard::Settings panelSettings(const char* bpan, int configCom)
{
    mixyard::Settings s;
    s.read = true;
    s.bpan = QString::fromLatin1(bpan);
    s.config_com = configCom;
    s.com1_port = QStringLiteral("1");
    s.com2_port = QStringLiteral("2");
    s.com1_speed = s.com2_speed = QStringLiteral("9600 ");
    s.com1_chk = s.com2_chk = QStringLiteral("N");
    s.com1_data = s.com2_data = QStringLiteral("8");
    s.com1_stop = s.com2_stop = QStringLiteral("1");
    return s;
}

// Runs the event loop until `done` holds or the time-out passes.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct PanelRig {
    using LinkFactory = mixyard::panel::PanelPorts::LinkFactory;

    // In-memory links and a settable clock unless a factory and a clock are given.
    explicit PanelRig(mixyard::Settings settings = panelSettings("1", 1), LinkFactory links = {},
                      const mixyard::Clock* clock = nullptr)
        : app(testApplication()), clockInUse(clock ? *clock : settableClock),
          ports(clockInUse, errors, links ? links : LinkFactory([] { return std::make_unique<mixyard::panel::MemoryLink>(); }))
    {
        state.settings = std::move(settings);
        state.openShippingScreen();
        ports.setReceiver([this](int plant, const QByteArray& text) { received.emplace_back(plant, text); messages.bp_comm(mixyard::plant(plant), text); });
    }

    // Opens the ports by the plan of the settings, on the devices given for port 1 and 2.
    void openPorts(const QString& device1 = QStringLiteral("mem1"), const QString& device2 = QStringLiteral("mem2"))
    {
        ports.apply(mixyard::PortPlan::from(state.settings),
                    {{{device1, mixyard::serialSettingsText(state.settings, 1)},
                      {device2, mixyard::serialSettingsText(state.settings, 2)}}});
    }

    mixyard::panel::MemoryLink& memory(int port) { return static_cast<mixyard::panel::MemoryLink&>(ports.link(port)); }

    // A message arriving on a port and read after the half-second wait.
    void receive(int port, const QByteArray& text)
    {
        memory(port).deliver(text);
        settableClock.advance(mixyard::panel::receiveWait);
        ports.readWaitingPorts();
    }

    // Queue rows by record number.
    void setRow(int plant, int row, const Fields& fields) { day.set(mixyard::plant(plant).queueArea, static_cast<std::uint32_t>(row), fields); }
    dbf::Record row(int plant, int row) { return queue.row(mixyard::plant(plant), row); }

    // A filled, confirmed row ready to be sent.
    void loadRow(int plant, int row, int code, const char* bcode, double lube, const char* cno)
    {
        setRow(plant, row, {{"CODE", double(code)}, {"BCODE", std::string(bcode)}, {"LUBE", lube}, {"CNO", std::string(cno)},
                            {"SAHO", std::string("대한건설(주)")}, {"BNO", std::string(plant == 1 ? "1" : "2")}});
    }

    // The error boxes shown.
    QStringList errorTexts() const
    {
        QStringList out;
        for (const auto& box : answers.shown())
            if (box.icon == mixyard::MessageService::Icon::Exclamation)
                out.push_back(box.text);
        return out;
    }

    mixyard::GuardedApplication& app;
    ShippingDay day;
    mixyard::ProgramState state;
    mixyard::ScriptedMessages answers{mixyard::MessageService::Button::Yes};
    int terminated = 0;
    mixyard::ErrorHandler errors{answers, [this](int) { ++terminated; }};
    mixyard::SettableClock settableClock;
    const mixyard::Clock& clockInUse;
    mixyard::panel::PanelPorts ports;
    RecordingScreen screen;
    HookedIssue tickets{state};
    mixyard::BatchSender sender{day.workspace, state, ports, screen};
    mixyard::LoadingQueue queue{day.workspace, state, answers, screen, tickets, sender};
    mixyard::PanelMessages messages{state, screen, queue, sender, tickets};
    std::vector<std::pair<int, QByteArray>> received;
};

/*
 * Carries bytes between two serial lines and the plants that the applied plan assigns to them.
 * Outgoing frames are written at once. Incoming characters stay in the link until a fixed wait
 * after the first one ends, then go to the receiver as one message. One single-shot timer serves
 * both ports, so each change to the waits made by an event re-arms it for the earliest deadline.
 */
#include "PanelPorts.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"

#include <QTimer>

namespace mixyard::panel {

PanelPorts::PanelPorts(const Clock& clock, ErrorHandler& errors, LinkFactory makeLink, QObject* parent)
    : QObject(parent), clock_(clock), errors_(errors), timer_(new QTimer(this))
{
    plan_.framePortOfPlant[0] = 0; // nothing is addressed until a plan is applied
    timer_->setSingleShot(true);
    // Qt's default coarse timer may be off by about 5%, some 25 ms on a 500 ms wait; one firing
    // early would find the wait unfinished and have to be armed again.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &PanelPorts::readWaitingPorts);
    for (int port = 1; port <= 2; ++port) {
        links_[index(port)] = makeLink();
        SerialLink* link = links_[index(port)].get();
        connect(link, &SerialLink::readyRead, this, [this, port] { onReadyRead(port); });
        connect(link, &SerialLink::failed, this, [this, port](const QString& reason) { onFailed(port, reason); });
    }
}

PanelPorts::~PanelPorts() = default;

// Throws inside runStep, so a failed port reaches the handler by the same route as an exception
// from the receiver.
void PanelPorts::report(const QString& what, const QString& device, const QString& reason)
{
    const QString message = QStringLiteral("%1 %2: %3").arg(what, device.isEmpty() ? QStringLiteral("(no device)") : device, reason);
    errors_.runStep(what, [&] { throw ProgramError(message.toStdString(), what.toStdString()); });
}

void PanelPorts::apply(const PortPlan& plan, const std::array<Port, 2>& ports)
{
    plan_ = plan;
    for (int port = 1; port <= 2; ++port) {
        SerialLink& l = link(port);
        const Port& setup = ports[index(port)];
        devices_[index(port)] = setup.device;
        absent_[index(port)] = setup.absent;
        if (!plan.isOpen(port) || setup.absent) {
            l.close();
            // The timer may still be running for this wait; when it fires, readWaitingPorts finds
            // nothing due and arms it afresh.
            waitStart_[index(port)].reset();
            continue;
        }
        // Leaving here keeps the line untouched, including a message whose wait is still running.
        if (l.isOpen() && l.device() == setup.device)
            continue;
        l.close();
        waitStart_[index(port)].reset();
        const std::optional<LineSettings> settings = LineSettings::parse(setup.settingsText);
        if (!settings) {
            report(QStringLiteral("open serial port %1").arg(port), setup.device,
                   QStringLiteral("the settings \"%1\" are not speed,parity,data,stop").arg(setup.settingsText));
            continue;
        }
        // The empty name is tested first, so open() is not called without a device. A failure does
        // not end the loop: the other port still gets its turn.
        if (setup.device.isEmpty() || !l.open(setup.device, *settings))
            report(QStringLiteral("open serial port %1").arg(port), setup.device,
                   setup.device.isEmpty() ? QStringLiteral("no device for the port number") : l.errorText());
    }
}

bool PanelPorts::absentHere(int plant) const
{
    const int port = plan_.framePort(plant);
    // Port 0 has to be ruled out first, because index() maps everything except 2 to slot 0 and
    // would give port 1's flag.
    return port != 0 && absent_[index(port)];
}

bool PanelPorts::send(int plant, const QByteArray& frame)
{
    const int port = plan_.framePort(plant);
    if (port == 0) {
        report(QStringLiteral("send to plant %1").arg(plant), QString(), QStringLiteral("the plant has no serial port"));
        return false;
    }
    SerialLink& l = link(port);
    if (!l.isOpen()) {
        report(QStringLiteral("send on serial port %1").arg(port), devices_[index(port)], QStringLiteral("the port is closed"));
        return false;
    }
    if (!l.write(frame)) {
        // Taken before close(), so the report gives the write's reason whatever closing does to
        // the link.
        const QString reason = l.errorText();
        l.close();
        waitStart_[index(port)].reset();
        report(QStringLiteral("send on serial port %1").arg(port), devices_[index(port)], reason);
        return false;
    }
    return true;
}

void PanelPorts::onReadyRead(int port)
{
    auto& start = waitStart_[index(port)];
    if (start)
        return; // the wait of this message is running; the characters stay waiting
    // Later characters do not extend the wait: with the first at 1000 ms and more at 1300 ms, the
    // message is read at 1500 ms.
    start = clock_.monotonic();
    armTimer();
}

void PanelPorts::armTimer()
{
    std::optional<std::chrono::nanoseconds> earliest;
    for (const auto& start : waitStart_)
        if (start && (!earliest || *start < *earliest))
            earliest = start;
    if (!earliest) {
        timer_->stop();
        return;
    }
    const auto left = *earliest + receiveWait - clock_.monotonic();
    // Rounded up so that the timer does not fire before the deadline: 499.2 ms left becomes 500. A
    // deadline already past gives a negative value, which the next line raises to 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    timer_->start(static_cast<int>(std::max<long long>(ms, 0)));
}

void PanelPorts::readWaitingPorts()
{
    const auto now = clock_.monotonic();
    for (int port = 1; port <= 2; ++port) {
        auto& start = waitStart_[index(port)];
        if (!start || now - *start < receiveWait)
            continue;
        // Cleared before reading, so characters arriving while the receiver runs start a new wait
        // instead of being taken for part of this one.
        start.reset();
        SerialLink& l = link(port);
        if (!l.isOpen())
            continue;
        // The link is emptied even when no plant or receiver takes the text; otherwise it would
        // lead the next message.
        const QByteArray text = l.readAll();
        const int plant = plan_.plantOn(port);
        if (plant != 0 && receiver_)
            errors_.runStep(QStringLiteral("bp_comm%1").arg(plant), [&] { receiver_(plant, text); });
    }
    armTimer();
}

void PanelPorts::onFailed(int port, const QString& reason)
{
    waitStart_[index(port)].reset();
    // The other port may still be waiting, so the timer is set again for its deadline, or stopped
    // if there is none.
    armTimer();
    report(QStringLiteral("serial port %1 failed").arg(port), devices_[index(port)], reason);
}

} // namespace mixyard::panel

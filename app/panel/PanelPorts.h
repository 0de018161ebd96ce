#pragma once

#include "program/Settings.h"
#include "SerialLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace mixyard {
class Clock;
class ErrorHandler;
} // namespace mixyard

namespace mixyard::panel {

// How long the rest of a message is given to arrive after its first character.
inline constexpr std::chrono::milliseconds receiveWait{500};

// The two serial ports of the batching panels, opened or closed by the port plan; the frames of
// a plant go out on the plant's port, and a message received on a port reaches the plant the
// port serves. Every failure of a port goes to the error handler with the port's device name;
// the program goes on, and a failed port stays closed until the plan is applied again.
class PanelPorts : public QObject {
    Q_OBJECT

public:
    using LinkFactory = std::function<std::unique_ptr<SerialLink>()>;
    // Hands a received message to the plant's handler (bp_comm1 / bp_comm2).
    using Receiver = std::function<void(int plant, const QByteArray& text)>;

    // One port as the settings give it: its device (through the port names) and settings text.
    struct Port {
        QString device;
        QString settingsText;
        bool absent = false; // this desk has no such port (its desk file says "-")
    };

    PanelPorts(const Clock& clock, ErrorHandler& errors, LinkFactory makeLink, QObject* parent = nullptr);
    ~PanelPorts() override;

    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

    // Opens the ports the plan opens and closes the others; a port already open with the same
    // device stays open. A port that can't be opened is reported and left closed.
    void apply(const PortPlan& plan, const std::array<Port, 2>& ports);
    const PortPlan& plan() const { return plan_; }

    // Writes a frame on the port of `plant`. False (after the error handler) when the plant has
    // no port, the port is closed or the write fails.
    bool send(int plant, const QByteArray& frame);
    // The port of `plant` is one this desk does not have: nothing is sent, and that is no error.
    bool absentHere(int plant) const;

    // The link of port 1 or 2 (tests reach the in-memory link through it).
    SerialLink& link(int port) { return *links_[index(port)]; }
    bool isOpen(int port) const { return links_[index(port)]->isOpen(); }

    // Reads every port whose half-second wait is over and hands the text to its plant. The
    // wait's timer calls it; a test with a settable clock calls it after advancing the clock.
    void readWaitingPorts();
    bool waiting(int port) const { return waitStart_[index(port)].has_value(); }

private:
    static std::size_t index(int port) { return port == 2 ? 1 : 0; }
    void onReadyRead(int port);
    void onFailed(int port, const QString& reason);
    void armTimer();
    void report(const QString& what, const QString& device, const QString& reason);

    const Clock& clock_;
    ErrorHandler& errors_;
    PortPlan plan_;
    std::array<QString, 2> devices_; // as the settings name them, open or not
    std::array<bool, 2> absent_{};
    std::array<std::unique_ptr<SerialLink>, 2> links_;
    std::array<std::optional<std::chrono::nanoseconds>, 2> waitStart_;
    QTimer* timer_;
    Receiver receiver_;
};

} // namespace mixyard::panel

#pragma once

#include <QString>

#include <chrono>

namespace mixyard {

struct Plant;

// What ticket issue asks of the shipping screen. The screen's methods of the same name for the
// loading queues serve here too.
class TicketScreen {
public:
    virtual ~TicketScreen() = default;

    // The status line text8.
    virtual void showStatus(const QString& text) = 0;
    // Keeps the status line's text visible for `duration` before the caller goes on; the panels'
    // receive events are handled meanwhile.
    virtual void holdStatus(std::chrono::milliseconds duration) = 0;
    // tot_yejung.
    virtual void recomputeTotals() = 0;
    // Rebuilds the truck list from the day's tickets and highlights the truck `truck` in it.
    virtual void rebuildTruckList(const QString& truck) = 0;
    // Redraws the queues and the schedule row they came from.
    virtual void redraw() = 0;
    // The focus to the plant's input button "1 호기 입력" / "2 호기 입력".
    virtual void focusInputButton(const Plant& plant) = 0;
};

} // namespace mixyard

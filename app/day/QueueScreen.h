#pragma once

#include <QString>

#include <chrono>

namespace mixyard {

struct Plant;

// What the loading queues and the panel link ask of the shipping screen.
class QueueScreen {
public:
    virtual ~QueueScreen() = default;

    // The status line text8.
    virtual void showStatus(const QString& text) = 0;
    // Keeps the status line's text visible for `duration` before the caller goes on.
    virtual void holdStatus(std::chrono::milliseconds duration) = 0;
    // Redraws the queues (and with them the schedule row they came from).
    virtual void redraw() = 0;
    // tot_yejung.
    virtual void recomputeTotals() = 0;
    // The focus to the plant's input button "1 호기 입력" / "2 호기 입력".
    virtual void focusInputButton(const Plant& plant) = 0;
    // The focus to the number column of a queue row.
    virtual void focusNumberCell(const Plant& plant, int row) = 0;
    // "1 호기 입력": the order number into the row's number cell, which takes the focus; leaving
    // the cell takes the number.
    virtual void editNumberCell(const Plant& plant, int row, int code) = 0;
    // The truck pick screen for the row (head 0, called by the shipping screen, pick mode).
    virtual void openTruckPick(const Plant& plant, int row) = 0;
};

} // namespace mixyard

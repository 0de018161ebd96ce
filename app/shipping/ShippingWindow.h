#pragma once

#include <QMainWindow>

#include <filesystem>

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class ErrorHandler;
struct ProgramState;

// The shipping screen, the `mixyard` window: the one main window of the program, 1020 x 768.
// When it loads it sets its first values and opens the day, each step of the opening through
// the error handler, showing the name of each step on the status line as it is taken.
class ShippingWindow : public QMainWindow {
    Q_OBJECT

public:
    ShippingWindow(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors, const Clock& clock,
                   QWidget* parent = nullptr);

    // Opening the screen: the program-wide first values, then the day's opening steps.
    // Emits dayOpened() at the end unless the operator chose to end the program.
    void load();

    // The normal end: the event loop ends, the menu bar is restored and the screen closes.
    void endRun();

    void restoreMenuBar();

    QString statusText() const;

signals:
    void stepStarted(const QString& name);
    void dayOpened();

private:
    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    const Clock& clock_;
};

} // namespace mixyard

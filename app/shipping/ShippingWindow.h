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
// the error handler: the caption shows what is being done ("1호기입력 초기화 작업중", ...) and the
// status line the name of the step; at the end the caption is "레미콘 출하관리 시스템".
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

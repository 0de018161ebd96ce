#pragma once

#include "program/ErrorHandler.h"
#include "program/ProgramState.h"

#include <filesystem>
#include <memory>

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class MessageService;
class ProgramScreens;
class ShippingWindow;

struct ProgramOptions {
    std::filesystem::path workdir;
    // Test only: end through the normal exit path as soon as the day is open.
    bool testQuitAfterOpen = false;
};

// The program: the start-up in its order, the event loop and the orderly end.
//
//   1. the program-wide rules          6. the marker file CHUL.$$$
//   2. the state and the error handler 7. the caption "레미콘 출하관리 시스템"
//   3. the first values                8. the shipping screen, then the event loop
//   4. the window and its caption      9. the end: tables closed, CHUL.$$$ erased
//   5. Com_Ini (config.chu)
//
// An end through the error handler's No skips step 9: the marker file stays.
class Program {
public:
    // `terminate` ends the program after the error handler's No; without one, the program's
    // own is used (close the tables, restore the menu bar, exit with the handler's code).
    Program(ProgramOptions options, MessageService& messages, const Clock& clock,
            ErrorHandler::Terminate terminate = {});
    ~Program();

    // Runs the start-up and the event loop (a QApplication must exist); returns the exit code.
    int run();

    ProgramState& state() { return state_; }
    ErrorHandler& errors() { return errors_; }
    ShippingWindow* window() const { return window_.get(); }
    std::filesystem::path markerPath() const;

private:
    [[noreturn]] void terminateNow(int exitCode);
    void finish();

    ProgramOptions options_;
    MessageService& messages_;
    const Clock& clock_;
    ProgramState state_;
    ErrorHandler errors_;
    std::unique_ptr<tables::Workspace> workspace_;
    std::unique_ptr<ProgramScreens> screens_; // after the tables, before the window that opens them
    std::unique_ptr<ShippingWindow> window_;
};

} // namespace mixyard

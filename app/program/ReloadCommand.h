#pragma once

#include <functional>

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class ErrorHandler;
class MessageService;
struct ProgramState;

// The reload from the transfer folders as the shipping screen offers it: the question "자료 읽기",
// the check of every copy (a faulty one is named and nothing is changed), every table closed,
// the check that each table to be replaced can be opened for exclusive use (one that cannot is
// named and nothing is changed), the reload through the error handler (a failed step puts back
// every table replaced), every table closed again.
class ReloadCommand {
public:
    // Returns true when the program must end now, without the exit question: the reload ran.
    // False: the operator answered No, or a copy was refused; nothing changed and the tables
    // stay open. A table held elsewhere also changes nothing, but the tables are closed by then
    // and true is returned. `releaseScreen` lets the screen let go of its tables before they are
    // closed.
    static bool run(tables::Workspace& workspace, ProgramState& state, MessageService& messages,
                    ErrorHandler& errors, const Clock& clock, const std::function<void()>& releaseScreen = {});
};

} // namespace mixyard

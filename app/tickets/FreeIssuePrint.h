#pragma once

#include <QString>

#include <functional>

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class MessageService;
struct ProgramState;

namespace print {
class LayoutPrinter;
}

// "송장 인쇄" of the free issue screen over record 1 of SONG3_PRT. A free ticket is printed
// only; in correction mode the corrected ticket is written back first and the screen is to close.
class FreeIssuePrint {
public:
    enum class Outcome { NotPrinted, Printed, PrintedAndClose };

    FreeIssuePrint(tables::Workspace& workspace, ProgramState& state, MessageService& messages,
                   print::LayoutPrinter& printer, ErrorHandler& errors, std::function<void(const QString&)> showStatus);

    Outcome run();

    // The ticket form field on opening and on leaving it: 0 stays, anything else becomes 1.
    // Returns the text shown beside it.
    static QString normaliseFormDigit(tables::Workspace& workspace);

private:
    tables::Workspace& workspace_;
    ProgramState& state_;
    MessageService& messages_;
    print::LayoutPrinter& printer_;
    ErrorHandler& errors_;
    std::function<void(const QString&)> showStatus_;
};

} // namespace mixyard

#pragma once

#include "handoff/ScreenOpener.h"

#include <memory>

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class ErrorHandler;
class MasterForms;
class MessageService;
struct ProgramState;

// The screens of the program as they open one another: the one place that knows them all.
class ProgramScreens : public ScreenOpener {
public:
    ProgramScreens(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors, MessageService& messages,
                   const Clock& clock);
    // A master form still open is unloaded.
    ~ProgramScreens() override;

    bool openMasterForm(QWidget* caller, const MasterFormOpening& opening) override;
    bool masterFormOpen() const override;
    void whenMasterFormCloses(QObject* context, std::function<void()> then) override;
    void openTicketList(QWidget* caller, TicketListHooks hooks) override;
    void openFreeIssue(QWidget* caller, bool correction, FreeIssueHooks hooks) override;
    void openReports(QWidget* caller, print::LayoutPrinter& printer) override;
    std::unique_ptr<TicketIssue> ticketIssue(TicketScreen& screen, print::LayoutPrinter& printer) override;

    // The master forms the screens open; the open one is `masterForms().current()`.
    MasterForms& masterForms() { return *forms_; }

private:
    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    MessageService& messages_;
    const Clock& clock_;
    std::unique_ptr<MasterForms> forms_;
};

} // namespace mixyard

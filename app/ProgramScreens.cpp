/*
 * Opens the program's screens for one another and supplies them with the shared workspace, state,
 * error handler and messages. Master forms go through one MasterForms object that belongs to this
 * one; the ticket list, free issue and report screens are opened through their own classes. The
 * shared services are held by reference and must outlive this object. Hooks from the caller are
 * moved into the opened screen or connected to its signals.
 */
#include "ProgramScreens.h"

#include "grid/WorkAreaModel.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"
#include "print/LayoutStore.h"
#include "program/ProgramState.h"
#include "reports/ReportScreen.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"
#include "tickets/FreeIssueScreen.h"
#include "tickets/TicketIssuer.h"
#include "tickets/TicketListScreen.h"

namespace mixyard {
namespace {

// Makes a new store at each call, on the print layouts in the workspace's own folder.
print::LayoutStore layoutsOf(const tables::Workspace& workspace)
{
    return print::LayoutStore(workspace.workdir() / tables::catalog::PRINT);
}

} // namespace

ProgramScreens::ProgramScreens(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                               MessageService& messages, const Clock& clock)
    : state_(state), workspace_(workspace), errors_(errors), messages_(messages), clock_(clock),
      forms_(std::make_unique<MasterForms>(state, workspace, errors, messages))
{
}

// Defined here because unique_ptr needs the complete type of MasterForms to delete it.
ProgramScreens::~ProgramScreens() = default;

bool ProgramScreens::openMasterForm(QWidget* caller, const MasterFormOpening& opening)
{
    using Way = MasterFormOpening::Way;
    switch (opening.way) {
    case Way::Pick:
        return forms_->openToPick(opening.kind, caller, opening.lookCode, opening.head);
    case Way::Maintenance:
        return forms_->openForMaintenance(opening.kind, caller, opening.lookCode);
    case Way::TruckList:
        return forms_->openTrucksFromTruckList(caller);
    // AsSet leaves the switch for the plain open() below, which gets neither the look code nor the
    // head.
    case Way::AsSet:
        break;
    }
    return forms_->open(opening.kind, caller);
}

bool ProgramScreens::masterFormOpen() const { return forms_->current() != nullptr; }

void ProgramScreens::whenMasterFormCloses(QObject* context, std::function<void()> then)
{
    // The connection outlasts a close, so `then` runs at each later one too, until `context` or
    // the forms object is destroyed.
    QObject::connect(forms_.get(), &MasterForms::formClosed, context, [then = std::move(then)] { then(); });
}

void ProgramScreens::openTicketList(QWidget* caller, TicketListHooks hooks)
{
    TicketListScreen::open(caller, {workspace_, state_, errors_, messages_, std::move(hooks)});
}

void ProgramScreens::openFreeIssue(QWidget* caller, bool correction, FreeIssueHooks hooks)
{
    // The caller's own redraw runs first. The lambda holds `this`, so this object must still exist
    // whenever the redraw is called.
    auto redraw = [this, redrawCaller = std::move(hooks.redraw)] {
        if (redrawCaller)
            redrawCaller();
        // A correction comes from the ticket management screen, which shows the corrected ticket.
        if (auto* list = qobject_cast<TicketListScreen*>(state_.sujung_name.data()))
            list->model()->reload();
    };
    FreeIssueScreen* screen = FreeIssueScreen::open(
        caller, correction ? FreeIssueScreen::Mode::Correction : FreeIssueScreen::Mode::Free,
        {workspace_, state_, errors_, messages_, hooks.printer, *this, clock_, layoutsOf(workspace_),
         std::move(hooks.showStatus), std::move(redraw), std::move(hooks.showMenuBar)});
    // With no screen there is nothing to connect. A given owner serves as the context, and its
    // destruction ends the connection; otherwise the screen itself is the context.
    if (screen && hooks.closed)
        QObject::connect(screen, &FreeIssueScreen::closed, hooks.owner ? hooks.owner : screen, std::move(hooks.closed));
}

void ProgramScreens::openReports(QWidget* caller, print::LayoutPrinter& printer)
{
    reports::ReportScreen::open(caller,
                                {workspace_, state_, errors_, messages_, clock_, printer, layoutsOf(workspace_)});
}

std::unique_ptr<TicketIssue> ProgramScreens::ticketIssue(TicketScreen& screen, print::LayoutPrinter& printer)
{
    return std::make_unique<TicketIssuer>(workspace_, state_, clock_, printer, errors_, screen);
}

} // namespace mixyard

#pragma once

#include "TicketFunctions.h"
#include "handoff/ScreenOpener.h"

#include <QWidget>

#include <memory>

class QTableView;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class MessageService;
class StatusLine;
class WorkAreaModel;
struct ProgramState;

// What the ticket management screen works with, and what the shipping screen lends it.
struct TicketListContext {
    tables::Workspace& workspace;
    ProgramState& state;
    ErrorHandler& errors;
    MessageService& messages;
    TicketListHooks hooks;
};

// sujung ("송장관리"): the day's tickets in the work list, sorted by a header click, the ticket
// functions on the row under the cursor. The caller stays disabled while the screen is open.
class TicketListScreen : public QWidget, private TicketFunctionsScreen {
    Q_OBJECT
public:
    // Opens the screen for `caller` and returns it; nothing when it is open already or the work
    // list could not be built (the error handler has been told; the caller is enabled again).
    static TicketListScreen* open(QWidget* caller, TicketListContext context);
    ~TicketListScreen() override;

    WorkAreaModel* model() const { return model_.get(); }
    QTableView* grid() const { return grid_; }
    TicketFunctions& functions() { return functions_; }

    // A header click: the column's sort order and mark.
    void sortByColumn(int column);
    // The exit button: the schedule on the ticket's order, the totals, then closing.
    void exitToSchedule();
    // Ctrl+P in the first column: the widths of columns 1 to 21 into REPORT1.DOC.
    void writeColumnWidths();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TicketListScreen(QWidget* caller, TicketListContext context);
    void buildControls();
    void bindList();
    void followCursor(const QModelIndex& current);
    void goToRecord(std::uint32_t recno);

    void showStatus(const QString& text) override;
    void recomputeTotals() override;
    void redraw() override;
    void startReturnTrip() override;
    void openCorrection() override;

    TicketListContext c_;
    QWidget* caller_;
    TicketFunctions functions_;
    std::unique_ptr<WorkAreaModel> model_;
    QTableView* grid_ = nullptr;
    StatusLine* status_ = nullptr;
    int markedColumn_ = 0;
};

} // namespace mixyard

#pragma once

#include "day/MasterTables.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace mixyard {

class TicketIssue;
class TicketScreen;

namespace print {
class LayoutPrinter;
}

// How a master form is opened: the pick protocol set in the program state before it loads.
struct MasterFormOpening {
    enum class Way {
        AsSet,       // look_code and head as the caller has set them, isediting as it is
        Pick,        // pick mode, head `head`, look_code `lookCode`
        Maintenance, // head 10, maintain mode; the aggregate and cement forms take `lookCode`
        TruckList,   // the truck form from the truck list: head 10, pick mode, look_code as it is
    };
    MasterKind kind;
    Way way = Way::AsSet;
    QString lookCode = {};
    int head = 0;
};

// What the shipping screen lends the ticket management screen.
struct TicketListHooks {
    print::LayoutPrinter& printer;
    std::function<void(const QString&)> showStatus;
    std::function<void()> recomputeTotals; // tot_yejung
    std::function<void()> redraw;          // the shipping screen, its schedule grid included
    std::function<void()> openReturnTrip;  // after the screen has closed; may be empty
    std::function<void()> openFreeIssue;   // correction mode; may be empty
};

// What the shipping screen lends the free issue screen.
struct FreeIssueHooks {
    print::LayoutPrinter& printer;
    std::function<void(const QString&)> showStatus;
    std::function<void()> redraw;       // after a correction was written back
    std::function<void(bool)> showMenuBar; // while the layout upkeep walk runs
    std::function<void()> closed;       // the screen has closed; may be empty
    QObject* owner = nullptr;           // the lender: `closed` runs only while it lives
};

// How one screen opens another. A screen names the screen it wants and lends what that screen
// asks of it; it includes none of the other screen's code. The program implements this once,
// where it builds its windows. Each opening returns at once: the caller stays disabled while
// the opened screen is up.
class ScreenOpener {
public:
    virtual ~ScreenOpener() = default;

    // A master form over `caller` (form_chk), which takes the pick if it is a PickReceiver.
    // False when a form is open already or the opening failed (the error handler has been told).
    virtual bool openMasterForm(QWidget* caller, const MasterFormOpening& opening) = 0;
    virtual bool masterFormOpen() const = 0;
    // `then` runs each time a master form has unloaded, for as long as `context` lives.
    virtual void whenMasterFormCloses(QObject* context, std::function<void()> then) = 0;

    // The ticket management screen.
    virtual void openTicketList(QWidget* caller, TicketListHooks hooks) = 0;
    // The free issue screen, for a free ticket or for the correction of the ticket chosen on the
    // ticket management screen.
    virtual void openFreeIssue(QWidget* caller, bool correction, FreeIssueHooks hooks) = 0;
    // The daily report screen.
    virtual void openReports(QWidget* caller, print::LayoutPrinter& printer) = 0;

    // The issue of a queue row's ticket, printed on `printer`, telling `screen` what it did.
    virtual std::unique_ptr<TicketIssue> ticketIssue(TicketScreen& screen, print::LayoutPrinter& printer) = 0;
};

} // namespace mixyard

#pragma once

#include "day/BatchSender.h"
#include "day/LoadingQueue.h"
#include "day/PanelMessages.h"
#include "day/QueueScreen.h"
#include "QueueView.h"
#include "day/ReturnTrips.h"
#include "day/TicketScreen.h"
#include "panel/PanelPorts.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QTableView;
class QWidget;

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class ErrorHandler;
class ScreenOpener;
class TicketIssue;
class MessageService;
struct Plant;
struct ProgramState;

namespace print {
class LayoutPrinter;
}

// The loading queues and the panel link on the shipping screen: the two queue views, the input
// buttons, the serial ports of the panels, what reaches the queues from them and the tickets
// their rows are issued with. It is the screen the queue logic, the panel messages and the
// ticket issue talk to.
class ShippingQueues : public QObject, public QueueScreen, public TicketScreen {
    Q_OBJECT

public:
    // What the shipping window lends.
    struct Window {
        QWidget* caller = nullptr;                          // form_chk of the truck pick
        std::function<void(const QString&)> setStatus;      // text8
        std::function<void()> totals;                       // tot_yejung
        std::function<void()> redrawSchedule;
        std::function<bool(const QString&, int)> keyCheck; // key_chk
        std::function<void(int plant, int row)> clicked;    // click_chk after a click in a queue
        std::function<void(const QString& truck)> truckList; // the truck list, `truck` highlighted
        std::function<void(int plant)> numberCellFocused;    // Commandgroup1 beside that queue
        print::LayoutPrinter* printer = nullptr;             // where the tickets are printed
    };

    ShippingQueues(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors, MessageService& messages,
                   const Clock& clock, ScreenOpener& screens, panel::PanelPorts::LinkFactory makeLink, Window window,
                   QObject* parent = nullptr);
    ~ShippingQueues() override;

    // The view and input button of plant 1 or 2, as the window made them.
    void bind(int plant, QTableView* view, QAbstractButton* inputButton);
    // The models over the queue tables that are open.
    void build();
    void release();
    // Opens and closes the serial ports by the port plan of the settings.
    void openPorts();

    QueueView* view(int plant) const { return views_[index(plant)].get(); }
    void colour();
    void reload();
    void refresh(int plant);

    // Enter in "No" of the schedule: the current order into the selected plant's queue, the
    // focus to that queue's "m3" cell.
    void sendOrderToQueue();
    // Ins in a number cell without its editor open: the number in the cell.
    void takeNumberInCell();
    // A truck pick from a queue row has come back: its row takes the focus again. False when no
    // pick of a queue was under way.
    bool pickClosed();

    LoadingQueue& queue() { return queue_; }
    ReturnTrips& returns() { return returns_; }
    BatchSender& sender() { return sender_; }
    PanelMessages& panelMessages() { return panelMessages_; }
    panel::PanelPorts& ports() { return *ports_; }

    // QueueScreen.
    void showStatus(const QString& text) override;
    void holdStatus(std::chrono::milliseconds duration) override;
    void redraw() override;
    void recomputeTotals() override;
    void focusInputButton(const Plant& plant) override;
    void focusNumberCell(const Plant& plant, int row) override;
    void editNumberCell(const Plant& plant, int row, int code) override;
    void openTruckPick(const Plant& plant, int row) override;
    // TicketScreen (its other calls are the QueueScreen ones above).
    void rebuildTruckList(const QString& truck) override;

private:
    static std::size_t index(int plant) { return plant == 2 ? 1 : 0; }

    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    ScreenOpener& screens_;
    Window window_;
    panel::PanelPorts* ports_;
    std::unique_ptr<TicketIssue> tickets_;
    BatchSender sender_;
    LoadingQueue queue_;
    ReturnTrips returns_;
    PanelMessages panelMessages_;
    std::array<std::unique_ptr<QueueView>, 2> views_;
    std::array<QPointer<QAbstractButton>, 2> inputs_;
    struct Pick {
        int plant;
        int row;
    };
    std::optional<Pick> pick_;
};

} // namespace mixyard

/*
 * Ties the loading queues of the two plants to the window, the serial panels and the ticket issue.
 * Text from a panel goes through the receiver to the panel messages, and the logic objects answer
 * through the screen overrides, which act on the queue views or on the callbacks lent by the
 * window. bind must come before build, since a plant without a view is skipped. A truck pick spans
 * two calls: openTruckPick remembers the row and pickClosed returns the focus to it.
 */
#include "ShippingQueues.h"

#include "program/ErrorHandler.h"
#include "day/Plant.h"
#include "program/PortNames.h"
#include "program/ProgramState.h"
#include "day/QueueStatus.h"
#include "day/TicketIssue.h"
#include "program/Settings.h"
#include "handoff/ScreenOpener.h"
#include "tables/Workspace.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

#include <cmath>

namespace mixyard {

// Members are built in the order the header declares them: window_ comes before tickets_, which
// takes its printer, and ports_ and tickets_ come before the objects that use them.
// window_.printer must be set, as it is dereferenced here.
ShippingQueues::ShippingQueues(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                               MessageService& messages, const Clock& clock, ScreenOpener& screens,
                               panel::PanelPorts::LinkFactory makeLink, Window window, QObject* parent)
    : QObject(parent), state_(state), workspace_(workspace), errors_(errors), screens_(screens),
      window_(std::move(window)),
      ports_(new panel::PanelPorts(clock, errors, std::move(makeLink), this)),
      tickets_(screens.ticketIssue(*this, *window_.printer)),
      sender_(workspace, state, *ports_, *this), queue_(workspace, state, messages, *this, *tickets_, sender_),
      returns_(workspace, state, *this, queue_, *tickets_, messages),
      panelMessages_(state, *this, queue_, sender_, *tickets_)
{
    ports_->setReceiver([this](int p, const QByteArray& text) { panelMessages_.bp_comm(plant(p), text); });
}

ShippingQueues::~ShippingQueues() = default;

void ShippingQueues::rebuildTruckList(const QString& truck)
{
    if (window_.truckList)
        window_.truckList(truck);
}

void ShippingQueues::bind(int plantNumber, QTableView* view, QAbstractButton* inputButton)
{
    const Plant& p = plant(plantNumber);
    QueueView::Screen screen;
    screen.keyCheck = window_.keyCheck;
    screen.clicked = window_.clicked;
    screen.refused = window_.setStatus;
    // A selection in either view recolours both, because the selected plant may have changed.
    screen.selected = [this] { colour(); };
    screen.numberFocused = window_.numberCellFocused;
    views_[index(plantNumber)] =
        std::make_unique<QueueView>(p, view, state_, workspace_, errors_, queue_, std::move(screen), this);
    inputs_[index(plantNumber)] = inputButton;
    connect(inputButton, &QAbstractButton::clicked, this, [this, plantNumber] {
        // Plant 1 gives the step name Command2 and plant 2 gives Command3.
        errors_.runStep(QStringLiteral("Command%1").arg(plantNumber == 1 ? 2 : 3),
                        [&] { queue_.enterFromSchedule(plant(plantNumber)); });
    });
}

void ShippingQueues::build()
{
    for (int p = 1; p <= 2; ++p)
        if (views_[index(p)] && workspace_.isOpen(plant(p).queueArea))
            views_[index(p)]->build();
}

void ShippingQueues::release()
{
    for (auto& v : views_)
        if (v)
            v->release();
}

void ShippingQueues::openPorts()
{
    const Settings& s = state_.settings;
    const PortNames names = PortNames::load(workspace_.workdir());
    const auto port = [&](int n) {
        const int number = serialPortNumber(s, n);
        // Port number 0 is not marked as absent; it stands for no port and is closed in the plan
        // below.
        return panel::PanelPorts::Port{names.deviceFor(number), serialSettingsText(s, n), number != 0 && names.absent(number)};
    };
    PortPlan plan = PortPlan::from(s);
    // A blank port digit opens no port; a frame addressed to it finds it closed.
    for (int n = 1; n <= 2; ++n)
        if (serialPortNumber(s, n) == 0)
            plan.portOpen[n - 1] = false;
    ports_->apply(plan, {port(1), port(2)});
}

void ShippingQueues::colour()
{
    for (int p = 1; p <= 2; ++p)
        if (views_[index(p)])
            views_[index(p)]->colour(plant(p).isSelected(state_));
}

void ShippingQueues::reload()
{
    for (auto& v : views_)
        if (v)
            v->reload();
}

void ShippingQueues::refresh(int plantNumber)
{
    if (QueueView* v = view(plantNumber))
        v->refresh();
}

void ShippingQueues::sendOrderToQueue()
{
    const Plant& p = selectedPlant(state_);
    // The row the order goes into, as chul_ip finds it: the first empty one.
    int row = 0;
    // The search must run before chul_ip, which fills the row. It starts at 1 and ends before
    // LoadingQueue::rows: with rows 1 and 2 taken it gives 3, and with no empty row it stays 0.
    for (int r = 1; r < LoadingQueue::rows && row == 0; ++r)
        if (LoadingQueue::isEmpty(queue_.row(p, r).view()))
            row = r;
    // The order was not taken, so the focus goes to the row the queue already stands on.
    if (!queue_.chul_ip())
        row = currentQueueRow(workspace_, state_, p);
    if (QueueView* v = view(p.number)) {
        v->reload();
        v->focusCell(row, QueueView::Volume);
    }
    if (window_.redrawSchedule)
        window_.redrawSchedule();
}

void ShippingQueues::takeNumberInCell()
{
    const Plant& p = selectedPlant(state_);
    const int row = currentQueueRow(workspace_, state_, p);
    if (QueueView* v = view(p.number))
        v->takeNumber(row, static_cast<int>(std::lround(queue_.row(p, row).number("CODE"))));
}

bool ShippingQueues::pickClosed()
{
    if (!pick_)
        return false;
    // Copied and cleared before the view is touched, so that nothing set off by the reload or the
    // focus finds the same pick still open.
    const Pick pick = *pick_;
    pick_.reset();
    if (QueueView* v = view(pick.plant)) {
        v->reload();
        v->focusCell(pick.row, QueueView::Truck);
    }
    return true;
}

// setStatus and totals are called without a test and must be set by the window, whereas truckList
// and redrawSchedule may be empty.
void ShippingQueues::showStatus(const QString& text) { window_.setStatus(text); }

void ShippingQueues::holdStatus(std::chrono::milliseconds duration)
{
    // The screen goes on drawing and the panels go on receiving while the text stands.
    QEventLoop hold;
    // The caller waits here while events go on being handled, so queue state may have changed by
    // the time this returns.
    QTimer::singleShot(duration, &hold, &QEventLoop::quit);
    hold.exec();
}

void ShippingQueues::redraw()
{
    reload();
    if (window_.redrawSchedule)
        window_.redrawSchedule();
}

void ShippingQueues::recomputeTotals() { window_.totals(); }

void ShippingQueues::focusInputButton(const Plant& p)
{
    // A ticket issued at a panel's B leaves the focus where the operator is typing.
    if (panelMessages_.handling())
        return;
    if (QAbstractButton* b = inputs_[index(p.number)])
        b->setFocus(Qt::OtherFocusReason);
}

void ShippingQueues::focusNumberCell(const Plant& p, int row)
{
    if (panelMessages_.handling())
        return;
    if (QueueView* v = view(p.number))
        v->focusCell(row, QueueView::No);
}

void ShippingQueues::editNumberCell(const Plant& p, int row, int code)
{
    if (QueueView* v = view(p.number))
        v->editNumber(row, code);
}

void ShippingQueues::openTruckPick(const Plant& p, int row)
{
    // Asked while the truck cell is being stored: the form opens once the cell is left, for the
    // row it was asked for wherever the focus went meanwhile.
    const int plantNumber = p.number;
    // With this object as context, the call is dropped if the object is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, [this, plantNumber, row] {
        errors_.runStep(QStringLiteral("truck pick"), [&] {
            // Plant and row are set again, since another queue may have been selected before the
            // timer fired.
            selectPlant(state_, plantNumber);
            state_.*plant(plantNumber).currentRow = row;
            // The pick is remembered only when the form opened; pickClosed uses it up.
            if (screens_.openMasterForm(window_.caller, {MasterKind::Trucks, MasterFormOpening::Way::Pick}))
                pick_ = Pick{plantNumber, row};
        });
    });
}

} // namespace mixyard

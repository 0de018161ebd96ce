/*
 * Puts two buttons beside a plant's queue and runs the box each of them opens, from the press to
 * the number cell edited afterwards. state_.mol_name links the steps: a press while it holds a box
 * does nothing, and the mortar callbacks find their box again through it. A confirm goes to
 * ReturnTrips inside an error step, then editNumberAgain reloads the queue and opens the number
 * editor. The issue box takes no part in this: it is built from one ticket record and is not kept
 * in mol_name.
 */
#include "ReturnCommands.h"

#include "program/ErrorHandler.h"
#include "day/Plant.h"
#include "program/ProgramState.h"
#include "day/QueueStatus.h"
#include "QueueView.h"
#include "ReturnBoxes.h"
#include "ReturnIssueBox.h"
#include "day/ReturnTexts.h"
#include "day/ReturnTrips.h"
#include "ShippingQueues.h"
#include "handoff/ScreenOpener.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace mixyard {

namespace t = texts::returns;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

ReturnCommands::ReturnCommands(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                               ScreenOpener& screens, ShippingQueues& queues, ReturnTrips& returns, QWidget* screen,
                               std::function<void(const QString&)> status)
    : QObject(screen), state_(state), workspace_(workspace), errors_(errors), screens_(screens), queues_(queues),
      returns_(returns), screen_(screen), status_(std::move(status))
{
    group_ = new QWidget(screen);
    group_->setObjectName(QStringLiteral("Commandgroup1"));
    auto* row = new QHBoxLayout(group_);
    row->setContentsMargins(0, 0, 0, 0);
    returnButton_ = new QPushButton(u(t::returnButton), group_);
    returnButton_->setObjectName(QStringLiteral("Command3"));
    mortarButton_ = new QPushButton(u(t::mortarButton), group_);
    mortarButton_->setObjectName(QStringLiteral("Command4"));
    for (QPushButton* b : {returnButton_, mortarButton_}) {
        b->setFocusPolicy(Qt::NoFocus); // the number cell keeps the focus until a box opens
        row->addWidget(b);
    }
    group_->resize(150, 22);
    group_->hide();
    connect(returnButton_, &QPushButton::clicked, this,
            [this] { errors_.runStep(QStringLiteral("Command3"), [this] { pressReturn(); }); });
    connect(mortarButton_, &QPushButton::clicked, this,
            [this] { errors_.runStep(QStringLiteral("Command4"), [this] { pressMortar(); }); });
}

void ReturnCommands::showBeside(int plantNumber)
{
    // The flag is up only while editNumberAgain calls editNumber, so a focus report that arrives
    // during that call leaves the buttons hidden.
    if (secondEditor_)
        return;
    QueueView* view = queues_.view(plantNumber);
    if (!view || !view->view())
        return;
    const QRect grid = view->view()->geometry();
    // The group ends at the table's right edge, two pixels above it: with the table's right at 599
    // and top at 100, the 150 by 22 group moves to 449, 76.
    group_->move(grid.right() - group_->width(), grid.top() - group_->height() - 2);
    group_->show();
    group_->raise();
}

void ReturnCommands::hide() { group_->hide(); }

void ReturnCommands::editNumberAgain(bool second)
{
    const Plant& p = selectedPlant(state_);
    QueueView* view = queues_.view(p.number);
    if (!view)
        return;
    const int row = currentQueueRow(workspace_, state_, p);
    view->reload();
    // The way back after a cancelled box: the cell only gets the focus and the flag stays down, so
    // the buttons may show again.
    if (!second) {
        view->focusCell(row, QueueView::No);
        return;
    }
    // The second editor: it starts with the cell's number and takes the number when left,
    // without the buttons showing again.
    secondEditor_ = true;
    // The field is read as a double, so it is rounded rather than cut: 12.0 gives 12.
    const int code = static_cast<int>(std::lround(queues_.queue().row(p, row).number("CODE")));
    view->editNumber(row, code);
    secondEditor_ = false;
}

void ReturnCommands::pressReturn()
{
    // One box at a time: a second press, of either button, is ignored until mol_name is empty
    // again.
    if (state_.mol_name)
        return;
    hide();
    // No answer is taken from prepareReturn, so the number editor opens whenever the step returns;
    // the mortar path waits for a yes.
    auto* box = new ReturnTripBox(screen_, [this](double returned) {
        errors_.runStep(QStringLiteral("hoy"), [&] { returns_.prepareReturn(returned); });
        editNumberAgain(true);
    });
    // Set before show() and setFocus(), so that a callback they set off already finds the box.
    state_.mol_name = box;
    box->show();
    box->findChild<QWidget*>(QStringLiteral("Text1"))->setFocus(Qt::OtherFocusReason);
}

void ReturnCommands::pressMortar()
{
    if (state_.mol_name)
        return;
    hide();
    MortarBox::Work work;
    work.status = status_;
    work.ratioLeft = [this](QChar ratio) { mortarRatioLeft(ratio); };
    work.lookAt = [this](const QString& digit) { openMixDesigns(digit); };
    work.cancelled = [this] { editNumberAgain(false); };
    work.confirmed = [this](double volume, QChar ratio, const QString& name, const QString& code) {
        // Starts as false, so a step that ends before the assignment counts as refused.
        bool prepared = false;
        errors_.runStep(QStringLiteral("mol"),
                        [&] { prepared = returns_.prepareMortar(volume, ratio, ReturnTrips::MortarMix{name, code}); });
        // A refused addition leaves its status text and the queue as they were.
        if (prepared)
            editNumberAgain(true);
    };
    auto* box = new MortarBox(screen_, state_, std::move(work));
    state_.mol_name = box;
    box->show();
    box->findChild<QWidget*>(QStringLiteral("Text1"))->setFocus(Qt::OtherFocusReason);
}

void ReturnCommands::openReturnIssue()
{
    // Record numbers start at 1, so a so_pos of 0 or less reads record 1.
    const dbf::Record ticket =
        workspace_.area(tables::area::CHUL_SONG).table().read(static_cast<std::uint32_t>(std::max(state_.so_pos, 1)));
    ReturnIssueBox::Work work;
    work.status = status_;
    work.issue = [this](int target, const QString& time, int digit) {
        // False keeps the issue box open, also when the step ends without a result.
        bool issued = false;
        errors_.runStep(QStringLiteral("hoycar"), [&] { issued = returns_.issueReturnTrip(target, time, digit); });
        return issued;
    };
    auto* box = new ReturnIssueBox(screen_, ticket, std::move(work));
    box->show();
    box->findChild<QWidget*>(QStringLiteral("Text11"))->setFocus(Qt::OtherFocusReason);
}

void ReturnCommands::mortarRatioLeft(QChar ratio)
{
    // The cast gives null when mol_name is empty or holds the return-trip box; the late call then
    // has nothing to fill.
    auto* box = qobject_cast<MortarBox*>(state_.mol_name.data());
    if (!box)
        return;
    // A null ratio skips the lookup. A ratio with a design fills the box at once; both other cases
    // fall through to the mix design form with nothing to look for.
    if (!ratio.isNull())
        if (const auto mix = returns_.mortarDesign(ratio)) {
            box->showMix(mix->name, mix->code);
            return;
        }
    openMixDesigns(QString());
}

void ReturnCommands::openMixDesigns(const QString& lookCode)
{
    // The box itself is passed as the receiver, so the pick goes to the mortar box and not to the
    // screen.
    if (auto* box = qobject_cast<MortarBox*>(state_.mol_name.data()))
        screens_.openMasterForm(box, {MasterKind::MixDesigns, MasterFormOpening::Way::Pick, lookCode, 1});
}

} // namespace mixyard

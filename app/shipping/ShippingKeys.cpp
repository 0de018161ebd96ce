/*
 * Turns keys, clicks and focus changes on the shipping window into queue actions. Key checks run
 * through the error handler, and a click first records plant and row in the shared state, from
 * which click_chk works out the status and the cell to focus. One event filter serves the row
 * selectors, the input buttons, the batch volume boxes, the truck list caption and a pending panel
 * letter test. The selectors depend on properties kept on the widgets: their caption and whether
 * an arrow key came last.
 */
#include "ShippingWindow.h"
#include "ShippingWindowParts.h"

#include "program/ErrorHandler.h"
#include "day/Plant.h"
#include "day/QueueStatus.h"
#include "day/QueueTexts.h"
#include "ShippingQueues.h"
#include "day/ShippingTexts.h"
#include "handoff/ScreenOpener.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace mixyard {

namespace t = texts::shipping;
using namespace shipping_window;

bool ShippingWindow::key_chk(const QString& context, int key)
{
    bool command = false;
    // A step that fails before its result is assigned leaves command false, so the key counts as
    // no command.
    errors_.runStep(QStringLiteral("key_chk"), [&] { command = keys_.key_chk(context, key); });
    return command;
}

bool ShippingWindow::key_chk(int key)
{
    return key_chk(QStringLiteral("입력"), key);
}

void ShippingWindow::click_chk()
{
    errors_.runStep(QStringLiteral("click_chk"), [this] {
        colourQueues();
        // Plant and row are not passed in but read from the shared state, so both must be set
        // before this call, as queueClicked does.
        const QueueRowState row = mixyard::click_chk(workspace_, state_);
        // The number cell first: its own status text gives way to the row's state.
        if (row.focusNumberColumn)
            if (QueueView* view = queues_->view(row.plant))
                view->focusCell(row.row, QueueView::No);
        if (row.status)
            setStatus(*row.status);
    });
}

void ShippingWindow::queueClicked(int plantNumber, int row)
{
    const Plant& p = plant(plantNumber);
    selectPlant(state_, plantNumber);
    state_.*p.currentRow = row;
    click_chk();
}

void ShippingWindow::buildRowSelector(QComboBox* selector, QLabel* caption)
{
    // eventFilter reads this property back to turn the right caption bold while its selector has
    // the focus.
    selector->setProperty("caption", QVariant::fromValue<QObject*>(caption));
    selector->installEventFilter(this);
}

void ShippingWindow::actOnSelector(QComboBox* selector, bool deletes)
{
    // The question box of the selector takes the focus from it: that is no second choice.
    if (selectorActing_)
        return;
    selectorActing_ = true;
    // Text that is no number, empty text included, becomes 0 and is passed on as 0.
    const int digit = selector->currentText().toInt();
    errors_.runStep(QLatin1String(deletes ? "mda_Cbo" : "Combo1"), [&] {
        if (deletes)
            queues_->queue().deleteBySelector(digit);
        else
            queues_->queue().issueBySelector(digit);
    });
    colourQueues();
    selectorActing_ = false;
}

void ShippingWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        askToEnd(false);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool ShippingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A modifier pressed alone does not answer the test: for Shift+A the Shift is let through and
    // the A is taken.
    if (letterTestPending_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
            return false;
        // Flag and filter go before the test runs, so a key pressed while it is running is not
        // taken as a second answer.
        letterTestPending_ = false;
        qApp->removeEventFilter(this);
        errors_.runStep(QStringLiteral("panel letter test"), [&] { queues_->panelMessages().letterTest(key); });
        return true;
    }
    // A filter on the application gets the real receiver in watched, so this matches only events
    // sent to the application object itself.
    if (watched == qApp)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Leaving an input button with Left or Up goes to the schedule's restore check box.
        const QString name = watched->objectName();
        if ((name == QLatin1String("Command2") || name == QLatin1String("Command3")) &&
            (key == Qt::Key_Left || key == Qt::Key_Up)) {
            if (auto* check5 = findChild<QCheckBox*>(QStringLiteral("Check5")))
                check5->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Each key overwrites the mark, so the last one before the focus leaves decides: 3 then
        // Tab acts on 3, while leaving with Right after the 3 does nothing.
        if (auto* selector = qobject_cast<QComboBox*>(watched); selector && (selector == rowDelete_ || selector == manualIssue_))
            selector->setProperty("leftWithArrow", key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                                                       key == Qt::Key_Down);
    } else if (auto* selector = qobject_cast<QComboBox*>(watched);
               selector && (selector == rowDelete_ || selector == manualIssue_) &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                event->type() == QEvent::MouseButtonDblClick)) {
        const bool deletes = selector == rowDelete_;
        auto* caption = qobject_cast<QLabel*>(selector->property("caption").value<QObject*>());
        if (event->type() == QEvent::FocusIn) {
            setStatus(QString::fromUtf8(texts::queue::selectorStatus));
            selector->setProperty("leftWithArrow", false);
            if (caption) {
                QFont f = caption->font();
                f.setBold(true);
                caption->setFont(f);
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (caption) {
                QFont f = caption->font();
                f.setBold(false);
                caption->setFont(f);
            }
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening a drop-down list or switching to another window also takes the focus away,
            // but the operator has not finished choosing then.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !selector->property("leftWithArrow").toBool())
                actOnSelector(selector, deletes);
        } else {
            // A double click acts at once; a FocusOut that arrives during the action finds
            // selectorActing_ set and does nothing more.
            actOnSelector(selector, deletes);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == truckListCaption_) {
        // The truck form to keep the trucks (head 10, pick mode).
        errors_.runStep(QStringLiteral("truckListCaption"), [this] {
            screens_.openMasterForm(this, {MasterKind::Trucks, MasterFormOpening::Way::TruckList});
        });
        return true;
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the batch volume of either plant puts the focus back on the schedule grid.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QString name = watched->objectName();
        // With the focus already on grid3_ there is nothing to bring back.
        if ((name == QLatin1String("Text6") || name == QLatin1String("Text7")) &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != grid3_)
            focusToSchedule_->start(); // once, however many boxes the focus passes on its way
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mixyard

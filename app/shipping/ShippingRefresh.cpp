/*
 * Keeps what the shipping window shows in step with the tables and the settings. refreshShared
 * asks the workspace which shared tables changed and passes each change to the queue, the schedule
 * or the setting boxes it concerns. The same helpers serve changes made in the window itself, such
 * as a setting typed into a box or a plant being linked to its panel. The schedule and the truck
 * model may be null and are tested before use.
 */
#include "ShippingWindow.h"
#include "ShippingWindowParts.h"

#include "program/ErrorHandler.h"
#include "day/Plant.h"
#include "ScheduleGrid.h"
#include "ShippingQueues.h"
#include "day/ShippingTexts.h"
#include "LineEditText.h"
#include "grid/WorkAreaModel.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mixyard {

namespace t = texts::shipping;
using namespace shipping_window;

QString ShippingWindow::statusText() const
{
    return text8_->text();
}

void ShippingWindow::setStatus(const QString& text)
{
    text8_->setText(text);
}

void ShippingWindow::tot_yejung()
{
    errors_.runStep(QStringLiteral("tot_yejung"), [this] {
        totals_ = mixyard::tot_yejung(workspace_, state_);
        showTotals();
        syncScheduleRow();
        update();
    });
}

void ShippingWindow::showTotals()
{
    const DayTotals& v = totals_;
    // The values stand in the order of totalBoxes_, which must hold no more than these eight.
    const QString values[] = {formatVolume(v.scheduled), formatVolume(v.shipped),  formatVolume(v.remaining),
                              formatCount(v.trucks),     formatVolume(v.shipped1), formatVolume(v.shipped2),
                              formatCount(v.trips1),     formatCount(v.trips2)};
    for (std::size_t i = 0; i < totalBoxes_.size(); ++i)
        totalBoxes_[i]->setText(values[i]);
}

void ShippingWindow::colourQueues()
{
    queues_->colour();
}

WorkAreaModel* ShippingWindow::queueModel(int plant) const
{
    const QueueView* view = queues_->view(plant);
    return view ? view->model() : nullptr;
}

void ShippingWindow::showIssueMode(int plantNumber)
{
    // plantNumber must be 1 or 2; plant 1 uses element 0.
    QLabel* mode = issueModes_[static_cast<std::size_t>(plantNumber - 1)];
    const bool linked = plant(plantNumber).isLinked(state_);
    mode->setText(u(linked ? t::issueAutomatic : t::issueManual));
    QPalette palette = mode->palette();
    palette.setColor(QPalette::WindowText, linked ? automaticIssueColour : manualIssueColour);
    mode->setPalette(palette);
}

void ShippingWindow::setPanelLinked(int plantNumber, bool linked)
{
    state_.*plant(plantNumber).linked = linked ? 1 : 0;
    showIssueMode(plantNumber);
}

void ShippingWindow::storeSetting(QLineEdit* box)
{
    const SettingField* field = basicSettingField(box->objectName());
    // Only text the operator changed is stored. Text put in by setText does not count as modified,
    // so leaving an untouched box writes nothing.
    if (!field || !box->isModified() || !workspace_.isOpen(tables::area::HOCHING))
        return;
    const QString typed = box->text();
    if (const auto why = settingLimit(*field).refusal(typed))
        setStatus(*why); // not stored: the box shows the stored value again
    else
        errors_.runStep(QStringLiteral("store HOCHING.") + QString::fromUtf8(field->field),
                        [&] { settings_.store(*field, typed); });
    // The box shows what the record now holds: the value stored, or the old one after a failure.
    errors_.runStep(QStringLiteral("read HOCHING.") + QString::fromUtf8(field->field),
                    [&] { box->setText(settings_.text(*field)); });
    // setText clears this flag by itself. The line matters when the read failed before setText
    // ran: the same text is then not stored again the next time the box is left.
    box->setModified(false);
}

void ShippingWindow::refreshSettingBoxes()
{
    for (QLineEdit* box : settingBoxes_) {
        // An edit in progress is the operator's; it is stored when the box is left.
        if (box->hasFocus() && box->isModified())
            continue;
        if (const SettingField* field = basicSettingField(box->objectName()))
            box->setText(settings_.text(*field));
    }
}

void ShippingWindow::toggleTruckList()
{
    truckListEnlarged_ = !truckListEnlarged_;
    QRect r = grid2_->geometry();
    // The height is worked out from the constants, not from the present height, so repeated
    // toggling does not add up.
    r.setHeight(truckListHeight + (truckListEnlarged_ ? truckListGrowth : 0));
    grid2_->setGeometry(r);
    // The enlarged grid may cover its neighbours, so it is put on top of them.
    grid2_->raise();
    command9_->setText(u(truckListEnlarged_ ? t::shrink : t::enlarge));
}

void ShippingWindow::markTruckColumn(int column)
{
    markedTruckColumn_ = column;
    if (!truckModel_)
        return;
    // Both headers are set each time, so that the old mark goes; a column other than 0 or 1 marks
    // neither.
    for (int c = 0; c < 2; ++c)
        truckModel_->setHeaderStyle(c, {std::nullopt, c == column ? truckMarkedHeader : truckUnmarkedHeader, c == column});
    truckModel_->restyle();
}

void ShippingWindow::rebuildTruckList()
{
    // Reloads the list and then selects the truck whose number is in ccno, if the list has it.
    showTruckOfTicket(state_.ccno);
}

void ShippingWindow::syncScheduleRow()
{
    if (schedule_)
        schedule_->showRecpos();
}

WorkAreaModel* ShippingWindow::scheduleModel() const { return schedule_ ? schedule_->model() : nullptr; }

void ShippingWindow::setBoxText(const QString& objectName, const QString& text)
{
    // A name that matches no box raises an error, so a mistyped name does not pass unnoticed.
    if (!setLineEditText(*this, objectName, text))
        throw ProgramError(t::noSuchBox + objectName.toStdString(), "setBoxText");
}

void ShippingWindow::refreshShared()
{
    // The error box of a failing refresh runs its own event loop, in which this timer goes on
    // firing: one refresh at a time.
    if (refreshing_)
        return;
    refreshing_ = true;
    // refreshing_ is cleared only once runStep returns, so this relies on the step's errors being
    // handled inside it; otherwise later refreshes would be skipped.
    errors_.runStep(QStringLiteral("refresh the shared tables"), [this] {
        bool totalsChanged = false;
        for (const int area : workspace_.refreshShared()) {
            switch (area) {
            case tables::area::CH_IP1:
            case tables::area::CH_IP2:
                queues_->refresh(area == tables::area::CH_IP1 ? 1 : 2);
                break;
            case tables::area::CHUL_YEJUNG:
                if (schedule_)
                    schedule_->reload();
                totalsChanged = true;
                break;
            case tables::area::CHUL_SONG:
                totalsChanged = true;
                break;
            case tables::area::HOCHING:
                refreshSettingBoxes();
                break;
            default:
                break;
            }
        }
        // Done after the loop, so that changes to both CHUL_YEJUNG and CHUL_SONG in one pass lead
        // to one computation, made on the reloaded schedule.
        if (totalsChanged) {
            totals_ = mixyard::tot_yejung(workspace_, state_);
            showTotals();
            syncScheduleRow();
        }
    });
    refreshing_ = false;
}

} // namespace mixyard

/*
 * Opens the neighbouring screens of the shipping window and brings their results back into it. The
 * free issue screen gets callbacks that reload the schedule, recompute the totals and refresh the
 * setting boxes. The site and truck views share one pointer, so a newly opened view takes the
 * place of the one held before. Records picked elsewhere come back by work area and go to the
 * schedule or to a queue.
 */
#include "ShippingWindow.h"
#include "ShippingWindowParts.h"

#include "program/ErrorHandler.h"
#include "program/ProgramState.h"
#include "ScheduleGrid.h"
#include "ShippingQueues.h"
#include "day/ShippingTexts.h"
#include "SiteTrucksView.h"
#include "TruckSitesView.h"
#include "grid/WorkAreaModel.h"
#include "handoff/ScreenOpener.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QMenuBar>

namespace mixyard {

namespace t = texts::shipping;
using namespace shipping_window;

void ShippingWindow::openFreeIssue(bool correction)
{
    // A correction is opened over the ticket management screen, a free issue over this one.
    QWidget* caller = correction ? state_.sujung_name.data() : this;
    screens_.openFreeIssue(caller, correction,
                           {*printer_, [this](const QString& text) { setStatus(text); },
                            [this] {
                                // The corrected ticket's order is the schedule's current record now.
                                if (schedule_) {
                                    // Reload first, so that showRecpos works on the corrected
                                    // list; the totals follow even when there is no schedule.
                                    schedule_->reload();
                                    schedule_->showRecpos();
                                }
                                tot_yejung();
                            },
                            [this](bool shown) { menuBar()->setVisible(shown); },
                            [this] {
                                // The shipper's name may have changed in the settings record.
                                errors_.runStep(QStringLiteral("tepo_song closed"),
                                                [this] { refreshSettingBoxes(); });
                            },
                            this});
}

// The list is reloaded even for a blank number, which then selects nothing. Both sides are
// trimmed, so " 12 " finds a stored "12  "; the first match wins, and without a match no row is
// chosen here.
void ShippingWindow::showTruckOfTicket(const QString& truck)
{
    if (!truckModel_)
        return;
    truckModel_->reload();
    const QString wanted = truck.trimmed();
    if (wanted.isEmpty())
        return;
    for (int row = 0; row < truckModel_->rowCount(); ++row) {
        if (QString::fromStdString(truckModel_->record(row).text("CNO")).trimmed() == wanted) {
            grid2_->setCurrentIndex(truckModel_->index(row, 0));
            return;
        }
    }
}

void ShippingWindow::openTruckSites(int row)
{
    if (!truckModel_ || row < 0 || row >= truckModel_->rowCount())
        return;
    grid2_->setCurrentIndex(truckModel_->index(row, 0));
    const dbf::Record& truck = truckModel_->record(row);
    // A view that does not open yields null, and the one already held stays.
    if (auto view = TruckSitesView::open(this, {workspace_, state_, errors_}, QString::fromStdString(truck.text("CNO")),
                                         QString::fromStdString(truck.text("NAME"))))
        truckView_ = std::move(view);
}

TruckView* ShippingWindow::truckView() const { return qobject_cast<TruckView*>(state_.cdis_name.data()); }

void ShippingWindow::openSiteTrucks(std::uint32_t order)
{
    if (auto view = SiteTrucksView::open(this, {workspace_, state_, errors_}, order))
        truckView_ = std::move(view);
}

// CH_IP1 leads to the queue of plant 1 and CH_IP2 to that of plant 2. Only the schedule uses the
// record number; a queue is just reloaded.
void ShippingWindow::recordPicked(int area, std::uint32_t recno)
{
    if (area == tables::area::CHUL_YEJUNG && schedule_)
        schedule_->orderPicked(recno);
    else if (area == tables::area::CH_IP1 || area == tables::area::CH_IP2)
        if (QueueView* view = queues_->view(area == tables::area::CH_IP1 ? 1 : 2))
            view->reload();
}

} // namespace mixyard

/*
 * Shows the tickets of one truck and lets the operator switch to another truck without reopening
 * the view. open() loads the first truck through showTruck(); Enter in a search box runs search(),
 * which looks the truck up in the master table and passes a hit to showTruck() as well. Count,
 * truck text and list change together, so they describe the same truck.
 */
#include "TruckSitesView.h"

#include "program/ErrorHandler.h"
#include "day/TruckList.h"
#include "day/TruckViewTexts.h"
#include "grid/WorkAreaModel.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace mixyard {

namespace t = texts::truckView;

namespace {

std::vector<GridColumn> columns()
{
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    return {{u(t::colCustomer), "SAHO"},
            {u(t::colSite), "HYUN"},
            {u(t::colTime), "TIME"},
            {u(t::colMix), "BHAP"},
            {u(t::colVolume), "LUBE", "99.99"},
            {u(t::colPlant), "BNO"},
            {u(t::colState), "CHEK_CONT"}};
}

} // namespace

std::unique_ptr<TruckSitesView> TruckSitesView::open(QWidget* caller, TruckViewContext context, const QString& cno,
                                                     const QString& driver)
{
    // Tested before anything is built, so a refused call creates no widget.
    if (!mayOpen(context.state))
        return {};
    std::unique_ptr<TruckSitesView> view(new TruckSitesView(caller, context));
    const bool shown = view->showLoaded(QStringLiteral("car_disp1 Load"), [&] { view->showTruck(cno, driver); });
    return shown ? std::move(view) : nullptr;
}

TruckSitesView::TruckSitesView(QWidget* caller, TruckViewContext context)
    : TruckView(caller, context, QStringLiteral("car_disp1"), QString::fromUtf8(t::truckSitesHeading), columns())
{
    auto* row = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("Label2"));
    truck_ = new QLabel(this);
    truck_->setObjectName(QStringLiteral("Label3"));
    row->addWidget(count_);
    row->addWidget(truck_, 1);
    const std::pair<const char*, const char*> boxes[] = {{"Text1", t::numberSearchTip}, {"Text2", t::nameSearchTip}};
    for (const auto& [name, tip] : boxes) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(QString::fromUtf8(tip));
        // Worked out once and captured, so one handler serves both boxes: Text2 searches by driver
        // name, Text1 by number.
        const bool byName = box->objectName() == QLatin1String("Text2");
        connect(box, &QLineEdit::returnPressed, this, [this, box, byName] {
            c_.errors.runStep(box->objectName() + QStringLiteral(" KeyPress"), [&] { search(box->text(), byName); });
        });
        row->addWidget(box);
    }
    fields()->addLayout(row);
}

void TruckSitesView::showTruck(const QString& cno, const QString& driver)
{
    std::vector<dbf::Record> tickets = truckTickets(c_.workspace.area(tables::area::CHUL_SONG), cno);
    // Both texts are set before the tickets are moved into the list, since `tickets` must not be
    // relied on afterwards.
    count_->setText(tickets.empty() ? QString() : tripCountText(tickets.size()));
    // The namespace is needed here: inside the class, plain truckText means the member without
    // arguments.
    truck_->setText(tickets.empty() ? QString() : mixyard::truckText(cno, driver));
    showTickets(std::move(tickets));
}

void TruckSitesView::search(const QString& part, bool byName)
{
    const auto found = findTruck(c_.workspace.area(tables::area::IM_CAR), part, byName);
    if (found) {
        // With no tickets showTruck() blanks both texts, so the empty case below has to set them
        // after this call, not before it.
        showTruck(found->cno, found->name);
        // A truck found without tickets today still says which truck it is.
        if (model()->rowCount() == 0) {
            count_->setText(tripCountText(0));
            truck_->setText(mixyard::truckText(found->cno, found->name));
        }
    } else {
        count_->clear();
        truck_->clear();
        showTickets({});
    }
    // Reached after a hit and a miss alike, so the focus moves from the search box to the list
    // either way.
    grid()->setFocus();
}

QString TruckSitesView::countText() const
{
    return count_->text();
}
QString TruckSitesView::truckText() const
{
    return truck_->text();
}

} // namespace mixyard

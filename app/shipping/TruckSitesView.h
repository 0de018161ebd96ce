#pragma once

#include "TruckView.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace mixyard {

// car_disp1, "차량별 현장 현황": every ticket of one truck of the day, whatever its mark (deleted
// ones too), by time; above the list "총 n 회" and the truck as "1021호(김철수)". Two search boxes
// find another truck in the truck master table, by a part of its number (Text1) or of its
// driver's name (Text2), and show its tickets.
class TruckSitesView : public TruckView {
    Q_OBJECT
public:
    // Opens the view of truck `cno` with the driver name the caller shows; nothing while another
    // truck view is open.
    static std::unique_ptr<TruckSitesView> open(QWidget* caller, TruckViewContext context, const QString& cno,
                                                const QString& driver);

    // Shows the tickets of this truck: with none, the list and both texts stay empty.
    void showTruck(const QString& cno, const QString& driver);
    // Enter in a search box: the first truck in truck-number order whose number (or driver name)
    // contains `part`, with "총 0 회" when it has no tickets today; none found empties the view.
    void search(const QString& part, bool byName);

    QString countText() const;
    QString truckText() const;

private:
    TruckSitesView(QWidget* caller, TruckViewContext context);

    QLabel* count_ = nullptr;
    QLabel* truck_ = nullptr;
};

} // namespace mixyard

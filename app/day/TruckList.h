#pragma once

#include "dbf/Record.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tables {
class WorkArea;
class Workspace;
}

namespace mixyard {

// The truck list's rows (myResult1): truck number CNO, driver NAME and the trip count 회전수,
// the number of the truck's tickets of the day that are not marked deleted (CHEK other than 1;
// returned and corrected tickets are trips). One row per truck number, in truck-number order;
// the driver is the one on the truck's latest ticket. A ticket record with the deletion mark
// never counts, as in the totals. Rows are numbered 1, 2, ... in that order.
std::vector<dbf::Record> truckTrips(tables::WorkArea& tickets);

// The layout of those rows.
std::shared_ptr<const dbf::Schema> truckListSchema(const dbf::Schema& tickets);

// The one walk over the day's tickets that the truck list and both truck views use: the ticket
// records that `keep` takes (records with the deletion mark never), in file order.
std::vector<dbf::Record> dayTickets(tables::WorkArea& tickets, const std::function<bool(const dbf::RecordView&)>& keep);

// The site's trucks view (myResult): every ticket of order `code`, whatever its mark, by TIME.
std::vector<dbf::Record> orderTickets(tables::WorkArea& tickets, int code);
// The truck's sites view (CAR_myResult1): every ticket of truck `cno`, whatever its mark, by TIME.
std::vector<dbf::Record> truckTickets(tables::WorkArea& tickets, const QString& cno);
// Above the truck's sites view: "총 " + count + " 회", and the truck as number + "호(" + driver + ")".
QString tripCountText(std::size_t tickets);
QString truckText(const QString& cno, const QString& driver);

// A truck of the truck master table (IM_CAR).
struct TruckEntry {
    QString cno;
    QString name;
};
// The first truck in truck-number order whose number (or, with `byName`, driver name) contains
// `part`; nothing for an empty `part` or no match. The master's own order and position stay.
std::optional<TruckEntry> findTruck(tables::WorkArea& trucks, const QString& part, bool byName);

// The truck list re-sorted by a clicked header: driver name (truck number within a name), or
// back to truck-number order. Rows are numbered 1, 2, ... again.
void sortTruckTrips(std::vector<dbf::Record>& rows, bool byDriver);
// The truck master table in truck-number (T_CODE) or driver-name (T_NAME) order, on the truck
// it was on.
void orderTruckMaster(tables::Workspace& workspace, bool byDriver);

} // namespace mixyard

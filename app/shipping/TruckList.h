#pragma once

#include "dbf/Record.h"

#include <memory>
#include <vector>

namespace tables {
class WorkArea;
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

} // namespace mixyard

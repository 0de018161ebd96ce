#pragma once

#include "Finding.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace dbf {
class Table;
}

namespace tables {

// What a day's tickets ship for one order: the volume (LUBE) and the loads of its tickets whose
// CHEK is neither 1 (deleted) nor 5 (returned).
struct Shipped {
    double volume = 0.0;
    int loads = 0;
};

// An order of the day's schedule whose CH / NUGE differ from its shipped tickets.
struct OrderMismatch {
    std::uint32_t recno = 0;
    int code = 0;
    double ch = 0.0;
    int nuge = 0;
    Shipped shipped;
};

// Ticket numbers (CONO) that more than one ticket of the day's file carries; records with the
// deletion mark are not tickets any more and are left out.
std::vector<Finding> checkTicketNumbers(dbf::Table& tickets);

// The shipped totals of each order number over a day's tickets.
std::map<int, Shipped> shippedByOrder(dbf::Table& tickets);

// The orders of the schedule whose totals disagree with the tickets. Tickets book the first
// order with their number; a later order with the same number ships nothing.
std::vector<OrderMismatch> orderMismatches(dbf::Table& schedule, dbf::Table& tickets);
std::vector<Finding> checkOrderTotals(dbf::Table& schedule, dbf::Table& tickets);

// The order numbers of the schedule (records with the deletion mark left out).
std::set<int> orderNumbers(dbf::Table& schedule);

// Queue rows (CODE other than 0) that name an order the schedule lacks.
std::vector<Finding> checkQueueRows(dbf::Table& queue, const std::set<int>& orders);

} // namespace tables

#pragma once

#include "dbf/Table.h"

#include <cstdint>
#include <functional>

namespace mixyard {

// The number the next ticket of the day gets: the CONO of the last record of the ticket file that
// carries no deletion mark, plus 1; 1 when there is none. The file is read backwards from its end,
// so a long day costs no more than a short one. A number carried by a record that a repair kept
// in a side file beside the file (see dbf::Table::scanKept) is never given again either.
int nextTicketNumber(dbf::Table& tickets);

// Appends the ticket that `make` fills in with the next number, under one hold of the ticket
// file's header lock: no other workstation appends between taking the number and writing the
// ticket, so every number of the day is taken once. `make` runs inside the hold and gets a blank
// ticket record with CONO already set. `afterwards` (when given) runs in the same hold once the
// ticket is written, with its record number: what stands or falls with the ticket, such as
// booking the load on its order; when it throws, the ticket is taken back. Returns the new
// ticket's record number.
std::uint32_t appendNumberedTicket(dbf::Table& tickets, const std::function<void(dbf::Record& ticket)>& make,
                                   const std::function<void(std::uint32_t recno)>& afterwards = {});

} // namespace mixyard

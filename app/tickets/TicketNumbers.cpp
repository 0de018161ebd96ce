/*
 * Takes a ticket's number inside the append itself, so number and record belong to one step.
 */
#include "TicketNumbers.h"

#include <cmath>

namespace mixyard {

int nextTicketNumber(dbf::Table& tickets)
{
    for (std::uint32_t recno = tickets.refreshCount(); recno > 0; --recno) {
        const dbf::Record r = tickets.read(recno);
        // If ticket 42 at the end is marked deleted, 41 counts and 42 is given again.
        if (!r.deleted())
            return static_cast<int>(std::lround(r.number("CONO"))) + 1;
    }
    return 1;
}

std::uint32_t appendNumberedTicket(dbf::Table& tickets, const std::function<void(dbf::Record& ticket)>& make)
{
    return tickets.appendWith([&make](dbf::Table& t) {
        dbf::Record ticket = t.blank();
        ticket.setNumber("CONO", nextTicketNumber(t));
        make(ticket);
        return ticket;
    });
}

} // namespace mixyard

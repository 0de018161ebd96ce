#include "TicketNumbers.h"

#include <algorithm>
#include <cmath>

namespace mixyard {

int nextTicketNumber(dbf::Table& tickets)
{
    int next = 1;
    for (std::uint32_t recno = tickets.refreshCount(); recno > 0; --recno) {
        const dbf::Record r = tickets.read(recno);
        if (!r.deleted()) {
            next = static_cast<int>(std::lround(r.number("CONO"))) + 1;
            break;
        }
    }
    // What repairs cut from the file may carry a number already printed on a ticket.
    const int cono = tickets.schema().require("CONO");
    const std::size_t conoEnd = tickets.schema().offset(cono) + tickets.schema().field(cono).length;
    tickets.scanKept([&](const dbf::RecordView& r, std::size_t present) {
        if (r.deleted() || present < conoEnd)
            return;
        try {
            next = std::max(next, static_cast<int>(std::lround(r.number(cono))) + 1);
        } catch (const dbf::Error&) {
            // bytes that were never a number: no ticket number either
        }
    });
    return next;
}

std::uint32_t appendNumberedTicket(dbf::Table& tickets, const std::function<void(dbf::Record& ticket)>& make,
                                   const std::function<void(std::uint32_t recno)>& afterwards)
{
    return tickets.appendWith(
        [&make](dbf::Table& t) {
            dbf::Record ticket = t.blank();
            ticket.setNumber("CONO", nextTicketNumber(t));
            make(ticket);
            return ticket;
        },
        afterwards);
}

} // namespace mixyard

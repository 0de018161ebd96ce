/*
 * Writes a corrected ticket from the print buffer back into the day's tables. The schedule is
 * settled first, because both stored copies of the ticket must carry the code of the order they
 * end up on.
 */
#include "CorrectionWriteBack.h"

#include "day/OrderBooking.h"
#include "program/ProgramState.h"
#include "RecordCopy.h"
#include "day/Schedule.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <cmath>

namespace mixyard {

namespace area = tables::area;

namespace {

bool counts(const dbf::Record& ticket)
{
    const long chek = std::lround(ticket.number("CHEK"));
    return chek != 1 && chek != 5;
}

} // namespace

std::uint32_t CorrectionWriteBack::run()
{
    const dbf::Record buffer = workspace_.area(area::SONG3_PRT).table().read(1);
    const auto recno = static_cast<std::uint32_t>(state_.so_pos);
    dbf::Table& tickets = workspace_.area(area::CHUL_SONG).table();
    const dbf::Record stored = tickets.read(recno);

    OrderBooking orders(workspace_);
    // Correcting 6.0 to 7.5 on the same order takes off 6.0 and one truck here and books 7.5 and
    // one truck below: a net 1.5 and no extra truck.
    if (counts(stored))
        orders.book(static_cast<int>(std::lround(buffer.number("CODE"))), -stored.number("LUBE"), -1);

    // A buffer that does not count books zeros, yet the ticket is still given an order.
    const double volume = counts(buffer) ? buffer.number("LUBE") : 0.0;
    const int trucks = counts(buffer) ? 1 : 0;
    std::uint32_t order = targetOrder(buffer.text("SCODE").c_str(), buffer.text("HCODE").c_str(),
                                      buffer.text("BCODE").c_str());
    tables::WorkArea& schedule = workspace_.area(area::CHUL_YEJUNG);
    if (order != 0) {
        orders.bookOn(order, volume, trucks);
    } else {
        dbf::Record added = schedule.table().blank();
        copyByName(added, buffer);
        // These values are set after copyByName(), which would otherwise overwrite those whose
        // names the buffer shares.
        added.setNumber("CODE", Schedule(workspace_, state_).highestNumber() + 1);
        added.setNumber("YE", volume);
        added.setNumber("CH", volume);
        added.setNumber("JAN", 0);
        added.setNumber("NUGE", trucks);
        order = schedule.append(added);
    }
    const double code = schedule.table().read(order).number("CODE");

    // Both tables are addressed with the same record number, so they must hold the ticket at the
    // same position.
    for (const int a : {area::CHUL_SONG, area::IM_SONG}) {
        dbf::Table& table = workspace_.area(a).table();
        dbf::Record ticket = table.read(recno);
        copyByName(ticket, buffer);
        ticket.setNumber("CODE", code);
        table.write(ticket);
    }

    state_.recpos = static_cast<int>(order);
    schedule.goTo(order);
    return order;
}

// Returns 0 when no undeleted order matches; record numbers start at 1.
std::uint32_t CorrectionWriteBack::targetOrder(const char* scode, const char* hcode, const char* bcode) const
{
    tables::WorkArea& schedule = workspace_.area(area::CHUL_YEJUNG);
    for (const std::uint32_t recno : schedule.visibleRecords()) {
        const dbf::Record order = schedule.table().read(recno);
        if (!order.deleted() && order.text("SCODE") == scode && order.text("HCODE") == hcode &&
            order.text("BCODE") == bcode)
            return recno;
    }
    return 0;
}

} // namespace mixyard

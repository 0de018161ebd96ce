#include "OrderBooking.h"

#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <cmath>

namespace mixyard {

std::optional<std::uint32_t> OrderBooking::find(int code) const
{
    std::optional<std::uint32_t> found;
    workspace_.area(tables::area::CHUL_YEJUNG).table().scan([&](const dbf::RecordView& r) {
        if (!r.deleted() && std::lround(r.number("CODE")) == code)
            found = r.recno();
        return !found;
    });
    return found;
}

std::optional<std::uint32_t> OrderBooking::book(int code, double volume, int trucks)
{
    const auto order = find(code);
    if (order)
        bookOn(*order, volume, trucks);
    return order;
}

void OrderBooking::bookOn(std::uint32_t recno, double volume, int trucks)
{
    // Read and written in one hold: a load another workstation books on the order at the same
    // moment is added to, never written over.
    workspace_.area(tables::area::CHUL_YEJUNG).table().update(recno, [&](dbf::Record& order) {
        const double shipped = order.number("CH") + volume;
        order.setNumber("CH", shipped);
        order.setNumber("NUGE", order.number("NUGE") + trucks);
        order.setNumber("JAN", order.number("YE") - shipped);
        return true;
    });
}

} // namespace mixyard

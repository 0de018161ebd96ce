/*
 * Cross-checks the records of a day's tickets, schedule and queues. Tickets are summed per order,
 * the sums are matched against the schedule, and a disagreement comes back either as raw numbers,
 * which the repair writes into the schedule, or as a finding with Korean text for the check.
 * Nothing is written here; the scans skip records with the deletion mark. Numbers are rounded to
 * integers before they serve as keys.
 */
#include "DayCheck.h"

#include "dbf/Table.h"

#include <cmath>
#include <cstdio>

namespace tables {
namespace {

// Any other value counts as shipped, 0 included.
bool shippedState(int chek) { return chek != 1 && chek != 5; }

std::string volume(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

} // namespace

std::vector<Finding> checkTicketNumbers(dbf::Table& tickets)
{
    std::vector<Finding> out;
    const int cono = tickets.schema().require("CONO");
    // Holds the record that carried each number first, since emplace leaves an existing entry
    // alone. Number 70 in records 3, 8 and 9 gives two findings, on 8 and 9, both pointing back to
    // 3.
    std::map<long long, std::uint32_t> first;
    tickets.scan([&](const dbf::RecordView& r) {
        if (r.deleted())
            return true;
        const auto n = std::llround(r.number(cono));
        const auto [it, fresh] = first.emplace(n, r.recno());
        if (!fresh)
            out.push_back({FindingKind::DuplicateTicket, tickets.path(), r.recno(),
                           "송장번호 " + std::to_string(n) + "은(는) 레코드 " + std::to_string(it->second) +
                               "번에도 있습니다"});
        return true;
    });
    return out;
}

std::map<int, Shipped> shippedByOrder(dbf::Table& tickets)
{
    std::map<int, Shipped> out;
    const dbf::Schema& s = tickets.schema();
    const int code = s.require("CODE"), lube = s.require("LUBE"), chek = s.require("CHEK");
    tickets.scan([&](const dbf::RecordView& r) {
        if (r.deleted() || !shippedState(static_cast<int>(std::lround(r.number(chek)))))
            return true;
        Shipped& o = out[static_cast<int>(std::lround(r.number(code)))];
        o.volume += r.number(lube);
        ++o.loads;
        return true;
    });
    return out;
}

std::vector<OrderMismatch> orderMismatches(dbf::Table& schedule, dbf::Table& tickets)
{
    const std::map<int, Shipped> shipped = shippedByOrder(tickets);
    const dbf::Schema& s = schedule.schema();
    const int code = s.require("CODE"), ch = s.require("CH"), nuge = s.require("NUGE");
    std::set<int> booked;
    std::vector<OrderMismatch> out;
    schedule.scan([&](const dbf::RecordView& r) {
        if (r.deleted())
            return true;
        OrderMismatch m{r.recno(), static_cast<int>(std::lround(r.number(code))), r.number(ch),
                        static_cast<int>(std::lround(r.number(nuge))), {}};
        // With two orders numbered 3 and tickets of 12.50 in 2 loads, the first is compared with
        // 12.50 / 2 and the second with 0 / 0. An order without tickets is compared with 0 / 0 as
        // well.
        if (booked.insert(m.code).second) {
            if (const auto it = shipped.find(m.code); it != shipped.end())
                m.shipped = it->second;
        }
        // CH may differ by less than half a hundredth, because summed doubles rarely match
        // exactly: 12.50 against 12.503 agrees, 12.50 against 12.51 does not. Loads must be equal.
        if (std::fabs(m.ch - m.shipped.volume) >= 0.005 || m.nuge != m.shipped.loads)
            out.push_back(m);
        return true;
    });
    return out;
}

std::vector<Finding> checkOrderTotals(dbf::Table& schedule, dbf::Table& tickets)
{
    std::vector<Finding> out;
    for (const auto& m : orderMismatches(schedule, tickets))
        out.push_back({FindingKind::OrderTotals, schedule.path(), m.recno,
                       "주문 " + std::to_string(m.code) + "의 CH / NUGE가 " + volume(m.ch) + " / " +
                           std::to_string(m.nuge) + "인데 " + tickets.path().filename().string() + "의 송장으로는 " +
                           volume(m.shipped.volume) + " / " + std::to_string(m.shipped.loads) + "입니다"});
    return out;
}

std::set<int> orderNumbers(dbf::Table& schedule)
{
    std::set<int> out;
    const int code = schedule.schema().require("CODE");
    schedule.scan([&](const dbf::RecordView& r) {
        if (!r.deleted())
            out.insert(static_cast<int>(std::lround(r.number(code))));
        return true;
    });
    return out;
}

std::vector<Finding> checkQueueRows(dbf::Table& queue, const std::set<int>& orders)
{
    std::vector<Finding> out;
    const int code = queue.schema().require("CODE");
    queue.scan([&](const dbf::RecordView& r) {
        const int n = static_cast<int>(std::lround(r.number(code)));
        if (!r.deleted() && n != 0 && !orders.count(n))
            out.push_back({FindingKind::QueueOrder, queue.path(), r.recno(),
                           "주문 " + std::to_string(n) + "이(가) 오늘 예정에 없습니다"});
        return true;
    });
    return out;
}

} // namespace tables

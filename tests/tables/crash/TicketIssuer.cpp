// Issues delivery tickets as the shipping screen does, one for every byte read from stdin, and
// reports each ticket on stdout once it is written: the ticket is appended with the next number,
// taken from the last ticket under the ticket file's header lock, and then, in the same hold, its
// load booked on its order (NUGE + 1, CH + LUBE, JAN = YE - CH).
//
//   ticket_issuer SCHEDULE TICKETS ORDER

#include "dbf/Table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

constexpr double load = 6.0;

std::uint32_t findOrder(dbf::Table& schedule, int code)
{
    for (std::uint32_t recno = 1; recno <= schedule.refreshCount(); ++recno) {
        const dbf::Record r = schedule.read(recno);
        if (!r.deleted() && std::lround(r.number("CODE")) == code)
            return recno;
    }
    throw dbf::Error(schedule.path().string(), "no order " + std::to_string(code));
}

// The number after the last ticket; deleted records are skipped.
int nextNumber(dbf::Table& tickets)
{
    for (std::uint32_t recno = tickets.knownCount(); recno > 0; --recno) {
        const dbf::Record r = tickets.read(recno);
        if (!r.deleted())
            return static_cast<int>(std::lround(r.number("CONO"))) + 1;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: ticket_issuer SCHEDULE TICKETS ORDER\n");
        return 2;
    }
    try {
        dbf::Table schedule = dbf::Table::open(argv[1]);
        dbf::Table tickets = dbf::Table::open(argv[2]);
        const int code = std::atoi(argv[3]);
        const std::uint32_t order = findOrder(schedule, code);
        char request;
        while (::read(STDIN_FILENO, &request, 1) == 1) {
            dbf::Record o = schedule.read(order);
            const double ch = o.number("CH") + load;
            o.setNumber("NUGE", o.number("NUGE") + 1);
            o.setNumber("CH", ch);
            o.setNumber("JAN", o.number("YE") - ch);
            int number = 0;
            tickets.appendWith([&](dbf::Table& t) {
                number = nextNumber(t);
                dbf::Record r = t.blank();
                r.setNumber("CONO", number);
                r.setNumber("CODE", code);
                r.setText("SAHO", o.text("SAHO"));
                r.setDate("DATE", {2026, 12, 22});
                r.setText("TIME", "1015");
                r.setNumber("LUBE", load);
                r.setNumber("NUGE1", o.number("NUGE"));
                r.setNumber("NUGE2", ch);
                r.setText("BNO", "1");
                r.setNumber("CHEK", 0);
                return r;
            }, [&](std::uint32_t) { schedule.write(o); });
            std::printf("%d\n", number);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ticket_issuer: %s\n", e.what());
        return 1;
    }
    return 0;
}

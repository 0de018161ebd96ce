// The next ticket number: the last record's number plus 1, records with the deletion mark
// passed over, read from the end of the file.

#include "TempDir.h"
#include "tables/Catalog.h"
#include "tickets/TicketNumbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Stored {
    double cono;
    bool deleted = false;
};

struct NumberCase {
    const char* name;
    std::vector<Stored> tickets;
    int next;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NextTicketNumber : public testing::TestWithParam<NumberCase> {};

dbf::Table ticketFile(const TempDir& dir)
{
    const auto file = dir.path() / "SO240611.DBF";
    dbf::Table::create(file, tables::catalog::ticketFields());
    return dbf::Table::open(file);
}

TEST_P(NextTicketNumber, IsTheLastLiveNumberPlusOne)
{
    TempDir dir;
    dbf::Table tickets = ticketFile(dir);
    for (const Stored& s : GetParam().tickets) {
        dbf::Record r = tickets.blank();
        r.setNumber("CONO", s.cono);
        r.setDeleted(s.deleted);
        tickets.append(r);
    }
    EXPECT_EQ(mixyard::nextTicketNumber(tickets), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NextTicketNumber,
    testing::Values(NumberCase{"Empty", {}, 1}, NumberCase{"Consecutive", {{1}, {2}, {3}}, 4},
                    // The last record counts, not the highest number (a re-issue may have left a
                    // high one earlier in the file).
                    NumberCase{"LastNotHighest", {{1}, {9}, {3}}, 4},
                    NumberCase{"MarkedAtTheEnd", {{1}, {2}, {40, true}, {41, true}}, 3},
                    NumberCase{"OnlyMarked", {{5, true}, {6, true}}, 1}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// Only the end of the file is read: a damaged number early in a long day does not stop the
// next ticket.
TEST(NextTicketNumber, ReadsOnlyFromTheEnd)
{
    TempDir dir;
    dbf::Table tickets = ticketFile(dir);
    dbf::Record first = tickets.blank();
    first.setRaw(first.schema().require("CONO"), "x1#!");
    tickets.append(first);
    for (int n = 2; n <= 5; ++n) {
        dbf::Record r = tickets.blank();
        r.setNumber("CONO", n);
        tickets.append(r);
    }
    EXPECT_EQ(mixyard::nextTicketNumber(tickets), 6);
}

// The number is taken and the ticket appended in one hold: `make` sees its number and the
// record it fills is the one appended.
TEST(AppendNumberedTicket, AppendsTheFilledTicketWithTheNextNumber)
{
    TempDir dir;
    dbf::Table tickets = ticketFile(dir);
    std::optional<double> seen;
    for (int i = 0; i < 3; ++i) {
        const auto recno = mixyard::appendNumberedTicket(tickets, [&](dbf::Record& t) {
            seen = t.number("CONO");
            t.setText("CNO", "1021");
        });
        EXPECT_EQ(recno, static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(seen, i + 1);
        EXPECT_EQ(tickets.read(recno).number("CONO"), i + 1);
        EXPECT_EQ(tickets.read(recno).text("CNO"), "1021");
    }
}

} // namespace

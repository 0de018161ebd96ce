// The next ticket number: the last record's number plus 1, records with the deletion mark
// passed over, read from the end of the file.

#include "TempDir.h"
#include "tables/Catalog.h"
#include "tickets/TicketNumbers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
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

// What a repair cuts off the end of the ticket file and keeps in side files: a number carried
// there may be printed already and is never given again. Each step damages the end of the file
// (tickets 1 to 3, or what earlier steps left) and repairs it, as `--repair` does.
struct KeptCase {
    const char* name;
    std::vector<std::function<void(std::string& bytes, std::size_t length)>> damages;
    int next;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class NumbersKeptAside : public testing::TestWithParam<KeptCase> {};

TEST_P(NumbersKeptAside, AreNeverGivenAgain)
{
    TempDir dir;
    const auto file = dir.path() / "SO240611.DBF";
    {
        dbf::Table tickets = ticketFile(dir);
        for (int n = 1; n <= 3; ++n) {
            dbf::Record r = tickets.blank();
            r.setNumber("CONO", n);
            tickets.append(r);
        }
    }
    for (const auto& damage : GetParam().damages) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        in.close();
        damage(bytes, dbf::Table::open(file).schema().recordLength());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        dbf::Table::open(file, {.access = dbf::Access::Exclusive, .repair = true});
    }
    dbf::Table tickets = dbf::Table::open(file);
    EXPECT_FALSE(tickets.keptTails().empty());
    EXPECT_EQ(mixyard::nextTicketNumber(tickets), GetParam().next);
}

// Sets the header's count to `count`, one short of the records: what an append stopped before
// its count leaves, the end mark behind it or not.
auto uncounted(std::uint32_t count, bool endMark = true)
{
    return [count, endMark](std::string& b, std::size_t) {
        b[4] = static_cast<char>(count);
        if (!endMark)
            b.pop_back();
    };
}

// A fourth record written over the end mark and cut after `bytes` of it.
auto cutAppend(std::size_t bytes)
{
    return [bytes](std::string& b, std::size_t) {
        b.pop_back();
        std::string fourth(1, ' ');
        fourth += "   4";
        b += fourth.substr(0, bytes);
    };
}

INSTANTIATE_TEST_SUITE_P(
    SideFiles, NumbersKeptAside,
    testing::Values(KeptCase{"UncountedRecord", {uncounted(2)}, 4},
                    KeptCase{"UncountedRecordWithoutEndMark", {uncounted(2, false)}, 4},
                    KeptCase{"CutAppendWithItsWholeNumber", {cutAppend(5)}, 5},
                    // Cut inside the number: no number was written, nothing to keep clear of.
                    KeptCase{"CutAppendInsideItsNumber", {cutAppend(3)}, 4},
                    // Two repairs keep 3 and then 2 aside: the first side file counts as well.
                    KeptCase{"TwoRepairs", {uncounted(2), uncounted(1)}, 4}),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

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

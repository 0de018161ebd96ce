// Four workstations issue 250 tickets each at the same moment on one day's files: every number
// from 1 to 1,000 is taken exactly once and every order's totals are those of its tickets.

#include "app/ShippingDay.h"
#include "day/Plant.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;

// `row` counts from 1 within the plant's own queue, and `order` serves both as the CODE written to
// that queue row and as the record number read back from the schedule.
struct Station {
    int plant;
    int row;
    int order;
    double lube;
    double mollube;
    const char* truck;
};

// Two stations book on each order, so that a booking outside the hold would lose loads.
const Station stations[] = {
    {1, 1, 1, 6.00, 0.00, "1001"},
    {1, 2, 2, 5.50, 0.00, "1002"},
    {2, 1, 1, 4.25, 0.50, "1003"},
    {2, 2, 2, 3.00, 0.00, "1004"},
};
// The checks below write out 1000 and 1 to 1000 as literals, so a new count here, or a fifth
// station, must change them too. At 250 tickets order 1 takes 250 * (6.00 + 4.25) = 2562.5 and
// order 2 takes 2125, both within the 5000 each order starts with.
constexpr int perStation = 250;

// Rebuilt from the tickets alone, so that the schedule's running totals are compared with a
// separate sum.
struct Totals {
    double ch = 0;
    int nuge = 0;
    std::set<int> loadNumbers; // NUGE1 of the order's tickets
    int repeatedLoads = 0;     // tickets whose NUGE1 an earlier ticket of the order has
};

TEST(TicketStorm, FourWorkstationsTakeEveryNumberOnceAndBookEveryLoad)
{
    ShippingDay day;
    day.set(CHUL_YEJUNG, 1, {{"SAHO", std::string("대한건설(주)")}, {"YE", 5000.0}, {"JAN", 5000.0}});
    // Appended as the second record, because the check at the end reads order 2 by record number.
    day.append(CHUL_YEJUNG, {{"CODE", 2.0}, {"SAHO", std::string("한빛토건(주)")}, {"YE", 5000.0}, {"JAN", 5000.0}});
    for (const Station& s : stations) {
        day.set(mixyard::plant(s.plant).queueArea, static_cast<std::uint32_t>(s.row),
                {{"CODE", double(s.order)},
                 {"LUBE", s.lube},
                 {"MOLLUBE", s.mollube},
                 {"TIME", std::string("0930")},
                 {"CNO", std::string(s.truck)},
                 {"BNO", std::string(s.plant == 1 ? "1" : "2")}});
    }

    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Station& s : stations) {
        // Held by pointer since a QProcess can be neither copied nor moved; if an assertion ends
        // the test early, its destructor kills the station still running.
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setReadChannel(QProcess::StandardOutput);
        p->start(QStringLiteral(MIXYARD_TICKET_STORM),
                 {QString::fromStdString(day.dir.path().string()), day.day.toString(Qt::ISODate),
                  QString::number(s.plant), QString::number(s.row), QString::number(perStation)});
        ASSERT_TRUE(p->waitForStarted(60000));
        processes.push_back(std::move(p));
    }
    // All four hold their tables open before any of them issues.
    for (auto& p : processes) {
        // Also ends when a station dies before it is ready: the line read is then not "ready" and
        // the test fails instead of waiting forever.
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(1000);
        ASSERT_EQ(p->readLine().trimmed(), QByteArray("ready"));
    }
    for (auto& p : processes) {
        p->write("g");
        ASSERT_TRUE(p->waitForBytesWritten(60000));
    }
    for (auto& p : processes) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    std::map<int, int> numbers;
    std::map<int, Totals> byOrder;
    std::map<std::string, int> byTruck;
    day.workspace.area(CHUL_SONG).table().scan([&](const dbf::RecordView& t) {
        EXPECT_FALSE(t.deleted());
        ++numbers[static_cast<int>(std::lround(t.number("CONO")))];
        Totals& o = byOrder[static_cast<int>(std::lround(t.number("CODE")))];
        o.ch += t.number("LUBE");
        ++o.nuge;
        // `insert` reports false for a NUGE1 already in the set, which marks two tickets booked as
        // the same load.
        if (!o.loadNumbers.insert(static_cast<int>(std::lround(t.number("NUGE1")))).second)
            ++o.repeatedLoads;
        ++byTruck[t.text("CNO")];
        return true;
    });

    // Stops here on a mismatch. With 1000 different numbers, a lowest of 1 and a highest of 1000
    // leave no room for a gap.
    ASSERT_EQ(numbers.size(), 1000u);
    EXPECT_EQ(numbers.begin()->first, 1);
    EXPECT_EQ(numbers.rbegin()->first, 1000);
    for (const auto& [number, times] : numbers)
        EXPECT_EQ(times, 1) << "ticket number " << number;
    for (const Station& s : stations)
        EXPECT_EQ(byTruck[s.truck], perStation) << s.truck;

    dbf::Table& schedule = day.workspace.area(CHUL_YEJUNG).table();
    for (int order = 1; order <= 2; ++order) {
        const dbf::Record r = schedule.read(static_cast<std::uint32_t>(order));
        const Totals& o = byOrder[order];
        EXPECT_EQ(o.nuge, 2 * perStation);
        EXPECT_EQ(r.number("NUGE"), o.nuge) << "order " << order;
        // The tolerance covers rounding over 500 additions, yet is far below the smallest load,
        // 3.00, so one lost booking still shows.
        EXPECT_NEAR(r.number("CH"), o.ch, 0.001) << "order " << order;
        EXPECT_NEAR(r.number("JAN"), 5000 - o.ch, 0.001) << "order " << order;
        EXPECT_EQ(o.repeatedLoads, 0) << "order " << order;
        // With no repeats, a highest load number equal to the ticket count means the loads run 1
        // to 500 without a hole.
        EXPECT_EQ(*o.loadNumbers.rbegin(), o.nuge);
    }
}

} // namespace

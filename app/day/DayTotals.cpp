/*
 * Adds up trips and volumes from the ticket table and the schedule, and formats the results.
 * Volumes are summed as whole hundredths, which formatVolume() turns back into decimal text. A
 * table that is not open is skipped, so its totals keep their starting values. The schedule pass
 * also updates state.recpos and leaves the work area on that record.
 */
#include "DayTotals.h"

#include "Plant.h"
#include "program/ProgramState.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <cmath>

namespace mixyard {
namespace {

// Rounding each value first keeps binary fractions out of the sums: 0.29 * 100 lies just below 29
// as a double, and cutting it off would give 28.
std::int64_t hundredths(double value) { return std::llround(value * 100.0); }

// Field numbers of a table, looked up once per call rather than once per record.
struct TicketFields {
    int lube, bno, chek;
    explicit TicketFields(const dbf::Schema& s)
        : lube(s.require("LUBE")), bno(s.require("BNO")), chek(s.require("CHEK"))
    {
    }
};

struct ScheduleFields {
    int ye, ch, nuge;
    explicit ScheduleFields(const dbf::Schema& s) : ye(s.require("YE")), ch(s.require("CH")), nuge(s.require("NUGE")) {}
};

} // namespace

DayTotals tot_yejung(tables::Workspace& ws, ProgramState& state)
{
    DayTotals t;

    if (ws.isOpen(tables::area::CHUL_SONG)) {
        dbf::Table& tickets = ws.area(tables::area::CHUL_SONG).table();
        const TicketFields f(tickets.schema());
        tickets.scan([&](const dbf::RecordView& r) {
            if (r.deleted())
                return true;
            // CHEK 1 leaves a ticket out altogether; CHEK 5 counts its trip but not its volume.
            const long chek = std::lround(r.number(f.chek));
            if (chek == 1)
                return true;
            const bool plant1 = plantOfDigit(r.raw(f.bno)) == 1;
            (plant1 ? t.trips1 : t.trips2) += 1;
            if (chek != 5)
                (plant1 ? t.shipped1 : t.shipped2) += hundredths(r.number(f.lube));
            return true;
        });
    }

    if (ws.isOpen(tables::area::CHUL_YEJUNG)) {
        tables::WorkArea& schedule = ws.area(tables::area::CHUL_YEJUNG);
        const std::uint32_t count = schedule.table().refreshCount();
        // A stored position out of range, or an area at its end, sends the area to the bottom.
        // Otherwise the area stays put and recpos follows it: with 3 stored and the area on record
        // 7, recpos becomes 7.
        if (state.recpos < 0 || static_cast<std::uint32_t>(state.recpos) > count || schedule.eof())
            schedule.goBottom();
        state.recpos = static_cast<int>(schedule.recno());

        const ScheduleFields f(schedule.schema());
        const bool showDeleted = ws.showDeleted();
        schedule.table().scan([&](const dbf::RecordView& r) {
            // Unlike deleted tickets, deleted schedule records count while the workspace shows
            // them.
            if (r.deleted() && !showDeleted)
                return true;
            t.scheduled += hundredths(r.number(f.ye));
            t.shipped += hundredths(r.number(f.ch));
            t.trucks += std::llround(r.number(f.nuge));
            return true;
        });
        t.remaining = t.scheduled - t.shipped;
        schedule.goTo(static_cast<std::uint32_t>(state.recpos));
    }
    return t;
}

QString formatVolume(std::int64_t hundredths)
{
    // The sign is split off because -5 / 100 is 0 and would lose it: -5 becomes "-0.05", 1250
    // becomes "12.50".
    const bool negative = hundredths < 0;
    const std::int64_t a = negative ? -hundredths : hundredths;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString formatCount(std::int64_t count) { return QString::number(count); }

} // namespace mixyard

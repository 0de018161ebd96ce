/*
 * Adds up the shipped volume of the month's earlier days, one ticket file after another. The files
 * share one work area, which is closed after each of them, also when reading fails. An unreadable
 * file ends the whole sum with an error, and what was added so far is dropped.
 */
#include "MonthTotals.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "ReportTexts.h"
#include "Shipped.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"

#include <exception>

namespace mixyard::reports {

MonthTotals monthToYesterday(tables::Workspace& workspace, const QDate& day)
{
    MonthTotals totals;
    // The day itself is left out: the 15th sums days 1 to 14, and the 1st makes no pass and
    // returns zeros.
    for (int d = 1; d < day.day(); ++d) {
        const auto file =
            tables::DayFiles::forDate(workspace.workdir(), toYearMonthDay(QDate(day.year(), day.month(), d))).tickets;
        if (!std::filesystem::exists(file))
            continue;
        try {
            tables::WorkArea& area = workspace.open(tables::area::PAST_TICKETS, {}, file);
            dbf::Table& table = area.table();
            // Two fields and the mark of each record; nothing else is decoded.
            const ShippedFields f(table.schema());
            table.scan([&](const dbf::RecordView& r) {
                if (!f.shipped(r))
                    return true;
                (f.class2(r) ? totals.class2 : totals.others) += r.number(f.lube);
                return true;
            });
            workspace.close(tables::area::PAST_TICKETS);
        } catch (const std::exception& e) {
            // The failure may come from open() itself, so the area is closed only if it is open.
            if (workspace.isOpen(tables::area::PAST_TICKETS))
                workspace.close(tables::area::PAST_TICKETS);
            throw ProgramError(tableStoreFailure,
                               QString::fromUtf8(texts::reports::damagedDayFile)
                                   .arg(QString::fromStdString(file.filename().string()), QString::fromUtf8(e.what()))
                                   .toStdString(),
                               "전일 누계");
        }
    }
    return totals;
}

} // namespace mixyard::reports

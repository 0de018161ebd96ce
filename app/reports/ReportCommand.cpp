/*
 * Makes one report as a PDF from the command line, without the screen. The arguments and the two
 * day files are checked first; then a workspace, a program state and a clock are set up for that
 * date, the kind is shown, and its print data goes to the layout printer. Each failure ends with a
 * message on `err` and exit code 1.
 */
#include "ReportCommand.h"

#include "Clock.h"
#include "DailyReport.h"
#include "ProgramState.h"
#include "ReportPrint.h"
#include "WorkCopies.h"
#include "print/LayoutPrinter.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"
#include "TerminalLine.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace mixyard::reports {

int printReportCommand(const std::filesystem::path& workdir, const QString& kindText, const QString& dateText,
                       const QString& out, std::FILE* err)
{
    bool number = false;
    const int kind = kindText.toInt(&number);
    if (!number || !reportKind(kind)) {
        sayOnTerminal(err, QStringLiteral("--report takes a report kind 1, 3, 4, 5, 6 or 7, not %1").arg(kindText));
        return 1;
    }
    // A date that is not in the calendar, such as 2023-02-30, is invalid too and refused below.
    const QDate date = QDate::fromString(dateText, Qt::ISODate);
    if (!date.isValid()) {
        sayOnTerminal(err, QStringLiteral("--date takes a date YYYY-MM-DD, not %1").arg(dateText));
        return 1;
    }
    try {
        const tables::DayFiles day = tables::DayFiles::forDate(workdir, toYearMonthDay(date));
        for (const auto& file : {day.tickets, day.schedule}) {
            if (!std::filesystem::exists(file)) {
                sayOnTerminal(err, QStringLiteral("there is no day file %1").arg(QString::fromStdString(file.string())));
                return 1;
            }
        }
        tables::Workspace workspace(workdir);
        ProgramState state;
        state.lcsjfname = QString::fromStdString(day.tickets.string());
        state.lcyjfname = QString::fromStdString(day.schedule.string());
        // The report gets a clock set to 18:00 of the requested date, so a past day can be
        // reported without regard to today.
        const SettableClock clock(QDateTime(date, QTime(18, 0)));
        openReportTables(workspace, state);
        DailyReport report(workspace, state, clock);
        // Must come before reportPrintData, which returns empty data while no kind has been shown.
        // That call also sets finame, which the printer reads below.
        report.show(kind);
        const print::PrintData data = reportPrintData(report, workspace, state);
        print::QtLayoutPrinter printer(print::LayoutStore(workdir / tables::catalog::PRINT));
        printer.print(state.finame, data,
                      print::Output::pdfFile(QDir::cleanPath(QFileInfo(out).absoluteFilePath()).toStdString()));
    } catch (const std::exception& e) {
        sayOnTerminal(err, QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

} // namespace mixyard::reports

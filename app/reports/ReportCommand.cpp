/*
 * Runs one daily report from the command line, without a window, and writes it as a PDF, a
 * workbook or both. Arguments are checked first, then the outputs, then the day's files, so a
 * refusal comes before any table is opened. After that the report is shown once and each output is
 * made from that showing. Errors raised during this work are printed as one message and give exit
 * code 1.
 */
#include "ReportCommand.h"

#include "program/Clock.h"
#include "program/CommandLineTexts.h"
#include "program/CommandOutput.h"
#include "program/DayArgument.h"
#include "DailyReport.h"
#include "program/ProgramState.h"
#include "ReportPrint.h"
#include "WorkCopies.h"
#include "print/LayoutPrinter.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"
#include "program/TerminalLine.h"


#include <exception>
#include <optional>
#include <tuple>
#include <variant>

namespace mixyard::reports {

namespace {

namespace t = texts::commandLine;

} // namespace

int printReportCommand(const std::filesystem::path& workdir, const QString& kindText, const QString& dateText,
                       const QString& out, std::FILE* err, const QString& xlsx)
{
    // One digit and nothing else: "+1", " 1" or "1.0" are no kind.
    const int kind = kindText.size() == 1 && kindText[0].isDigit() ? kindText.toInt() : 0;
    // Text that is not a single digit has become 0 by now, so it is refused here together with
    // digits that name no kind.
    if (!reportKind(kind)) {
        sayOnTerminal(err, QString::fromUtf8(t::notAKind).arg(kindText));
        return 1;
    }
    const auto asked = dayArgument(QStringLiteral("--date"), dateText);
    if (const auto* refused = std::get_if<QString>(&asked)) {
        sayOnTerminal(err, *refused);
        return 1;
    }
    const QDate date = std::get<QDate>(asked);
    // Each output given (--pdf, --xlsx) is checked before anything is read.
    std::optional<CommandOutput> pdf, workbook;
    // Both outputs are checked before either is written, so a refused workbook also stops the PDF.
    // An empty name leaves its slot unset, which later skips that output.
    for (auto [given, extension, slot] : {std::tuple{&out, ".pdf", &pdf}, std::tuple{&xlsx, ".xlsx", &workbook}}) {
        if (given->isEmpty())
            continue;
        auto output = CommandOutput::check(workdir, *given, QString::fromLatin1(extension));
        if (const auto* refused = std::get_if<QString>(&output)) {
            sayOnTerminal(err, *refused);
            return 2;
        }
        slot->emplace(std::get<CommandOutput>(std::move(output)));
    }
    try {
        const tables::DayFiles day = tables::DayFiles::forDate(workdir, toYearMonthDay(date));
        for (const auto& file : {day.tickets, day.schedule}) {
            if (!std::filesystem::exists(file)) {
                sayOnTerminal(err, QString::fromUtf8(t::noDayFile)
                                       .arg(date.toString(Qt::ISODate), QString::fromStdString(file.string())));
                return 1;
            }
        }
        tables::Workspace workspace(workdir);
        ProgramState state;
        // The state must name the day's files before openReportTables() is given it.
        state.lcsjfname = QString::fromStdString(day.tickets.string());
        state.lcyjfname = QString::fromStdString(day.schedule.string());
        // The report takes its day from the clock, so the clock is set to the date asked for; for
        // 2024-03-15 the month's sums cover the 1st to the 14th.
        const SettableClock clock(QDateTime(date, QTime(18, 0)));
        openReportTables(workspace, state);
        DailyReport report(workspace, state, clock);
        report.show(kind);
        const print::LayoutStore layouts(workdir / tables::catalog::PRINT);
        if (pdf) {
            // Must come before the print call, because it sets state.finame, which names the
            // layout to print.
            const print::PrintData data = reportPrintData(report, workspace, state);
            pdf->write([&](const std::filesystem::path& temporary) {
                print::QtLayoutPrinter(layouts).print(state.finame, data, print::Output::pdfFile(temporary));
            });
        }
        if (workbook) {
            workbook->write([&](const std::filesystem::path& temporary) {
                saveReportWorkbook(layouts, report, workspace, state, temporary);
            });
        }
    } catch (const std::exception& e) {
        sayOnTerminal(err, QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

} // namespace mixyard::reports

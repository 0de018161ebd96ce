/*
 * Prints one record of a ticket's print buffer to a PDF without a window. The layout name chooses
 * the buffer table and the output name is checked, both before the workspace is opened; the
 * printer then draws into a temporary file that CommandOutput renames over the target.
 */
#include "PdfCommand.h"

#include "program/CommandLineTexts.h"
#include "program/CommandOutput.h"
#include "LayoutPrinter.h"
#include "TicketLayouts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"
#include "program/TerminalLine.h"

#include <exception>
#include <variant>

namespace mixyard::print {

int printPdfCommand(const std::filesystem::path& workdir, const QString& layout, const QString& out, std::FILE* err)
{
    namespace t = texts::commandLine;
    const tables::TableDef* buffer = ticketBuffer(layout);
    if (!buffer) {
        sayOnTerminal(err, QString::fromUtf8(t::notATicketLayout).arg(layout));
        return 1;
    }
    const auto output = CommandOutput::check(workdir, out, QStringLiteral(".pdf"));
    if (const auto* refused = std::get_if<QString>(&output)) {
        sayOnTerminal(err, *refused);
        return 2;
    }
    try {
        tables::Workspace workspace(workdir);
        PrintData data;
        data.records.push_back(firstRecord(workspace.open(*buffer)));
        data.settings = firstRecord(workspace.open(tables::catalog::HOCHING));
        QtLayoutPrinter printer(LayoutStore(workdir / tables::catalog::PRINT));
        // The refused case has returned above, so the variant holds a CommandOutput here. If
        // print() throws, the temporary file is removed and an older PDF of that name stays as it
        // was.
        std::get<CommandOutput>(output).write(
            [&](const std::filesystem::path& temporary) { printer.print(layout, data, Output::pdfFile(temporary)); });
    } catch (const std::exception& e) {
        sayOnTerminal(err, QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

} // namespace mixyard::print

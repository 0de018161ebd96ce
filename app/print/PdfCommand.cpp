/*
 * Prints one layout to a PDF from the command line, using the first record of the layout's buffer
 * table and the settings from HOCHING. It returns 0 on success and 1 on failure, with the reason
 * written to `err`.
 */
#include "PdfCommand.h"

#include "LayoutPrinter.h"
#include "TicketLayouts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"
#include "TerminalLine.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace mixyard::print {

int printPdfCommand(const std::filesystem::path& workdir, const QString& layout, const QString& out, std::FILE* err)
{
    // A null buffer marks a layout this command does not handle, and it ends before the workspace
    // is opened.
    const tables::TableDef* buffer = ticketBuffer(layout);
    if (!buffer) {
        sayOnTerminal(err, QStringLiteral("--print-pdf prints the ticket layouts SONG1x, SONG2x and SONG3x, not %1").arg(layout));
        return 1;
    }
    try {
        tables::Workspace workspace(workdir);
        PrintData data;
        data.records.push_back(firstRecord(workspace.open(*buffer)));
        data.settings = firstRecord(workspace.open(tables::catalog::HOCHING));
        QtLayoutPrinter printer(LayoutStore(workdir / tables::catalog::PRINT));
        // A relative path is resolved against the current directory, not against `workdir`.
        printer.print(layout, data, Output::pdfFile(QDir::cleanPath(QFileInfo(out).absoluteFilePath()).toStdString()));
    } catch (const std::exception& e) {
        sayOnTerminal(err, QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

} // namespace mixyard::print

#include "PdfCommand.h"

#include "LayoutPrinter.h"
#include "TicketLayouts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace mixyard::print {

namespace {

void say(std::FILE* to, const QString& text)
{
    const QByteArray bytes = (QStringLiteral("mixyard: ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

} // namespace

int printPdfCommand(const std::filesystem::path& workdir, const QString& layout, const QString& out, std::FILE* err)
{
    const tables::TableDef* buffer = ticketBuffer(layout);
    if (!buffer) {
        say(err, QStringLiteral("--print-pdf prints the ticket layouts SONG1x, SONG2x and SONG3x, not %1").arg(layout));
        return 1;
    }
    try {
        tables::Workspace workspace(workdir);
        PrintData data;
        data.records.push_back(firstRecord(workspace.open(*buffer)));
        data.settings = firstRecord(workspace.open(tables::catalog::HOCHING));
        QtLayoutPrinter printer(LayoutStore(workdir / tables::catalog::PRINT));
        printer.print(layout, data, Output::pdfFile(QDir::cleanPath(QFileInfo(out).absoluteFilePath()).toStdString()));
    } catch (const std::exception& e) {
        say(err, QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

} // namespace mixyard::print

/*
 * Builds an export request from the command line's texts and hands it to the head office export,
 * whose result becomes the exit code. A refused date or a range that runs backwards returns 2
 * before the export starts.
 */
#include "ExportCommand.h"

#include "Clock.h"
#include "CommandLineTexts.h"
#include "DayArgument.h"
#include "TerminalLine.h"
#include "tables/export/HeadOfficeExport.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace mixyard {

int runExportCommand(const QString& conninfo, const QString& plant, const QString& from, const QString& to,
                     const QString& dir, std::FILE* out, std::FILE* err)
{
    headoffice::ExportRequest request;
    request.conninfo = conninfo.toStdString();
    request.plant = plant.trimmed().toStdString();
    request.workdir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()).toStdString();
    for (const auto& [text, slot, option] : {std::tuple{from, &request.from, "--from"}, std::tuple{to, &request.to, "--to"}}) {
        // A null text leaves its end of the range unset; an empty one that is not null goes on to
        // dayArgument, which refuses it.
        if (text.isNull())
            continue;
        const auto day = dayArgument(QLatin1String(option), text);
        if (const auto* refused = std::get_if<QString>(&day)) {
            sayOnTerminal(err, *refused);
            return 2;
        }
        *slot = toYearMonthDay(std::get<QDate>(day));
    }
    if (request.from && request.to && *request.from > *request.to) {
        sayOnTerminal(err, QString::fromUtf8(texts::commandLine::fromAfterTo).arg(from, to));
        return 2;
    }
    return headoffice::exportToHeadOffice(request, out, err);
}

} // namespace mixyard

/*
 * Turns the export's command-line strings into a request, checks the optional date bounds and
 * hands the request to the head office export, whose return value it passes on. A bad date or a
 * reversed range ends the run with code 2 before the export is called.
 */
#include "ExportCommand.h"

#include "Clock.h"
#include "TerminalLine.h"
#include "tables/export/HeadOfficeExport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace mixyard {

namespace {

// A day of the folder's files: exactly YYYY-MM-DD, in the years their two-digit names can hold.
std::optional<std::chrono::year_month_day> dayArgument(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Shape and calendar are tested apart: 2024-02-30 has the right shape but is no valid day, and
    // 1999-12-31 is a real day outside the allowed years.
    if (!shape.match(text).hasMatch() || !d.isValid() || d.year() < 2000 || d.year() > 2099)
        return std::nullopt;
    return toYearMonthDay(d);
}

} // namespace

int runExportCommand(const QString& conninfo, const QString& plant, const QString& from, const QString& to,
                     const QString& dir, std::FILE* out, std::FILE* err)
{
    headoffice::ExportRequest request;
    request.conninfo = conninfo.toStdString();
    request.plant = plant.trimmed().toStdString();
    request.workdir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()).toStdString();
    for (const auto& [text, slot, option] : {std::tuple{from, &request.from, "--from"}, std::tuple{to, &request.to, "--to"}}) {
        // A null text leaves that bound unset; an empty text that is not null is still parsed, and
        // refused.
        if (text.isNull())
            continue;
        *slot = dayArgument(text);
        if (!*slot) {
            sayOnTerminal(err, QStringLiteral("%1 에는 2000-01-01부터 2099-12-31 사이의 날짜 YYYY-MM-DD를 주십시오: %2")
                                   .arg(QLatin1String(option), text));
            return 2;
        }
    }
    // Equal dates pass, as a range of one day.
    if (request.from && request.to && *request.from > *request.to) {
        sayOnTerminal(err, QStringLiteral("--from %1 이(가) --to %2 보다 늦습니다").arg(from, to));
        return 2;
    }
    return headoffice::exportToHeadOffice(request, out, err);
}

} // namespace mixyard

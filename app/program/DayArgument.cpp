/*
 * Turns the text of a date option into a QDate, or into a refusal that quotes the option and the
 * text.
 */
#include "DayArgument.h"

#include "CommandLineTexts.h"
#include "tables/DayOpening.h"

#include <QRegularExpression>

namespace mixyard {

std::variant<QDate, QString> dayArgument(const QString& option, const QString& text)
{
    namespace t = texts::commandLine;
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // The pattern fixes the shape and QDate the calendar: "2023-02-29" matches the pattern but
    // gives an invalid date.
    const QDate date = form.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!date.isValid())
        return QString::fromUtf8(t::notADate).arg(option, text);
    if (date.year() < tables::DayFiles::firstYear || date.year() > tables::DayFiles::lastYear)
        return QString::fromUtf8(t::dateOutOfRange)
            .arg(option, text, QDate(tables::DayFiles::firstYear, 1, 1).toString(Qt::ISODate),
                 QDate(tables::DayFiles::lastYear, 12, 31).toString(Qt::ISODate));
    return date;
}

} // namespace mixyard

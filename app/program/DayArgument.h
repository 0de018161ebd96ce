#pragma once

#include <QDate>
#include <QString>

#include <variant>

namespace mixyard {

// The day an option of the command line names (`option` is "--date", "--from", ...): exactly
// YYYY-MM-DD (no time, no sign, no blanks), within the years the day files can name. Otherwise
// the Korean refusal, naming the option and what was given.
std::variant<QDate, QString> dayArgument(const QString& option, const QString& text);

} // namespace mixyard

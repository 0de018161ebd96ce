#include "CodeAllocation.h"

#include "MasterTexts.h"
#include "program/MessageService.h"
#include "tables/Workspace.h"

namespace mixyard {
namespace {

// A code read as a number: digits with surrounding blanks. Nothing for anything else.
std::optional<long long> codeNumber(const QString& code)
{
    const QString digits = code.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            return std::nullopt;
    }
    bool ok = false;
    const long long n = digits.toLongLong(&ok);
    return ok ? std::optional<long long>(n) : std::nullopt;
}

QString withoutBlanks(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            out.append(c);
    }
    return out;
}

} // namespace

CodeAllocation::CodeAllocation(tables::WorkArea& area, const MasterFormTraits& traits) : area_(area), traits_(traits) {}

bool CodeAllocation::applies(const QString& cellText) const
{
    return traits_.codeScheme != CodeScheme::None && cellText.trimmed().size() != traits_.codeWidth;
}

std::optional<QString> CodeAllocation::format(long long number) const
{
    const int width = traits_.codeWidth;
    if (number < 0)
        return std::nullopt;
    const QString digits = QString::number(number);
    if (digits.size() > width)
        return std::nullopt;
    const QChar fill = traits_.codeScheme == CodeScheme::Site ? QLatin1Char('0') : QLatin1Char(' ');
    return digits.rightJustified(width, fill);
}

QString CodeAllocation::prefix(const QString& cellText) const
{
    const QString typed = withoutBlanks(cellText);
    QString digits;
    if (traits_.codeScheme == CodeScheme::Site) {
        // An empty cell starts at 0001; otherwise the text filled with zeros to 4 digits.
        digits = typed.isEmpty() ? QStringLiteral("0001") : (typed + QStringLiteral("0000")).left(4);
        return digits;
    }
    // Customers: an empty cell counts as 1; the text filled with zeros and cut to 5 digits,
    // then a 0 (the last digit is the one the run counts up).
    digits = ((typed.isEmpty() ? QStringLiteral("1") : typed) + QStringLiteral("00000")).left(5) + QLatin1Char('0');
    // Stored right-aligned: 050000 is the customer " 50000".
    const auto n = codeNumber(digits);
    return n ? format(*n).value_or(digits) : digits;
}

std::optional<QString> CodeAllocation::nextCode(const QString& cellText)
{
    const QString start = prefix(cellText);
    area_.setOrder(traits_.codeTag.toStdString());
    const int field = area_.schema().require(traits_.codeField.toStdString());
    const std::vector<std::uint32_t> rows = area_.visibleRecords();

    // The codes as stored, leading blanks kept: one past the stored text the search compares.
    auto codeAt = [&](std::size_t i) { return QString::fromStdString(area_.table().read(rows[i]).text(field)); };

    std::size_t at = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (codeAt(i) == start) {
            at = i;
            break;
        }
    }
    if (at == rows.size())
        return start;

    auto last = codeNumber(start);
    if (!last)
        return std::nullopt;
    for (std::size_t i = at + 1; i < rows.size(); ++i) {
        const auto n = codeNumber(codeAt(i));
        if (!n || *n != *last + 1)
            break;
        last = n;
    }
    return format(*last + 1);
}

CodeAllocation::Outcome CodeAllocation::assign(std::uint32_t recno, const QString& cellText, MessageService& messages,
                                               QString* assigned)
{
    if (!applies(cellText))
        return Outcome::Typed;
    const std::optional<QString> code = nextCode(cellText);
    area_.setOrder(traits_.codeTag.toStdString());
    if (!code) {
        messages.inform(traits_.caption, QString::fromUtf8(mastertexts::noCodeLeft), MessageService::Icon::Exclamation);
        return Outcome::NoCodeLeft;
    }
    dbf::Record record = area_.table().read(recno);
    record.setText(traits_.codeField.toStdString(), code->toStdString());
    area_.write(record);
    area_.goTo(recno);
    if (assigned)
        *assigned = *code;
    return Outcome::Assigned;
}

} // namespace mixyard

/*
 * Turns a table field's type, width and number format into a limit on what an editor accepts. A
 * text is checked while it is typed, by its encoded byte length, through a validator laid over the
 * one the editor already had. A number is held only to the shape of a number while typing; its
 * digit counts are checked when refusal() is called for storing. Text typing goes through the same
 * refusal(), so the two checks can't disagree.
 */
#include "EditorLimit.h"

#include "WorkAreaModel.h"
#include "dbf/TextCodec.h"
#include "tables/Workspace.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QValidator>

namespace mixyard {
namespace {

// The widest number a dBASE field holds; a longer text cannot be a number of any field.
constexpr int widestNumber = 20;

// Digits before and after the point of a display format such as "9999.99"; for a format
// without a point, all of its characters are digits.
std::pair<int, int> digitsOf(const QString& format)
{
    // "9999.99" gives 4 and 2, as the point is at index 4 of 7 characters; "99" gives 2 and 0.
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {static_cast<int>(format.size()), 0};
    return {static_cast<int>(dot), static_cast<int>(format.size() - dot - 1)};
}

QString tooLong(int bytes)
{
    return QString::fromUtf8(texts::editor::textTooLong).arg(bytes).arg(bytes / 2);
}

// The limit over the editor's own check: what that check refuses stays refused.
class LimitValidator : public QValidator {
public:
    LimitValidator(const EditorLimit& limit, const QValidator* inner, QObject* parent)
        : QValidator(parent), limit_(limit), inner_(inner)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        // Cleared on each call so that the flag speaks of the latest input only; it is mutable
        // because validate() is const.
        tooLong_ = false;
        State state = Acceptable;
        if (inner_) {
            state = inner_->validate(input, pos);
            if (state == Invalid)
                return Invalid;
        }
        // "12." and ".5" pass here so that a number can be typed key by key; a sign does not pass.
        if (limit_.isNumber()) {
            static const QRegularExpression shape(QStringLiteral("^\\s*\\d*(\\.\\d*)?\\s*$"));
            return input.size() <= widestNumber && shape.match(input).hasMatch() ? state : Invalid;
        }
        if (limit_.refusal(input)) {
            tooLong_ = true;
            return Invalid;
        }
        return state;
    }

    void fixup(QString& input) const override
    {
        if (inner_)
            inner_->fixup(input);
    }

    // Whether the last input refused was refused for its length.
    bool refusedForLength() const { return tooLong_; }

private:
    EditorLimit limit_;
    QPointer<const QValidator> inner_;
    mutable bool tooLong_ = false;
};

} // namespace

EditorLimit::EditorLimit(const dbf::FieldDef& field, const dbf::TextCodec& codec, const QString& format)
    : codec_(&codec), number_(field.type == dbf::FieldType::Numeric), bytes_(field.length)
{
    if (!number_)
        return;
    if (!format.isEmpty()) {
        std::tie(integerDigits_, decimals_) = digitsOf(format);
        format_ = format;
        return;
    }
    decimals_ = field.decimals;
    // The point takes one place of the width: length 7 with 2 decimals leaves 4 digits before it,
    // so the format becomes "9999.99".
    integerDigits_ = field.length - field.decimals - (field.decimals > 0 ? 1 : 0);
    format_ = QString(integerDigits_, QLatin1Char('9'));
    if (decimals_ > 0)
        format_ += QLatin1Char('.') + QString(decimals_, QLatin1Char('9'));
}

std::optional<EditorLimit> EditorLimit::ofColumn(const WorkAreaModel& model, int column)
{
    if (column < 0 || column >= model.columnCount())
        return std::nullopt;
    const GridColumn& c = model.columns()[static_cast<std::size_t>(column)];
    if (c.field.isEmpty())
        return std::nullopt;
    const dbf::Schema& schema = model.area().schema();
    const int field = schema.find(c.field.toStdString());
    if (field < 0)
        return std::nullopt;
    const dbf::FieldDef& def = schema.field(field);
    if (def.type != dbf::FieldType::Character && def.type != dbf::FieldType::Numeric)
        return std::nullopt;
    return EditorLimit(def, schema.codec(), def.type == dbf::FieldType::Numeric ? c.format : QString());
}

std::optional<QString> EditorLimit::refusal(const QString& typed) const
{
    if (!number_) {
        if (codec_->encode(typed.toStdString()).size() <= static_cast<std::size_t>(bytes_))
            return std::nullopt;
        return tooLong(bytes_);
    }
    // Leading zeros before the point and trailing zeros after it take no digit of the format.
    static const QRegularExpression number(QStringLiteral("^\\s*0*(\\d*)(?:\\.(\\d*?)0*)?\\s*$"));
    // With the format "9.9", "007.50" is captured as "7" and "5" and fits, while "12.5" has two
    // digits before the point and is refused.
    const QRegularExpressionMatch m = number.match(typed);
    const bool blank = typed.trimmed().isEmpty();
    // A lone "." matches the pattern, so a digit is demanded as well; a blank text passes without
    // one.
    const bool hasDigit = typed.contains(QRegularExpression(QStringLiteral("\\d")));
    if (m.hasMatch() && (blank || hasDigit) && m.captured(1).size() <= integerDigits_ &&
        m.captured(2).size() <= decimals_)
        return std::nullopt;
    return QString::fromUtf8(texts::editor::numberDoesNotFit).arg(typed.trimmed(), format_);
}

void EditorLimit::apply(QLineEdit& editor, std::function<void(const QString&)> refused) const
{
    auto* validator = new LimitValidator(*this, editor.validator(), &editor);
    editor.setValidator(validator);
    if (!refused || number_)
        return;
    // The signal also comes when the inner check refuses a key, so the flag is asked before the
    // length is blamed. The lambda copies the byte count instead of holding this object, which may
    // be gone by then; the validator is the editor's child and the connection ends with the
    // editor.
    QObject::connect(&editor, &QLineEdit::inputRejected, &editor, [bytes = bytes_, validator, refused] {
        if (validator->refusedForLength())
            refused(tooLong(bytes));
    });
}

} // namespace mixyard

#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace dbf {
struct FieldDef;
class TextCodec;
} // namespace dbf

namespace mixyard {

class WorkAreaModel;

namespace texts::editor {
// A text longer than its field: the field's bytes and the Korean characters they hold.
inline constexpr char textTooLong[] = "이 칸에는 %1바이트(한글 %2자)까지만 들어갑니다.";
// A number that does not fit its format: the number as typed and the format.
inline constexpr char numberDoesNotFit[] = "%1: 이 칸의 숫자 형식 %2 에 맞지 않아 저장하지 않았습니다.";
} // namespace texts::editor

// What an editor of one table field can take, so that nothing typed is cut or changed on its way
// into the file. A text holds at most the field's width in bytes of the table's code page (a
// Korean character takes two). A number holds at most as many digits before and after the point
// as its display format has ("9999.99"), or without a format as the field's width and decimals
// allow; one that does not fit is refused whole, never rounded or shortened.
class EditorLimit {
public:
    EditorLimit(const dbf::FieldDef& field, const dbf::TextCodec& codec, const QString& format = {});
    // The limit of a grid column: its field in the model's table and its display format.
    // Null for a column that shows no field of the table.
    static std::optional<EditorLimit> ofColumn(const WorkAreaModel& model, int column);

    bool isNumber() const { return number_; }
    int bytes() const { return bytes_; }
    int integerDigits() const { return integerDigits_; }
    int decimals() const { return decimals_; }
    // The number format as the operator reads it ("9.9"); empty for a text.
    const QString& format() const { return format_; }

    // Null when `typed` can be stored as it is; otherwise the status text that says why not.
    std::optional<QString> refusal(const QString& typed) const;

    // Puts the limit on an editor, over the check it already has (a mask, a pattern): a key or
    // a paste that would make a text too long is refused, and `refused` is told why; a number
    // editor takes only a number's digits and point (whether it fits is checked on storing,
    // with refusal()).
    void apply(QLineEdit& editor, std::function<void(const QString&)> refused = {}) const;

private:
    const dbf::TextCodec* codec_;
    bool number_ = false;
    int bytes_ = 0;
    int integerDigits_ = 0;
    int decimals_ = 0;
    QString format_;
};

} // namespace mixyard

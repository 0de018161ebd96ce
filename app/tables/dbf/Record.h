#pragma once

#include "Error.h"
#include "Field.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

class TextCodec;

// The layout of a table's records: fields, their byte offsets and the text code page.
class Schema {
public:
    Schema(std::string file, std::vector<FieldDef> fields, const TextCodec& codec);

    const std::string& file() const { return file_; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    std::size_t fieldCount() const { return fields_.size(); }
    const FieldDef& field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
    std::uint32_t offset(int index) const { return spans_[static_cast<std::size_t>(index)].offset; }
    // Field `index` within a record's bytes. Every read of a field comes through here, so the
    // place and width sit side by side in a small array rather than in the field definitions.
    std::string_view bytesOf(const char* record, int index) const
    {
        const auto i = static_cast<std::size_t>(index);
        if (i >= spans_.size())
            throw std::out_of_range("field index out of range");
        return {record + spans_[i].offset, spans_[i].length};
    }
    std::uint16_t recordLength() const { return recordLength_; }
    const TextCodec& codec() const { return *codec_; }

    // Index of a field by name, ignoring case; -1 when the table has no such field.
    int find(std::string_view name) const;
    // As find(), but a missing field is an error that names the table and the field.
    int require(std::string_view name) const;

private:
    std::string file_;
    std::vector<FieldDef> fields_;
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::vector<Span> spans_;
    std::uint16_t recordLength_ = 1;
    const TextCodec* codec_;
};

// Read access to one record's bytes (the deletion flag followed by the fields). Fields are
// addressed by index or by name; names are resolved through the schema.
class RecordView {
public:
    RecordView(const Schema& schema, const char* bytes, std::uint32_t recno)
        : schema_(&schema), bytes_(bytes), recno_(recno) {}

    const Schema& schema() const { return *schema_; }
    std::uint32_t recno() const { return recno_; }
    bool deleted() const { return bytes_[0] == '*'; }
    // The whole record as stored, deletion flag first.
    std::string_view bytes() const { return {bytes_, schema_->recordLength()}; }

    // Raw bytes of a field as stored.
    std::string_view raw(int field) const { return schema_->bytesOf(bytes_, field); }
    // Text as UTF-8, trailing blanks removed (leading blanks are kept: some codes are
    // right-aligned).
    std::string text(int field) const;
    // As text(), into `out`: a scan that reads many records reuses one buffer.
    void text(int field, std::string& out) const;
    // As text(), without a copy where none is needed: the stored bytes themselves when they are
    // plain ASCII, else the text decoded into `scratch`. Valid while the record and the scratch
    // are unchanged.
    std::string_view textView(int field, std::string& scratch) const;
    // A numeric field's value; blank reads as 0.
    double number(int field) const;
    bool isBlank(int field) const;
    Date date(int field) const;
    bool logical(int field) const;
    // Block number of a memo field; 0 when the memo is empty.
    std::uint32_t memoBlock(int field) const;

    std::string text(std::string_view name) const { return text(schema_->require(name)); }
    double number(std::string_view name) const { return number(schema_->require(name)); }
    Date date(std::string_view name) const { return date(schema_->require(name)); }
    bool logical(std::string_view name) const { return logical(schema_->require(name)); }

private:
    // The error for a field value that cannot be read as `kind`: names the file, record and field.
    Error unreadable(int field, const char* kind, std::string_view value) const;

    const Schema* schema_;
    const char* bytes_;
    std::uint32_t recno_;
};

// An owned copy of one record that can be changed and written back.
class Record {
public:
    explicit Record(std::shared_ptr<const Schema> schema, std::uint32_t recno = 0);
    Record(std::shared_ptr<const Schema> schema, std::string bytes, std::uint32_t recno);

    RecordView view() const { return RecordView(*schema_, bytes_.data(), recno_); }
    const Schema& schema() const { return *schema_; }
    const std::shared_ptr<const Schema>& schemaPtr() const { return schema_; }
    std::uint32_t recno() const { return recno_; }
    void setRecno(std::uint32_t recno) { recno_ = recno; }
    const std::string& bytes() const { return bytes_; }

    bool deleted() const { return view().deleted(); }
    void setDeleted(bool deleted) { bytes_[0] = deleted ? '*' : ' '; }

    std::string text(int field) const { return view().text(field); }
    double number(int field) const { return view().number(field); }
    Date date(int field) const { return view().date(field); }
    bool logical(int field) const { return view().logical(field); }
    std::string text(std::string_view name) const { return view().text(name); }
    double number(std::string_view name) const { return view().number(name); }
    Date date(std::string_view name) const { return view().date(name); }
    bool logical(std::string_view name) const { return view().logical(name); }

    // Text from UTF-8, converted to the table's code page, blank-padded, and cut at a
    // character boundary when it is longer than the field.
    void setText(int field, std::string_view utf8);
    // A number right-aligned with the field's decimals; a value that does not fit is an
    // error rather than a row of stars.
    void setNumber(int field, double value);
    void setDate(int field, const Date& date);
    void setLogical(int field, bool value);
    void setBlank(int field);
    void setRaw(int field, std::string_view bytes); // padded or cut to the field's width

    void setText(std::string_view name, std::string_view utf8) { setText(schema_->require(name), utf8); }
    void setNumber(std::string_view name, double value) { setNumber(schema_->require(name), value); }
    void setDate(std::string_view name, const Date& date) { setDate(schema_->require(name), date); }
    void setLogical(std::string_view name, bool value) { setLogical(schema_->require(name), value); }

private:
    char* field(int index);

    std::shared_ptr<const Schema> schema_;
    std::string bytes_;
    std::uint32_t recno_;
};

} // namespace dbf

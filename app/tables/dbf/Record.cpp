#include "Record.h"

#include "TextCodec.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace dbf {
namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter too: toupper is undefined for a negative char, which a name with bytes from 0x80 up
// could hold.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// NUL bytes count as blanks here, so a field filled with zeros is as empty as one filled with
// spaces.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

// Tests the top bit of eight bytes at a time, then the remaining ones singly. memcpy loads the
// word because a field may start at any address, and the mask is the same for every byte, so byte
// order does not matter.
bool isAscii(std::string_view s)
{
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// `s` without its trailing blanks and NULs. A byte is one of those exactly when it is 0 after
// clearing bit 0x20, so eight are looked at in one step and the last other byte is found from the
// word's leading zero bits, without a branch per byte: wide fields are mostly blank at the end.
std::string_view withoutTrailingBlanks(std::string_view s)
{
    std::size_t n = s.size();
    if constexpr (std::endian::native == std::endian::little) {
        for (; n >= 8; n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + n - 8, 8);
            if (const std::uint64_t kept = word & 0xDFDFDFDFDFDFDFDFULL; kept != 0)
                return s.substr(0, n - static_cast<std::size_t>(std::countl_zero(kept) / 8));
        }
    }
    while (n > 0 && (static_cast<unsigned char>(s[n - 1]) & 0xDF) == 0)
        --n;
    return s.substr(0, n);
}

// The value of a numeric field as dBASE writes it: blanks, an optional sign, at most 15 digits
// with an optional point, blanks. Those digits make an integer that a double holds exactly, and
// dividing it by an exact power of ten rounds correctly, so this is the value from_chars gives,
// without its cost. Anything else is left to from_chars (nullopt).
std::optional<double> plainDecimal(std::string_view s)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end && *p == ' ')
        ++p;
    if (p == end)
        return 0.0;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t mantissa = 0;
    int digitCount = 0;
    const char* point = nullptr;
    for (; p < end; ++p) {
        // The subtraction is unsigned, so characters below '0' wrap to huge values and one
        // comparison covers both ends of the range.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (digit <= 9) {
            // A very long run of digits can wrap the mantissa; that does no harm, since the digit
            // count then exceeds 15 and the result is dropped below.
            mantissa = mantissa * 10 + digit;
            ++digitCount;
        } else if (*p == '.' && !point) {
            point = p;
        } else {
            break;
        }
    }
    for (const char* q = p; q < end; ++q) {
        if (*q != ' ' && *q != '\0')
            return std::nullopt;
    }
    if (digitCount == 0 || digitCount > 15)
        return std::nullopt;
    // p stopped at the first character after the number, so p - point - 1 counts the decimals
    // without trailing blanks. For "-12.50 " the mantissa is 1250 and the count 2, giving 1250 /
    // 100 = 12.5, then negated. With at most 15 digits the index stays within the table.
    const double v = static_cast<double>(mantissa) / powers[point ? p - point - 1 : 0];
    return negative ? -v : v;
}

bool leapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month is checked before it indexes monthDays. The lower bounds also reject the -1 that
// digits() returns for a part that is not all digits.
bool isDate(int year, int month, int day)
{
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= monthDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
}

// The caller must make sure that s holds from + count characters; there is no check here. A blank
// or a sign counts as a non-digit and gives -1.
int digits(std::string_view s, std::size_t from, std::size_t count)
{
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// Writes `value` right-aligned in `width` places with `decimals` decimals, as "%*.*f" does, and
// returns the length written; -1 when the value is too large for the quick way or lies so near a
// rounding tie that only printf's exact arithmetic decides it. Appends write several numbers a
// record, and printf is by far the costliest part of them.
int formatFixed(double value, int width, int decimals, char* out)
{
    static constexpr double scales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals > 9)
        return -1;
    const double scaled = std::fabs(value) * scales[decimals];
    // Below 1e9 the product is off by at most about 1e-7, far less than the distance to a tie.
    if (!(scaled < 1e9))
        return -1;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return -1;
    // Example with two decimals: 12.346 scales to 1234.6, so whole is 1234, the fraction rounds up
    // and units is 1235, written as "12.35". 12.345 scales to about 1234.5, a near tie, and has
    // already been left to printf.
    auto units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    const bool negative = value < 0 && units != 0; // "-0.00" is written as "0.00"
    char digits[32];
    int n = 0;
    // Digits are collected last one first. Running exactly `decimals` times keeps the zeros after
    // the point: 0.05 has units 5, which gives '5', '0', '.', and the loop below adds the '0'
    // before the point.
    for (int i = 0; i < decimals; ++i, units /= 10)
        digits[n++] = static_cast<char>('0' + units % 10);
    if (decimals > 0)
        digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (negative)
        digits[n++] = '-';
    // A number longer than the width gets no padding and is written whole, so the returned length
    // exceeds width and the caller can tell that it does not fit. No terminating NUL is written.
    const int pad = std::max(0, width - n);
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    for (int i = 0; i < n; ++i)
        out[pad + i] = digits[n - 1 - i];
    return pad + n;
}

} // namespace

Schema::Schema(std::string file, std::vector<FieldDef> fields, const TextCodec& codec)
    : file_(std::move(file)), fields_(std::move(fields)), codec_(&codec)
{
    std::uint32_t offset = 1;
    spans_.reserve(fields_.size());
    for (const auto& f : fields_) {
        spans_.push_back({offset, f.length});
        offset += f.length;
    }
    if (offset > 0xFFFF)
        throw Error(file_, "레코드 길이가 65535바이트를 넘습니다");
    recordLength_ = static_cast<std::uint16_t>(offset);
}

// When two fields share a name, the first one wins.
int Schema::find(std::string_view name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (sameName(fields_[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

int Schema::require(std::string_view name) const
{
    const int i = find(name);
    if (i < 0)
        throw Error(file_, std::string(name) + " 필드가 없습니다");
    return i;
}

std::string RecordView::text(int field) const
{
    std::string out;
    text(field, out);
    return out;
}

void RecordView::text(int field, std::string& out) const
{
    const std::string_view s = withoutTrailingBlanks(raw(field));
    if (isAscii(s))
        out.assign(s);
    else
        schema_->codec().decodeInto(s, out);
}

std::string_view RecordView::textView(int field, std::string& scratch) const
{
    const std::string_view s = withoutTrailingBlanks(raw(field));
    return isAscii(s) ? s : schema_->codec().decodeView(s, scratch);
}

Error RecordView::unreadable(int field, const char* kind, std::string_view value) const
{
    return Error(schema_->file(), "레코드 " + std::to_string(recno_) + "번의 " + schema_->field(field).name +
                                      " 필드 값을 " + kind + "로 읽을 수 없습니다: '" + std::string(value) + "'");
}

bool RecordView::isBlank(int field) const { return trimmed(raw(field)).empty(); }

double RecordView::number(int field) const
{
    if (const auto quick = plainDecimal(raw(field)))
        return *quick;
    std::string_view s = trimmed(raw(field));
    // Reached by a field of NUL bytes, which plainDecimal does not count as blank.
    if (s.empty())
        return 0.0;
    // from_chars does not accept a leading plus sign.
    if (s.front() == '+')
        s.remove_prefix(1);
    // from_chars also takes "nan", "inf" and exponents; a field holds only what its places can
    // show, so a value that is not finite or needs more places than the field has is no value.
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // In a field three places wide, "1e5" parses as 100000, which is not below 10^3, and is
    // refused; "1e2" is accepted as 100.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) ||
        std::fabs(v) >= std::pow(10.0, schema_->field(field).length))
        throw unreadable(field, "숫자", s);
    return v;
}

Date RecordView::date(int field) const
{
    const std::string_view s = raw(field);
    // The length test also protects the digits() calls below, which read eight characters
    // unchecked. Blank gives an empty date, but "00000000" has month 0 and is an error.
    if (trimmed(s).empty() || s.size() < 8)
        return {};
    const int y = digits(s, 0, 4), m = digits(s, 4, 2), d = digits(s, 6, 2);
    if (!isDate(y, m, d))
        throw unreadable(field, "날짜", s);
    return {y, m, d};
}

bool RecordView::logical(int field) const
{
    const std::string_view s = raw(field);
    // strchr also matches the terminating NUL of its string, so a NUL byte in the field would read
    // as true without the last test.
    return !s.empty() && std::strchr("TtYy", s[0]) != nullptr && s[0] != '\0';
}

std::uint32_t RecordView::memoBlock(int field) const
{
    const std::string_view s = trimmed(raw(field));
    if (s.empty())
        return 0;
    std::uint32_t block = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), block);
    // A sign, stray characters after the number or a value beyond 32 bits ends up here as an
    // error.
    if (ec != std::errc() || end != s.data() + s.size())
        throw unreadable(field, "메모 블록 번호", s);
    return block;
}

// schema_ is declared before bytes_ and so is initialised first; the length is read from the
// member because the parameter has been moved from. The leading blank marks the record as not
// deleted.
Record::Record(std::shared_ptr<const Schema> schema, std::uint32_t recno)
    : schema_(std::move(schema)), bytes_(schema_->recordLength(), ' '), recno_(recno)
{
}

Record::Record(std::shared_ptr<const Schema> schema, std::string bytes, std::uint32_t recno)
    : schema_(std::move(schema)), bytes_(std::move(bytes)), recno_(recno)
{
    // Forces the buffer to the schema's length, so that the offset of each field lies inside it
    // whatever length was passed in.
    bytes_.resize(schema_->recordLength(), ' ');
}

char* Record::field(int index)
{
    return bytes_.data() + schema_->offset(index);
}

// The source must not overlap the field being written, since memcpy does not allow it.
void Record::setRaw(int index, std::string_view bytes)
{
    const auto width = schema_->field(index).length;
    char* p = field(index);
    const std::size_t n = std::min<std::size_t>(bytes.size(), width);
    std::memcpy(p, bytes.data(), n);
    std::memset(p + n, ' ', width - n);
}

void Record::setText(int index, std::string_view utf8)
{
    const auto& f = schema_->field(index);
    if (f.type != FieldType::Character)
        throw Error(schema_->file(), f.name + " 필드는 문자 필드가 아닙니다");
    const std::string bytes = schema_->codec().encode(utf8);
    // The cut is made on the encoded bytes because the field's length counts bytes of the code
    // page, not UTF-8 bytes or characters.
    const std::size_t n = schema_->codec().fit(bytes, f.length);
    setRaw(index, std::string_view(bytes).substr(0, n));
}

void Record::setNumber(int index, double value)
{
    const auto& f = schema_->field(index);
    if (f.type != FieldType::Numeric)
        throw Error(schema_->file(), f.name + " 필드는 숫자 필드가 아닙니다");
    if (!std::isfinite(value))
        throw Error(schema_->file(), f.name + " 필드: 유한한 숫자가 아니라서 넣을 수 없습니다");
    char buf[64];
    int n = formatFixed(value, f.length, f.decimals, buf);
    if (n < 0) {
        n = std::snprintf(buf, sizeof buf, "%*.*f", f.length, f.decimals, value);
        // "-0.00" is written as "0.00".
        if (n > 0 && std::strchr(buf, '-') && std::strspn(buf, " -0.") == static_cast<std::size_t>(n))
            n = std::snprintf(buf, sizeof buf, "%*.*f", f.length, f.decimals, 0.0);
    }
    // Both formatters pad to at least f.length, so a number that passes fills the field exactly.
    // 1234.5 with two decimals is "1234.50", seven characters, and is refused by a field of six.
    if (n < 0 || n > f.length)
        throw Error(schema_->file(), f.name + " 필드: 값 " + std::to_string(value) + "은(는) " +
                                         std::to_string(f.length) + "자리에 들어가지 않습니다");
    std::memcpy(field(index), buf, f.length);
}

void Record::setDate(int index, const Date& date)
{
    const auto& f = schema_->field(index);
    if (f.type != FieldType::Date)
        throw Error(schema_->file(), f.name + " 필드는 날짜 필드가 아닙니다");
    if (date.empty()) {
        setBlank(index);
        return;
    }
    // Besides refusing impossible dates, this keeps the year within 0..9999, so the format below
    // yields exactly eight characters, such as "20240305".
    if (!isDate(date.year, date.month, date.day))
        throw Error(schema_->file(), f.name + " 필드: 없는 날짜입니다 (" + std::to_string(date.year) + "-" +
                                         std::to_string(date.month) + "-" + std::to_string(date.day) + ")");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", date.year, date.month, date.day);
    std::memcpy(field(index), buf, 8);
}

void Record::setLogical(int index, bool value)
{
    const auto& f = schema_->field(index);
    if (f.type != FieldType::Logical)
        throw Error(schema_->file(), f.name + " 필드는 논리 필드가 아닙니다");
    *field(index) = value ? 'T' : 'F';
}

// A blanked field reads back as 0 from number() and memoBlock(), as an empty date and as false.
void Record::setBlank(int index)
{
    std::memset(field(index), ' ', schema_->field(index).length);
}

} // namespace dbf

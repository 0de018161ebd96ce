/*
 * Keeps the keys of a table's records as one sorted list in memory and searches it. Binding
 * resolves the key expression into parts and settles the key type and length, so it has to happen
 * before keys are built or a stored image is adopted; a rebuild does it itself. The list is then
 * filled either by scanning the table or by taking over a stored image that passes every check.
 * Later edits and lookups share one binary search, which works only while the list stays ordered
 * by key and then by record number.
 */
#include "Index.h"

#include "Error.h"
#include "Table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dbf {
namespace {

// The unsigned char cast is required: std::toupper is undefined for negative values other than
// EOF.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// dBASE dates as Julian day numbers, the way NDX and MDX keep them.
double julianDay(const Date& d)
{
    // An empty date gets 0, which sorts before real dates.
    if (d.empty())
        return 0.0;
    // Counts years from March so that a leap day falls at the end of the year. For 1 January 2000,
    // a = 1, y = 6799 and m = 10, which gives day 2451545.
    const int a = (14 - d.month) / 12;
    const int y = d.year + 4800 - a;
    const int m = d.month + 12 * a - 3;
    return d.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

} // namespace

Index::Index(Storage storage, std::string name, std::filesystem::path file, std::string expression)
    : storage_(storage), name_(std::move(name)), file_(std::move(file)), expression_(upper(expression))
{
    image_.expression = expression_;
}

std::shared_ptr<Index> Index::ndx(std::filesystem::path file, std::string expression)
{
    // The name has to be taken before `file` is moved from in the next statement.
    std::string name = upper(file.stem().string());
    return std::shared_ptr<Index>(new Index(Storage::Ndx, std::move(name), std::move(file), std::move(expression)));
}

std::shared_ptr<Index> Index::tag(std::string name, std::string expression)
{
    return std::shared_ptr<Index>(new Index(Storage::MdxTag, upper(name), {}, std::move(expression)));
}

// Can be called again, since the parts are rebuilt from scratch. "BNO+STR(CONO,4)" yields BNO with
// width 0 and CONO with width 4 and no decimals.
void Index::bind(const Schema& schema)
{
    parts_.clear();
    std::string_view rest = expression_;
    while (!rest.empty()) {
        const std::size_t plus = rest.find('+');
        const std::string_view piece = trim(rest.substr(0, plus));
        rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
        Part part;
        if (piece.starts_with("STR(") && piece.ends_with(")")) {
            const std::string_view inner = piece.substr(4, piece.size() - 5);
            const std::size_t comma = inner.find(',');
            part.field = schema.require(trim(inner.substr(0, comma)));
            // STR() without a width argument means 10 characters.
            part.width = 10;
            if (comma != std::string_view::npos) {
                std::string_view args = inner.substr(comma + 1);
                const std::size_t comma2 = args.find(',');
                const auto w = trim(args.substr(0, comma2));
                std::from_chars(w.data(), w.data() + w.size(), part.width);
                if (comma2 != std::string_view::npos) {
                    const auto d = trim(args.substr(comma2 + 1));
                    std::from_chars(d.data(), d.data() + d.size(), part.decimals);
                }
            }
            if (part.width < 1 || part.width > 20 || part.decimals < 0 || part.decimals >= part.width)
                throw Error(schema.file(), "색인 " + name_ + "의 STR() 식이 잘못되었습니다: " + expression_);
        } else {
            part.field = schema.require(piece);
        }
        parts_.push_back(part);
    }
    if (parts_.empty())
        throw Error(schema.file(), "색인 " + name_ + "에 키 식이 없습니다");

    const auto& first = schema.field(parts_[0].field);
    // A single bare numeric or date field is keyed as a number. The same field inside STR() has a
    // nonzero width and falls through to a character key.
    if (parts_.size() == 1 && parts_[0].width == 0 && first.type == FieldType::Numeric) {
        image_.type = KeyType::Numeric;
        image_.keyLength = 8;
    } else if (parts_.size() == 1 && parts_[0].width == 0 && first.type == FieldType::Date) {
        image_.type = KeyType::Date;
        image_.keyLength = 8;
    } else {
        image_.type = KeyType::Character;
        int length = 0;
        for (const auto& p : parts_) {
            const auto& f = schema.field(p.field);
            if (p.width == 0 && f.type != FieldType::Character)
                throw Error(schema.file(), "색인 " + name_ + ": " + f.name + " 필드는 문자 필드가 아니므로 STR()로 써야 합니다");
            length += p.width ? p.width : f.length;
        }
        // Checked while the sum is still an int, before it is narrowed to 16 bits.
        if (length > 100)
            throw Error(schema.file(), "색인 " + name_ + "의 키가 100바이트보다 깁니다");
        image_.keyLength = static_cast<std::uint16_t>(length);
    }
}

IndexEntry Index::keyOf(const RecordView& record) const
{
    IndexEntry e;
    e.recno = record.recno();
    const auto& first = parts_.front();
    switch (image_.type) {
    case KeyType::Numeric:
        // A blank number is keyed as 0, so it sorts among the real zeros.
        e.number = record.isBlank(first.field) ? 0.0 : record.number(first.field);
        break;
    case KeyType::Date:
        e.number = julianDay(record.date(first.field));
        break;
    case KeyType::Character:
        e.text.reserve(image_.keyLength);
        for (const auto& p : parts_) {
            if (p.width == 0) {
                e.text += record.raw(p.field);
            } else {
                char buf[64];
                const double v = record.isBlank(p.field) ? 0.0 : record.number(p.field);
                // Right-aligned padding makes byte order agree with numeric order for non-negative
                // values: with width 4, 12 becomes "  12" and sorts before " 100". The return
                // value is the length needed, so 12345 returns 5 and becomes "****"; a value too
                // long for `buf` is cut there but takes the same branch.
                const int n = std::snprintf(buf, sizeof buf, "%*.*f", p.width, p.decimals, v);
                // Like dBASE, a number too wide for STR() becomes a row of stars.
                if (n > p.width)
                    e.text.append(static_cast<std::size_t>(p.width), '*');
                else
                    e.text.append(buf, static_cast<std::size_t>(n));
            }
        }
        break;
    }
    return e;
}

bool Index::less(const IndexEntry& a, const IndexEntry& b, KeyType type)
{
    if (type == KeyType::Character) {
        // Keys compare as unsigned bytes, the way dBASE orders them.
        const auto n = std::min(a.text.size(), b.text.size());
        const int m = std::memcmp(a.text.data(), b.text.data(), n);
        if (m != 0)
            return m < 0;
        // With equal leading bytes the shorter key comes first. seek() relies on this: a prefix
        // sorts before the longer keys that begin with it.
        if (a.text.size() != b.text.size())
            return a.text.size() < b.text.size();
    } else if (a.number != b.number) {
        return a.number < b.number;
    }
    // Breaking ties by record number gives each record its own place among equal keys, which lets
    // changed() find one exact entry.
    return a.recno < b.recno;
}

void Index::rebuild(Table& table)
{
    bind(table.schema());
    auto& entries = image_.entries;
    entries.clear();
    // The new entries have no known stamp until setTableStamp() supplies one; adopt() refuses an
    // image whose stamp is 0.
    image_.tableStamp = 0;
    entries.reserve(table.refreshCount());
    table.scan([&](const RecordView& r) {
        entries.push_back(keyOf(r));
        return true;
    });
    const KeyType type = image_.type;
    std::stable_sort(entries.begin(), entries.end(),
                     [type](const IndexEntry& a, const IndexEntry& b) { return less(a, b, type); });
}

// Needs bind() first, because the image is compared with the bound type and key length. Nothing is
// stored until all checks have passed, so a false result leaves the current entries as they were.
bool Index::adopt(IndexImage image, std::uint32_t recordCount, std::uint64_t tableStamp)
{
    if (tableStamp == 0 || image.tableStamp != tableStamp)
        return false;
    // An NDX header has one flag for numeric and date keys: a date index reads back as numeric.
    const bool sameType = image.type == image_.type ||
                          (storage_ == Storage::Ndx && image_.type == KeyType::Date && image.type == KeyType::Numeric);
    if (upper(image.expression) != expression_ || !sameType ||
        image.keyLength != image_.keyLength || image.entries.size() != recordCount)
        return false;
    // Together with the count check, this proves that each record appears exactly once: with 3
    // records, the numbers 1, 3, 3 fail at the second 3. Slot 0 is unused because record numbers
    // start at 1.
    std::vector<bool> seen(recordCount + 1, false);
    for (std::size_t i = 0; i < image.entries.size(); ++i) {
        const auto& e = image.entries[i];
        if (e.recno == 0 || e.recno > recordCount || seen[e.recno])
            return false;
        seen[e.recno] = true;
        // An entry that sorts before its predecessor would break the binary search.
        if (i > 0 && less(e, image.entries[i - 1], image_.type))
            return false;
    }
    // The type in image_ is kept, so a date index read back as numeric remains a date index.
    image_.entries = std::move(image.entries);
    image_.tableStamp = tableStamp;
    return true;
}

// Returns the first position not less than `key`, which is the entry count when every entry is
// less.
std::size_t Index::lowerBound(const IndexEntry& key) const
{
    const KeyType type = image_.type;
    const auto it = std::lower_bound(image_.entries.begin(), image_.entries.end(), key,
                                     [type](const IndexEntry& a, const IndexEntry& b) { return less(a, b, type); });
    return static_cast<std::size_t>(it - image_.entries.begin());
}

void Index::added(const RecordView& record)
{
    const IndexEntry key = keyOf(record);
    image_.entries.insert(image_.entries.begin() + static_cast<std::ptrdiff_t>(lowerBound(key)), key);
}

void Index::changed(const RecordView& before, const RecordView& after)
{
    const IndexEntry oldKey = keyOf(before);
    IndexEntry newKey = keyOf(after);
    // An unchanged key keeps its position, so edits to fields outside the expression leave the
    // list alone.
    if (oldKey.text == newKey.text && oldKey.number == newKey.number)
        return;
    const std::size_t at = lowerBound(oldKey);
    // The search returns a position even when the old entry is absent; comparing record numbers
    // keeps another record's entry from being erased.
    if (at < image_.entries.size() && image_.entries[at].recno == oldKey.recno)
        image_.entries.erase(image_.entries.begin() + static_cast<std::ptrdiff_t>(at));
    // Searched after the erase, which may have shifted positions. std::move is only a cast here,
    // so lowerBound() still sees the whole key.
    image_.entries.insert(image_.entries.begin() + static_cast<std::ptrdiff_t>(lowerBound(newKey)),
                          std::move(newKey));
}

// If the record has no entry, this is the place where one would be inserted.
std::size_t Index::positionOf(const RecordView& record) const
{
    return lowerBound(keyOf(record));
}

std::optional<std::size_t> Index::seek(std::string_view prefix) const
{
    const auto& entries = image_.entries;
    if (image_.type == KeyType::Character) {
        IndexEntry key;
        key.text = std::string(prefix);
        // Record 0 sorts before real records with the same key, so the search lands on the first
        // match. With keys "AA", "AB1" and "AB2", the prefix "AB" gives position 1.
        key.recno = 0;
        const std::size_t at = lowerBound(key);
        if (at < entries.size() && entries[at].text.compare(0, prefix.size(), prefix) == 0)
            return at;
        return std::nullopt;
    }
    const std::string_view t = trim(prefix);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed text must be a number, so "12x" finds nothing. Date keys take this path
    // too and are sought by Julian day number, such as "2451545".
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    IndexEntry key;
    key.number = v;
    const std::size_t at = lowerBound(key);
    if (at < entries.size() && entries[at].number == v)
        return at;
    return std::nullopt;
}

} // namespace dbf

/*
 * Checks one table file without changing it and gathers what it finds in a single list.
 * checkTableFile measures the file once, and that shape drives everything after it: the findings
 * about the record count and the file's end, the comparison of the fields, and the walk through
 * the records. RecordCheck makes that walk by opening the file again, and loads the memo file
 * whole when the header says there is one. It writes into the caller's list through a reference,
 * so it must not outlive that list. A file that cannot be measured yields one finding and nothing
 * further is tried.
 */
#include "TableFileCheck.h"

#include "dbf/Record.h"
#include "dbf/Shape.h"
#include "dbf/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace tables {
namespace {

constexpr std::size_t valueFindingsShown = 20;
constexpr std::size_t memoBlockSize = 512;

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Builds the short form used in the messages: the type's letter, the length and, only when not
// zero, the decimals. A C field of length 40 gives "C(40)"; length 8 with 2 decimals gives "(8,2)"
// after the letter.
std::string describe(const dbf::FieldDef& f)
{
    std::string s = std::string(1, static_cast<char>(f.type)) + "(" + std::to_string(f.length);
    if (f.decimals != 0)
        s += "," + std::to_string(f.decimals);
    return s + ")";
}

// Field names are decoded by the code page the header names, unlike the character values, which
// RecordCheck::text holds against code page 949. The result is a copy; the header keeps its raw
// names.
std::vector<dbf::FieldDef> decoded(const dbf::Header& h)
{
    const dbf::TextCodec& codec = dbf::TextCodec::forLanguageDriver(h.languageDriver);
    std::vector<dbf::FieldDef> fields = h.fields;
    for (auto& f : fields)
        f.name = codec.decode(f.name);
    return fields;
}

// The case of the table's last extension letter decides the case of the memo extension, which
// matters where file names are case-sensitive: x.dbf looks for x.dbt, x.DBF for x.DBT. A name
// without an extension gets .DBT.
std::filesystem::path memoFile(const std::filesystem::path& table)
{
    const std::string ext = table.extension().string();
    const bool lower = !ext.empty() && std::islower(static_cast<unsigned char>(ext.back()));
    std::filesystem::path p = table;
    p.replace_extension(lower ? ".dbt" : ".DBT");
    return p;
}

std::string readAll(const std::filesystem::path& p)
{
    // Binary mode is needed: in text mode Windows would take the first 0x1A for the end of the
    // file, and memo() searches for that very byte.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The record-by-record part of the check.
class RecordCheck {
public:
    RecordCheck(const std::filesystem::path& file, const dbf::Shape& shape, std::vector<Finding>& out)
        : file_(file), out_(out), schema_(file.string(), decoded(shape.header),
                                          dbf::TextCodec::forLanguageDriver(shape.header.languageDriver))
    {
        // A missing memo file is reported once, here, with record number 0. memo_ then stays
        // empty, and memo() passes over every reference instead of repeating the finding for each
        // record.
        if (shape.header.hasMemo()) {
            const auto memo = memoFile(file);
            if (std::filesystem::exists(memo))
                memo_ = readAll(memo);
            else
                add(FindingKind::MemoReference, 0, "메모 파일 " + memo.filename().string() + "이(가) 없습니다");
        }
    }

    void run(const dbf::Shape& shape)
    {
        std::ifstream in(file_, std::ios::binary);
        const std::size_t length = shape.header.recordLength;
        std::string bytes(length, '\0');
        in.seekg(static_cast<std::streamoff>(shape.header.headerLength));
        // The bound is the number of whole records measured, not the header's count, which may
        // promise more than the file holds. A read that still comes up short ends the walk
        // quietly, as when the file has shrunk since it was measured.
        for (std::uint32_t recno = 1; recno <= shape.wholeRecords; ++recno) {
            if (!in.read(bytes.data(), static_cast<std::streamsize>(length)))
                break;
            record(dbf::RecordView(schema_, bytes.data(), recno));
        }
        // Goes straight into the list, because add() would count this closing line as one more
        // hidden finding.
        if (hidden_ > 0)
            out_.push_back({FindingKind::UnreadableValue, file_, 0,
                            "값을 읽을 수 없는 곳이 " + std::to_string(hidden_) + "군데 더 있습니다"});
    }

private:
    void record(const dbf::RecordView& r)
    {
        const char flag = r.bytes()[0];
        if (flag != ' ' && flag != '*')
            add(FindingKind::DeletionFlag, r.recno(), "삭제 표시 자리에 공백도 *도 아닌 바이트가 있습니다");
        for (int i = 0; i < static_cast<int>(schema_.fieldCount()); ++i) {
            const dbf::FieldDef& f = schema_.field(i);
            try {
                // number() and date() are called only for the error they throw on an unreadable
                // value; their results are dropped. The try block stands inside the loop, so one
                // bad field does not keep the record's other fields from being checked.
                if (f.type == dbf::FieldType::Numeric)
                    r.number(i);
                else if (f.type == dbf::FieldType::Date)
                    r.date(i);
                else if (f.type == dbf::FieldType::Memo)
                    memo(r, i);
                else if (f.type == dbf::FieldType::Character)
                    text(r, i);
            } catch (const dbf::Error&) {
                add(FindingKind::UnreadableValue, r.recno(),
                    f.name + " 필드 값을 읽을 수 없습니다: '" + std::string(r.raw(i)) + "'");
            }
        }
    }

    // The folder's text is code page 949 whatever a copy's header says: bytes that are no
    // character there would be shown and printed as something else.
    void text(const dbf::RecordView& r, int field)
    {
        const std::string_view bytes = r.raw(field);
        // Plain ASCII needs no decoding, so most work is saved for values with high bytes.
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return;
        // The three bytes are U+FFFD in UTF-8, the replacement character. Finding it in the
        // decoded text is the sign that some bytes formed no character.
        if (dbf::TextCodec::cp949().decode(bytes).find("\xEF\xBF\xBD") == std::string::npos)
            return;
        // The bytes are shown in hex because they have no readable form. Trailing padding is left
        // off: 41 FF followed by spaces appears as "41 FF".
        std::string hex;
        for (const char c : bytes.substr(0, bytes.find_last_not_of(' ') + 1)) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(c));
            hex += (hex.empty() ? "" : " ") + std::string(b);
        }
        add(FindingKind::UnreadableValue, r.recno(),
            schema_.field(field).name + " 필드에 CP949 글자가 아닌 바이트가 있습니다: " + hex);
    }

    void memo(const dbf::RecordView& r, int field)
    {
        const std::uint32_t block = r.memoBlock(field);
        if (block == 0 || !memo_)
            return;
        // Block numbers count 512-byte blocks from the start of the memo file, so block 3 begins
        // at byte 1536. The product is formed in 64 bits because a large block number would
        // overflow 32. A reference holds when it starts inside the file and a 0x1A follows
        // somewhere behind it. Block 0 means the field has no memo.
        const std::uint64_t at = static_cast<std::uint64_t>(block) * memoBlockSize;
        if (at >= memo_->size() || memo_->find('\x1A', static_cast<std::size_t>(at)) == std::string::npos)
            add(FindingKind::MemoReference, r.recno(),
                schema_.field(field).name + " 필드가 메모 파일에 없는 블록 " + std::to_string(block) + "을(를) 가리킵니다");
    }

    // Keeps a badly damaged file from flooding the list: the first 20 findings are stored and the
    // rest only counted. With 25 findings the list gets 20, and run() adds one line saying that 5
    // more exist.
    void add(FindingKind kind, std::uint32_t recno, std::string what)
    {
        if (shown_ >= valueFindingsShown) {
            ++hidden_;
            return;
        }
        ++shown_;
        out_.push_back({kind, file_, recno, std::move(what)});
    }

    std::filesystem::path file_;
    std::vector<Finding>& out_;
    dbf::Schema schema_;
    // Without a value when the table has no memo or its file is missing. A memo file of zero bytes
    // does set it, and then every block other than 0 is reported.
    std::optional<std::string> memo_;
    std::size_t shown_ = 0;
    std::size_t hidden_ = 0;
};

} // namespace

std::vector<dbf::FieldDef> fieldsOf(const std::filesystem::path& file) { return decoded(dbf::measure(file).header); }

// Compares by position, not by looking names up, since the order of the fields is part of the
// layout. A field inserted early therefore makes those after it differ too. When the name at a
// position differs, type and length are not compared there. With 5 fields expected and 6 present,
// the sixth is reported as extra.
std::vector<std::string> layoutDifferences(const std::vector<dbf::FieldDef>& actual,
                                           const std::vector<dbf::FieldDef>& expected)
{
    std::vector<std::string> out;
    const std::size_t n = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = actual[i];
        const auto& e = expected[i];
        if (upper(a.name) != upper(e.name))
            out.push_back(std::to_string(i + 1) + "번째 필드가 " + e.name + "이어야 하는데 " + a.name + "입니다");
        else if (a.type != e.type || a.length != e.length || a.decimals != e.decimals)
            out.push_back(e.name + " 필드가 " + describe(e) + "이어야 하는데 " + describe(a) + "입니다");
    }
    for (std::size_t i = n; i < expected.size(); ++i)
        out.push_back(expected[i].name + " 필드가 없습니다");
    for (std::size_t i = n; i < actual.size(); ++i)
        out.push_back(actual[i].name + " 필드가 더 있습니다");
    return out;
}

std::vector<Finding> checkTableFile(const std::filesystem::path& file, const std::vector<dbf::FieldDef>& layout)
{
    std::vector<Finding> out;
    dbf::Shape shape;
    try {
        shape = dbf::measure(file);
    } catch (const dbf::Error& e) {
        // The finding names the file already.
        std::string what = e.what();
        // Cuts the leading file name and the two characters ": " only when the message really
        // begins with them.
        if (what.rfind(e.file() + ": ", 0) == 0)
            what.erase(0, e.file().size() + 2);
        out.push_back({std::filesystem::exists(file) ? FindingKind::UnreadableHeader : FindingKind::MissingTable, file, 0,
                       what});
        return out;
    }
    const std::uint32_t count = shape.header.recordCount;
    if (shape.countPastEnd())
        out.push_back({FindingKind::CountBeyondRecords, file, 0,
                       "헤더의 레코드 수는 " + std::to_string(count) + "개인데 온전한 레코드는 " +
                           std::to_string(shape.wholeRecords) + "개입니다"});
    // This chain gives at most one finding about the file's end, so the order of the branches
    // decides which wins; the count check above is separate and may come in addition. Uncounted
    // records are reported at count + 1, the first one behind the header's count. When the tail
    // starts with the end mark, the mark itself is not counted: 11 bytes are reported as 10 too
    // many.
    if (shape.markMissing())
        out.push_back({FindingKind::NoEndMark, file, 0, "마지막 레코드 뒤에 끝 표시(0x1A)가 없습니다"});
    else if (shape.countLags())
        out.push_back({FindingKind::RecordsAfterCount, file, count + 1,
                       "헤더의 레코드 수 " + std::to_string(count) + "개 뒤에 세지 않은 온전한 레코드가 " +
                           std::to_string(shape.readableBehind) + "개 있습니다 (헤더가 예전 것으로 되돌아간 것으로 보입니다)"});
    else if (shape.uncountedAppend())
        out.push_back({FindingKind::RecordsAfterCount, file, count + 1,
                       "헤더의 레코드 수 " + std::to_string(count) +
                           "개 뒤에 끝나지 않은 추가가 남긴, 세지 않은 레코드가 있습니다"});
    else if (shape.tornTail() && shape.tail[0] == '\x1A')
        out.push_back({FindingKind::TornRecord, file, 0,
                       "끝 표시 뒤에 " + std::to_string(shape.tail.size() - 1) + "바이트가 더 있습니다"});
    else if (shape.cutAppend() || (shape.tornTail() && shape.tail.size() < shape.header.recordLength))
        out.push_back({FindingKind::TornRecord, file, shape.wholeRecords + 1,
                       "잘린 레코드입니다 (" + std::to_string(shape.tail.size()) + "바이트 / " +
                           std::to_string(shape.header.recordLength) + "바이트)"});
    else if (shape.tornTail())
        out.push_back({FindingKind::TornRecord, file, shape.wholeRecords + 1,
                       "마지막 레코드 뒤에 끝 표시 말고도 " + std::to_string(shape.tail.size()) + "바이트가 더 있습니다"});
    if (!layout.empty()) {
        for (auto& d : layoutDifferences(decoded(shape.header), layout))
            out.push_back({FindingKind::FieldLayout, file, 0, "필드 구성이 다릅니다: " + d});
    }
    RecordCheck(file, shape, out).run(shape);
    return out;
}

} // namespace tables

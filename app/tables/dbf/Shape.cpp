#include "Shape.h"

#include "Error.h"
#include "File.h"
#include "Record.h"
#include "TextCodec.h"

#include <algorithm>

namespace dbf {
namespace {

// The file's length as the server has it. On a share the size the system reports may be the
// client's cached one, behind another workstation's appends, while reads go to the server: so
// the end is found by reading around where the header says the records end, and the reported
// size serves only when that read finds nothing or the file goes on past it.
std::uint64_t sizeAround(const File& file, const Header& header)
{
    const std::uint64_t end = header.headerLength + static_cast<std::uint64_t>(header.recordCount) * header.recordLength;
    const std::uint64_t from = std::max<std::uint64_t>(header.headerLength, end - std::min<std::uint64_t>(end, header.recordLength));
    std::string window(2 * static_cast<std::size_t>(header.recordLength) + 2, '\0');
    const std::size_t got = file.readAt(from, window.data(), window.size());
    const std::uint64_t reported = file.size();
    if (got == 0)
        return std::min(reported, from);
    if (got < window.size())
        return from + got;
    return std::max(reported, from + got);
}

// A deletion flag and a value that reads in every numeric, date, logical and memo field.
bool readsAsRecord(const RecordView& r)
{
    if (r.bytes()[0] != ' ' && r.bytes()[0] != '*')
        return false;
    try {
        for (int i = 0; i < static_cast<int>(r.schema().fieldCount()); ++i) {
            switch (r.schema().field(i).type) {
            case FieldType::Numeric:
                r.number(i);
                break;
            case FieldType::Date:
                r.date(i);
                break;
            case FieldType::Logical:
                r.logical(i);
                break;
            case FieldType::Memo:
                r.memoBlock(i);
                break;
            case FieldType::Character:
                break;
            }
        }
    } catch (const Error&) {
        return false;
    }
    return true;
}

std::uint32_t readableRecords(const Header& header, const std::string& tail)
{
    const std::size_t length = header.recordLength;
    if (length == 0 || tail.size() < 2 * length)
        return 0;
    try {
        const Schema schema({}, header.fields, TextCodec::forLanguageDriver(header.languageDriver));
        if (schema.recordLength() != length)
            return 0;
        std::uint32_t n = 0;
        while ((n + 1) * length <= tail.size() && readsAsRecord(RecordView(schema, tail.data() + n * length, n + 1)))
            ++n;
        return n;
    } catch (const Error&) {
        return 0; // fields that make no record: the header's own check says so
    }
}

} // namespace

Shape measure(const File& file, const Header& header)
{
    Shape s;
    s.header = header;
    s.size = sizeAround(file, header);
    const std::uint64_t room = s.size > header.headerLength ? s.size - header.headerLength : 0;
    const std::uint64_t available = room / header.recordLength;
    s.wholeRecords = static_cast<std::uint32_t>(std::min<std::uint64_t>(header.recordCount, available));
    s.tail.resize(static_cast<std::size_t>(s.size - std::min(s.size, s.recordsEnd())));
    s.tail.resize(file.readAt(s.recordsEnd(), s.tail.data(), s.tail.size()));
    s.readableBehind = readableRecords(header, s.tail);
    return s;
}

std::string Shape::damage() const
{
    if (countLags())
        return "손상됨: 헤더의 레코드 수 " + std::to_string(header.recordCount) + "개 뒤에 세지 않은 온전한 레코드가 " +
               std::to_string(readableBehind) + "개 있습니다 (단독으로 열어 고치면 셉니다)";
    if (countPastEnd())
        return "손상됨: 헤더의 레코드 수는 " + std::to_string(header.recordCount) + "개인데 파일에는 온전한 레코드가 " +
               std::to_string(wholeRecords) + "개뿐입니다";
    return "손상됨: 마지막 레코드 뒤에 끝 표시 말고도 " + std::to_string(tail.size()) +
           "바이트가 더 있습니다 (끊긴 쓰기)";
}

Header readHeader(const File& file, const std::string& name)
{
    std::string head(4096, '\0');
    head.resize(file.readAt(0, head.data(), head.size()));
    if (head.size() >= 10) {
        const std::size_t want = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
        if (want > head.size()) {
            head.resize(want);
            head.resize(file.readAt(0, head.data(), want));
        }
    }
    return parseHeader(head, name);
}

Shape measure(const std::filesystem::path& table)
{
    if (!std::filesystem::exists(table))
        throw Error(table.string(), "테이블 파일이 없습니다");
    const File file = File::open(table);
    return measure(file, readHeader(file, table.string()));
}

} // namespace dbf

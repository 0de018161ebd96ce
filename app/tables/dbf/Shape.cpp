#include "Shape.h"

#include "Error.h"
#include "File.h"

#include <algorithm>

namespace dbf {

Shape measure(const File& file, const Header& header)
{
    Shape s;
    s.header = header;
    s.size = file.size();
    const std::uint64_t length = header.recordLength;
    const std::uint64_t room = s.size > header.headerLength ? s.size - header.headerLength : 0;
    const auto available = static_cast<std::uint32_t>(std::min<std::uint64_t>(room / length, UINT32_MAX));
    s.wholeRecords = std::min(header.recordCount, available);
    if (header.recordCount <= available) {
        // Records after the counted ones: each must start like a record.
        for (char flag = 0; s.wholeRecords < available; ++s.wholeRecords) {
            if (file.readAt(s.recordsEnd(), &flag, 1) != 1 || (flag != ' ' && flag != '*'))
                break;
        }
    }
    s.tail.resize(static_cast<std::size_t>(s.size - std::min(s.size, s.recordsEnd())));
    s.tail.resize(file.readAt(s.recordsEnd(), s.tail.data(), s.tail.size()));
    return s;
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

/*
 * Turns the leading bytes of a table file into a Header, and a Header back into bytes. Parsing
 * depends on its order: the prefix must be present before fixed offsets are read, the header
 * length is checked against the data before the descriptors are walked, and the field widths must
 * then add up to the stated record length. Formatting works from the field list and derives both
 * lengths from it, so the length members of the Header passed in play no part.
 */
#include "Header.h"

#include "Error.h"

#include <cstring>
#include <string>

namespace dbf {
namespace {

// Bytes pass through unsigned char because a signed char of 0x80 or more would be sign-extended
// and spoil the high byte. Bytes 0x41 0x01 give 0x0141, or 321. The caller must make sure that at
// + 1 lies inside the data.
std::uint16_t u16(std::string_view d, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}

std::uint32_t u32(std::string_view d, std::size_t at)
{
    return static_cast<std::uint32_t>(u16(d, at)) | (static_cast<std::uint32_t>(u16(d, at + 2)) << 16);
}

void put16(std::string& d, std::size_t at, std::uint16_t v)
{
    d[at] = static_cast<char>(v & 0xFF);
    d[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& d, std::size_t at, std::uint32_t v)
{
    put16(d, at, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(d, at + 2, static_cast<std::uint16_t>(v >> 16));
}

bool knownVersion(std::uint8_t v)
{
    return v == 0x03 || v == 0x83 || v == 0x8B || v == 0x04;
}

void checkField(const FieldDef& f, const std::string& file)
{
    auto bad = [&](const std::string& why) { throw Error(file, f.name + " 필드: " + why); };
    switch (f.type) {
    case FieldType::Character:
        if (f.length == 0)
            bad("문자 필드의 폭이 0입니다");
        break;
    // Decimals must be fewer than the width: 5 digits with 4 decimals pass, 5 with 5 do not.
    case FieldType::Numeric:
        if (f.length == 0 || f.length > 20 || f.decimals >= f.length)
            bad("숫자 필드의 폭이 잘못되었습니다 (" + std::to_string(f.length) + "자리, 소수 " + std::to_string(f.decimals) + "자리)");
        break;
    case FieldType::Date:
        if (f.length != 8)
            bad("날짜 필드는 8바이트여야 합니다");
        break;
    case FieldType::Logical:
        if (f.length != 1)
            bad("논리 필드는 1바이트여야 합니다");
        break;
    case FieldType::Memo:
        if (f.length != 10)
            bad("메모 필드는 10바이트여야 합니다");
        break;
    // The type comes straight from a file byte, so values outside the enumeration do arrive here.
    // A printable byte is reported as its character, another one as its decimal value.
    default: {
        const auto type = static_cast<unsigned char>(f.type);
        bad("알 수 없는 필드 형식입니다 (" +
            (type > 0x20 && type < 0x7F ? std::string(1, static_cast<char>(type)) : std::to_string(type)) + ")");
    }
    }
}

} // namespace

std::uint64_t decodeChangeStamp(const unsigned char* bytes)
{
    std::uint64_t stamp = 0;
    // Runs from the last byte to the first because the lowest byte is stored first: 01 02 followed
    // by zeros gives 0x0201, or 513. Testing before decrementing lets the unsigned index end after
    // 0.
    for (std::size_t i = changeStampSize; i-- > 0;)
        stamp = (stamp << 8) | bytes[i];
    return stamp;
}

void encodeChangeStamp(std::uint64_t stamp, unsigned char* bytes)
{
    for (std::size_t i = 0; i < changeStampSize; ++i)
        bytes[i] = static_cast<unsigned char>(stamp >> (8 * i));
}

// Decided by the field list, whatever the version byte says.
bool Header::hasMemo() const
{
    for (const auto& f : fields) {
        if (f.type == FieldType::Memo)
            return true;
    }
    return false;
}

Header parseHeader(std::string_view data, const std::string& file)
{
    if (data.size() < headerPrefix + 1)
        throw Error(file, "손상됨: 파일이 너무 짧아 헤더가 온전하지 않습니다");
    Header h;
    h.version = static_cast<std::uint8_t>(data[0]);
    if (!knownVersion(h.version))
        throw Error(file, "dBASE 테이블이 아닙니다 (버전 바이트 " + std::to_string(h.version) + ")");
    h.updated = {1900 + static_cast<unsigned char>(data[1]), static_cast<unsigned char>(data[2]),
                 static_cast<unsigned char>(data[3])};
    h.recordCount = u32(data, 4);
    h.headerLength = u16(data, 8);
    h.recordLength = u16(data, 10);
    h.changeStamp = decodeChangeStamp(reinterpret_cast<const unsigned char*>(data.data()) + changeStampAt);
    h.productionIndex = data[28] == 1;
    h.languageDriver = static_cast<std::uint8_t>(data[29]);
    // The smallest header accepted is 32 + 32 + 1 = 65 bytes: the prefix, one descriptor and the
    // terminator.
    if (h.headerLength < headerPrefix + descriptorSize + 1)
        throw Error(file, "손상됨: 헤더 길이가 잘못되었습니다 (" + std::to_string(h.headerLength) + ")");
    if (data.size() < h.headerLength)
        throw Error(file, "손상됨: 헤더가 잘려 있습니다");

    // Starts at 1 for the deletion flag, so fields of 10 and 8 bytes need a record length of 19.
    // Being 32 bits wide, the sum cannot wrap round to a false match with the 16-bit length.
    std::uint32_t sum = 1;
    std::size_t at = headerPrefix;
    // The length test comes first so that a whole descriptor is in range before its bytes are
    // read.
    for (; at + descriptorSize <= h.headerLength && data[at] != fieldTerminator; at += descriptorSize) {
        FieldDef f;
        const char* name = data.data() + at;
        f.name.assign(name, strnlen(name, 11));
        if (f.name.empty())
            throw Error(file, "손상됨: 헤더에 이름 없는 필드가 있습니다");
        f.type = static_cast<FieldType>(data[at + 11]);
        f.length = static_cast<std::uint8_t>(data[at + 16]);
        f.decimals = static_cast<std::uint8_t>(data[at + 17]);
        // Converted before checkField, which has no case for 'F'; the field is therefore written
        // back as Numeric.
        if (f.type == static_cast<FieldType>('F'))
            f.type = FieldType::Numeric;
        checkField(f, file);
        sum += f.length;
        h.fields.push_back(std::move(f));
    }
    if (at >= h.headerLength || data[at] != fieldTerminator)
        throw Error(file, "손상됨: 헤더에 필드 목록의 끝 표시가 없습니다");
    if (h.fields.empty())
        throw Error(file, "손상됨: 헤더에 필드가 없습니다");
    if (sum != h.recordLength)
        throw Error(file, "손상됨: 헤더의 레코드 길이는 " + std::to_string(h.recordLength) +
                              "인데 필드 길이의 합은 " + std::to_string(sum) + "입니다");
    return h;
}

std::string formatHeader(const Header& h)
{
    const std::size_t length = headerPrefix + descriptorSize * h.fields.size() + 1;
    std::string d(length, '\0');
    d[0] = static_cast<char>(h.version);
    d[1] = static_cast<char>(h.updated.year - 1900);
    d[2] = static_cast<char>(h.updated.month);
    d[3] = static_cast<char>(h.updated.day);
    put32(d, 4, h.recordCount);
    put16(d, 8, static_cast<std::uint16_t>(length));
    std::uint32_t recordLength = 1;
    for (const auto& f : h.fields)
        recordLength += f.length;
    put16(d, 10, static_cast<std::uint16_t>(recordLength));
    encodeChangeStamp(h.changeStamp, reinterpret_cast<unsigned char*>(d.data()) + changeStampAt);
    d[28] = h.productionIndex ? 1 : 0;
    d[29] = static_cast<char>(h.languageDriver);
    std::size_t at = headerPrefix;
    for (const auto& f : h.fields) {
        // Copies at most 10 of the 11 name bytes, so the zero fill leaves a NUL at the end.
        std::memcpy(d.data() + at, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        d[at + 11] = static_cast<char>(f.type);
        d[at + 16] = static_cast<char>(f.length);
        d[at + 17] = static_cast<char>(f.decimals);
        at += descriptorSize;
    }
    d[at] = fieldTerminator;
    return d;
}

} // namespace dbf

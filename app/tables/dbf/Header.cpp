#include "Header.h"

#include "Error.h"

#include <cstring>

namespace dbf {
namespace {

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
    auto bad = [&](const char* why) { throw Error(file, "field " + f.name + ": " + why); };
    switch (f.type) {
    case FieldType::Character:
        if (f.length == 0)
            bad("text field of width 0");
        break;
    case FieldType::Numeric:
        if (f.length == 0 || f.length > 20 || f.decimals >= f.length)
            bad("bad number width");
        break;
    case FieldType::Date:
        if (f.length != 8)
            bad("a date field must be 8 bytes");
        break;
    case FieldType::Logical:
        if (f.length != 1)
            bad("a logical field must be 1 byte");
        break;
    case FieldType::Memo:
        if (f.length != 10)
            bad("a memo field must be 10 bytes");
        break;
    default:
        bad("unknown field type");
    }
}

} // namespace

std::uint64_t decodeChangeStamp(const unsigned char* bytes)
{
    std::uint64_t stamp = 0;
    for (std::size_t i = changeStampSize; i-- > 0;)
        stamp = (stamp << 8) | bytes[i];
    return stamp;
}

void encodeChangeStamp(std::uint64_t stamp, unsigned char* bytes)
{
    for (std::size_t i = 0; i < changeStampSize; ++i)
        bytes[i] = static_cast<unsigned char>(stamp >> (8 * i));
}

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
        throw Error(file, "too short to be a table (no complete header)");
    Header h;
    h.version = static_cast<std::uint8_t>(data[0]);
    if (!knownVersion(h.version))
        throw Error(file, "not a dBASE table (version byte " + std::to_string(h.version) + ")");
    h.updated = {1900 + static_cast<unsigned char>(data[1]), static_cast<unsigned char>(data[2]),
                 static_cast<unsigned char>(data[3])};
    h.recordCount = u32(data, 4);
    h.headerLength = u16(data, 8);
    h.recordLength = u16(data, 10);
    h.changeStamp = decodeChangeStamp(reinterpret_cast<const unsigned char*>(data.data()) + changeStampAt);
    h.productionIndex = data[28] == 1;
    h.languageDriver = static_cast<std::uint8_t>(data[29]);
    if (h.headerLength < headerPrefix + descriptorSize + 1)
        throw Error(file, "damaged header (header length " + std::to_string(h.headerLength) + ")");
    if (data.size() < h.headerLength)
        throw Error(file, "too short to be a table (header incomplete)");

    std::uint32_t sum = 1;
    std::size_t at = headerPrefix;
    for (; at + descriptorSize <= h.headerLength && data[at] != fieldTerminator; at += descriptorSize) {
        FieldDef f;
        const char* name = data.data() + at;
        f.name.assign(name, strnlen(name, 11));
        if (f.name.empty())
            throw Error(file, "damaged header (field without a name)");
        f.type = static_cast<FieldType>(data[at + 11]);
        f.length = static_cast<std::uint8_t>(data[at + 16]);
        f.decimals = static_cast<std::uint8_t>(data[at + 17]);
        if (f.type == static_cast<FieldType>('F'))
            f.type = FieldType::Numeric;
        checkField(f, file);
        sum += f.length;
        h.fields.push_back(std::move(f));
    }
    if (at >= h.headerLength || data[at] != fieldTerminator)
        throw Error(file, "damaged header (no end of the field list)");
    if (h.fields.empty())
        throw Error(file, "damaged header (no fields)");
    if (sum != h.recordLength)
        throw Error(file, "damaged header (record length " + std::to_string(h.recordLength) +
                              " but the fields take " + std::to_string(sum) + ")");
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

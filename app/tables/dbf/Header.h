#pragma once

#include "Field.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

// The fixed part of a table file: 32 bytes of header, 32 bytes per field descriptor, 0x0D.
//
//   0      version (0x03 dBASE III, 0x83 with a .DBT memo file)
//   1-3    date of last update: year - 1900, month, day
//   4-7    record count (little-endian)
//   8-9    header length
//   10-11  record length (deletion flag + fields)
//   20-27  change stamp (little-endian; 0: none yet). Reserved for multi-user dBASE IV, ignored
//          by dBASE III readers. Every change that may move an index key writes a new random
//          value here before it touches a record, and index files keep the stamp of the table
//          their keys were taken from: an index file is trusted only while the two are equal.
//   28     production index flag (1: a .MDX file belongs to the table)
//   29     language driver (0x4E: code page 949)
//   32...  field descriptors: name (11 bytes, NUL-padded), type, 4 bytes unused, length,
//          decimals, 14 bytes unused
struct Header {
    std::uint8_t version = 0x03;
    Date updated;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint64_t changeStamp = 0;
    bool productionIndex = false;
    std::uint8_t languageDriver = 0x4E;
    std::vector<FieldDef> fields; // names still in the file's code page

    bool hasMemo() const;
};

constexpr std::size_t headerPrefix = 32;
constexpr std::size_t descriptorSize = 32;
constexpr char fieldTerminator = 0x0D;
constexpr char endOfFile = 0x1A;
constexpr std::size_t changeStampAt = 20;
constexpr std::size_t changeStampSize = 8;

// The change stamp in its header bytes and back.
std::uint64_t decodeChangeStamp(const unsigned char* bytes);
void encodeChangeStamp(std::uint64_t stamp, unsigned char* bytes);

// Parses a header from the first bytes of a file; throws Error naming `file` when it is not a
// dBASE III/IV table header. Needs at most the whole header (headerLength bytes); when `data`
// is shorter than that the header is incomplete and that is an error too.
Header parseHeader(std::string_view data, const std::string& file);

// The header bytes for the given fields (names already in the file's code page).
std::string formatHeader(const Header& header);

} // namespace dbf

#pragma once

// On-disk index files: single-index NDX files and the production MDX file that keeps
// several tags beside a table. These functions only turn an ordered list of keys into a
// file and back; keeping the list current is the job of Index (Index.h).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace dbf {

enum class KeyType : char {
    Character = 'C', // raw key bytes (code page of the table), blank-padded to keyLength
    Numeric = 'N',   // a number; NDX keeps it as an 8-byte double, MDX as 12-byte BCD
    Date = 'D',      // a Julian day number stored like a numeric key
};

struct IndexEntry {
    std::string text;     // KeyType::Character: exactly keyLength bytes
    double number = 0.0;  // KeyType::Numeric / Date
    std::uint32_t recno = 0; // 1-based record number in the table
};

// An index as a whole: its key expression as dBASE writes it (e.g. "CODE",
// "BNO+STR(CONO,4)") and its entries already in key order, equal keys in record order.
struct IndexImage {
    std::string expression;
    KeyType type = KeyType::Character;
    std::uint16_t keyLength = 0; // bytes of a character key; 8 for numeric and date keys
    bool unique = false;
    std::vector<IndexEntry> entries;
    // The change stamp of the table when these keys were taken from it (Header.h); 0: unknown.
    // Kept in bytes 504-511 of the NDX header block and of each MDX tag header block, which
    // other dBASE programs leave unused.
    std::uint64_t tableStamp = 0;
};

struct IndexTag {
    std::string name; // up to 10 characters, e.g. "T_CODE"
    IndexImage image;
};

// Write a complete dBASE NDX file (header block, B-tree of 512-byte nodes) over `file` in
// place, its table stamp last (see rewriteFile in IndexFileIo.h).
void writeNdx(const std::filesystem::path& file, const IndexImage& image);

// Read an NDX file back; throws dbf::Error naming the file on anything malformed.
IndexImage readNdx(const std::filesystem::path& file);

// Write a complete dBASE IV production MDX file holding the given tags. `tableFile` is the
// name of the table the index belongs to (it is recorded in the header).
void writeMdx(const std::filesystem::path& file, const std::string& tableFile,
              std::span<const IndexTag> tags);

// Read every tag of an MDX file back; throws dbf::Error naming the file on anything malformed.
std::vector<IndexTag> readMdx(const std::filesystem::path& file);

// Removes the temporary files that an earlier version's replace of `file`, cut short by a kill,
// left beside it.
// Call it only while no replace of `file` can be under way (under the table's header lock).
void removeTemporaryFiles(const std::filesystem::path& file);

} // namespace dbf

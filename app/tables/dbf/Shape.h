#pragma once

#include "Header.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace dbf {

class File;

// How a table file's records stand against its header: the whole records present and the bytes
// that follow the last of them. A sound file ends in exactly one end-of-file mark after as many
// whole records as the header counts.
//
// Whole records written after the counted ones (an append cut off between writing its record
// and writing the new count) are counted as present as long as each begins with a deletion
// flag (blank or '*'); a shorter remnant is a torn record.
struct Shape {
    Header header;
    std::uint64_t size = 0;
    std::uint32_t wholeRecords = 0; // records present, by the rule above
    std::string tail;               // the bytes after the last whole record

    std::uint64_t recordsEnd() const
    {
        return header.headerLength + static_cast<std::uint64_t>(wholeRecords) * header.recordLength;
    }
    bool endMarkOnly() const { return tail.size() == 1 && tail[0] == endOfFile; }
    // A torn record or stray bytes after the last whole record (a lone end mark is not one).
    bool tornTail() const { return !tail.empty() && !endMarkOnly(); }
    bool sound() const { return wholeRecords == header.recordCount && endMarkOnly(); }
};

// Reads and parses the header of an open table file; throws Error naming `name` when it is not a
// whole dBASE header.
Header readHeader(const File& file, const std::string& name);
// Measures an open table file whose header is already parsed.
Shape measure(const File& file, const Header& header);
// Reads the header of a table file and measures it; throws Error when the header is unreadable.
Shape measure(const std::filesystem::path& table);

} // namespace dbf

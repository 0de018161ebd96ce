#pragma once

#include "Header.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace dbf {

class File;

// How a table file's records stand against its header: the counted records that are all there
// and the bytes that follow the last of them. A sound file ends in exactly one end-of-file mark
// after as many whole records as the header counts.
//
// The count makes a record part of the table: an append writes its record and the end mark
// first and the new count last, and only an append that wrote its count returns. An append
// stopped between the two (killed, or a failed write whose taking back failed too) leaves its
// record behind the counted ones: whole with the mark behind it, or cut short, since a write
// killed while it crosses a page of the system's file cache stops at that page's end. Nobody
// was told of that record, so it is no part of the table. A shared open accepts such a file as
// it is and the next append writes over the record; a repair keeps it in a side file and cuts
// it. Any other bytes behind the counted records but the mark alone are a torn tail.
//
// More than one whole record behind the count is no unfinished append: appends wait for each
// other's counts. A header written back from an older state leaves that (a file server's cache
// writing out a stale header), and those records were counted once and may have been read,
// printed and booked; a repair counts them again instead of cutting them.
struct Shape {
    Header header;
    std::uint64_t size = 0;
    std::uint32_t wholeRecords = 0;   // the counted records that are all there
    std::string tail;                 // the bytes after the last of them
    std::uint32_t readableBehind = 0; // whole records at the start of the tail that read as records

    std::uint64_t recordsEnd() const
    {
        return header.headerLength + static_cast<std::uint64_t>(wholeRecords) * header.recordLength;
    }
    // The header counts records the file does not hold.
    bool countPastEnd() const { return header.recordCount > wholeRecords; }
    // Other programs write tables without the mark; those open as they are.
    bool markMissing() const { return tail.empty(); }
    bool endMarkOnly() const { return tail.size() == 1 && tail[0] == endOfFile; }
    bool uncountedAppend() const
    {
        return tail.size() == header.recordLength + 1u && tail.back() == endOfFile &&
               (tail[0] == ' ' || tail[0] == '*');
    }
    // Records behind a count that lags (see above); a shared open refuses the file until a
    // repair has counted them, since an append would write over the first of them.
    bool countLags() const { return readableBehind >= 2; }
    // The first bytes of an uncounted record, its write stopped before the mark.
    bool cutAppend() const
    {
        return !tail.empty() && tail.size() <= header.recordLength && (tail[0] == ' ' || tail[0] == '*');
    }
    // Stray bytes behind the counted records, or more than one append could leave there.
    bool tornTail() const { return !tail.empty() && !endMarkOnly() && !uncountedAppend() && !cutAppend(); }
    // What a shared open refuses.
    bool damaged() const { return countPastEnd() || tornTail(); }
    bool sound() const { return !countPastEnd() && endMarkOnly(); }
    // Why a shared open refuses the file (when damaged()).
    std::string damage() const;
};

// Reads and parses the header of an open table file; throws Error naming `name` when it is not a
// whole dBASE header.
Header readHeader(const File& file, const std::string& name);
// Measures an open table file against `header` (its record count as last read).
Shape measure(const File& file, const Header& header);
// Reads the header of a table file and measures it; throws Error when the header is unreadable.
Shape measure(const std::filesystem::path& table);

} // namespace dbf

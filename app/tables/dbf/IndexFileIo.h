#pragma once

// Helpers shared by the NDX and MDX code: little-endian fields, the plan of a B-tree built
// from sorted entries, a bounds-checked block reader and the write-then-rename of a file.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <span>
#include <vector>

namespace dbf::detail {

// The file name as Error::file() reports it (UTF-8 bytes of the path).
std::string fileLabel(const std::filesystem::path& file);

inline void putU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t getU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t getU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void putU64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint64_t getU64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Where the table's change stamp sits in the header block of an NDX file and of an MDX tag.
constexpr std::size_t tableStampAt = 504;

// An IEEE double, little-endian whatever the machine.
inline void putDouble(std::uint8_t* p, double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline double getDouble(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

// One node of a B-tree laid out over sorted entries. A leaf holds entries
// [first, first + count); an interior node holds children [first, first + count) of the
// level below. lastEntry is the greatest entry under the node (meaningless when empty).
struct PlannedNode {
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t lastEntry = 0;
};

// Levels of a B-tree over `entries` sorted entries whose nodes take at most `keysPerNode`
// keys (leaves) or keysPerNode + 1 children (interior nodes): levels.front() are the
// leaves, levels.back() holds the root alone. Nodes of a level are filled evenly, so no
// interior node has a single child unless the tree is that small. No entries: one empty leaf.
std::vector<std::vector<PlannedNode>> planBTree(std::size_t entries, std::size_t keysPerNode);

// Reads blocks of an index file; every failure throws Error naming the file.
class BlockFile {
public:
    explicit BlockFile(const std::filesystem::path& file);

    const std::string& label() const { return label_; }
    std::uint64_t size() const { return size_; }

    // Reads `length` bytes at `offset`; the range must lie inside the file.
    void read(std::uint64_t offset, std::uint8_t* out, std::size_t length);

    [[noreturn]] void fail(const std::string& what) const;
    // A file that is there but not a whole index: "색인 파일이 손상되었습니다 (what)".
    [[noreturn]] void damaged(const std::string& what) const;

private:
    std::string label_;
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// The 8 bytes at each of `stampsAt` in an index file hold the change stamp of the table.
inline constexpr std::size_t stampSize = 8;

// Writes `bytes` over the index file `target` in place (making it when it is missing), with the
// stamps at `stampsAt` last. Never a rename: on a file server a rename over a file that another
// workstation has open can delete it. Called under the table's header lock, which every reader
// of the file holds too. Throws Error on failure, the file put back as it
// was (removed when it was made here).
void rewriteFile(const std::filesystem::path& target, std::vector<std::uint8_t> bytes,
                 std::span<const std::size_t> stampsAt);

} // namespace dbf::detail

#include "IndexFileIo.h"

#include "Error.h"
#include "File.h"
#include "IndexFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <system_error>

namespace dbf::detail {

std::string fileLabel(const std::filesystem::path& file)
{
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

// Splits `count` items into as few groups of at most `capacity` as possible, evenly.
std::vector<std::size_t> spread(std::size_t count, std::size_t capacity)
{
    const std::size_t groups = std::max<std::size_t>(1, (count + capacity - 1) / capacity);
    std::vector<std::size_t> sizes(groups, count / groups);
    for (std::size_t i = 0; i < count % groups; ++i)
        ++sizes[i];
    return sizes;
}

} // namespace

std::vector<std::vector<PlannedNode>> planBTree(std::size_t entries, std::size_t keysPerNode)
{
    std::vector<std::vector<PlannedNode>> levels;

    std::vector<PlannedNode> leaves;
    std::size_t next = 0;
    for (std::size_t size : spread(entries, keysPerNode)) {
        leaves.push_back({next, size, size ? next + size - 1 : 0});
        next += size;
    }
    levels.push_back(std::move(leaves));

    while (levels.back().size() > 1) {
        const std::vector<PlannedNode>& below = levels.back();
        std::vector<PlannedNode> level;
        std::size_t child = 0;
        for (std::size_t size : spread(below.size(), keysPerNode + 1)) {
            level.push_back({child, size, below[child + size - 1].lastEntry});
            child += size;
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

BlockFile::BlockFile(const std::filesystem::path& file) : label_(fileLabel(file))
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        fail("색인 파일이 없거나 보통 파일이 아닙니다");
    size_ = std::filesystem::file_size(file, ec);
    if (ec)
        fail("파일 크기를 읽을 수 없습니다: " + ec.message());
    in_.open(file, std::ios::binary);
    if (!in_)
        fail("읽으려고 열 수 없습니다");
}

void BlockFile::read(std::uint64_t offset, std::uint8_t* out, std::size_t length)
{
    if (offset > size_ || length > size_ - offset)
        damaged("잘림: " + std::to_string(offset) + ".." + std::to_string(offset + length) +
                "바이트가 필요한데 파일은 " + std::to_string(size_) + "바이트");
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
    if (!in_ || in_.gcount() != static_cast<std::streamsize>(length))
        fail(std::to_string(offset) + "바이트 위치에서 읽기 오류가 났습니다");
}

void BlockFile::fail(const std::string& what) const
{
    throw Error(label_, what);
}

void BlockFile::damaged(const std::string& what) const
{
    fail("색인 파일이 손상되었습니다 (" + what + ")");
}

void rewriteFile(const std::filesystem::path& target, std::vector<std::uint8_t> bytes,
                 std::span<const std::size_t> stampsAt)
{
    // The stamps say that the keys belong to the table as it is. They go down last, once every
    // other byte is in place: a file cut short at any moment carries no stamp of the table and
    // is rebuilt, never trusted with keys half old and half new.
    std::vector<std::array<std::uint8_t, stampSize>> stamps;
    for (const std::size_t at : stampsAt) {
        auto& stamp = stamps.emplace_back();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), stampSize, stamp.begin());
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), stampSize, std::uint8_t{0});
    }
    const std::string label = fileLabel(target);
    std::error_code ec;
    const bool existed = std::filesystem::exists(target, ec);
    std::optional<File> out;
    // What the file held, put back when the write fails part-way (it fits in the old length,
    // so a full disk does not stop that); a file made here is removed again.
    std::string before;
    try {
        out = File::openOrCreate(target);
        before.resize(static_cast<std::size_t>(out->size()));
        before.resize(out->readAt(0, before.data(), before.size()));
        out->writeAt(0, bytes.data(), bytes.size());
        out->truncate(bytes.size());
        for (std::size_t i = 0; i < stamps.size(); ++i)
            out->writeAt(stampsAt[i], stamps[i].data(), stampSize);
    } catch (const Error& e) {
        if (out && existed) {
            try {
                out->truncate(before.size());
                out->writeAt(0, before.data(), before.size());
            } catch (const Error&) {
                // the file carries no stamp of the table now and is rebuilt when next read
            }
        }
        out.reset();
        if (!existed)
            std::filesystem::remove(target, ec);
        if (const auto* w = dynamic_cast<const WriteError*>(&e))
            throw WriteError(label, "색인 파일을 저장하지 못했습니다: " + w->reason(), w->cause());
        throw Error(label, "색인 파일을 쓸 수 없습니다: " + e.reason());
    }
}

} // namespace dbf::detail

namespace dbf {

// Earlier versions wrote index files under "<target>.<digits>-<digits>.tmp" and renamed them
// into place; a kill could leave such a file behind.
void removeTemporaryFiles(const std::filesystem::path& file)
{
    const std::string prefix = file.filename().string() + ".";
    const std::string suffix = ".tmp";
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
            continue;
        const std::string_view middle =
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const bool ours = middle.find_first_not_of("0123456789-") == std::string_view::npos &&
                          middle.find('-') != std::string_view::npos;
        if (ours) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

} // namespace dbf

#include "IndexFileIo.h"

#include "Error.h"
#include "File.h"
#include "IndexFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

void replaceFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes)
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::path temp = target;
    temp += "." + std::to_string(stamp % 1000000007ULL) + "-" + std::to_string(counter++) + ".tmp";

    const std::string label = fileLabel(target);
    try {
        File out = File::open(temp, true);
        out.writeAt(0, bytes.data(), bytes.size());
    } catch (const WriteError& e) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw WriteError(label, "색인 파일을 저장하지 못했습니다: " + e.reason(), e.cause());
    } catch (const Error& e) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw Error(label, "임시 파일 " + fileLabel(temp) + "을(를) 만들 수 없습니다: " + e.reason());
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw Error(label, "색인 파일을 새 파일로 바꿀 수 없습니다: " + ec.message());
    }
}

} // namespace dbf::detail

namespace dbf {

// replaceFile() names its temporary files "<target>.<digits>-<digits>.tmp".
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

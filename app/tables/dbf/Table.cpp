#include "Table.h"

#include "File.h"
#include "Header.h"
#include "Index.h"
#include "IndexFile.h"
#include "Shape.h"
#include "TextCodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <utility>

namespace dbf {
namespace {

// Locks follow the Clipper-style convention of the dBASE family: byte-range locks far past the
// end of the data, so they never cover bytes that anybody reads or writes (on Windows a lock is
// mandatory and would make the bytes under it unreadable for every other desk; see Table.h).
//   lockBase            the header: held while appending, overwriting a record, zapping and
//                       packing (each moves the change stamp), and while index files are
//                       checked, rebuilt or replaced
//   lockBase + n        record n, held for the moment it is overwritten
//   lockBase - 1        the open mode: every shared opener holds a read lock on it, an
//                       exclusive opener a write lock, so the two exclude each other
//   lockBase - 2        the turn for the header: taken before the header and given back once
//                       the header is held, so whoever waits for the header holds the turn
// The same offsets serve the .DBT memo file, whose header lock guards its next free block.
constexpr std::uint64_t lockBase = 1'000'000'000;
constexpr std::uint64_t openModeByte = lockBase - 1;
constexpr std::uint64_t headerTurnByte = lockBase - 2;

constexpr std::size_t memoBlockSize = 512;

// Holds a lock for the lifetime of the guard, retrying a refusal as the policy says.
class LockGuard {
public:
    // No lock: one that nobody else could contend.
    LockGuard() : file_(nullptr), offset_(0) {}
    LockGuard(File& file, std::uint64_t offset, File::LockKind kind, const LockPolicy& policy, const char* what)
        : file_(&file), offset_(offset)
    {
        int left = std::max(1, policy.attempts);
        if (!take(file, offset, kind, policy, left))
            refuse(file, policy, what);
    }

    // The header lock, taken in turn. A station that lets the header go and takes it again at
    // once (an append loop) would otherwise find it free every time, while another station that
    // retries after a pause may land on the held lock every time, for as long as the loop runs:
    // over a share the two fall into step. So every taker holds the turn until it has the header;
    // a station that waits for the header holds the turn meanwhile, and the loop's next take
    // waits for the turn. The policy's attempts cover both locks.
    static LockGuard header(File& file, const LockPolicy& policy, const char* what)
    {
        int left = std::max(1, policy.attempts);
        if (!take(file, headerTurnByte, File::LockKind::Write, policy, left))
            refuse(file, policy, what);
        const LockGuard turn(file, headerTurnByte); // given back however the header's take ends
        if (!take(file, lockBase, File::LockKind::Write, policy, left))
            refuse(file, policy, what);
        return LockGuard(file, lockBase);
    }

    LockGuard(LockGuard&& other) noexcept : file_(std::exchange(other.file_, nullptr)), offset_(other.offset_) {}
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    ~LockGuard()
    {
        if (file_)
            file_->unlock(offset_, 1);
    }

private:
    // A lock already held.
    LockGuard(File& file, std::uint64_t offset) : file_(&file), offset_(offset) {}

    // Tries the lock until it is granted or `left` attempts are used up. Each refusal also lets
    // go of the byte: a share client can keep a lock that it has just reported as refused (the
    // server granted it, the client's own bookkeeping refused it), and left in place that lock
    // would refuse every later try, this handle's and every other station's, for as long as the
    // handle is open. Letting go of a lock that this handle does not hold changes nothing.
    static bool take(File& file, std::uint64_t offset, File::LockKind kind, const LockPolicy& policy, int& left)
    {
        while (left-- > 0) {
            if (file.tryLock(offset, 1, kind))
                return true;
            file.unlock(offset, 1);
            std::this_thread::sleep_for(policy.pause);
        }
        return false;
    }

    [[noreturn]] static void refuse(const File& file, const LockPolicy& policy, const char* what)
    {
        throw LockError(file.name(), std::string(what) + " 잠금이 " + std::to_string(policy.attempts) +
                                         "번 모두 거절되었습니다 (다른 작업장에서 쓰는 중)");
    }

    File* file_;
    std::uint64_t offset_;
};

// What a change is about to overwrite in a file, and how long the file was, so that a change
// cut short by a full disk or a refused write can be taken back byte for byte. Every kept range
// lies inside the old length, so putting it back needs no new room on the disk.
class Undo {
public:
    explicit Undo(File& file) : file_(&file) {}

    // Keeps `bytes`, read by the caller from `offset`.
    void keep(std::uint64_t offset, std::string bytes) { ranges_.push_back({offset, std::move(bytes)}); }
    // Reads and keeps [offset, offset + length).
    void keep(std::uint64_t offset, std::size_t length)
    {
        std::string bytes(length, '\0');
        bytes.resize(file_->readAt(offset, bytes.data(), length));
        keep(offset, std::move(bytes));
    }
    // Keeps the file's length and the bytes from `offset` on that a write of `length` bytes there
    // overwrites: usually the end-of-file mark alone, and then the read shows the length.
    void keepEnd(std::uint64_t offset, std::size_t length)
    {
        std::string bytes(length, '\0');
        const std::size_t got = file_->readAt(offset, bytes.data(), length);
        bytes.resize(got);
        size_ = got > 0 && got < length ? offset + got : file_->size();
        keep(offset, std::move(bytes));
    }

    // Takes the file to have ended with `bytes` at `offset`, without reading them.
    void keepEnd(std::uint64_t offset, std::string bytes)
    {
        size_ = offset + bytes.size();
        keep(offset, std::move(bytes));
    }

    // Cuts the file back to its old length and puts every kept range back. False when that
    // failed too.
    bool restore() noexcept
    {
        try {
            if (size_)
                file_->truncate(*size_);
            for (auto r = ranges_.rbegin(); r != ranges_.rend(); ++r)
                file_->writeAt(r->offset, r->bytes.data(), r->bytes.size());
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    struct Range {
        std::uint64_t offset;
        std::string bytes;
    };
    File* file_;
    std::vector<Range> ranges_;
    std::optional<std::uint64_t> size_;
};

// A file written beside its target and then renamed into place; removed again when the rename
// does not happen, so a failed write leaves nothing half-made behind.
class SideFile {
public:
    explicit SideFile(std::filesystem::path path) : path_(std::move(path)) {}
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;
    ~SideFile()
    {
        if (!placed_ && !path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }

    const std::filesystem::path& path() const { return path_; }
    void placed() { placed_ = true; }

private:
    std::filesystem::path path_;
    bool placed_ = false;
};

// Renames a side file onto its target, which it replaces.
void place(SideFile& side, const std::filesystem::path& target)
{
    std::error_code ec;
    std::filesystem::rename(side.path(), target, ec);
    if (ec)
        throw Error(target.string(), "새로 만든 파일로 바꿀 수 없습니다 (" + ec.message() + ")");
    side.placed();
}

// The n-th side file a repair keeps cut bytes of `table` in: "<table>.tail", then .tail2, ...
std::filesystem::path keptTail(const std::filesystem::path& table, int n)
{
    std::filesystem::path p = table;
    p += n == 1 ? std::string(".tail") : ".tail" + std::to_string(n);
    return p;
}

// The side files of `table` that repairs have made, in turn until the first one missing.
std::vector<std::filesystem::path> keptTails(const std::filesystem::path& table)
{
    std::vector<std::filesystem::path> out;
    for (int n = 1; std::filesystem::exists(keptTail(table, n)); ++n)
        out.push_back(keptTail(table, n));
    return out;
}

// The side file of `target`: "<name>.new".
std::filesystem::path sidePath(const std::filesystem::path& target)
{
    std::filesystem::path p = target;
    p += ".new";
    return p;
}

// The note a write error gets once the change it cut short has been taken back (or not).
std::string undoNote(bool restored)
{
    return restored ? ". 이 변경은 기록하지 않았고 파일은 쓰기 전 그대로입니다."
                    : ". 쓰기 전으로 되돌리지도 못했으니 테이블을 단독으로 열어 복구하십시오.";
}

// A new change stamp: random, so that two tables that once were copies of each other do not
// come to the same stamp with different records. Never 0, which means "no stamp yet".
std::uint64_t freshStamp()
{
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uint64_t stamp = 0;
    while (stamp == 0)
        stamp = engine();
    return stamp;
}

Date today()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// The bytes 1 to 3 of a header: the date of the last change, today.
std::array<unsigned char, 3> dateBytes()
{
    const Date d = today();
    return {static_cast<unsigned char>(d.year - 1900), static_cast<unsigned char>(d.month),
            static_cast<unsigned char>(d.day)};
}

// The bytes 1 to 7 of a header: the date of the last change (today) and the record count.
std::array<unsigned char, 7> dateAndCount(std::uint32_t n)
{
    const auto d = dateBytes();
    return {d[0], d[1], d[2], static_cast<unsigned char>(n & 0xFF),
            static_cast<unsigned char>((n >> 8) & 0xFF), static_cast<unsigned char>((n >> 16) & 0xFF),
            static_cast<unsigned char>(n >> 24)};
}

// Writes the whole of `from` into `to` and cuts `to` to the same length.
void copyBytes(const std::filesystem::path& from, File& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        throw Error(from.string(), "복사할 파일을 읽을 수 없습니다");
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t at = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        to.writeAt(at, buffer.data(), got);
        at += got;
    }
    if (in.bad())
        throw Error(from.string(), "복사할 파일을 읽는 중에 오류가 났습니다");
    to.truncate(at);
}

std::filesystem::path sibling(const std::filesystem::path& table, const char* upperExt)
{
    std::filesystem::path p = table;
    const std::string ext = table.extension().string();
    const bool lower = !ext.empty() && std::islower(static_cast<unsigned char>(ext.back()));
    std::string e = upperExt;
    if (lower) {
        for (char& c : e)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    p.replace_extension(e);
    return p;
}

// The side file of a pack: "<table>.PAK".
std::filesystem::path packPath(const std::filesystem::path& table) { return sibling(table, ".PAK"); }

// A pack whose process died during its copy leaves its side file whole, with the stamp that the
// copy had begun to write into the table: the copy is done again. A side file that is not whole,
// or whose stamp the table does not carry (its copy never began, or it is some older pack's), is
// removed: the table holds its records untouched. Called before the open-mode lock is taken:
// this takes the exclusive one for the moment (a lock held on a share cannot be turned from
// shared into exclusive) and leaves the side file while anyone else has the table open.
void finishPack(File& file, const std::filesystem::path& table)
{
    const std::filesystem::path side = packPath(table);
    if (!std::filesystem::exists(side) || !file.tryLock(openModeByte, 1, File::LockKind::Write))
        return;
    struct Release {
        File& file;
        ~Release() { file.unlock(openModeByte, 1); }
    } release{file};
    bool whole = false;
    std::uint64_t sideStamp = 0;
    try {
        const File packed = File::open(side);
        const Shape shape = measure(packed, readHeader(packed, side.string()));
        whole = shape.sound();
        sideStamp = shape.header.changeStamp;
    } catch (const Error&) {
        whole = false; // its header, written last, is not there yet
    }
    unsigned char stamp[changeStampSize];
    if (whole && sideStamp != 0 && file.readAt(changeStampAt, stamp, sizeof stamp) == sizeof stamp &&
        decodeChangeStamp(stamp) == sideStamp) {
        copyBytes(side, file);
        file.flush();
    }
    std::error_code ignored;
    std::filesystem::remove(side, ignored);
}

// Text bytes without their trailing blanks, cut to `width` at a character boundary.
std::string_view fitted(std::string_view bytes, std::size_t width, const TextCodec& codec)
{
    const auto end = bytes.find_last_not_of(' ');
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1);
    return bytes.substr(0, codec.fit(bytes, width));
}

std::string encodeName(const std::string& utf8, const TextCodec& codec)
{
    std::string bytes = codec.encode(utf8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
            bytes[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i])));
    }
    if (bytes.size() > 10)
        bytes.resize(codec.fit(bytes, 10));
    return bytes;
}

} // namespace

struct Table::State {
    std::filesystem::path path;
    std::string name;
    File file;
    std::optional<File> memo;
    OpenOptions options;
    Header header;
    std::shared_ptr<const Schema> schema;
    std::uint32_t count = 0;
    std::vector<std::shared_ptr<Index>> indexes;
    // The change stamp as last read from the header or written to it.
    std::uint64_t stamp = 0;
    // Header bytes 1-27 (date, count, stamp and what lies between) as last read.
    std::string head;
    // The state of the table that the attached indexes reflect; stamp 0: check again.
    std::uint64_t indexedStamp = 0;
    std::uint32_t indexedCount = 0;

    std::uint64_t recordOffset(std::uint32_t recno) const
    {
        return header.headerLength + static_cast<std::uint64_t>(recno - 1) * header.recordLength;
    }

    std::uint32_t readCount()
    {
        unsigned char b[4];
        if (file.readAt(4, b, 4) != 4)
            throw Error(name, "손상됨: 헤더의 레코드 수를 읽을 수 없습니다");
        count = static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<std::uint32_t>(b[3]) << 24);
        return count;
    }

    // Re-reads the change stamp and the record count with one read of header bytes 1-27 (the
    // date, the count and the stamp: what a change of the records rewrites); returns those bytes.
    std::string readStampAndCount()
    {
        head.resize(changeStampAt + changeStampSize - 1);
        if (file.readAt(1, head.data(), head.size()) != head.size())
            throw Error(name, "손상됨: 헤더가 잘려 있습니다");
        const auto* b = reinterpret_cast<const unsigned char*>(head.data()) + 3;
        count = static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<std::uint32_t>(b[3]) << 24);
        stamp = decodeChangeStamp(b + changeStampAt - 4);
        return head;
    }

    // Header lock held and bytes 1-27 just read: writes them back with today's date, the count
    // `n` and the current stamp in one write (the bytes between as they were read).
    void writeCountAndStamp(std::uint32_t n)
    {
        const auto b = dateAndCount(n);
        std::memcpy(head.data(), b.data(), b.size());
        encodeChangeStamp(stamp, reinterpret_cast<unsigned char*>(head.data()) + changeStampAt - 1);
        file.writeAt(1, head.data(), head.size());
        count = n;
    }

    // Header lock held, before an append: keeps the header's date, count and stamp, so that a
    // failed append can be taken back. Behind the counted records there is nothing but the end
    // mark, or an uncounted record that the append writes over anyway (a torn tail does not
    // open, see open()), so the file is taken back to end there with the mark, which needs no
    // read on this path that every ticket takes.
    Undo beginAppend()
    {
        Undo undo(file);
        undo.keep(1, readStampAndCount());
        undo.keepEnd(recordOffset(count + 1), std::string(1, endOfFile));
        return undo;
    }

    // Called with the header lock held, before the first byte of a change that may move an
    // index key: index files saved before it are no longer trusted, even when the change is
    // cut short by a kill.
    void newStamp()
    {
        stamp = freshStamp();
        unsigned char b[changeStampSize];
        encodeChangeStamp(stamp, b);
        file.writeAt(changeStampAt, b, sizeof b);
    }

    // Any change dates the header, as dBASE readers expect. Without the header lock too: the
    // three bytes are today's for every writer, and the count beside them is not touched.
    void writeDate()
    {
        const auto b = dateBytes();
        file.writeAt(1, b.data(), b.size());
    }

    bool indexesCurrent() const { return stamp != 0 && stamp == indexedStamp && count == indexedCount; }

    void writeCount(std::uint32_t n)
    {
        const auto b = dateAndCount(n);
        file.writeAt(1, b.data(), b.size());
        count = n;
    }

    // Exclusive access: keeps the counted records that are all there, copies whatever lies behind
    // them but the end mark alone (a record cut short, an append stopped before its count) to a
    // side file first, and ends the file with the mark. A repair that fails is taken back.
    void repair(const Shape& found)
    {
        const std::uint32_t again = found.countLags() ? found.readableBehind : 0;
        const std::size_t kept = static_cast<std::size_t>(again) * found.header.recordLength;
        const std::string rest = found.tail.substr(kept);
        Mending m{found.header.recordCount, found.wholeRecords + again, again, found.recordsEnd() + kept, {}, {}};
        if (rest.size() != 1 || rest[0] != endOfFile) {
            m.cut = rest;
            if (!m.cut.empty())
                m.keptIn = tailPath();
        }
        if (options.beforeMending)
            options.beforeMending(m);
        if (!m.cut.empty())
            keepTail(m.keptIn, m.cut);
        Undo undo(file);
        undo.keep(1, readStampAndCount());
        undo.keepEnd(m.cutAt, rest);
        try {
            const char eof = endOfFile;
            newStamp();
            file.writeAt(m.cutAt, &eof, 1);
            file.truncate(m.cutAt + 1);
            writeCount(m.countAfter);
            file.flush();
        } catch (const WriteError& e) {
            const bool restored = undo.restore();
            if (restored && !m.keptIn.empty()) {
                std::error_code ignored;
                std::filesystem::remove(m.keptIn, ignored); // the table holds those bytes again
            }
            throw WriteError(e.file(), e.reason() + undoNote(restored), e.cause());
        }
    }

    // "<table>.tail", or .tail2, .tail3, ... when that exists: an earlier repair's copy is kept.
    std::filesystem::path tailPath() const { return keptTail(path, static_cast<int>(dbf::keptTails(path).size()) + 1); }

    // Writes `bytes` to `target` under a name of its own first, so that a full disk leaves no
    // half copy.
    static void keepTail(const std::filesystem::path& target, const std::string& bytes)
    {
        SideFile side(sidePath(target));
        {
            File copy = File::open(side.path(), true);
            copy.writeAt(0, bytes.data(), bytes.size());
            copy.flush();
        }
        place(side, target);
    }

    void requireExclusive(const char* what) const
    {
        if (options.access != Access::Exclusive)
            throw Error(name, std::string(what) + "는 테이블을 단독으로 열었을 때만 할 수 있습니다");
    }

    // A table opened exclusively is open nowhere else (the open-mode lock sees to that): nobody
    // could contend its header and record locks, so they are not taken.
    LockGuard lock(std::uint64_t offset, const char* what)
    {
        if (options.access == Access::Exclusive)
            return LockGuard();
        return LockGuard(file, offset, File::LockKind::Write, options.locks, what);
    }
    LockGuard lockHeader()
    {
        if (options.access == Access::Exclusive)
            return LockGuard();
        return LockGuard::header(file, options.locks, "테이블 헤더");
    }
};

void Table::create(const std::filesystem::path& file, std::span<const FieldDef> fields, const CreateOptions& options)
{
    const std::string name = file.string();
    if (fields.empty())
        throw Error(name, "필드가 하나도 없는 테이블은 만들 수 없습니다");
    const TextCodec& codec = TextCodec::forLanguageDriver(options.languageDriver);
    Header h;
    h.languageDriver = options.languageDriver;
    h.updated = today();
    std::size_t recordLength = 1;
    for (const auto& f : fields) {
        FieldDef d = f;
        d.name = encodeName(f.name, codec);
        if (d.name.empty())
            throw Error(name, "이름이 없는 필드가 있습니다");
        recordLength += d.length;
        h.fields.push_back(d);
    }
    if (recordLength > 0xFFFF)
        throw Error(name, "레코드 길이가 65535바이트를 넘습니다");
    h.version = h.hasMemo() ? 0x83 : 0x03;
    std::string bytes = formatHeader(h);
    parseHeader(bytes, name); // refuses widths the format cannot hold
    bytes.push_back(endOfFile);
    // Both files are written whole under names of their own before they take their names.
    SideFile table(sidePath(file));
    File(File::open(table.path(), true)).writeAt(0, bytes.data(), bytes.size());
    if (h.hasMemo()) {
        std::string memo(memoBlockSize, '\0');
        memo[0] = 1; // next free block
        memo[16] = 0x03;
        const auto memoPath = sibling(file, ".DBT");
        SideFile side(sidePath(memoPath));
        File(File::open(side.path(), true)).writeAt(0, memo.data(), memo.size());
        place(side, memoPath);
    }
    place(table, file);
}

// The copy is written into the existing file under its exclusive open-mode lock: on a file
// server a rename over a file that another workstation has open can delete it, and that
// workstation's records with it. Anyone holding the table open makes the copy fail. What the
// files held is kept until the copy is whole, so a disk that runs full during the copy leaves
// them as they were (and a target that did not exist is not left half-made).
void Table::copyFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (!std::filesystem::exists(from))
        throw Error(from.string(), "테이블 파일이 없습니다");
    // Declared before the files, so that a file made here is closed before it is removed again.
    SideFile made(std::filesystem::exists(to) ? std::filesystem::path() : to);
    File target = File::openOrCreate(to);
    if (!target.tryLock(openModeByte, 1, File::LockKind::Write)) {
        made.placed(); // whoever holds it made it
        throw InUseError(to.string(), "다른 작업장에서 열어 두고 있어 덮어쓸 수 없습니다");
    }
    const auto memoFrom = sibling(from, ".DBT");
    const auto memoTo = sibling(to, ".DBT");
    std::optional<SideFile> memoMade;
    std::optional<File> memo;
    std::optional<Undo> memoUndo;
    Undo undo(target);
    undo.keepEnd(0, static_cast<std::size_t>(target.size()) + 1);
    try {
        if (std::filesystem::exists(memoFrom)) {
            memoMade.emplace(std::filesystem::exists(memoTo) ? std::filesystem::path() : memoTo);
            memo = File::openOrCreate(memoTo);
            memoUndo.emplace(*memo);
            memoUndo->keepEnd(0, static_cast<std::size_t>(memo->size()) + 1);
            copyBytes(memoFrom, *memo);
        }
        copyBytes(from, target);
        // The copy is a new state of the target: index files of what it held before are stale,
        // even when they carry the stamp the source happens to hold.
        unsigned char stamp[changeStampSize];
        encodeChangeStamp(freshStamp(), stamp);
        target.writeAt(changeStampAt, stamp, sizeof stamp);
    } catch (const WriteError& e) {
        const bool restored = undo.restore() && (!memoUndo || memoUndo->restore());
        throw WriteError(e.file(), e.reason() + undoNote(restored), e.cause());
    } catch (...) {
        undo.restore();
        if (memoUndo)
            memoUndo->restore();
        throw;
    }
    made.placed();
    if (memoMade)
        memoMade->placed();
}

Table Table::open(const std::filesystem::path& file, const OpenOptions& options)
{
    auto s = std::make_unique<State>();
    s->path = file;
    s->name = file.string();
    s->options = options;
    if (!std::filesystem::exists(file))
        throw Error(s->name, "테이블 파일이 없습니다");
    s->file = File::open(file);
    finishPack(s->file, file);

    const bool exclusive = options.access == Access::Exclusive;
    if (!s->file.tryLock(openModeByte, 1, exclusive ? File::LockKind::Write : File::LockKind::Read))
        throw InUseError(s->name, exclusive ? "다른 작업장에서 사용 중이라 단독으로 열 수 없습니다"
                                            : "다른 작업장에서 단독으로 사용 중이라 열 수 없습니다");

    s->header = readHeader(s->file, s->name);
    const TextCodec& codec = TextCodec::forLanguageDriver(s->header.languageDriver);
    std::vector<FieldDef> fields = s->header.fields;
    for (auto& f : fields)
        f.name = codec.decode(f.name);
    s->schema = std::make_shared<Schema>(s->name, std::move(fields), codec);
    s->count = s->header.recordCount;

    // The records the header promises must be there, and after them nothing but the end-of-file
    // mark or what an append stopped before its count leaves (see Shape.h). Other programs
    // write tables without the mark; those open as they are, and the next append writes it. A
    // torn tail is a write that was cut short. An append under way on another workstation looks
    // the same for a moment, and on a share the header may come from the server ahead of the
    // size the client knows: so a shared open looks again under the header lock, which the
    // appender holds, and calls the file damaged only when the damage is still there.
    Shape shape = measure(s->file, s->header);
    if (!exclusive && shape.damaged()) {
        LockGuard lock = s->lockHeader();
        s->header.recordCount = s->readCount();
        shape = measure(s->file, s->header);
    }
    if (exclusive && options.repair) {
        if (!shape.sound())
            s->repair(shape);
    } else if (shape.damaged()) {
        throw Error(s->name, shape.damage());
    }

    if (s->header.hasMemo()) {
        const auto memoPath = sibling(file, ".DBT");
        if (!std::filesystem::exists(memoPath))
            throw Error(s->name, "메모 파일 " + memoPath.string() + "이(가) 없습니다");
        s->memo = File::open(memoPath);
    }
    return Table(std::move(s));
}

Table::Table(std::unique_ptr<State> state) : s_(std::move(state)) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

const std::filesystem::path& Table::path() const { return s_->path; }
Access Table::access() const { return s_->options.access; }
const Schema& Table::schema() const { return *s_->schema; }
const std::shared_ptr<const Schema>& Table::schemaPtr() const { return s_->schema; }
std::uint8_t Table::languageDriver() const { return s_->header.languageDriver; }
std::uint32_t Table::knownCount() const { return s_->count; }
std::uint32_t Table::refreshCount() { return s_->readCount(); }

std::vector<std::filesystem::path> Table::keptTails() const { return dbf::keptTails(s_->path); }

void Table::scanKept(const std::function<void(const RecordView& record, std::size_t present)>& visit) const
{
    const std::size_t length = s_->header.recordLength;
    for (const auto& side : keptTails()) {
        const File file = File::open(side);
        std::string bytes(static_cast<std::size_t>(file.size()), '\0');
        bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
        std::uint32_t n = 0;
        for (std::size_t at = 0; at < bytes.size(); at += length) {
            std::string piece = bytes.substr(at, length);
            const std::size_t present = piece.size();
            if (piece[0] != ' ' && piece[0] != '*')
                continue;
            piece.resize(length, ' ');
            visit(RecordView(*s_->schema, piece.data(), ++n), present);
        }
    }
}

std::filesystem::file_time_type Table::modified() const
{
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(s_->path, ec);
    return ec ? std::filesystem::file_time_type{} : t;
}

Record Table::read(std::uint32_t recno)
{
    if (recno == 0 || recno > s_->count)
        s_->readCount();
    if (recno == 0 || recno > s_->count)
        throw Error(s_->name, "레코드 " + std::to_string(recno) + "번이 없습니다 (레코드 수 " +
                                  std::to_string(s_->count) + ")");
    std::string bytes(s_->header.recordLength, '\0');
    if (s_->file.readAt(s_->recordOffset(recno), bytes.data(), bytes.size()) != bytes.size())
        throw Error(s_->name, "손상됨: 레코드 " + std::to_string(recno) + "번이 잘려 있습니다");
    return Record(s_->schema, std::move(bytes), recno);
}

void Table::scan(const std::function<bool(const RecordView&)>& visit)
{
    const std::uint32_t total = s_->readCount();
    const std::size_t length = s_->header.recordLength;
    // A block of at most 1 MB, no larger than the table, and not filled before the read fills
    // it: a day's file is smaller than a block, and zeroing and faulting in a whole megabyte cost
    // a month's report more than reading its thirty files.
    const std::size_t perBlock = std::clamp<std::size_t>((std::size_t{1} << 20) / length, 1, std::max<std::uint32_t>(total, 1));
    const auto buffer = std::make_unique_for_overwrite<char[]>(perBlock * length);
    for (std::uint32_t first = 1; first <= total;) {
        const std::size_t n = std::min<std::size_t>(perBlock, total - first + 1);
        const std::size_t got = s_->file.readAt(s_->recordOffset(first), buffer.get(), n * length);
        if (got != n * length)
            throw Error(s_->name, "손상됨: 레코드 " + std::to_string(first + got / length) + "번이 잘려 있습니다");
        for (std::size_t i = 0; i < n; ++i) {
            if (!visit(RecordView(*s_->schema, buffer.get() + i * length, static_cast<std::uint32_t>(first + i))))
                return;
        }
        first += static_cast<std::uint32_t>(n);
    }
}

Record Table::blank() const { return Record(s_->schema); }

void Table::write(const Record& record)
{
    // Every writer moves the stamp under the header lock, indexes or not: a workstation that
    // keeps index files must see each change that may have moved a key.
    LockGuard header = s_->lockHeader();
    writeLocked(record);
}

Record Table::update(std::uint32_t recno, const std::function<bool(Record&)>& change)
{
    LockGuard header = s_->lockHeader();
    Record record = read(recno);
    if (change(record))
        writeLocked(record);
    else
        record = read(recno);
    return record;
}

// Header lock held.
void Table::writeLocked(const Record& record)
{
    const std::uint32_t recno = record.recno();
    if (recno == 0 || recno > s_->count)
        s_->readCount();
    if (recno == 0 || recno > s_->count)
        throw Error(s_->name, "레코드 " + std::to_string(recno) + "번이 없어 쓸 수 없습니다");
    if (record.bytes().size() != s_->header.recordLength)
        throw Error(s_->name, "다른 테이블의 레코드는 쓸 수 없습니다");

    std::optional<Record> before;
    if (!s_->indexes.empty()) {
        syncLocked();
        before = read(recno);
    }
    Undo undo(s_->file);
    undo.keep(1, 3);
    undo.keep(changeStampAt, changeStampSize);
    if (before)
        undo.keep(s_->recordOffset(recno), before->bytes());
    else
        undo.keep(s_->recordOffset(recno), s_->header.recordLength);
    try {
        s_->newStamp();
        s_->writeDate();
        {
            LockGuard lock = s_->lock(lockBase + recno, "레코드");
            s_->file.writeAt(s_->recordOffset(recno), record.bytes().data(), record.bytes().size());
        }
        if (before) {
            Record after(s_->schema, record.bytes(), recno);
            for (const auto& index : s_->indexes)
                index->changed(before->view(), after.view());
            saveIndexes();
        }
    } catch (...) {
        undone(undo.restore());
    }
}

std::uint32_t Table::append(const Record& record)
{
    return appendWith([&record](Table&) { return record; });
}

std::uint32_t Table::appendWith(const std::function<Record(Table&)>& make,
                                const std::function<void(std::uint32_t recno)>& then)
{
    LockGuard lock = s_->lockHeader();
    // Reads the count that `make` sees and keeps what a failed append takes back.
    Undo undo = s_->beginAppend();
    if (!s_->indexes.empty())
        syncLocked();
    const Record record = make(*this);
    if (record.bytes().size() != s_->header.recordLength)
        throw Error(s_->name, "다른 테이블의 레코드는 쓸 수 없습니다");
    std::uint32_t recno = 0;
    try {
        // Written with the count, after the record: until then the record is not counted, so
        // no index file can take it for one it knows.
        s_->stamp = freshStamp();
        recno = appendLocked(record.bytes());
        if (!s_->indexes.empty()) {
            const RecordView view(*s_->schema, record.bytes().data(), recno);
            for (const auto& index : s_->indexes)
                index->added(view);
            saveIndexes();
        }
    } catch (...) {
        undone(undo.restore());
    }
    if (then) {
        try {
            then(recno);
        } catch (...) {
            undone(undo.restore(), false);
        }
    }
    return recno;
}

// Header lock held and the count just read.
std::uint32_t Table::appendLocked(std::string_view bytes)
{
    std::string out(bytes);
    out[0] = out[0] == '*' ? '*' : ' ';
    appendRecords(out, 1);
    return s_->count;
}

// Header lock held and the count as last read or written under it: `records` holds `n` whole
// records. The count (and the stamp with it) is written only once the records and the
// end-of-file mark behind them are whole: a reader never counts a record that is not all there.
void Table::appendRecords(std::string& records, std::uint32_t n)
{
    records.push_back(endOfFile);
    s_->file.writeAt(s_->recordOffset(s_->count + 1), records.data(), records.size());
    records.pop_back();
    s_->writeCountAndStamp(s_->count + n);
}

// Inside a catch block, once the change has been taken back (`restored`) or not: the count,
// the stamp and the indexes follow the file again, and the error says what became of it.
void Table::undone(bool restored, bool ownChange)
{
    try {
        s_->readStampAndCount();
    } catch (const Error&) {
        // the error being handled says more
    }
    if (!s_->indexes.empty()) {
        s_->indexedStamp = 0;
        if (restored) {
            // Index files saved for the change that was taken back no longer carry the table's
            // stamp; this writes them for the table as it is again. Should that fail as well,
            // they stay untrusted and the next sync tries again.
            try {
                loadIndexes(s_->indexes);
            } catch (const Error&) {
            }
        }
    }
    if (ownChange) {
        try {
            throw;
        } catch (const WriteError& e) {
            throw WriteError(e.file(), e.reason() + undoNote(restored), e.cause());
        }
    }
    // What came after an append failed; its error says what. Only a record that stayed is news.
    if (restored)
        throw;
    std::string after = "?";
    try {
        throw;
    } catch (const std::exception& e) {
        after = e.what();
    } catch (...) {
    }
    throw Error(s_->name, "뒤이은 쓰기가 실패했는데 (" + after +
                              ") 추가한 레코드를 되돌리지 못했으니 테이블을 단독으로 열어 복구하십시오");
}

std::uint32_t Table::appendBlank() { return append(blank()); }

void Table::setDeleted(std::uint32_t recno, bool deleted)
{
    if (recno == 0 || recno > s_->count)
        s_->readCount();
    if (recno == 0 || recno > s_->count)
        throw Error(s_->name, "레코드 " + std::to_string(recno) + "번이 없어 삭제 표시를 바꿀 수 없습니다");
    // Indexes keep deleted records too: a mark moves no key and leaves the stamp alone.
    const char mark = deleted ? '*' : ' ';
    LockGuard lock = s_->lock(lockBase + recno, "레코드");
    Undo undo(s_->file);
    undo.keep(1, 3);
    try {
        s_->writeDate();
        s_->file.writeAt(s_->recordOffset(recno), &mark, 1);
    } catch (...) {
        undo.restore();
        throw;
    }
}

void Table::zap()
{
    s_->requireExclusive("모든 레코드 지우기");
    rewriteKeeping(nullptr);
    if (s_->memo) {
        // No record points into the memo file any more: whatever happens to it now, the table
        // stays whole.
        File& memo = *s_->memo;
        memo.truncate(memoBlockSize);
        Undo undo(memo);
        undo.keep(0, memoBlockSize);
        std::string head(memoBlockSize, '\0');
        head[0] = 1;
        head[16] = 0x03;
        try {
            memo.writeAt(0, head.data(), head.size());
        } catch (...) {
            undo.restore();
            throw;
        }
    }
}

void Table::pack()
{
    s_->requireExclusive("삭제 표시된 레코드 없애기");
    rewriteKeeping([](const RecordView& r) { return !r.deleted(); });
}

// The packed table is written whole beside the old one ("<table>.PAK", its header last and
// carrying a new stamp), then copied over the old file in place: on a file server a rename
// over a file that a workstation still has open can delete it, and the client may hold the
// file open for a while after it was closed. A failed write is taken back from the old bytes,
// kept in memory. Should the process die during the copy, the side file stays and the next
// open finishes the copy (see finishPack). The memo file is left as it is: kept records point
// at the same blocks.
void Table::rewriteKeeping(const std::function<bool(const RecordView&)>& keep)
{
    const std::filesystem::path sidePath = packPath(s_->path);
    SideFile side(sidePath);
    std::uint32_t kept = 0;
    std::uint64_t stamp = 0;
    LockGuard lock = s_->lockHeader();
    {
        File packed = File::open(side.path(), true);
        std::string head(s_->header.headerLength, '\0');
        if (s_->file.readAt(0, head.data(), head.size()) != head.size())
            throw Error(s_->name, "손상됨: 헤더가 잘려 있습니다");
        const std::size_t length = s_->header.recordLength;
        std::string out;
        out.reserve((std::size_t{1} << 20) + length);
        std::uint64_t at = s_->header.headerLength;
        if (keep) {
            scan([&](const RecordView& r) {
                if (!keep(r))
                    return true;
                out.append(r.bytes());
                ++kept;
                if (out.size() >= (std::size_t{1} << 20)) {
                    packed.writeAt(at, out.data(), out.size());
                    at += out.size();
                    out.clear();
                }
                return true;
            });
        }
        out.push_back(endOfFile);
        packed.writeAt(at, out.data(), out.size());
        const auto b = dateAndCount(kept);
        std::memcpy(head.data() + 1, b.data(), b.size());
        // The new file is a new state of the table: index files saved before it are stale.
        stamp = freshStamp();
        encodeChangeStamp(stamp, reinterpret_cast<unsigned char*>(head.data()) + changeStampAt);
        packed.writeAt(0, head.data(), head.size());
        packed.flush();
    }
    Undo undo(s_->file);
    undo.keepEnd(0, static_cast<std::size_t>(s_->file.size()) + 1);
    try {
        copyBytes(side.path(), s_->file);
        s_->file.flush();
    } catch (const WriteError& e) {
        const bool restored = undo.restore();
        s_->readStampAndCount();
        throw WriteError(e.file(), e.reason() + undoNote(restored), e.cause());
    }
    s_->count = kept;
    s_->header.recordCount = kept;
    s_->stamp = stamp;
    rebuildIndexes();
}

std::uint32_t Table::appendFrom(Table& source, TextBytes text)
{
    const Schema& to = *s_->schema;
    const Schema& from = source.schema();
    struct Pair {
        int from, to;
        bool raw;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < static_cast<int>(to.fieldCount()); ++i) {
        const int j = from.find(to.field(i).name);
        if (j < 0)
            continue;
        const auto& a = from.field(j);
        const auto& b = to.field(i);
        const bool sameCodec = &from.codec() == &to.codec() || text == TextBytes::AsStored;
        const bool raw = a.type == b.type && a.length == b.length && a.decimals == b.decimals &&
                         (a.type != FieldType::Character || sameCodec) && a.type != FieldType::Memo;
        pairs.push_back({j, i, raw});
    }

    // All the records or none: a failure part-way takes back those already appended.
    std::uint32_t added = 0;
    LockGuard lock = s_->lockHeader();
    Undo undo = s_->beginAppend();
    // Records are written a block at a time, each block followed by its count.
    std::string block;
    std::uint32_t inBlock = 0;
    const auto writeBlock = [&] {
        if (inBlock > 0)
            appendRecords(block, inBlock);
        block.clear();
        inBlock = 0;
    };
    try {
        s_->newStamp();
        source.scan([&](const RecordView& r) {
            if (r.deleted())
                return true;
            Record out(s_->schema);
            for (const auto& p : pairs) {
                const auto& type = to.field(p.to).type;
                if (p.raw)
                    out.setRaw(p.to, r.raw(p.from));
                else if (from.field(p.from).type != type || r.isBlank(p.from))
                    continue;
                else if (type == FieldType::Character && text == TextBytes::AsStored)
                    out.setRaw(p.to, fitted(r.raw(p.from), to.field(p.to).length, to.codec()));
                else if (type == FieldType::Character)
                    out.setText(p.to, r.text(p.from));
                else if (type == FieldType::Numeric)
                    out.setNumber(p.to, r.number(p.from));
                else if (type == FieldType::Memo)
                    writeMemoBytes(out, p.to, source.readMemoBytes(r, p.from));
                else
                    out.setRaw(p.to, r.raw(p.from));
            }
            block += out.bytes();
            ++inBlock;
            ++added;
            if (block.size() >= (std::size_t{1} << 20))
                writeBlock();
            return true;
        });
        writeBlock();
        if (!s_->indexes.empty())
            rebuildIndexes();
    } catch (...) {
        undone(undo.restore());
    }
    return added;
}

std::string Table::readMemoBytes(const RecordView& record, int field)
{
    const std::uint32_t block = record.memoBlock(field);
    if (block == 0)
        return {};
    if (!s_->memo)
        throw Error(s_->name, "메모 필드가 있는데 메모 파일이 없습니다");
    std::string out;
    char buf[memoBlockSize];
    for (std::uint64_t at = static_cast<std::uint64_t>(block) * memoBlockSize;; at += memoBlockSize) {
        const std::size_t got = s_->memo->readAt(at, buf, sizeof buf);
        const char* end = static_cast<const char*>(std::memchr(buf, endOfFile, got));
        if (end) {
            out.append(buf, static_cast<std::size_t>(end - buf));
            return out;
        }
        if (got < sizeof buf)
            throw Error(s_->memo->name(), "손상됨: 블록 " + std::to_string(block) + "의 메모에 끝 표시가 없습니다");
        out.append(buf, got);
    }
}

std::string Table::readMemo(const RecordView& record, int field)
{
    return s_->schema->codec().decode(readMemoBytes(record, field));
}

void Table::writeMemo(Record& record, int field, std::string_view text)
{
    writeMemoBytes(record, field, s_->schema->codec().encode(text));
}

void Table::writeMemoBytes(Record& record, int field, std::string_view bytes)
{
    if (s_->schema->field(field).type != FieldType::Memo)
        throw Error(s_->name, s_->schema->field(field).name + " 필드는 메모 필드가 아닙니다");
    if (!s_->memo)
        throw Error(s_->name, "메모 필드가 있는데 메모 파일이 없습니다");
    if (bytes.find(endOfFile) != std::string_view::npos)
        throw Error(s_->name, "메모에는 끝 표시 바이트(0x1A)를 넣을 수 없습니다");
    if (bytes.empty()) {
        record.setBlank(field);
        return;
    }
    File& memo = *s_->memo;
    LockGuard lock(memo, lockBase, File::LockKind::Write, s_->options.locks, "메모 파일 헤더");
    unsigned char b[4];
    if (memo.readAt(0, b, 4) != 4)
        throw Error(memo.name(), "손상됨: 메모 파일 헤더를 읽을 수 없습니다");
    std::uint32_t next = static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<std::uint32_t>(b[3]) << 24);
    const std::uint64_t fileBlocks = (memo.size() + memoBlockSize - 1) / memoBlockSize;
    if (next == 0 || next < fileBlocks)
        next = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, fileBlocks));
    std::string data(bytes);
    data.push_back(endOfFile);
    data.push_back(endOfFile);
    data.resize((data.size() + memoBlockSize - 1) / memoBlockSize * memoBlockSize, '\0');
    // The blocks go behind everything in the file and the pointer moves past them only once
    // they are whole; a failure takes both back.
    Undo undo(memo);
    undo.keep(0, std::string(reinterpret_cast<const char*>(b), sizeof b));
    undo.keepEnd(static_cast<std::uint64_t>(next) * memoBlockSize, data.size());
    try {
        memo.writeAt(static_cast<std::uint64_t>(next) * memoBlockSize, data.data(), data.size());
        const std::uint32_t after = next + static_cast<std::uint32_t>(data.size() / memoBlockSize);
        const unsigned char n[4] = {static_cast<unsigned char>(after & 0xFF),
                                    static_cast<unsigned char>((after >> 8) & 0xFF),
                                    static_cast<unsigned char>((after >> 16) & 0xFF),
                                    static_cast<unsigned char>(after >> 24)};
        memo.writeAt(0, n, 4);
    } catch (const WriteError& e) {
        const bool restored = undo.restore();
        throw WriteError(e.file(), e.reason() + undoNote(restored), e.cause());
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%10u", next);
    record.setRaw(field, std::string_view(digits, 10));
}

// --- indexes ---------------------------------------------------------------
//
// Index files are read, rebuilt and replaced only under the header lock, and taken only when
// their stamp is the table's stamp: never by their modification time, which on a file server
// comes late and from another clock.

void Table::attach(std::shared_ptr<Index> index)
{
    index->bind(*s_->schema);
    LockGuard lock = s_->lockHeader();
    // A tag attached again (by its name) takes the place of the one attached before.
    if (index->storage() == Index::Storage::MdxTag)
        std::erase_if(s_->indexes, [&](const std::shared_ptr<Index>& i) {
            return i->storage() == Index::Storage::MdxTag && i->name() == index->name();
        });
    if (index->storage() == Index::Storage::MdxTag && !s_->header.productionIndex) {
        const char flag = 1;
        s_->file.writeAt(28, &flag, 1);
        s_->header.productionIndex = true;
    }
    removeTemporaryFiles(index->storage() == Index::Storage::Ndx ? index->file() : productionIndexPath());
    s_->readStampAndCount();
    const bool othersCurrent = s_->indexesCurrent();
    s_->indexes.push_back(index);
    if (othersCurrent)
        loadIndexes({index});
    else
        loadIndexes(s_->indexes);
}

void Table::attachProductionIndex()
{
    if (!std::filesystem::exists(productionIndexPath()))
        return;
    std::vector<IndexTag> tags;
    try {
        tags = readMdx(productionIndexPath());
    } catch (const Error&) {
        return;
    }
    for (const auto& tag : tags) {
        auto index = Index::tag(tag.name, tag.image.expression);
        try {
            index->bind(*s_->schema);
        } catch (const Error&) {
            continue; // a key expression this table cannot take: left to the check
        }
        attach(std::move(index));
    }
}

const std::vector<std::shared_ptr<Index>>& Table::indexes() const { return s_->indexes; }

std::shared_ptr<Index> Table::index(std::string_view name) const
{
    for (const auto& i : s_->indexes) {
        if (i->name().size() == name.size() &&
            std::equal(name.begin(), name.end(), i->name().begin(),
                       [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return i;
    }
    return nullptr;
}

void Table::syncIndexes()
{
    if (s_->indexes.empty())
        return;
    std::optional<LockGuard> lock;
    try {
        lock.emplace(LockGuard::header(s_->file, s_->options.locks, "테이블 헤더"));
    } catch (const LockError&) {
        // Another workstation keeps the header for longer than the retries last: order this
        // call by the table itself and leave the files to whoever holds the lock.
        for (const auto& index : s_->indexes)
            index->rebuild(*this);
        s_->indexedStamp = 0;
        return;
    }
    syncLocked();
}

void Table::syncLocked()
{
    s_->readStampAndCount();
    if (!s_->indexesCurrent())
        loadIndexes(s_->indexes);
}

std::filesystem::path Table::productionIndexPath() const { return sibling(s_->path, ".MDX"); }
bool Table::hasProductionIndex() const { return s_->header.productionIndex; }

// Header lock held. Takes each index from its file when the file carries the table's stamp and
// agrees with the table; rebuilds it from the table otherwise, and writes the rebuilt ones back.
void Table::loadIndexes(const std::vector<std::shared_ptr<Index>>& which)
{
    s_->readStampAndCount();
    if (s_->stamp == 0) {
        // A table that no change of ours has stamped yet: stamp it and save every index with
        // the stamp, so that the files can be trusted from now on.
        s_->newStamp();
        rebuildIndexes();
        return;
    }
    const std::uint64_t stamp = s_->stamp;
    const std::uint32_t n = s_->count;
    bool mdxDirty = false;
    std::optional<std::vector<IndexTag>> tags;
    for (const auto& index : which) {
        bool adopted = false;
        try {
            if (index->storage() == Index::Storage::Ndx) {
                adopted = index->adopt(readNdx(index->file()), n, stamp);
            } else {
                if (!tags)
                    tags = std::filesystem::exists(productionIndexPath()) ? readMdx(productionIndexPath())
                                                                          : std::vector<IndexTag>{};
                for (auto& t : *tags) {
                    if (t.name == index->name())
                        adopted = index->adopt(std::move(t.image), n, stamp);
                }
            }
        } catch (const Error&) {
            adopted = false; // a damaged or missing index file is rebuilt
        }
        if (adopted)
            continue;
        index->rebuild(*this);
        index->setTableStamp(stamp);
        if (index->storage() == Index::Storage::Ndx)
            writeNdx(index->file(), index->image());
        else
            mdxDirty = true;
    }
    if (mdxDirty)
        writeProductionIndex();
    noteIndexed();
}

void Table::rebuildIndexes()
{
    for (const auto& index : s_->indexes)
        index->rebuild(*this);
    saveIndexes();
}

void Table::saveIndexes()
{
    bool mdx = false;
    for (const auto& index : s_->indexes) {
        index->setTableStamp(s_->stamp);
        if (index->storage() == Index::Storage::Ndx)
            writeNdx(index->file(), index->image());
        else
            mdx = true;
    }
    if (mdx)
        writeProductionIndex();
    noteIndexed();
}

void Table::writeProductionIndex()
{
    std::vector<IndexTag> tags;
    for (const auto& index : s_->indexes) {
        if (index->storage() == Index::Storage::MdxTag)
            tags.push_back({index->name(), index->image()});
    }
    writeMdx(productionIndexPath(), s_->path.filename().string(), tags);
}

void Table::noteIndexed()
{
    s_->indexedStamp = s_->stamp;
    s_->indexedCount = s_->count;
}

} // namespace dbf

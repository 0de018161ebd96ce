/*
 * Does positioned reads, writes, cuts and byte-range locks on one open file, once with Win32 calls
 * and once with POSIX calls, chosen by _WIN32. Both halves turn system codes into Korean messages,
 * and write failures also into a WriteError cause, so a change in one half usually needs its twin
 * in the other. writeAt and truncate first ask allowance, which consults the process-wide
 * activeFault; a planned failure sets the system's disk-full code and leaves through writeFailed,
 * as a real one does. A File owns its handle, hands it over when moved and closes it when
 * destroyed, which also drops its locks.
 */
#include "File.h"

#include "Error.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// Older mingw-w64 headers lack it; the value is the system's.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dbf {

namespace {

// Null in normal running. Atomic because writes look at it before they take faultCalls.
std::atomic<WriteFault*> activeFault{nullptr};
// Held while WriteFault::allow counts, so that two threads writing at once get different call
// numbers.
std::mutex faultCalls;

// A null `what` means there is no ready sentence for the code; writeFailed then words the message
// with describe.
struct WriteFailure {
    WriteError::Cause cause;
    const char* what;
};

} // namespace

// Without a fault this costs one atomic load and gives the size back unchanged. A result below
// `size` tells the caller to write that much and then fail.
std::size_t File::allowance(std::size_t size)
{
    WriteFault* fault = activeFault.load();
    if (!fault)
        return size;
    const std::lock_guard lock(faultCalls);
    return fault->allow(size);
}

WriteFault::WriteFault(int at, Kind kind) : at_(at), kind_(kind)
{
    WriteFault* none = nullptr;
    // Succeeds only while no fault is active. When the constructor throws, the destructor does not
    // run for this object, so the earlier fault stays in force.
    if (!activeFault.compare_exchange_strong(none, this))
        throw std::logic_error("only one WriteFault at a time");
}

WriteFault::~WriteFault() { activeFault.store(nullptr); }

// Counts the call, then decides. With at_ = 3, calls 1 and 2 get their full size; call 3 gets half
// under Short (512 gives 256) and 0 under Fail; call 4 gets its full size again, except under
// Full, where it gets 0.
std::size_t WriteFault::allow(std::size_t size)
{
    ++calls_;
    // Catches only the calls after the at_-th; that one falls through to the last line, which
    // gives 0 for Full too.
    if (kind_ == Kind::Full && calls_ > at_)
        return 0;
    if (calls_ != at_)
        return size;
    // _Exit runs no destructors or exit handlers and flushes no stdio buffers, so nothing gets
    // tidied up on the way out, as with a kill.
    if (kind_ == Kind::Stop)
        std::_Exit(stopExitCode);
    return kind_ == Kind::Short ? size / 2 : 0;
}

#ifdef _WIN32

namespace {

// The system's reason in words the operator can read, with its number for the support desk.
std::string describe(DWORD code)
{
    const char* why = nullptr;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        why = "파일이나 폴더가 없음";
        break;
    case ERROR_ACCESS_DENIED:
        why = "접근 권한 없음";
        break;
    case ERROR_WRITE_PROTECT:
        why = "쓰기 금지";
        break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        why = "다른 프로그램이 사용 중";
        break;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        why = "디스크 공간 부족";
        break;
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
        why = "네트워크 연결 끊김";
        break;
    default:
        break;
    }
    // A code without a phrase of its own is reported by number alone.
    return "시스템 오류 " + std::to_string(code) + (why ? std::string(": ") + why : std::string());
}

std::string lastError() { return describe(GetLastError()); }

WriteFailure writeFailure(DWORD code)
{
    switch (code) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
        return {WriteError::Cause::Full, "디스크나 공유 폴더가 가득 차서 쓰지 못했습니다"};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return {WriteError::Cause::Refused, "쓰기가 거부되었습니다 (쓰기 금지이거나 쓸 권한이 없음)"};
    default:
        return {WriteError::Cause::Other, nullptr};
    }
}

// ReadFile, WriteFile and the lock calls take their position from this structure, as two 32-bit
// halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

} // namespace

File File::open(const std::filesystem::path& path, bool create)
{
    File f;
    f.name_ = path.string();
    // A file this program makes may be renamed over another later (File::replace), which needs
    // the right to delete it.
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE | (create ? DELETE : 0),
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. Only a good handle is
    // stored, so a null handle_ can stand for "not open".
    if (h == INVALID_HANDLE_VALUE)
        throw Error(f.name_, "파일을 열 수 없습니다 (" + lastError() + ")");
    f.handle_ = h;
    return f;
}

File File::openOrCreate(const std::filesystem::path& path)
{
    File f;
    f.name_ = path.string();
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle decides, not GetLastError: OPEN_ALWAYS sets ERROR_ALREADY_EXISTS even on success
    // when the file was there.
    if (h == INVALID_HANDLE_VALUE)
        throw Error(f.name_, "파일을 만들거나 열 수 없습니다 (" + lastError() + ")");
    f.handle_ = h;
    return f;
}

std::optional<File> File::createNew(const std::filesystem::path& path)
{
    File f;
    f.name_ = path.string();
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Losing the race for the name is an expected outcome, so it is returned; other failures
        // throw.
        if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
            return std::nullopt;
        throw Error(f.name_, "파일을 만들 수 없습니다 (" + lastError() + ")");
    }
    f.handle_ = h;
    return f;
}

// `replacement` must come from open with create set, since the rename goes through its handle and
// needs the DELETE right, which openOrCreate and createNew do not ask for. If the rename fails,
// `current` is already closed and `replacement` still holds its file.
void File::replace(File& current, File&& replacement)
{
    const std::wstring target = std::filesystem::path(current.name_).wstring();
    CloseHandle(std::exchange(current.handle_, nullptr));
    // The structure ends in a one-character name array, so adding the whole name leaves room for a
    // terminating null. FileNameLength counts bytes without that null: 10 characters give 20.
    const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    std::vector<char> buffer(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.c_str(), info->FileNameLength);
    if (!SetFileInformationByHandle(replacement.handle_, FileRenameInfo, info, static_cast<DWORD>(bytes)))
        throw Error(current.name_, "새로 만든 파일로 바꿀 수 없습니다 (" + lastError() + ")");
    current.handle_ = std::exchange(replacement.handle_, nullptr);
}

File::File(File&& other) noexcept : name_(std::move(other.name_)), handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept
{
    // Without this test, moving a File onto itself would close the handle it is meant to keep.
    if (this != &other) {
        if (handle_)
            CloseHandle(handle_);
        name_ = std::move(other.name_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

File::~File()
{
    if (handle_)
        CloseHandle(handle_);
}

bool File::isOpen() const { return handle_ != nullptr; }

// Loops until the request is filled or the file ends. Asking for 100 bytes at offset 50 of a
// 120-byte file returns 70; a short count is no error here, so the caller must check it.
std::size_t File::readAt(std::uint64_t offset, void* data, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED o = at(offset + done);
        DWORD got = 0;
        // ReadFile counts in 32 bits, so a larger size_t would be cut off; a 3 GiB request goes
        // out as three calls.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        if (!ReadFile(handle_, static_cast<char*>(data) + done, want, &got, &o)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            throw Error(name_, "파일을 읽을 수 없습니다 (" + lastError() + ")");
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void File::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const std::size_t allowed = allowance(size);
    std::size_t done = 0;
    while (done < allowed) {
        OVERLAPPED o = at(offset + done);
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(allowed - done, 1u << 30));
        // A call that succeeds but writes nothing counts as a failure too, or the loop would never
        // end.
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, want, &put, &o) || put == 0)
            writeFailed();
        done += put;
    }
    // Reached only under a WriteFault, after the allowed part has really been written, so the file
    // is left as a disk filling up midway would leave it.
    if (allowed < size) {
        SetLastError(ERROR_DISK_FULL);
        writeFailed();
    }
}

void File::writeFailed() const
{
    // Taken before any string is built, because later calls may overwrite the thread's last error.
    const DWORD code = GetLastError();
    const WriteFailure f = writeFailure(code);
    if (f.what)
        throw WriteError(name_, std::string(f.what) + " (시스템 오류 " + std::to_string(code) + ")", f.cause);
    throw WriteError(name_, "파일에 쓸 수 없습니다 (" + describe(code) + ")", f.cause);
}

std::uint64_t File::size() const
{
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(handle_, &s))
        throw Error(name_, "파일 크기를 알 수 없습니다 (" + lastError() + ")");
    return static_cast<std::uint64_t>(s.QuadPart);
}

void File::truncate(std::uint64_t size)
{
    // A cut has no byte count, so it asks for 1. Short then gives 1 / 2 = 0, and a planned fault
    // of that kind stops the whole cut, just as Fail does.
    if (allowance(1) == 0) {
        SetLastError(ERROR_DISK_FULL);
        writeFailed();
    }
    // Sets the end of file directly, without moving a file pointer. A size beyond the present end
    // lengthens the file.
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &info, sizeof info))
        writeFailed();
}

// Not counted by WriteFault, and a failure is a plain Error: a handler for WriteError alone does
// not catch it.
void File::flush()
{
    if (!FlushFileBuffers(handle_))
        throw Error(name_, "디스크에 기록할 수 없습니다 (" + lastError() + ")");
}

bool File::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind)
{
    OVERLAPPED o = at(offset);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Write ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handle_, flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                   static_cast<DWORD>(length >> 32), &o))
        return true;
    // Both codes mean that the range is held elsewhere; others throw, so that a caller does not go
    // on retrying a lock that cannot be had.
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING)
        return false;
    throw Error(name_, "잠글 수 없습니다 (" + lastError() + ")");
}

// Windows wants exactly the offset and length that were locked; part of a range cannot be
// released. The result is ignored, so a failed release goes unreported.
void File::unlock(std::uint64_t offset, std::uint64_t length)
{
    OVERLAPPED o = at(offset);
    UnlockFileEx(handle_, 0, static_cast<DWORD>(length & 0xFFFFFFFFu), static_cast<DWORD>(length >> 32), &o);
}

#else

namespace {

// The system's reason in words the operator can read, with its number for the support desk.
std::string describe(int code)
{
    const char* why = nullptr;
    switch (code) {
    case ENOENT:
        why = "파일이나 폴더가 없음";
        break;
    case EACCES:
    case EPERM:
        why = "접근 권한 없음";
        break;
    case EROFS:
        why = "쓰기 금지";
        break;
    case ENOSPC:
    case EDQUOT:
        why = "디스크 공간 부족";
        break;
    case EIO:
        why = "입출력 장애";
        break;
    case EISDIR:
        why = "파일이 아니라 폴더임";
        break;
    default:
        break;
    }
    return "시스템 오류 " + std::to_string(code) + ": " + (why ? why : std::strerror(code));
}

std::string lastError() { return describe(errno); }

WriteFailure writeFailure(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return {WriteError::Cause::Full, "디스크나 공유 폴더가 가득 차서 쓰지 못했습니다"};
    // The file size limit counts as Full, with a sentence of its own because freeing disk space
    // would not help.
    case EFBIG:
        return {WriteError::Cause::Full, "파일 크기 한도에 이르러 쓰지 못했습니다"};
    case EACCES:
    case EPERM:
    case EROFS:
        return {WriteError::Cause::Refused, "쓰기가 거부되었습니다 (쓰기 금지이거나 쓸 권한이 없음)"};
    default:
        return {WriteError::Cause::Other, nullptr};
    }
}

} // namespace

File File::open(const std::filesystem::path& path, bool create)
{
    File f;
    f.name_ = path.string();
    // O_CLOEXEC matters for the locks too: they last until the last copy of the descriptor is
    // closed, so a program started from here could otherwise keep them held.
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    f.fd_ = ::open(path.c_str(), flags, 0666);
    if (f.fd_ < 0)
        throw Error(f.name_, "파일을 열 수 없습니다 (" + lastError() + ")");
    return f;
}

File File::openOrCreate(const std::filesystem::path& path)
{
    File f;
    f.name_ = path.string();
    f.fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_CREAT, 0666);
    if (f.fd_ < 0)
        throw Error(f.name_, "파일을 만들거나 열 수 없습니다 (" + lastError() + ")");
    return f;
}

std::optional<File> File::createNew(const std::filesystem::path& path)
{
    File f;
    f.name_ = path.string();
    // O_EXCL with O_CREAT makes the existence test and the creation one step, so of two callers
    // only one gets the file.
    f.fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
    if (f.fd_ < 0) {
        if (errno == EEXIST)
            return std::nullopt;
        throw Error(f.name_, "파일을 만들 수 없습니다 (" + lastError() + ")");
    }
    return f;
}

// The rename comes before either object changes, so if it fails both keep their descriptors. The
// last line then moves the replacement's descriptor into `current`, leaves -1 behind and closes
// the old one.
void File::replace(File& current, File&& replacement)
{
    if (::rename(replacement.name_.c_str(), current.name_.c_str()) != 0)
        throw Error(current.name_, "새로 만든 파일로 바꿀 수 없습니다 (" + lastError() + ")");
    // The new name must survive a crash of the machine too.
    const std::string folder = std::filesystem::path(current.name_).parent_path().string();
    // A bare name such as "A.DBF" has an empty parent path, which means the current folder. A
    // folder that cannot be opened is passed over, since the rename itself has already succeeded.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ::close(std::exchange(current.fd_, std::exchange(replacement.fd_, -1)));
}

File::File(File&& other) noexcept : name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        name_ = std::move(other.name_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File()
{
    // 0 is a valid descriptor, so "not open" is -1 and the test is >= 0.
    if (fd_ >= 0)
        ::close(fd_);
}

bool File::isOpen() const { return fd_ >= 0; }

std::size_t File::readAt(std::uint64_t offset, void* data, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_, static_cast<char*>(data) + done, size - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            // A signal interrupted the call before it read anything; the same range is asked for
            // again.
            if (errno == EINTR)
                continue;
            throw Error(name_, "파일을 읽을 수 없습니다 (" + lastError() + ")");
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void File::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const std::size_t allowed = allowance(size);
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t put = ::pwrite(fd_, static_cast<const char*>(data) + done, allowed - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            writeFailed();
        }
        done += static_cast<std::size_t>(put);
    }
    if (allowed < size) {
        // Gives writeFailed the code it reads from errno, since no system call has failed here.
        errno = ENOSPC;
        writeFailed();
    }
}

void File::writeFailed() const
{
    const int code = errno;
    const WriteFailure f = writeFailure(code);
    if (f.what)
        throw WriteError(name_, std::string(f.what) + " (시스템 오류 " + std::to_string(code) + ")", f.cause);
    throw WriteError(name_, "파일에 쓸 수 없습니다 (" + describe(code) + ")", f.cause);
}

std::uint64_t File::size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw Error(name_, "파일 크기를 알 수 없습니다 (" + lastError() + ")");
    return static_cast<std::uint64_t>(st.st_size);
}

void File::truncate(std::uint64_t size)
{
    if (allowance(1) == 0) {
        errno = ENOSPC;
        writeFailed();
    }
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR)
            writeFailed();
    }
}

void File::flush()
{
    // fdatasync also writes the metadata needed to read the data back, such as a new file size,
    // but may leave out the timestamps.
    if (::fdatasync(fd_) != 0)
        throw Error(name_, "디스크에 기록할 수 없습니다 (" + lastError() + ")");
}

bool File::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind)
{
    // The zero fill is needed: open-file-description locks require l_pid to be 0.
    struct flock fl {};
    fl.l_type = kind == LockKind::Write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    // A length of 0 would mean everything from `offset` on, however far the file grows.
    fl.l_len = static_cast<off_t>(length);
    while (true) {
        // Locking a range this File already holds converts the lock to the new kind instead of
        // conflicting with it.
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // POSIX lets a system report a conflicting lock with either code.
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw Error(name_, "잠글 수 없습니다 (" + lastError() + ")");
    }
}

void File::unlock(std::uint64_t offset, std::uint64_t length)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

#endif

} // namespace dbf

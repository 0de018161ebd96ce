#include "File.h"

#include "Error.h"

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dbf {

#ifdef _WIN32

namespace {

std::string lastError()
{
    return "system error " + std::to_string(GetLastError());
}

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
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw Error(f.name_, "cannot open: " + lastError());
    f.handle_ = h;
    return f;
}

File::File(File&& other) noexcept : name_(std::move(other.name_)), handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept
{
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

std::size_t File::readAt(std::uint64_t offset, void* data, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED o = at(offset + done);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        if (!ReadFile(handle_, static_cast<char*>(data) + done, want, &got, &o)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            throw Error(name_, "read failed: " + lastError());
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void File::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED o = at(offset + done);
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, want, &put, &o) || put == 0)
            throw Error(name_, "write failed: " + lastError());
        done += put;
    }
}

std::uint64_t File::size() const
{
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(handle_, &s))
        throw Error(name_, "cannot read the file size: " + lastError());
    return static_cast<std::uint64_t>(s.QuadPart);
}

void File::truncate(std::uint64_t size)
{
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &info, sizeof info))
        throw Error(name_, "cannot set the file size: " + lastError());
}

void File::flush()
{
    if (!FlushFileBuffers(handle_))
        throw Error(name_, "flush failed: " + lastError());
}

bool File::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind)
{
    OVERLAPPED o = at(offset);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Write ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handle_, flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                   static_cast<DWORD>(length >> 32), &o))
        return true;
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING)
        return false;
    throw Error(name_, "lock failed: " + lastError());
}

void File::unlock(std::uint64_t offset, std::uint64_t length)
{
    OVERLAPPED o = at(offset);
    UnlockFileEx(handle_, 0, static_cast<DWORD>(length & 0xFFFFFFFFu), static_cast<DWORD>(length >> 32), &o);
}

#else

namespace {

std::string lastError() { return std::strerror(errno); }

} // namespace

File File::open(const std::filesystem::path& path, bool create)
{
    File f;
    f.name_ = path.string();
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    f.fd_ = ::open(path.c_str(), flags, 0666);
    if (f.fd_ < 0)
        throw Error(f.name_, "cannot open: " + lastError());
    return f;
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
            if (errno == EINTR)
                continue;
            throw Error(name_, "read failed: " + lastError());
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void File::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd_, static_cast<const char*>(data) + done, size - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw Error(name_, "write failed: " + lastError());
        }
        done += static_cast<std::size_t>(put);
    }
}

std::uint64_t File::size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw Error(name_, "cannot read the file size: " + lastError());
    return static_cast<std::uint64_t>(st.st_size);
}

void File::truncate(std::uint64_t size)
{
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw Error(name_, "cannot set the file size: " + lastError());
}

void File::flush()
{
    if (::fdatasync(fd_) != 0)
        throw Error(name_, "flush failed: " + lastError());
}

bool File::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind)
{
    struct flock fl {};
    fl.l_type = kind == LockKind::Write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    while (true) {
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw Error(name_, "lock failed: " + lastError());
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

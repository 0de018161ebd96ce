#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace dbf {

// A file opened for reading and writing, with positioned I/O and advisory byte-range locks.
// Locks belong to this open file (not to the process), so two File objects on one table
// exclude each other just as two workstations do. fcntl open-file-description locks here,
// LockFileEx on Windows.
class File {
public:
    enum class LockKind { Read, Write };

    // `create`: make the file, or empty it when it exists.
    static File open(const std::filesystem::path& path, bool create = false);
    // Opens the file, making it when it does not exist; never empties it.
    static File openOrCreate(const std::filesystem::path& path);
    // Makes the file, empty, only when no file has the name yet: nullopt when one has (another
    // workstation made it first). One step of the file system, also on a file server.
    static std::optional<File> createNew(const std::filesystem::path& path);
    // Renames `replacement`'s file onto `current`'s path, replacing that file, and leaves
    // `current` holding the replacement's handle (and its locks) under its own name. The old file
    // must be open nowhere else. On POSIX the rename is atomic and the old handle is closed after
    // it; Windows refuses to replace an open file, so there the old handle is closed first.
    static void replace(File& current, File&& replacement);

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    bool isOpen() const;
    const std::string& name() const { return name_; }

    // Reads up to `size` bytes at `offset`; returns the count read (short at the end of file).
    std::size_t readAt(std::uint64_t offset, void* data, std::size_t size) const;
    // Writes every byte or throws dbf::WriteError; on a full disk some of the bytes may have
    // been written before it throws.
    void writeAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t size() const;
    // Throws dbf::WriteError.
    void truncate(std::uint64_t size);
    // Asks the operating system to put the data on the disk.
    void flush();

    // Non-blocking: false when another holder has a conflicting lock.
    bool tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind);
    void unlock(std::uint64_t offset, std::uint64_t length);

private:
    [[noreturn]] void writeFailed() const;
    // How many of `size` bytes this write call may put down: all of them unless a WriteFault
    // is planned for it.
    static std::size_t allowance(std::size_t size);

    std::string name_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The seam through which tests make a write go wrong: while one of these lives, the `at`-th
// write call of any File (writeAt and truncate, counted from its construction) fails as on a full
// disk, after writing nothing (Kind::Fail) or the first half of its bytes (Kind::Short), or the
// process ends before it as if killed (Kind::Stop, exit status stopExitCode); every other call
// goes through. Kind::Full fails that call and every later one, writing nothing: a disk that
// stays full, so that taking a change back fails too. One at a time.
class WriteFault {
public:
    enum class Kind { Fail, Short, Stop, Full };
    static constexpr int stopExitCode = 86;

    WriteFault(int at, Kind kind);
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    int calls() const { return calls_; }
    bool fired() const { return calls_ >= at_; }

private:
    friend class File;
    // How many of `size` bytes the next write call may put down before it fails; `size` when it
    // does not fail.
    std::size_t allow(std::size_t size);

    int at_;
    Kind kind_;
    int calls_ = 0;
};

} // namespace dbf

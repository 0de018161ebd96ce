#pragma once

#include <stdexcept>
#include <string>

namespace dbf {

// Every failure of the table store: what went wrong and with which file.
class Error : public std::runtime_error {
public:
    Error(std::string file, const std::string& what)
        : std::runtime_error(file.empty() ? what : file + ": " + what), file_(std::move(file)), reason_(what)
    {
    }

    const std::string& file() const { return file_; }
    // What went wrong, without the file's name.
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

// A lock that stayed refused after every retry.
class LockError : public Error {
public:
    using Error::Error;
};

// The operating system refused to write (or to cut) a file.
class WriteError : public Error {
public:
    enum class Cause {
        Full,    // the disk, the share's quota or the file size limit is reached
        Refused, // write-protected, read-only or no right to write
        Other,
    };

    WriteError(std::string file, const std::string& what, Cause cause) : Error(std::move(file), what), cause_(cause) {}

    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// A table that another holder has open in a mode that excludes the one asked for.
class InUseError : public Error {
public:
    using Error::Error;
};

} // namespace dbf

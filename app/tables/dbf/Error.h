#pragma once

#include <stdexcept>
#include <string>

namespace dbf {

// Every failure of the table store: what went wrong and with which file.
class Error : public std::runtime_error {
public:
    Error(std::string file, const std::string& what)
        : std::runtime_error(file.empty() ? what : file + ": " + what), file_(std::move(file)) {}

    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// A lock that stayed refused after every retry.
class LockError : public Error {
public:
    using Error::Error;
};

// A table that another holder has open in a mode that excludes the one asked for.
class InUseError : public Error {
public:
    using Error::Error;
};

} // namespace dbf

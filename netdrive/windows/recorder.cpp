/*
 * Appends records to a text file, one line each: the kind, a tab, the escaped value and a newline.
 * Recording is switched on by an environment variable that holds the file's path; without it
 * callers get a null recorder. A file that cannot be opened loses the record without an error.
 */
#include "recorder.h"

#include <windows.h>

namespace sharemount::windows {

// Escaping the backslash too keeps a real line break distinct from a typed "\n".
std::string escapeForRecord(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

FileRecorder::FileRecorder(std::wstring path) : path_(std::move(path)) {}

void FileRecorder::record(std::string_view kind, std::string_view value) {
    const std::string line = std::string(kind) + '\t' + escapeForRecord(value) + '\n';
    HANDLE file = CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

std::unique_ptr<Recorder> recorderFromEnvironment() {
    // The size counts the terminator, so 0 means unset and 1 means empty.
    const DWORD size = GetEnvironmentVariableW(recordVariable, nullptr, 0);
    if (size <= 1) return nullptr;
    std::wstring path(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(recordVariable, path.data(), size);
    // The second length leaves the terminator out, so four characters give size 5 and length 4. A
    // length of size or more means the variable grew between the calls.
    if (length == 0 || length >= size) return nullptr;
    path.resize(length);
    return std::make_unique<FileRecorder>(std::move(path));
}

}  // namespace sharemount::windows

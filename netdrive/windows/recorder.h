// For tests: the user interface can write down what it would show instead of waiting for
// someone to answer it. It records message texts and the dialog's captions, labels, styles
// and font, never what was typed into the dialog's boxes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace sharemount::windows {

class Recorder {
public:
    virtual ~Recorder() = default;
    virtual void record(std::string_view kind, std::string_view value) = 0;
};

// Appends "kind<TAB>value" lines in UTF-8 to a file; backslash, tab, CR and LF in the value
// are written as \\, \t, \r and \n.
class FileRecorder final : public Recorder {
public:
    explicit FileRecorder(std::wstring path);
    void record(std::string_view kind, std::string_view value) override;

private:
    std::wstring path_;
};

std::string escapeForRecord(std::string_view value);

// The name of the environment variable that switches a process's Sharemount to recording:
// its value is the file to append to.
inline constexpr wchar_t recordVariable[] = L"SHAREMOUNT_RECORD";

// A FileRecorder when the variable is set, otherwise nullptr.
std::unique_ptr<Recorder> recorderFromEnvironment();

}  // namespace sharemount::windows

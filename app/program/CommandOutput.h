#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <variant>

namespace mixyard {

// A file that a command without a window writes for the operator (a PDF, a workbook), as named
// on its command line. It is checked before anything is read or written, and written whole or
// not at all.
class CommandOutput {
public:
    // The output named by `given`, or the reason (Korean, naming what was given) it is refused:
    // an empty name or "-", a folder, or any file inside the working folder whose name does not
    // end in `extension` (".pdf"), so that no table, index, side file, layout or setting is ever
    // written over. Links are followed and letter case does not count (the folder may lie on a
    // share that ignores it), so neither a link nor another spelling leads into a table.
    static std::variant<CommandOutput, QString> check(const std::filesystem::path& workdir, const QString& given,
                                                      const QString& extension);

    // Hands `write` a temporary file beside the output and renames it into place once `write`
    // returns. When `write` throws, the temporary file is removed and a file already there stays
    // as it was; the error comes out as a std::runtime_error (Korean, naming the output).
    void write(const std::function<void(const std::filesystem::path& temporary)>& write) const;

private:
    explicit CommandOutput(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_; // links resolved
};

} // namespace mixyard

#pragma once

#include "Layout.h"

#include <QString>

#include <filesystem>

namespace mixyard::print {

// The layout files of the working folder's PRINT folder, by layout name (SONG10, ger_SONG, ...).
class LayoutStore {
public:
    explicit LayoutStore(std::filesystem::path printDir);

    const std::filesystem::path& folder() const { return dir_; }
    std::filesystem::path path(const QString& name) const;
    bool exists(const QString& name) const;

    // Throws a ProgramError when the file is missing or unreadable (a LayoutError for a bad file).
    Layout load(const QString& name) const;
    // Writes the file in place (the file may be open on another workstation, so it is not
    // replaced by a rename). A layout that would not read back is refused with a LayoutError.
    void save(const QString& name, const Layout& layout) const;
    // Copies the layout `from` over `to`.
    void copy(const QString& from, const QString& to) const;

private:
    std::filesystem::path dir_;
};

} // namespace mixyard::print

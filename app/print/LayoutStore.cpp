#include "LayoutStore.h"

#include "program/ErrorHandler.h"
#include "LayoutFormat.h"
#include "program/OwnFile.h"
#include "PrintTexts.h"
#include "tables/Catalog.h"

#include <QFile>

namespace mixyard::print {

namespace t = texts::print;

namespace {

QString shown(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

// Far beyond any layout (a few dozen KB of JSON): a bigger file is no layout, and is not read whole.
constexpr std::uintmax_t maxLayoutSize = 4 * 1024 * 1024;

QByteArray readAll(const std::filesystem::path& p)
{
    QFile file(shown(p));
    const char* refused = nullptr;
    switch (ownFileState(p, maxLayoutSize)) {
    case OwnFileState::Missing:
        refused = t::layoutMissing;
        break;
    case OwnFileState::NotRegular:
        refused = t::layoutNotAFile;
        break;
    case OwnFileState::TooLarge:
        refused = t::layoutTooLarge;
        break;
    case OwnFileState::Regular:
        break;
    }
    if (refused)
        throw ProgramError(QString::fromUtf8(refused).arg(shown(p)).toStdString(), "인쇄 양식 열기");
    if (!file.open(QIODevice::ReadOnly))
        throw ProgramError(QString::fromUtf8(t::layoutUnreadable).arg(shown(p)).toStdString(), "인쇄 양식 열기");
    return file.readAll();
}

void writeInPlace(const std::filesystem::path& p, const QByteArray& bytes)
{
    QFile file(shown(p));
    // The flush pushes out buffered bytes while a failure, such as a full disk, can still be
    // reported; closing in the destructor would hide it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw ProgramError(QString::fromUtf8(t::layoutUnwritable).arg(shown(p)).toStdString(), "인쇄 양식 저장");
}

} // namespace

LayoutStore::LayoutStore(std::filesystem::path printDir) : dir_(std::move(printDir)) {}

std::filesystem::path LayoutStore::path(const QString& name) const
{
    return dir_ / (name.toStdString() + tables::catalog::layoutExtension);
}

bool LayoutStore::exists(const QString& name) const
{
    return std::filesystem::exists(path(name));
}

Layout LayoutStore::load(const QString& name) const
{
    const std::filesystem::path p = path(name);
    return parseLayout(readAll(p), shown(p));
}

void LayoutStore::save(const QString& name, const Layout& layout) const
{
    const QByteArray json = layoutJson(layout);
    // A layout that would not read back (an item moved out of its band, a value name mistyped)
    // is refused before the file is touched.
    parseLayout(json, shown(path(name)));
    writeInPlace(path(name), json);
}

void LayoutStore::copy(const QString& from, const QString& to) const
{
    // The source is read completely before the target is truncated, so a missing source leaves the
    // target as it was.
    writeInPlace(path(to), readAll(path(from)));
}

} // namespace mixyard::print

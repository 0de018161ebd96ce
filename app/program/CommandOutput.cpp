#include "CommandOutput.h"

#include "CommandLineTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <system_error>

namespace mixyard {

namespace fs = std::filesystem;
namespace t = texts::commandLine;

namespace {

QString shown(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// The path with every link resolved as far as it exists, `.` and `..` taken out.
fs::path resolved(const fs::path& p)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(p, ec);
    fs::path r = fs::weakly_canonical(ec ? p : absolute, ec);
    return ec ? absolute.lexically_normal() : r;
}

// One name of a path as a file server that ignores letter case and trailing dots and blanks
// (as Windows shares do) compares it.
QString sharedName(const fs::path& part)
{
    QString name = QString::fromStdString(part.string());
    while (name.size() > 1 && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    return name.toCaseFolded();
}

bool isInside(const fs::path& folder, const fs::path& p)
{
    auto f = folder.begin();
    auto i = p.begin();
    for (; f != folder.end(); ++f, ++i) {
        if (f->empty())
            continue; // a trailing separator
        if (i == p.end() || sharedName(*f) != sharedName(*i))
            return false;
    }
    return true;
}

} // namespace

std::variant<CommandOutput, QString> CommandOutput::check(const fs::path& workdir, const QString& given,
                                                          const QString& extension)
{
    if (given.isEmpty())
        return QString::fromUtf8(t::outputEmpty);
    if (given == QLatin1String("-"))
        return QString::fromUtf8(t::outputDash);
    const fs::path target = resolved(fs::path(QDir::fromNativeSeparators(given).toStdString()));
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return QString::fromUtf8(t::outputFolder).arg(given);
    if (isInside(resolved(workdir), target) && !sharedName(target.filename()).endsWith(extension.toCaseFolded()))
        return QString::fromUtf8(t::outputOwnFile).arg(given, extension);
    return CommandOutput(target);
}

void CommandOutput::write(const std::function<void(const fs::path& temporary)>& write) const
{
    // A fresh name beside the output, made here so that no other file is ever opened under it.
    fs::path temporary;
    for (int n = 0;; ++n) {
        temporary = path_;
        temporary += ".part" + std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(n);
        QFile file(shown(temporary));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (file.error() != QFileDevice::OpenError || !file.exists() || n >= 100)
            throw std::runtime_error(
                QString::fromUtf8(t::outputUnwritable).arg(shown(path_), file.errorString()).toStdString());
    }
    try {
        write(temporary);
        std::error_code ec;
        // A file written over keeps who may read it.
        if (const fs::file_status old = fs::status(path_, ec); !ec && fs::is_regular_file(old))
            fs::permissions(temporary, old.permissions(), ec);
        fs::rename(temporary, path_);
    } catch (const fs::filesystem_error& e) {
        std::error_code ec;
        fs::remove(temporary, ec);
        throw std::runtime_error(QString::fromUtf8(t::outputUnwritable)
                                     .arg(shown(path_), QString::fromStdString(e.code().message()))
                                     .toStdString());
    } catch (const std::exception& e) {
        // The writer names the temporary file; the operator knows the output by its own name.
        std::error_code ec;
        fs::remove(temporary, ec);
        throw std::runtime_error(
            QString::fromUtf8(t::outputUnwritable).arg(shown(path_), QString::fromUtf8(e.what())).toStdString());
    }
}

} // namespace mixyard

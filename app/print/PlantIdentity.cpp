/*
 * Carries the plant's four identity lines between a struct, a hash by name and a JSON object on
 * disk. Reading refuses the whole file at the first key or value it does not know how to take,
 * while writing rebuilds the object from values() in one go. The names in identityNames(),
 * values() and read() must agree, or a line is lost on the way.
 */
#include "PlantIdentity.h"

#include "program/ErrorHandler.h"
#include "PrintTexts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace mixyard::print {

namespace t = texts::print;

namespace {

constexpr char fileName[] = "PLANT.JSON";

QString shown(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

} // namespace

const QStringList& identityNames()
{
    // The order matters beyond display: the identity dialog pairs its labels and boxes with these
    // names by position.
    static const QStringList names = {QStringLiteral("name"), QStringLiteral("address"), QStringLiteral("telephone"),
                                      QStringLiteral("businessNumber")};
    return names;
}

QHash<QString, QString> PlantIdentity::values() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("address"), address},
            {QStringLiteral("telephone"), telephone},
            {QStringLiteral("businessNumber"), businessNumber}};
}

PlantIdentityFile::PlantIdentityFile(const std::filesystem::path& workdir) : path_(workdir / fileName) {}

PlantIdentity PlantIdentityFile::read() const
{
    QFile file(shown(path_));
    if (!file.exists())
        return {};
    const auto refused = [&](const QString& why) {
        return ProgramError(QString::fromUtf8(t::identityUnreadable).arg(shown(path_), why).toStdString(), "공장 정보");
    };
    if (!file.open(QIODevice::ReadOnly))
        throw refused(file.errorString());
    QJsonParseError error;
    // At most 64 KB is read; an object that runs past that is cut off and refused as broken JSON.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024), &error);
    if (error.error != QJsonParseError::NoError)
        throw refused(QString::fromUtf8(t::jsonError).arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        throw refused(QString::fromUtf8(t::notAnObject));
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // A misspelt key such as "phone" is reported instead of leaving the telephone silently
        // blank.
        if (!identityNames().contains(it.key()))
            throw refused(QString::fromUtf8(t::unknownKey).arg(it.key()));
        if (!it.value().isString())
            throw refused(QString::fromUtf8(t::badValue).arg(it.key(), QStringLiteral("문자열이 아닙니다")));
    }
    // An absent key yields an empty string, so a file with only "name" is accepted with three
    // blank lines.
    const auto text = [&](const char* key) { return o.value(QLatin1String(key)).toString(); };
    return {text("name"), text("address"), text("telephone"), text("businessNumber")};
}

void PlantIdentityFile::write(const PlantIdentity& identity) const
{
    QJsonObject o;
    const auto values = identity.values();
    for (const QString& name : identityNames())
        o.insert(name, values.value(name));
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    QFile file(shown(path_));
    // The flush is part of the test because write() may only fill a buffer; a full disk can show
    // up first here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw ProgramError(QString::fromUtf8(t::identityUnwritable).arg(shown(path_)).toStdString(), "공장 정보");
}

} // namespace mixyard::print

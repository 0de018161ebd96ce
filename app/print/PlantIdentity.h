#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace mixyard::print {

// Who delivers: the plant's name, address, telephone and business number, as its tickets and
// reports print them.
struct PlantIdentity {
    QString name;
    QString address;
    QString telephone;
    QString businessNumber;

    // By the names a layout's identity item reads them under (identityNames()).
    QHash<QString, QString> values() const;
    bool operator==(const PlantIdentity&) const = default;
};

// The names of the identity's lines, in the order the editor offers them.
const QStringList& identityNames();

// The plant's identity in a file of its own in the working folder (PLANT.JSON, UTF-8 JSON with
// the keys of identityNames()), apart from the settings record, whose layout other programs read.
class PlantIdentityFile {
public:
    explicit PlantIdentityFile(const std::filesystem::path& workdir);

    const std::filesystem::path& path() const { return path_; }
    // A missing file is a plant that has not given its identity yet: every line blank. A file
    // that cannot be read is a ProgramError naming it.
    PlantIdentity read() const;
    // Written in place: the file may be open on another workstation.
    void write(const PlantIdentity& identity) const;

private:
    std::filesystem::path path_;
};

} // namespace mixyard::print

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace mixyard {

// The device behind a serial port number (the value of a port digit of config.chu).
//
// By default port n is the platform's own: COMn on Windows, /dev/ttyS(n-1) on Linux (port 1 is
// /dev/ttyS0). The optional text file ports.chu in the working folder overrides single ports, so
// that a USB adapter or a pty can serve a plant. One port a line, the port digit, "=", the device:
//
//     # plant 1 on the USB adapter, plant 2 on a pty
//     1=/dev/ttyUSB0
//     2=/dev/pts/3
//
// Blanks around the digit and the device are ignored; empty lines and lines beginning with "#"
// or ";" are comments; a later line for the same digit wins. A line of any other form is
// ignored and logged (category mixyard.ports) with its line number. The file is UTF-8; only its
// first 64 KiB are read, and a line cut short by that limit is ignored and logged.
//
// The working folder is shared by every desk, and each desk has serial ports of its own (the
// office desk none, the plant desk two). So each workstation may keep a ports.chu of its own
// outside the folder, the desk file (deskFile()); its lines win over the folder's. The device
// "-" says that this desk has no such port: it is not opened, and no error is shown for it.
//
//     # the office desk: no panel is linked here
//     1=-
//     2=-
class PortNames {
public:
    static constexpr char fileName[] = "ports.chu";
    static constexpr char noPort[] = "-";

    // The platform's mapping with the overrides of ports.chu in `workdir`, if there is one, and
    // then those of the desk file.
    static PortNames load(const std::filesystem::path& workdir, const std::filesystem::path& desk = deskFile());
    // Reads override lines from a text; problems name `file`.
    static PortNames parse(const QByteArray& text, const QString& file = QLatin1String(fileName));
    // This workstation's own ports.chu: "mixyard/ports.chu" in the user's configuration folder
    // (%LOCALAPPDATA% on Windows, $XDG_CONFIG_HOME or ~/.config on Linux).
    static std::filesystem::path deskFile();

    // The device of port `number`; empty when there is none (port 0, a blank digit, or a port
    // this desk does not have).
    QString deviceFor(int number) const;
    // The desk file says that this desk has no port `number`.
    bool absent(int number) const;
    static QString platformDefault(int number);

    // One line per ignored line of ports.chu: "ports.chu line 3 ignored: ...".
    const QStringList& problems() const { return problems_; }

private:
    void read(const std::filesystem::path& file, const QString& shownName);

    QMap<int, QString> overrides_;
    QStringList problems_;
};

} // namespace mixyard

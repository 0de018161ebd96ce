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
class PortNames {
public:
    static constexpr char fileName[] = "ports.chu";

    // The platform's mapping with the overrides of ports.chu in `workdir`, if there is one.
    static PortNames load(const std::filesystem::path& workdir);
    // Reads override lines from a text.
    static PortNames parse(const QByteArray& text);

    // The device of port `number`; empty when there is none (port 0 or a blank digit).
    QString deviceFor(int number) const;
    static QString platformDefault(int number);

    // One line per ignored line of ports.chu: "ports.chu line 3 ignored: ...".
    const QStringList& problems() const { return problems_; }

private:
    QMap<int, QString> overrides_;
    QStringList problems_;
};

} // namespace mixyard

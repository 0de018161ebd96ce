/*
 * Parses line settings and gives the serial line two forms, one over QSerialPort and one in
 * memory. Both keep the device name and the last error text, and signal readyRead and failed to
 * whoever owns the link. Failures of open() and write() come back as false with errorText(), while
 * an error on an open QSerialPort arrives through onError(), which closes the port before it emits
 * failed().
 */
#include "SerialLink.h"

#include <QSerialPort>
#include <QStringList>

namespace mixyard::panel {

std::optional<LineSettings> LineSettings::parse(const QString& settingsText)
{
    const QStringList parts = settingsText.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    bool ok = false;
    LineSettings s;
    s.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baudRate <= 0)
        return std::nullopt;
    const QString parity = parts[1].trimmed().toUpper();
    // The length test is needed because contains() looks for substrings: an empty part or "NE"
    // would otherwise pass.
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return std::nullopt;
    s.parity = parity[0].toLatin1();
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;
    s.stopBits = parts[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return std::nullopt;
    return s;
}

namespace {

QSerialPort::Parity parityOf(char letter)
{
    switch (letter) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

} // namespace

QtSerialLink::QtSerialLink(QObject* parent) : SerialLink(parent), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::readyRead, this, &SerialLink::readyRead);
    connect(port_, &QSerialPort::errorOccurred, this, &QtSerialLink::onError);
}

QtSerialLink::~QtSerialLink() = default;

bool QtSerialLink::open(const QString& device, const LineSettings& s)
{
    // The link can be opened again without a close() by the caller; a port still open is given up
    // first.
    close();
    device_ = device;
    port_->setPortName(device);
    if (!port_->open(QIODevice::ReadWrite)) {
        errorText_ = port_->errorString();
        return false;
    }
    // The settings are applied to the open port, and the first one refused ends the chain. The
    // port is then closed, so it never stays open with only part of its settings.
    const bool set = port_->setBaudRate(s.baudRate) && port_->setParity(parityOf(s.parity)) &&
                     port_->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
                     port_->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                     port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        errorText_ = port_->errorString();
        port_->close();
        return false;
    }
    errorText_.clear();
    return true;
}

void QtSerialLink::close()
{
    if (port_->isOpen())
        port_->close();
}

bool QtSerialLink::isOpen() const { return port_->isOpen(); }

bool QtSerialLink::write(const QByteArray& bytes)
{
    if (!port_->isOpen()) {
        errorText_ = QStringLiteral("the port is not open");
        return false;
    }
    // QSerialPort's write() only queues the bytes; the loop below waits until they have gone out.
    if (port_->write(bytes) != bytes.size()) {
        errorText_ = port_->errorString();
        return false;
    }
    // Hand the bytes to the line now: the panel is to see the frame before the next event.
    while (port_->bytesToWrite() > 0) {
        // The second is allowed for each wait, not for the whole text. A frame of 70 bytes at
        // 9600,N,8,1 takes 700 bits, about 73 ms.
        if (!port_->waitForBytesWritten(1000)) {
            errorText_ = port_->errorString();
            return false;
        }
    }
    return true;
}

QByteArray QtSerialLink::readAll() { return port_->readAll(); }

void QtSerialLink::onError()
{
    const QSerialPort::SerialPortError error = port_->error();
    // Errors on a port that is not open are left to the return value of open(), and a timeout to
    // write(), which is the one waiting.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !port_->isOpen())
        return;
    // A failed line is closed at once: a port that keeps reporting the same error would
    // otherwise keep the event loop spinning.
    errorText_ = port_->errorString();
    port_->clearError();
    port_->close();
    // Emitted last, so a receiver of the signal already finds the port closed and the error text
    // set.
    emit failed(errorText_);
}

bool MemoryLink::open(const QString& device, const LineSettings& settings)
{
    device_ = device;
    // A refusal works once: it is cleared here, so the following open() succeeds. An empty reason
    // refuses nothing.
    if (!refusal_.isEmpty()) {
        errorText_ = refusal_;
        refusal_.clear();
        return false;
    }
    settings_ = settings;
    open_ = true;
    return true;
}

bool MemoryLink::write(const QByteArray& bytes)
{
    if (!open_) {
        errorText_ = QStringLiteral("the port is not open");
        return false;
    }
    written_ += bytes;
    return true;
}

QByteArray MemoryLink::readAll()
{
    QByteArray out;
    // The swap returns everything delivered so far and leaves the buffer empty, so no byte is read
    // twice.
    out.swap(received_);
    return out;
}

void MemoryLink::deliver(const QByteArray& bytes)
{
    // Characters delivered to a closed link are lost, not kept for the next open().
    if (!open_)
        return;
    received_ += bytes;
    emit readyRead();
}

void MemoryLink::breakLine(const QString& reason)
{
    // The state changes before the signal, so a slot asking isOpen() sees the line closed.
    open_ = false;
    errorText_ = reason;
    emit failed(reason);
}

} // namespace mixyard::panel

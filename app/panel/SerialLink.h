#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSerialPort;

namespace mixyard::panel {

// A port's line settings, read from the settings text "9600 ,N,8,1": speed, parity letter
// (N, E, O, M or S, either case), data bits (5 to 8), stop bits (1 or 2).
struct LineSettings {
    int baudRate = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;

    // Nothing when the text is not of that form; blanks around each part are ignored.
    static std::optional<LineSettings> parse(const QString& settingsText);
};

// One serial line to a batching panel. Reading is by the receive event: readyRead() is emitted
// when characters arrive, and readAll() takes everything waiting.
class SerialLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens the device; false with errorText() when it can't be opened.
    virtual bool open(const QString& device, const LineSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString device() const = 0;
    // Hands every byte to the line before it returns; false with errorText() when it can't.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    virtual QString errorText() const = 0;

signals:
    void readyRead();
    // The line failed while open (the device went away, a read error); it has been closed.
    void failed(const QString& reason);
};

// The production link, over QSerialPort.
class QtSerialLink : public SerialLink {
    Q_OBJECT

public:
    explicit QtSerialLink(QObject* parent = nullptr);
    ~QtSerialLink() override;

    bool open(const QString& device, const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    QString device() const override { return device_; }
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    QString errorText() const override { return errorText_; }

private:
    void onError();

    QSerialPort* port_;
    QString device_;
    QString errorText_;
};

// A link in memory: what is written is kept, what a test delivers is read.
class MemoryLink : public SerialLink {
    Q_OBJECT

public:
    using SerialLink::SerialLink;

    bool open(const QString& device, const LineSettings& settings) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    QString device() const override { return device_; }
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    QString errorText() const override { return errorText_; }

    // Characters arriving from the panel: kept for readAll(), readyRead() emitted.
    void deliver(const QByteArray& bytes);
    // The line breaking while open, as a pulled adapter does.
    void breakLine(const QString& reason);
    // The next open() fails with `reason`.
    void refuseOpen(const QString& reason) { refusal_ = reason; }

    const QByteArray& written() const { return written_; }
    void clearWritten() { written_.clear(); }
    const LineSettings& settings() const { return settings_; }

private:
    bool open_ = false;
    QString device_;
    QString errorText_;
    QString refusal_;
    LineSettings settings_;
    QByteArray received_;
    QByteArray written_;
};

} // namespace mixyard::panel

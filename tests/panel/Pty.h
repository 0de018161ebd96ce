#pragma once

// A pair of connected pseudo terminals made by socat, started for a test and stopped by its pid
// at the end, and the raw end a test reads and writes as the panel would.

#include "TempDir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class PtyPair {
public:
    PtyPair()
    {
        programEnd_ = (dir_.path() / "program").string();
        panelEnd_ = (dir_.path() / "panel").string();
        socat_.setProgram(QStringLiteral("socat"));
        socat_.setArguments({QStringLiteral("pty,raw,echo=0,link=%1").arg(QString::fromStdString(programEnd_)),
                             QStringLiteral("pty,raw,echo=0,link=%1").arg(QString::fromStdString(panelEnd_))});
        socat_.start();
        if (!socat_.waitForStarted(20000))
            throw std::runtime_error("socat did not start");
        QDeadlineTimer deadline(20000);
        while (!std::filesystem::exists(programEnd_) || !std::filesystem::exists(panelEnd_)) {
            if (deadline.hasExpired())
                throw std::runtime_error("socat made no ptys");
            QThread::msleep(10);
        }
    }
    ~PtyPair() { stop(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Ends socat (by its pid): both ends go away, as a pulled adapter does.
    void stop()
    {
        if (socat_.state() == QProcess::NotRunning)
            return;
        socat_.terminate();
        if (!socat_.waitForFinished(20000)) {
            socat_.kill();
            socat_.waitForFinished(20000);
        }
    }

    QString programEnd() const { return QString::fromStdString(programEnd_); }
    QString panelEnd() const { return QString::fromStdString(panelEnd_); }

private:
    TempDir dir_;
    std::string programEnd_;
    std::string panelEnd_;
    QProcess socat_;
};

// The panel's end of a pty, opened raw.
class RawEnd {
public:
    explicit RawEnd(const QString& path)
    {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            throw std::runtime_error("cannot open " + path.toStdString());
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~RawEnd() { ::close(fd_); }
    RawEnd(const RawEnd&) = delete;
    RawEnd& operator=(const RawEnd&) = delete;

    void write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno != EAGAIN)
                throw std::runtime_error("write failed");
            done += n > 0 ? n : 0;
        }
    }

    // Reads until `count` bytes have come or the time-out passes; `pump` runs between polls so
    // that the program's side can go on.
    template <class Pump>
    QByteArray read(qsizetype count, Pump pump, int timeoutMs = 20000)
    {
        QByteArray out;
        QDeadlineTimer deadline(timeoutMs);
        while (out.size() < count && !deadline.hasExpired()) {
            pump();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                char buffer[256];
                const ssize_t n = ::read(fd_, buffer, std::min<qsizetype>(sizeof buffer, count - out.size()));
                if (n > 0)
                    out.append(buffer, n);
            }
        }
        return out;
    }

    // What has arrived by now, without waiting.
    QByteArray readNow()
    {
        QByteArray out;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        return out;
    }

private:
    int fd_ = -1;
};

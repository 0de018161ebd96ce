#pragma once

// The panel simulator program run by a test on the panel's end of a pty.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The simulator program on the panel's end of a pty, stopped by its pid at the end.
class Simulator {
public:
    explicit Simulator(const QString& device, const QStringList& options = {})
    {
        process_.setProgram(QStringLiteral(MIXYARD_TEST_BIN "/panelsim"));
        process_.setArguments(QStringList{QStringLiteral("--device"), device} + options);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        if (!process_.waitForStarted(20000))
            throw std::runtime_error("panelsim did not start");
    }
    ~Simulator()
    {
        process_.terminate();
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished(20000);
        }
    }

    // Everything printed so far.
    const QString& output()
    {
        output_ += QString::fromUtf8(process_.readAll());
        return output_;
    }
    void type(const QByteArray& keys) { process_.write(keys); }

private:
    QProcess process_;
    QString output_;
};

/*
 * Maps port numbers to device names, with overrides from a text file laid over the platform's
 * naming. load() decides whether the file can be read and how much of it is taken, then gives the
 * text to parse(), which sorts the lines into overrides and problems. deviceFor() looks in the
 * overrides first. A fault in the file becomes a log warning and an entry in the problem list, and
 * the ports without an override keep their platform names.
 */
#include "PortNames.h"

#include "OwnFile.h"

#include <QFile>
#include <QLoggingCategory>

namespace mixyard {

Q_LOGGING_CATEGORY(portsLog, "mixyard.ports")

namespace {

constexpr qint64 maxFileSize = 64 * 1024;

bool hasControlCharacter(const QString& text)
{
    // fromUtf8() puts the replacement character where bytes are not valid UTF-8, so this test
    // finds broken encoding too.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::ReplacementCharacter)
            return true;
    return false;
}

} // namespace

QString PortNames::platformDefault(int number)
{
    if (number < 1)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    // These names count from 0: port 3 is /dev/ttyS2 here and COM3 on Windows.
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

PortNames PortNames::parse(const QByteArray& text)
{
    PortNames names;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;

        QString reason;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        const QString device = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        // The first check that fails gives the reason. isDigit() also accepts the digits of other
        // scripts; the comparison with '9' shuts them out, so that subtracting '0' below gives 0
        // to 9.
        if (eq < 0)
            reason = QStringLiteral("no \"=\"");
        else if (key.size() != 1 || !key[0].isDigit() || key[0].unicode() > '9')
            reason = QStringLiteral("\"%1\" is not a port digit 0-9").arg(key);
        else if (device.isEmpty())
            reason = QStringLiteral("no device after \"=\"");
        else if (hasControlCharacter(device))
            reason = QStringLiteral("the device name holds a control character or invalid UTF-8");

        if (!reason.isEmpty()) {
            const QString problem =
                QStringLiteral("%1 line %2 ignored: %3").arg(QLatin1String(fileName)).arg(i + 1).arg(reason);
            qCWarning(portsLog).noquote() << problem;
            names.problems_.push_back(problem);
            continue;
        }
        names.overrides_.insert(key[0].unicode() - '0', device);
    }
    return names;
}

PortNames PortNames::load(const std::filesystem::path& workdir)
{
    QFile file(QString::fromStdString((workdir / fileName).string()));
    const OwnFileState state = ownFileState(workdir / fileName);
    if (state == OwnFileState::Missing)
        return PortNames{};
    // Only a regular file is opened: a FIFO would hold the start-up until something writes into it.
    if (state == OwnFileState::NotRegular || !file.open(QIODevice::ReadOnly)) {
        PortNames names;
        const QString problem =
            QStringLiteral("%1 을(를) 읽을 수 없어 (%2) 시스템의 포트 이름을 씁니다")
                .arg(QLatin1String(fileName),
                     state == OwnFileState::NotRegular ? QStringLiteral("보통 파일이 아닙니다") : file.errorString());
        qCWarning(portsLog).noquote() << problem;
        names.problems_.push_back(problem);
        return names;
    }
    QByteArray text = file.read(maxFileSize);
    // A file of exactly the limit is at its end here and is parsed whole, without a warning.
    if (file.atEnd())
        return parse(text);
    // The limit may cut the last line short ("1=/dev/ttyUSB1" read as "1=/dev/tty"): a line
    // that the next byte does not end is dropped, never taken as it is.
    char next = 0;
    // The last line may be complete with its line end just past the limit; peek() looks at that
    // byte without consuming it.
    const bool lineEnds = text.endsWith('\n') || (file.peek(&next, 1) == 1 && (next == '\n' || next == '\r'));
    const qsizetype cutLine = text.count('\n') + 1;
    // Keeps everything up to the last line feed. With no line feed at all lastIndexOf() gives -1,
    // the length becomes 0 and no override is taken.
    if (!lineEnds)
        text.truncate(text.lastIndexOf('\n') + 1);
    PortNames names = parse(text);
    const auto warn = [&names](const QString& problem) {
        qCWarning(portsLog).noquote() << problem;
        names.problems_.push_back(problem);
    };
    if (!lineEnds)
        warn(QStringLiteral("%1 line %2 ignored: cut by the %3-byte limit")
                 .arg(QLatin1String(fileName))
                 .arg(cutLine)
                 .arg(maxFileSize));
    warn(QStringLiteral("%1: only the first %2 bytes are read").arg(QLatin1String(fileName)).arg(maxFileSize));
    return names;
}

QString PortNames::deviceFor(int number) const
{
    const auto it = overrides_.constFind(number);
    return it != overrides_.constEnd() ? *it : platformDefault(number);
}

} // namespace mixyard

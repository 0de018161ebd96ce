/*
 * Answers which device stands behind a serial port number. load() reads the folder's file and then
 * the desk file into one object through read(), which bounds the size, hands the text to parse()
 * and merges the result into the same map, so the later file wins digit by digit. deviceFor() asks
 * that map first and falls back to platformDefault(). A bad line does not stop the reading; it is
 * logged and kept as a text in problems_.
 */
#include "PortNames.h"

#include "OwnFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace mixyard {

Q_LOGGING_CATEGORY(portsLog, "mixyard.ports")

namespace {

constexpr qint64 maxFileSize = 64 * 1024;

// fromUtf8() puts U+FFFD in place of bytes it cannot decode, so testing for that character is how
// invalid UTF-8 is noticed.
bool hasControlCharacter(const QString& text)
{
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
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

PortNames PortNames::parse(const QByteArray& text, const QString& file)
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
        // The split is at the first "=", so a device may hold one itself: "1=a=b" gives the device
        // "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        const QString device = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        // The first failing test gives the reason, and the size test must come before key[0] is
        // read. isDigit() accepts digits of other scripts too; the '9' bound leaves the ASCII
        // ones, so the subtraction at the insert yields 0 to 9.
        if (eq < 0)
            reason = QStringLiteral("no \"=\"");
        else if (key.size() != 1 || !key[0].isDigit() || key[0].unicode() > '9')
            reason = QStringLiteral("\"%1\" is not a port digit 0-9").arg(key);
        else if (device.isEmpty())
            reason = QStringLiteral("no device after \"=\"");
        else if (hasControlCharacter(device))
            reason = QStringLiteral("the device name holds a control character or invalid UTF-8");

        if (!reason.isEmpty()) {
            const QString problem = QStringLiteral("%1 line %2 ignored: %3").arg(file).arg(i + 1).arg(reason);
            qCWarning(portsLog).noquote() << problem;
            names.problems_.push_back(problem);
            continue;
        }
        names.overrides_.insert(key[0].unicode() - '0', device);
    }
    return names;
}

std::filesystem::path PortNames::deskFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return {};
    return std::filesystem::path(base.toStdString()) / "mixyard" / fileName;
}

PortNames PortNames::load(const std::filesystem::path& workdir, const std::filesystem::path& desk)
{
    PortNames names;
    names.read(workdir / fileName, QLatin1String(fileName));
    if (!desk.empty())
        names.read(desk, QString::fromStdString(desk.string()));
    return names;
}

void PortNames::read(const std::filesystem::path& path, const QString& shownName)
{
    const auto warn = [this](const QString& problem) {
        qCWarning(portsLog).noquote() << problem;
        problems_.push_back(problem);
    };
    QFile file(QString::fromStdString(path.string()));
    const OwnFileState state = ownFileState(path);
    if (state == OwnFileState::Missing)
        return;
    // Only a regular file is opened: a FIFO would hold the start-up until something writes into it.
    if (state == OwnFileState::NotRegular || !file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("%1 을(를) 읽을 수 없어 (%2) 그 포트 이름은 쓰지 않습니다")
                 .arg(shownName,
                      state == OwnFileState::NotRegular ? QStringLiteral("보통 파일이 아닙니다") : file.errorString()));
        return;
    }
    QByteArray text = file.read(maxFileSize);
    // The limit may cut the last line short ("1=/dev/ttyUSB1" read as "1=/dev/tty"): a line
    // that the next byte does not end is dropped, never taken as it is.
    const bool whole = file.atEnd();
    // peek() looks at the byte after the limit without consuming it: if that is a line end, the
    // last line read is complete and is kept.
    char next = 0;
    const bool lineEnds =
        whole || text.endsWith('\n') || (file.peek(&next, 1) == 1 && (next == '\n' || next == '\r'));
    const qsizetype cutLine = text.count('\n') + 1;
    // Without a newline in the text lastIndexOf() gives -1, so the length becomes 0 and nothing is
    // parsed.
    if (!lineEnds)
        text.truncate(text.lastIndexOf('\n') + 1);
    const PortNames read = parse(text, shownName);
    for (auto it = read.overrides_.constBegin(); it != read.overrides_.constEnd(); ++it)
        overrides_.insert(it.key(), it.value());
    problems_ += read.problems_;
    if (!lineEnds)
        warn(QStringLiteral("%1 line %2 ignored: cut by the %3-byte limit").arg(shownName).arg(cutLine).arg(maxFileSize));
    if (!whole)
        warn(QStringLiteral("%1: only the first %2 bytes are read").arg(shownName).arg(maxFileSize));
}

QString PortNames::deviceFor(int number) const
{
    // "-" is a marker, not a device, so it must be caught before the lookup below would return it.
    if (absent(number))
        return {};
    const auto it = overrides_.constFind(number);
    return it != overrides_.constEnd() ? *it : platformDefault(number);
}

// A "-" from either file counts, as the merged map does not keep where an entry came from. A port
// without an entry yields a null string and so is not absent.
bool PortNames::absent(int number) const { return overrides_.value(number) == QLatin1String(noPort); }

} // namespace mixyard

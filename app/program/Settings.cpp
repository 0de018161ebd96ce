#include "Settings.h"

#include "MessageService.h"
#include "OwnFile.h"
#include "StartupTexts.h"

#include <QFile>

namespace mixyard {

namespace {

constexpr qsizetype recordLength = 40;

// The field at 1-based `position`, `width` bytes wide; shorter or empty past the record's end.
QString field(const QByteArray& record, qsizetype position, qsizetype width)
{
    // The fields are ASCII letters and digits; any other byte is kept as one character so that
    // a damaged file shows up as a wrong value, never as a decoding failure.
    return QString::fromLatin1(record.mid(position - 1, width));
}

} // namespace

int numericValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 1'000'000'000)
            break; // the widest numeric field has two digits; anything longer is garbage
    }
    return static_cast<int>(negative ? -value : value);
}

Settings parseConfigRecord(const QByteArray& bytes)
{
    QByteArray record = bytes.left(recordLength);
    // A line end closes the record: a short file written by an editor ends in one, and its
    // bytes are not field contents.
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (record[i] == '\r' || record[i] == '\n') {
            record.truncate(i);
            break;
        }
    }

    Settings s;
    s.read = true;
    s.config_hok = field(record, 1, 1);
    s.config_com = numericValue(field(record, 2, 1));
    s.lpt = numericValue(field(record, 3, 1));
    s.drv = field(record, 4, 1);
    s.bpan = field(record, 5, 1);

    s.com1_port = field(record, 9, 1);
    s.com1_speed = field(record, 10, 5);
    s.com1_chk = field(record, 15, 1);
    s.com1_data = field(record, 16, 1);
    s.com1_stop = field(record, 17, 1);

    s.com2_port = field(record, 21, 1);
    s.com2_speed = field(record, 22, 5);
    s.com2_chk = field(record, 27, 1);
    s.com2_data = field(record, 28, 1);
    s.com2_stop = field(record, 29, 1);

    s.ram_d = field(record, 30, 1);
    s.company = numericValue(field(record, 31, 1));
    s.ch_tepo = field(record, 32, 4);
    s.as_re = field(record, 36, 1);
    const QString drive = field(record, 37, 1).trimmed();
    s.sha_d = drive.isEmpty() ? QStringLiteral("G:") : drive + QLatin1Char(':');
    s.t_majin = numericValue(field(record, 38, 2));
    return s;
}

Settings Com_Ini(const std::filesystem::path& workdir, MessageService& messages, const QString& title)
{
    QFile file(QString::fromStdString((workdir / configFileName).string()));
    QByteArray record;
    // Only a regular file is opened: a folder of that name opens on some systems but reads
    // nothing, and a FIFO would hold the start-up until something writes into it.
    const bool opened =
        ownFileState(workdir / configFileName) == OwnFileState::Regular && file.open(QIODevice::ReadOnly);
    if (opened)
        record = file.read(recordLength);
    if (!opened || (record.isEmpty() && file.error() != QFileDevice::NoError)) {
        messages.inform(title, QString::fromUtf8(texts::configOpenFailed));
        return Settings{}; // no settings read; sha_d is "G:"
    }
    return parseConfigRecord(record);
}

QString serialSettingsText(const Settings& s, int port)
{
    const bool first = port == 1;
    return (first ? s.com1_speed : s.com2_speed) + QLatin1Char(',') + (first ? s.com1_chk : s.com2_chk) +
           QLatin1Char(',') + (first ? s.com1_data : s.com2_data) + QLatin1Char(',') +
           (first ? s.com1_stop : s.com2_stop);
}

int serialPortNumber(const Settings& s, int port)
{
    return numericValue(port == 1 ? s.com1_port : s.com2_port);
}

PortPlan PortPlan::from(const Settings& s)
{
    PortPlan plan;
    if (!s.read)
        return plan;
    if (s.bpan == QLatin1String("2")) {
        plan.twoPlants = true;
        plan.portOpen[0] = plan.portOpen[1] = true;
        plan.plantOfPort[0] = 1;
        plan.plantOfPort[1] = 2;
        plan.framePortOfPlant[0] = 1;
        plan.framePortOfPlant[1] = 2;
    } else if (s.bpan == QLatin1String("1")) {
        if (s.config_com == 1 || s.config_com == 2) {
            const int port = s.config_com;
            plan.portOpen[port - 1] = true;
            plan.plantOfPort[port - 1] = 1;
            plan.framePortOfPlant[0] = port;
        }
    }
    return plan;
}

} // namespace mixyard

// ports.chu: the platform's port names and the overrides of the working folder.

#include "PortNames.h"
#include "QtPrinting.h"
#include "TempDir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

using namespace mixyard;

namespace {

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler previous_;
};

class PortOverrides : public ::testing::Test {
protected:
    PortNames loadFile(const std::string& bytes)
    {
        std::ofstream(dir / PortNames::fileName, std::ios::binary) << bytes;
        return PortNames::load(dir.path());
    }

    TempDir dir;
};

TEST(PortNamesDefault, IsThePlatformsPortForTheDigit)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(PortNames::platformDefault(1), "COM1");
    EXPECT_EQ(PortNames::platformDefault(4), "COM4");
#else
    EXPECT_EQ(PortNames::platformDefault(1), "/dev/ttyS0");
    EXPECT_EQ(PortNames::platformDefault(4), "/dev/ttyS3");
#endif
    EXPECT_EQ(PortNames::platformDefault(0), "");
}

TEST_F(PortOverrides, WithoutTheFileThePlatformsNamesServe)
{
    const PortNames names = PortNames::load(dir.path());
    EXPECT_EQ(names.deviceFor(2), PortNames::platformDefault(2));
    EXPECT_TRUE(names.problems().empty());
}

TEST_F(PortOverrides, GoodLinesReplaceSinglePortsAndLeaveTheOthers)
{
    const PortNames names = loadFile("# plant 1 on a pty\n"
                                     "1=/dev/pts/3\n"
                                     "\n"
                                     "; plant 2 on the adapter\r\n"
                                     "  2 =  /dev/ttyUSB0  \r\n"
                                     "0=/dev/ttyACM0");
    EXPECT_EQ(names.deviceFor(1), "/dev/pts/3");
    EXPECT_EQ(names.deviceFor(2), "/dev/ttyUSB0");
    EXPECT_EQ(names.deviceFor(0), "/dev/ttyACM0");
    EXPECT_EQ(names.deviceFor(3), PortNames::platformDefault(3));
    EXPECT_TRUE(names.problems().empty()) << names.problems().join(QLatin1Char('\n')).toStdString();
}

struct MalformedCase {
    const char* name;
    std::string line;
};

class MalformedLine : public PortOverrides, public ::testing::WithParamInterface<MalformedCase> {};

// The bad line sits between two good ones; it names port 3 where it names a port at all.
TEST_P(MalformedLine, IsIgnoredWithALogLineNamingItAndTheRestStillServes)
{
    LogCapture log;
    LogCapture::lines().clear();
    const PortNames names = loadFile("1=/dev/pts/1\n" + GetParam().line + "\n2=/dev/pts/2\n");

    EXPECT_EQ(names.deviceFor(1), "/dev/pts/1");
    EXPECT_EQ(names.deviceFor(2), "/dev/pts/2");
    EXPECT_EQ(names.deviceFor(3), PortNames::platformDefault(3));
    ASSERT_EQ(names.problems().size(), 1);
    EXPECT_TRUE(names.problems().first().startsWith(QStringLiteral("ports.chu line 2 ignored: ")))
        << names.problems().first().toStdString();
    EXPECT_TRUE(LogCapture::lines().contains(names.problems().first()))
        << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedLine,
    ::testing::Values(MalformedCase{"NoEqualsSign", "3/dev/ttyUSB3"}, MalformedCase{"NoDigit", "=/dev/ttyUSB3"},
                      MalformedCase{"Letter", "x=/dev/ttyUSB3"}, MalformedCase{"TwoDigits", "13=/dev/ttyUSB3"},
                      MalformedCase{"FullWidthDigit", "\xef\xbc\x93=/dev/ttyUSB3"}, // U+FF13
                      MalformedCase{"NoDevice", "3=   "}, MalformedCase{"ControlCharacter", "3=/dev/tty\x01USB3"},
                      MalformedCase{"InvalidUtf8", "3=/dev/tty\xff\xfeUSB3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortOverrides, GarbageNeverCrashesAndOnlyItsFirst64KiBAreRead)
{
    std::mt19937 random(20240611);
    std::string bytes(100 * 1024, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    const PortNames names = loadFile(bytes);

    ASSERT_FALSE(names.problems().isEmpty());
    EXPECT_TRUE(names.problems().last().contains(QStringLiteral("only the first")));
    for (int digit = 0; digit <= 9; ++digit)
        for (const QChar c : names.deviceFor(digit))
            EXPECT_GE(c.unicode(), 0x20) << "port " << digit;
}

TEST_F(PortOverrides, AFolderInTheFilesPlaceLeavesThePlatformsNames)
{
    std::filesystem::create_directory(dir / PortNames::fileName);
    const PortNames names = PortNames::load(dir.path());
    EXPECT_EQ(names.deviceFor(1), PortNames::platformDefault(1));
    EXPECT_EQ(names.problems().size(), 1);
}

} // namespace

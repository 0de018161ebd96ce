// ports.chu: the platform's port names, the overrides of the working folder and those of the
// desk's own file.

#include "program/PortNames.h"
#include "QtPrinting.h"
#include "TempDir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

using namespace mixyard;

namespace {

// Collects the log lines written while it lives.
class LogCapture {
public:
    // The message handler is process-wide, so the earlier one is kept and put back by the
    // destructor. In between, messages are collected and not passed on to it.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // Static because Qt takes a plain function as handler, which has no object to store into. The
    // list outlives each capture, so a test clears it before loading.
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
    // Writes the bytes as the folder's ports.chu and loads it. Binary mode keeps "\r\n" and odd
    // bytes unchanged, and the temporary stream is closed at the end of its statement, before load
    // reads the file.
    PortNames loadFile(const std::string& bytes)
    {
        std::ofstream(dir / PortNames::fileName, std::ios::binary) << bytes;
        return PortNames::load(dir.path());
    }

    TempDir dir;
};

// Digits count from 1 while the ttyS devices count from 0, so 1 gives ttyS0 and 4 gives ttyS3.
// Digit 0 has no platform port and gives an empty name.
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

// A missing file is the normal case and is not reported as a problem.
TEST_F(PortOverrides, WithoutTheFileThePlatformsNamesServe)
{
    const PortNames names = PortNames::load(dir.path());
    EXPECT_EQ(names.deviceFor(2), PortNames::platformDefault(2));
    EXPECT_TRUE(names.problems().empty());
}

TEST_F(PortOverrides, GoodLinesReplaceSinglePortsAndLeaveTheOthers)
{
    // One file with both comment signs, an empty line, both line endings, blanks around digit and
    // device, and a last line without a newline. Port 0, which has no default, gets a device here.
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

// The desk file, outside the shared folder, wins over the folder's file line by line; "-" is a
// port this desk does not have.
TEST_F(PortOverrides, TheDeskFileWinsOverTheFoldersFile)
{
    // A port named in neither file keeps its platform name: with "desk only", port 1 stays
    // /dev/ttyS0.
    const struct {
        const char* what;
        const char* folder; // nullptr: no file
        const char* desk;
        const char* port1;  // the device; "" when there is none
        const char* port2;
        // Tells a port switched off with "-" from one that merely has an empty name.
        bool absent1;
        bool absent2;
    } cases[] = {
        {"folder only", "1=/dev/pts/1\n2=/dev/pts/2\n", nullptr, "/dev/pts/1", "/dev/pts/2", false, false},
        {"desk only", nullptr, "2=/dev/ttyUSB1\n", "/dev/ttyS0", "/dev/ttyUSB1", false, false},
        {"desk wins per port", "1=/dev/pts/1\n2=/dev/pts/2\n", "1=/dev/ttyUSB0\n", "/dev/ttyUSB0", "/dev/pts/2", false,
         false},
        {"office desk without ports", "1=/dev/pts/1\n2=/dev/pts/2\n", "1=-\n 2 = - \n", "", "", true, true},
        {"a dash in the folder's file", "1=-\n", nullptr, "", "/dev/ttyS1", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        TempDir desk;
        if (c.folder)
            std::ofstream(folder / PortNames::fileName, std::ios::binary) << c.folder;
        if (c.desk)
            std::ofstream(desk / PortNames::fileName, std::ios::binary) << c.desk;
        // The first argument is a folder, the second the full path of the desk file.
        const PortNames names = PortNames::load(folder.path(), desk / PortNames::fileName);
#ifndef Q_OS_WIN
        // The table holds Linux default names, so the devices are compared only off Windows; the
        // absent flags hold on both.
        EXPECT_EQ(names.deviceFor(1), QString::fromLatin1(c.port1));
        EXPECT_EQ(names.deviceFor(2), QString::fromLatin1(c.port2));
#endif
        EXPECT_EQ(names.absent(1), c.absent1);
        EXPECT_EQ(names.absent(2), c.absent2);
        EXPECT_TRUE(names.problems().empty());
    }
    // A bad line of the desk file is named by that file.
    TempDir desk;
    std::ofstream(desk / PortNames::fileName, std::ios::binary) << "1=/dev/pts/9\nx=/dev/pts/8\n";
    // The fixture's folder has no ports.chu here, so the one problem can only come from the desk
    // file.
    const PortNames names = PortNames::load(dir.path(), desk / PortNames::fileName);
    EXPECT_EQ(names.deviceFor(1), "/dev/pts/9");
    ASSERT_EQ(names.problems().size(), 1);
    // Problems of the desk file begin with its whole path, those of the folder's file with the
    // bare name, so the two can be told apart.
    EXPECT_TRUE(names.problems().first().startsWith(
        QString::fromStdString((desk / PortNames::fileName).string()) + QStringLiteral(" line 2 ignored: ")));
}

TEST(PortNamesDesk, TheDeskFileLiesInTheUsersConfigurationFolder)
{
#ifndef Q_OS_WIN
    TempDir config;
    // qgetenv gives an empty value both for an unset variable and for an empty one, so this is
    // needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    // EXPECT rather than ASSERT, so that the environment is restored below even when the check
    // fails.
    EXPECT_EQ(PortNames::deskFile(), config / "mixyard" / "ports.chu");
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", before);
    else
        qunsetenv("XDG_CONFIG_HOME");
#endif
}

struct MalformedCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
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
    // The log must carry the very text that problems() returns.
    EXPECT_TRUE(LogCapture::lines().contains(names.problems().first()))
        << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
}

// "13" must count neither as port 1 nor as port 3, and the full-width 3 is a digit in Unicode but
// not in ASCII. The bytes ff and fe never occur in valid UTF-8. Each hex escape ends at the
// character after it, since neither "=" nor "U" is a hex digit.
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
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::string bytes(100 * 1024, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    const PortNames names = loadFile(bytes);

    // Must stop the test when empty, because last() needs an element.
    ASSERT_FALSE(names.problems().isEmpty());
    // The note about the size limit comes after the problems of single lines.
    EXPECT_TRUE(names.problems().last().contains(QStringLiteral("only the first")));
    // Whatever lines the noise happened to form, no control character may reach a device name.
    for (int digit = 0; digit <= 9; ++digit)
        for (const QChar c : names.deviceFor(digit))
            EXPECT_GE(c.unicode(), 0x20) << "port " << digit;
}

// The 64 KiB limit falls in the last line for port 3, right after its end, or before the
// line's "\r\n": only a line that the limit cuts short is dropped, and that with a log line.
TEST_F(PortOverrides, ALineCutByTheSizeLimitIsIgnoredAndLogged)
{
    struct Case {
        const char* name;
        std::string line;   // the line that reaches the limit
        // The line without its ending is 14 bytes long. Keeping 10 leaves "3=/dev/tty", which
        // looks like a good line with a wrong device, so the loader has to notice the cut itself.
        std::size_t keep;   // how many of its bytes lie inside the limit
        // A null pointer means the line is dropped and the platform's name stays.
        const char* device; // what port 3 becomes
    };
    const std::string line = "3=/dev/ttyUSB3";
    const Case cases[] = {
        {"CutInTheDevice", line + "\n", 10, nullptr},
        {"CutAfterTheDigit", line + "\n", 1, nullptr},
        {"CutBeforeTheNewline", line + "\n", line.size(), "/dev/ttyUSB3"},
        {"CutBeforeCarriageReturn", line + "\r\n", line.size(), "/dev/ttyUSB3"},
        {"CutAfterTheNewline", line + "\n", line.size() + 1, "/dev/ttyUSB3"},
    };
    constexpr std::size_t limit = 64 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LogCapture::lines().clear();
        // Comment lines fill the file up to where the port 3 line must start.
        std::string bytes = "1=/dev/pts/1\n";
        // For a keep of 10 the line must start at byte 65536 - 10 = 65526.
        const std::size_t start = limit - c.keep;
        while (bytes.size() < start) {
            const std::size_t room = start - bytes.size();
            // A full filler line is 1 + 98 + 1 = 100 bytes. For a start of 65526, the 13 bytes of
            // the first line leave 65513 to fill: 655 full lines and a last one of 13 bytes.
            bytes += room > 100 ? "#" + std::string(98, '-') + "\n" : "#" + std::string(room - 1, '-');
            // The last filler line gets its newline in place of its final byte, so its length
            // stays exact; with room for one byte it becomes an empty line.
            if (room <= 100)
                bytes.back() = '\n';
        }
        ASSERT_EQ(bytes.size(), start);
        // The newlines so far plus one give the number of the port 3 line, counted from 1: 658 in
        // the example above.
        const int cutLine = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        // Takes the file past the limit in each case, even where the port 3 line fits with its
        // newline.
        bytes += c.line + "# more than the limit\n";
        const PortNames names = loadFile(bytes);

        EXPECT_EQ(names.deviceFor(1), "/dev/pts/1");
        EXPECT_EQ(names.deviceFor(3), c.device ? QString::fromUtf8(c.device) : PortNames::platformDefault(3));
        const QString ignored = QStringLiteral("ports.chu line %1 ignored: ").arg(cutLine);
        // Only a message with this line's number counts, so other log lines do not matter.
        const bool logged = std::any_of(LogCapture::lines().begin(), LogCapture::lines().end(),
                                        [&](const QString& l) { return l.startsWith(ignored); });
        EXPECT_EQ(logged, c.device == nullptr) << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(PortOverrides, AFolderInTheFilesPlaceLeavesThePlatformsNames)
{
    // Something of that name exists but cannot be read as a file, which is reported once, unlike a
    // missing file.
    std::filesystem::create_directory(dir / PortNames::fileName);
    const PortNames names = PortNames::load(dir.path());
    EXPECT_EQ(names.deviceFor(1), PortNames::platformDefault(1));
    EXPECT_EQ(names.problems().size(), 1);
}

} // namespace

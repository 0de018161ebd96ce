// The program as a process: laid out with --init, started in a working folder, ended through the
// normal exit path or through the error box.

#include "ChildProcess.h"
#include "program/Clock.h"
#include "FolderSnapshot.h"
#include "QtPrinting.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;

    int boxes(const char* title) const { return err.count(QStringLiteral("[box] ") + QString::fromUtf8(title) + '\n'); }
};

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        program_ = fs::path(MIXYARD_TEST_BIN) / "mixyard";
        ASSERT_TRUE(fs::exists(program_)) << program_ << " is not built";
    }

    Outcome run(const QStringList& arguments, bool endsThroughExit = false)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // An end through the error box exits without unwinding main, so the application object
        // and what the font libraries hold are never freed: not a leak to report in a sanitizer build.
        if (endsThroughExit) {
            const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
        }
        process.setProcessEnvironment(env);
        process.start(QString::fromStdString(program_.string()), arguments);
        Outcome result;
        if (!process.waitForFinished(120'000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "mixyard did not end by itself";
        }
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QString workdir() const { return QString::fromStdString(dir.path().string()); }
    static QString shown(const fs::path& p) { return QString::fromStdString(p.string()); }

    // A demo folder with the (empty) day files of 2026-12-22, the day the report commands print.
    void installWithDay()
    {
        ASSERT_EQ(run({QStringLiteral("--init"), workdir(), QStringLiteral("--demo")}).exitCode, 0);
        const auto day = tables::DayFiles::forDate(dir.path(), mixyard::toYearMonthDay(QDate(2026, 12, 22)));
        tables::createFromTemplate(tables::catalog::SONGJANG.path(dir.path()), day.tickets, false);
        tables::createFromTemplate(tables::catalog::YEJUNG.path(dir.path()), day.schedule, false);
    }

    // The two commands that write a PDF, with `out` as their output.
    static QStringList ticketCommand(const QString& workdir, const QString& out)
    {
        return {QStringLiteral("--workdir"), workdir, QStringLiteral("--print-pdf"), QStringLiteral("SONG30"), out};
    }
    static QStringList reportCommand(const QString& workdir, const QString& out)
    {
        return {QStringLiteral("--workdir"), workdir,
                QStringLiteral("--report"),  QStringLiteral("1"),
                QStringLiteral("--date"),    QStringLiteral("2026-12-22"),
                QStringLiteral("--pdf"),     out};
    }
    bool markerLeft() const { return fs::exists(dir / "CHUL.$$$"); }

    TempDir dir;
    fs::path program_;
};

TEST_F(ProgramProcess, InitRefusesAnExistingInstallationUnlessForced)
{
    const Outcome first = run({QStringLiteral("--init"), workdir()});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_FALSE(first.out.isEmpty());
    EXPECT_TRUE(fs::exists(dir / "config.chu"));

    const Outcome again = run({QStringLiteral("--init"), workdir()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(workdir() + QStringLiteral(" 에는 이미 작업 폴더가 있습니다")))
        << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("덮어쓰려면 --force 를 붙이십시오"))) << again.err.toStdString();

    const Outcome forced = run({QStringLiteral("--init"), workdir(), QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
}

TEST_F(ProgramProcess, ANormalEndLeavesNoMarkerFile)
{
    ASSERT_EQ(run({QStringLiteral("--init"), workdir(), QStringLiteral("--demo")}).exitCode, 0);

    // Any error box would be answered No and end the program with a non-zero code.
    const Outcome started = run({QStringLiteral("--workdir"), workdir(), QStringLiteral("--test-quit-after-open"),
                                 QStringLiteral("--test-answer"), QStringLiteral("no")});
    EXPECT_FALSE(started.crashed);
    EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
    EXPECT_FALSE(started.err.contains(QStringLiteral("[box]"))) << started.err.toStdString();
    EXPECT_FALSE(markerLeft());
}

TEST_F(ProgramProcess, NoInTheErrorBoxEndsAtOnceAndLeavesTheMarkerFile)
{
    // An empty folder: no config.chu, no tables.
    const Outcome started = run({QStringLiteral("--workdir"), workdir(), QStringLiteral("--test-quit-after-open"),
                                 QStringLiteral("--test-answer"), QStringLiteral("no")},
                                true);
    EXPECT_FALSE(started.crashed);
    EXPECT_EQ(started.exitCode, 2) << started.err.toStdString();
    EXPECT_TRUE(started.err.contains(QStringLiteral("\n 환경 화일 열기 실패 \n[/box]"))) << started.err.toStdString();
    EXPECT_EQ(started.boxes("에러 발생"), 1) << started.err.toStdString();
    EXPECT_TRUE(markerLeft());
}

TEST_F(ProgramProcess, YesInTheErrorBoxGoesOnToTheEndOfTheOpeningAndANormalEnd)
{
    const Outcome started = run({QStringLiteral("--workdir"), workdir(), QStringLiteral("--test-quit-after-open"),
                                 QStringLiteral("--test-answer"), QStringLiteral("yes")});
    EXPECT_FALSE(started.crashed);
    EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
    // Every table of the day is missing: more than one step fails and each one is asked about.
    EXPECT_GT(started.boxes("에러 발생"), 1) << started.err.toStdString();
    EXPECT_FALSE(markerLeft());
}

TEST_F(ProgramProcess, AMissingWorkingFolderIsRefused)
{
    const Outcome started = run({QStringLiteral("--workdir"), workdir() + QStringLiteral("/absent")});
    EXPECT_EQ(started.exitCode, 1);
    EXPECT_TRUE(started.err.contains(QStringLiteral("absent")));
}

std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a command given on the command line says: Korean, naming the value as it was given.
TEST_F(ProgramProcess, LooseOrEmptyValuesAreRefusedInKoreanNamingWhatWasGiven)
{
    installWithDay();
    const QString out = shown(dir / "out.pdf");
    const auto report = [&](const QString& kind, const QString& date, const QString& pdf) {
        return QStringList{QStringLiteral("--workdir"), workdir(), QStringLiteral("--report"), kind,
                           QStringLiteral("--date"),    date,      QStringLiteral("--pdf"),    pdf};
    };
    struct Case {
        QStringList arguments;
        int exitCode;
        QString says;
    };
    const Case cases[] = {
        {{QStringLiteral("--init"), QString()}, 1, QStringLiteral("--init \"\": 값이 비어 있습니다")},
        {{QStringLiteral("--check"), QString()}, 1, QStringLiteral("--check \"\": 값이 비어 있습니다")},
        {{QStringLiteral("--workdir"), QString()}, 1, QStringLiteral("--workdir \"\": 값이 비어 있습니다")},
        {{QStringLiteral("--bogus")}, 1, QStringLiteral("알 수 없는 옵션입니다: --bogus")},
        {{QStringLiteral("--workdir"), workdir(), QStringLiteral("--date")},
         1,
         QStringLiteral("--date 뒤에 값이 없습니다")},
        {{QStringLiteral("--init"), workdir(), QStringLiteral("extra")},
         1,
         QStringLiteral("알 수 없는 인수입니다: \"extra\"")},
        {{QStringLiteral("--init"), QStringLiteral("/proc/mixyard")},
         1,
         QStringLiteral("작업 폴더 /proc/mixyard 을(를) 만들지 못했습니다: ")},
        {report(QStringLiteral("+1"), QStringLiteral("2026-12-22"), out), 1,
         QStringLiteral("종류 1, 3, 4, 5, 6, 7 중 하나를 받습니다: \"+1\"")},
        {report(QStringLiteral("2"), QStringLiteral("2026-12-22"), out), 1,
         QStringLiteral("중 하나를 받습니다: \"2\"")},
        {report(QStringLiteral("1"), QStringLiteral("2026-12-22T10:00"), out), 1,
         QStringLiteral("형식의 날짜를 받습니다: \"2026-12-22T10:00\"")},
        {report(QStringLiteral("1"), QStringLiteral(" 2026-12-22"), out), 1,
         QStringLiteral("형식의 날짜를 받습니다: \" 2026-12-22\"")},
        {report(QStringLiteral("1"), QStringLiteral("2026-02-30"), out), 1,
         QStringLiteral("형식의 날짜를 받습니다: \"2026-02-30\"")},
        // The day files keep two digits of the year: these would read the files of 2026.
        {report(QStringLiteral("1"), QStringLiteral("1926-12-22"), out), 1,
         QStringLiteral("--date \"1926-12-22\": 일 파일 이름에는 연도가 두 자리로")},
        {report(QStringLiteral("1"), QStringLiteral("2126-12-22"), out), 1,
         QStringLiteral("2000-01-01 부터 2099-12-31 까지의 날짜만")},
        {report(QStringLiteral("1"), QStringLiteral("2026-12-21"), out), 1,
         QStringLiteral("2026-12-21 의 일 파일이 없습니다")},
        {report(QStringLiteral("1"), QStringLiteral("2026-12-22"), QStringLiteral("-")), 2,
         QStringLiteral("출력 파일 이름으로 \"-\" 는 쓸 수 없습니다")},
        {ticketCommand(workdir(), QString()), 2, QStringLiteral("출력 파일 이름이 비어 있습니다 (\"\")")},
        {{QStringLiteral("--workdir"), workdir(), QStringLiteral("--print-pdf"), QStringLiteral("ger_SONG"), out},
         1,
         QStringLiteral("송장 양식 SONG1x, SONG2x, SONG3x 만 인쇄합니다: \"ger_SONG\"")},
    };
    const FolderSnapshot before = FolderSnapshot::of(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome o = run(c.arguments);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_TRUE(o.err.contains(c.says)) << o.err.toStdString();
    }
    EXPECT_EQ(FolderSnapshot::of(dir.path()), before);
}

// No file the working folder keeps (tables, side files, indexes, layouts, settings) is written
// over by a PDF, however the output is spelt or reached: a share may ignore letter case and
// trailing dots, and a link may lead into the folder.
TEST_F(ProgramProcess, NoFileOfTheWorkingFolderIsAPdfOutput)
{
    installWithDay();
    TempDir outside;
    fs::create_symlink(dir / "config.chu", outside / "link.pdf");
    fs::create_directory_symlink(dir / "SODBF", outside / "tickets");
    const QString own = QStringLiteral("작업 폴더 안에 있어 쓰지 않았습니다");
    const QString folder = QStringLiteral("폴더입니다");
    const std::pair<fs::path, QString> outputs[] = {
        {dir / "SODBF/SO261222.DBF", own},
        {dir / "sodbf/so261222.dbf", own},
        {dir / "SODBF/SO261222.DBF.tail", own},
        {dir / "PRINT/SONG30.json", own},
        {dir / "config.chu", own},
        {dir / "CONFIG.CHU. ", own},
        {dir / "ports.chu", own},
        {dir / "MADBF/GER.DBF", own},
        {dir / "MADBF/HOCHING.DBF", own},
        {dir / "PRINT/../MADBF/./GER.MDX", own},
        {outside / "link.pdf", own},
        {outside / "tickets/SO261222.DBF", own},
        {dir.path(), folder},
        // The working folder itself spelt in capitals, as a share that ignores case takes it.
        {dir.path().parent_path() / QString::fromStdString(dir.path().filename().string()).toUpper().toStdString() /
             "SODBF/SO261222.DBF",
         own},
    };
    const FolderSnapshot before = FolderSnapshot::of(dir.path());
    for (const auto& [output, says] : outputs) {
        for (const QStringList& command :
             {ticketCommand(workdir(), shown(output)), reportCommand(workdir(), shown(output))}) {
            SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
            const Outcome o = run(command);
            EXPECT_EQ(o.exitCode, 2);
            EXPECT_TRUE(o.err.contains(says)) << o.err.toStdString();
            EXPECT_TRUE(o.err.contains(shown(output))) << o.err.toStdString();
        }
    }
    EXPECT_EQ(FolderSnapshot::of(dir.path()), before);
}

// A PDF goes where it is named, inside the working folder too, over an earlier one, and leaves
// nothing else behind.
TEST_F(ProgramProcess, APdfReplacesAnEarlierOneAndLeavesNothingBeside)
{
    installWithDay();
    TempDir outside;
    for (const fs::path& output : {dir / "Day.PDF", outside / "out.pdf"}) {
        for (const auto& command : {&ticketCommand, &reportCommand}) {
            std::ofstream(output, std::ios::binary) << "an earlier print";
            const auto beside = std::distance(fs::directory_iterator(output.parent_path()), fs::directory_iterator());
            const Outcome o = run(command(workdir(), shown(output)));
            ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
            EXPECT_EQ(bytesOf(output).substr(0, 5), "%PDF-");
            EXPECT_EQ(std::distance(fs::directory_iterator(output.parent_path()), fs::directory_iterator()), beside);
        }
    }
}

// A print that fails once the PDF is begun (here a disk that takes no byte more) leaves the file
// it would have replaced as it was, and no half-written file beside it.
TEST_F(ProgramProcess, AFailedPrintLeavesTheEarlierFileAsItWas)
{
    installWithDay();
    TempDir outside;
    const fs::path output = outside / "out.pdf";
    std::ofstream(output, std::ios::binary) << "yesterday's ticket, the only copy";
    std::vector<std::string> arguments;
    for (const QString& a : ticketCommand(workdir(), shown(output)))
        arguments.push_back(a.toStdString());
    const int exitCode = waitExit(spawnProgram(program_.string(), arguments, [] {
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending the program
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }));
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(bytesOf(output), "yesterday's ticket, the only copy");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
}

// A FIFO, a device or a runaway file in the place of a layout is refused with a message, not
// waited for (a FIFO would hold the program until something writes into it) nor read whole.
TEST_F(ProgramProcess, ALayoutMustBeARegularFileOfASaneSize)
{
    installWithDay();
    const fs::path layout = dir / "PRINT/SONG30.json";
    const QString out = shown(dir / "out.pdf");
    struct Case {
        const char* name;
        std::function<void()> make;
        QString says;
    };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(layout.c_str(), 0644), 0); },
         QStringLiteral("보통 파일이 아니어서 읽지 않았습니다")},
        {"endless device", [&] { fs::create_symlink("/dev/zero", layout); },
         QStringLiteral("보통 파일이 아니어서 읽지 않았습니다")},
        {"runaway file",
         [&] {
             std::ofstream(layout) << "{}";
             fs::resize_file(layout, 5 * 1024 * 1024);
         },
         QStringLiteral("너무 커서 (4 MB 넘음) 읽지 않았습니다")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(layout);
        c.make();
        const Outcome o = run(ticketCommand(workdir(), out));
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.contains(c.says)) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(shown(layout))) << o.err.toStdString();
    }
}

// The same for the settings files read at start-up: config.chu counts as unreadable (its box),
// ports.chu as absent (with a warning); the start goes on to the end of the opening either way.
TEST_F(ProgramProcess, ASettingsFileThatIsNoRegularFileDoesNotHoldTheStart)
{
    struct Case {
        const char* file;
        bool fifo; // else a link to an endless device
        int configBoxes;
        bool portsWarned;
    };
    for (const Case& c : {Case{"config.chu", true, 1, false}, Case{"config.chu", false, 1, false},
                          Case{"ports.chu", true, 0, true}, Case{"ports.chu", false, 0, true}}) {
        SCOPED_TRACE(std::string(c.file) + (c.fifo ? " fifo" : " device"));
        TempDir folder;
        ASSERT_EQ(run({QStringLiteral("--init"), shown(folder.path()), QStringLiteral("--demo")}).exitCode, 0);
        const fs::path file = folder / c.file;
        fs::remove(file);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            fs::create_symlink("/dev/zero", file);
        const Outcome started =
            run({QStringLiteral("--workdir"), shown(folder.path()), QStringLiteral("--test-quit-after-open"),
                 QStringLiteral("--test-answer"), QStringLiteral("yes")});
        EXPECT_FALSE(started.crashed);
        EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
        EXPECT_EQ(started.err.count(QStringLiteral("\n 환경 화일 열기 실패 \n[/box]")), c.configBoxes)
            << started.err.toStdString();
        EXPECT_EQ(started.boxes("에러 발생"), 0) << started.err.toStdString();
        EXPECT_EQ(started.err.contains(QStringLiteral("ports.chu 을(를) 읽을 수 없어 (보통 파일이 아닙니다)")),
                  c.portsWarned)
            << started.err.toStdString();
    }
}

} // namespace

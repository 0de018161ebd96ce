// The program as a process: laid out with --init, started in a working folder, ended through the
// normal exit path or through the error box.

#include "QtPrinting.h"
#include "TempDir.h"
#include "TestApplication.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
    EXPECT_FALSE(again.err.isEmpty());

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

} // namespace

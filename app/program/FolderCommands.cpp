/*
 * Runs the reload, check or repair of a working folder and turns its outcome into lines on two
 * streams and an exit code. runFolderCommand picks the command and catches what it throws; the
 * commands share say for output and today for the day files of the current date.
 */
#include "FolderCommands.h"

#include "Clock.h"
#include "tables/FolderRepair.h"
#include "tables/Reload.h"

#include <QDateTime>

#include <string>

namespace mixyard {
namespace {

void say(std::FILE* to, const std::string& line)
{
    // Flushed after each line, so that progress appears at once even when the stream is a buffered
    // pipe or file.
    std::fputs(line.c_str(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

tables::DayFiles today(const std::filesystem::path& dir)
{
    return tables::DayFiles::forDate(dir, toYearMonthDay(QDate::currentDate()));
}

int reload(const std::filesystem::path& dir, std::FILE* out, std::FILE* err)
{
    if (!std::filesystem::is_directory(dir / tables::catalog::MADBF)) {
        say(err, dir.string() + ": 작업 폴더가 아닙니다 (MADBF 폴더가 없습니다)");
        return 2;
    }
    const tables::Reload reload(dir, today(dir),
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString());
    // Both checks come before run, so a faulty copy or a held table returns 2 before the replacing
    // has begun. Their findings are listed in full, not just the first.
    const auto faults = reload.verify();
    if (!faults.empty()) {
        say(err, "옮겨 올 자료에 이상이 있어 아무것도 바꾸지 않았습니다.");
        for (const auto& f : faults)
            say(err, f.line(dir));
        return 2;
    }
    const auto held = reload.checkTargets();
    if (!held.empty()) {
        say(err, "바꿀 테이블을 모두 단독으로 열 수 없어 아무것도 바꾸지 않았습니다.");
        for (const auto& f : held)
            say(err, f.line(dir));
        return 2;
    }
    int result = 0;
    // Caught here and not left to runFolderCommand, because a failure during the run must give 1,
    // while the outer handlers end in 2.
    try {
        reload.run([out](std::size_t n, std::size_t count, const tables::ReloadStep& step) {
            say(out, "[" + std::to_string(n) + "/" + std::to_string(count) + "] " + step.name);
        });
    } catch (const std::exception& e) {
        say(err, "  실패: " + std::string(e.what()));
        say(err, "바꾼 테이블을 모두 바꾸기 전으로 되돌렸습니다.");
        result = 1;
    }
    // The backup folder is named after success and failure alike, but only when it exists.
    if (std::filesystem::exists(reload.backupFolder()))
        say(out, "바꾸기 전의 자료: " + reload.backupFolder().string());
    return result;
}

int check(const std::filesystem::path& dir, std::FILE* out, std::FILE* err)
{
    const auto findings = tables::FolderCheck(dir, today(dir)).run();
    for (const auto& f : findings)
        say(out, f.line(dir));
    // The summary goes to err, so out carries nothing but the findings.
    say(err, findings.empty() ? "이상 없음" : "발견 " + std::to_string(findings.size()) + "건");
    return findings.empty() ? 0 : 1;
}

int repair(const std::filesystem::path& dir, std::FILE* out, std::FILE* err)
{
    const auto outcome = tables::FolderRepair(tables::FolderCheck(dir, today(dir))).run();
    for (const auto& change : outcome.changes)
        say(out, change);
    for (const auto& f : outcome.left)
        say(out, "남은 문제: " + f.line(dir));
    say(err, outcome.left.empty() ? "이상 없음" : "고치지 못한 것 " + std::to_string(outcome.left.size()) + "건");
    // Only what is left counts: a run that made changes and left no finding returns 0.
    return outcome.left.empty() ? 0 : 1;
}

} // namespace

int runFolderCommand(FolderCommand command, const std::filesystem::path& dir, std::FILE* out, std::FILE* err)
{
    try {
        switch (command) {
        case FolderCommand::Reload:
            return reload(dir, out, err);
        case FolderCommand::Check:
            return check(dir, out, err);
        case FolderCommand::Repair:
            return repair(dir, out, err);
        }
    } catch (const tables::FolderUnreadable& e) {
        say(err, e.what());
    } catch (const tables::RepairRefused& e) {
        say(err, e.what());
    } catch (const std::exception& e) {
        say(err, std::string("실패: ") + e.what());
    }
    // Reached after each of the handlers above, so an exception that leaves a command gives 2.
    return 2;
}

} // namespace mixyard

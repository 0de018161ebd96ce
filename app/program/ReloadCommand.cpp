#include "ReloadCommand.h"

#include "Clock.h"
#include "ErrorHandler.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "tables/Reload.h"
#include "tables/Workspace.h"

#include <QStringList>

namespace mixyard {
namespace {

inline constexpr char title[] = "자료 읽기";
inline constexpr char question[] = "자료를 읽어올까요.\n주의 꼭 확인 하세요.";
inline constexpr char refused[] = "옮겨 올 자료에 이상이 있어 아무것도 바꾸지 않았습니다.";
inline constexpr char targetsHeld[] = "바꿀 테이블을 모두 단독으로 열 수 없어 아무것도 바꾸지 않았습니다.";

// The day's files the screen opened (a run past midnight keeps them), or today's.
tables::DayFiles dayFiles(const tables::Workspace& workspace, const ProgramState& state, const Clock& clock)
{
    if (!state.lcyjfname.isEmpty() && !state.lcsjfname.isEmpty())
        return {std::filesystem::path(state.lcyjfname.toStdString()), std::filesystem::path(state.lcsjfname.toStdString())};
    return tables::DayFiles::forDate(workspace.workdir(), toYearMonthDay(clock.today()));
}

} // namespace

bool ReloadCommand::run(tables::Workspace& workspace, ProgramState& state, MessageService& messages,
                        ErrorHandler& errors, const Clock& clock, const std::function<void()>& releaseScreen)
{
    if (messages.askYesNo(QString::fromUtf8(title), QString::fromUtf8(question), MessageService::Icon::Critical,
                          MessageService::Button::Yes) != MessageService::Button::Yes)
        return false;
    const tables::Reload reload(workspace.workdir(), dayFiles(workspace, state, clock),
                                clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString());
    const auto faults = reload.verify();
    if (!faults.empty()) {
        QStringList lines{QString::fromUtf8(refused)};
        for (const auto& f : faults)
            lines << QString::fromStdString(f.line(workspace.workdir()));
        messages.inform(QString::fromUtf8(title), lines.join(QLatin1Char('\n')), MessageService::Icon::Critical);
        return false;
    }
    if (releaseScreen)
        releaseScreen();
    workspace.closeAll();
    // With the program's own tables closed, whatever still holds one is another program or
    // workstation: nothing is replaced then, and the program ends as after any reload.
    const auto held = reload.checkTargets();
    if (!held.empty()) {
        QStringList lines{QString::fromUtf8(targetsHeld)};
        for (const auto& f : held)
            lines << QString::fromStdString(f.line(workspace.workdir()));
        messages.inform(QString::fromUtf8(title), lines.join(QLatin1Char('\n')), MessageService::Icon::Critical);
        return true;
    }
    // One step for the error handler: a failing table puts back every table already replaced.
    errors.runStep(QStringLiteral("reload"), [&reload] { reload.run(); });
    workspace.closeAll();
    return true;
}

} // namespace mixyard

#include "ShippingWindow.h"

#include "Clock.h"
#include "ErrorHandler.h"
#include "ProgramState.h"
#include "StartupTexts.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QStatusBar>

#include <vector>

namespace mixyard {

ShippingWindow::ShippingWindow(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                               const Clock& clock, QWidget* parent)
    : QMainWindow(parent), state_(state), workspace_(workspace), errors_(errors), clock_(clock)
{
    setObjectName(QStringLiteral("mixyard"));
    setFixedSize(rules::windowWidth, rules::windowHeight);
    menuBar()->hide(); // shown again at the end of the program
    statusBar()->setObjectName(QStringLiteral("status"));
}

void ShippingWindow::load()
{
    state_.openShippingScreen();

    std::vector<tables::OpeningStep> steps;
    tables::DayFiles files;
    const auto today = toYearMonthDay(clock_.today());
    if (!errors_.runStep(QStringLiteral("dayOpeningSteps"),
                         [&] { steps = tables::dayOpeningSteps(workspace_, workspace_.workdir(), today, files); }))
        return;

    const bool goOn = errors_.runSteps(steps, [this](const tables::OpeningStep& step) {
        if (!step.caption.empty())
            setWindowTitle(QString::fromStdString(step.caption));
        const QString name = QString::fromStdString(step.name);
        statusBar()->showMessage(name);
        emit stepStarted(name);
    });
    if (!goOn)
        return;

    state_.lcyjfname = QString::fromStdString(files.schedule.string());
    state_.lcsjfname = QString::fromStdString(files.tickets.string());
    setWindowTitle(QString::fromUtf8(texts::captionRunning));
    emit dayOpened();
}

void ShippingWindow::restoreMenuBar()
{
    menuBar()->show();
}

void ShippingWindow::endRun()
{
    QCoreApplication::exit(0);
    restoreMenuBar();
    close();
}

QString ShippingWindow::statusText() const
{
    return statusBar()->currentMessage();
}

} // namespace mixyard

#include "Program.h"
#include "ProgramScreens.h"

#include "program/Clock.h"
#include "program/GuardedApplication.h"
#include "program/MessageService.h"
#include "program/StartupTexts.h"
#include "shipping/ShippingWindow.h"
#include "tables/Workspace.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace mixyard {

Program::Program(ProgramOptions options, MessageService& messages, const Clock& clock,
                 ErrorHandler::Terminate terminate)
    : options_(std::move(options)), messages_(messages), clock_(clock),
      errors_(
          messages, terminate ? std::move(terminate) : [this](int code) { terminateNow(code); })
{
}

Program::~Program() = default;

std::filesystem::path Program::markerPath() const
{
    return options_.workdir / texts::markerFile;
}

int Program::run()
{
    // 1. The program-wide rules: records with the deletion mark are hidden; lock retries and
    //    the date format are the table layer's and the screens' (see rules::).
    workspace_ = std::make_unique<tables::Workspace>(options_.workdir);
    workspace_->setShowDeleted(rules::showDeletedRecords);

    // 2. The program-wide state is state_; from here on every error goes to errors_, also one
    //    that escapes an event handler.
    if (auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance()))
        app->setErrorHandler(&errors_);

    // 3. The first values (amsx "0" to "9", no row issued, not busy, work 1, isediting no).
    state_ = ProgramState{};

    // 4. The window, 1020 x 768, and its first caption; the screens it opens.
    screens_ = std::make_unique<ProgramScreens>(state_, *workspace_, errors_, messages_, clock_);
    window_ = std::make_unique<ShippingWindow>(state_, *workspace_, errors_, messages_, clock_, *screens_);
    window_->setWindowTitle(QString::fromUtf8(texts::captionPreparing));

    // 5. The settings.
    state_.settings = Com_Ini(options_.workdir, messages_, window_->windowTitle());

    // 6. The marker file.
    errors_.runStep(QString::fromUtf8(texts::markerFile), [this] {
        std::ofstream marker(markerPath(), std::ios::binary | std::ios::trunc);
        if (!marker)
            throw ProgramError(texts::markerNotCreated + markerPath().string(), "create CHUL.$$$");
    });

    // 7. The caption of the running program.
    window_->setWindowTitle(QString::fromUtf8(texts::captionRunning));

    // 8. The shipping screen; it opens the day once the event loop runs.
    if (options_.testQuitAfterOpen)
        QObject::connect(window_.get(), &ShippingWindow::dayOpened, window_.get(), &ShippingWindow::endRun,
                         Qt::QueuedConnection);
    window_->show();
    QTimer::singleShot(0, window_.get(), [this] { window_->load(); });
    const int code = QCoreApplication::exec();

    // 9. The orderly end.
    finish();
    return code;
}

void Program::finish()
{
    // No printer output is kept between calls, so there is none to stop here.
    if (window_)
        window_->releaseTables();
    if (workspace_)
        workspace_->closeAll();
    if (window_)
        window_->restoreMenuBar();
    std::error_code ec;
    std::filesystem::remove(markerPath(), ec);
    if (ec)
        std::fprintf(stderr, "mixyard: can't erase %s: %s\n", markerPath().string().c_str(), ec.message().c_str());
}

void Program::terminateNow(int exitCode)
{
    // The operator chose to stop in the error box: end at once; the marker file stays.
    QCoreApplication::exit(exitCode);
    try {
        if (workspace_)
            workspace_->closeAll();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mixyard: closing the tables failed: %s\n", e.what());
    }
    if (window_)
        window_->restoreMenuBar();
    std::fflush(nullptr);
    std::exit(exitCode);
}

} // namespace mixyard

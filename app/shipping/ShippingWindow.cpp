#include "ShippingWindow.h"
#include "ShippingWindowParts.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "day/Plant.h"
#include "program/ReloadCommand.h"
#include "ScheduleGrid.h"
#include "ReturnCommands.h"
#include "ShippingQueues.h"
#include "day/ShippingTexts.h"
#include "program/StartupTexts.h"
#include "TruckSitesView.h"
#include "grid/WorkAreaModel.h"
#include "handoff/ScreenOpener.h"
#include "print/LayoutPrinter.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QRadioButton>
#include <QTimer>

namespace mixyard {

namespace t = texts::shipping;
using namespace shipping_window;


ShippingWindow::ShippingWindow(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                               MessageService& messages, const Clock& clock, ScreenOpener& screens,
                               panel::PanelPorts::LinkFactory makeLink,
                               print::LayoutPrinter* printer, QWidget* parent)
    : QMainWindow(parent), state_(state), workspace_(workspace), errors_(errors), messages_(messages), clock_(clock),
      screens_(screens), keys_(state), settings_(workspace)
{
    setObjectName(QStringLiteral("mixyard"));
    setFixedSize(rules::windowWidth, rules::windowHeight);
    menuBar()->hide(); // shown again at the end of the program
    if (!printer) {
        ownPrinter_ = std::make_unique<print::QtLayoutPrinter>(
            print::LayoutStore(workspace_.workdir() / tables::catalog::PRINT), this);
        printer = ownPrinter_.get();
    }
    printer_ = printer;

    // Made before the controls, so that they go before the views they work on.
    ShippingQueues::Window lent;
    lent.caller = this;
    lent.setStatus = [this](const QString& text) { setStatus(text); };
    lent.totals = [this] { tot_yejung(); };
    lent.redrawSchedule = [this] { syncScheduleRow(); };
    lent.keyCheck = [this](const QString& context, int key) { return key_chk(context, key); };
    lent.clicked = [this](int plant, int row) { queueClicked(plant, row); };
    lent.truckList = [this](const QString& truck) { showTruckOfTicket(truck); };
    lent.numberCellFocused = [this](int plant) {
        if (returnCommands_)
            returnCommands_->showBeside(plant);
    };
    lent.printer = printer_;
    if (!makeLink)
        makeLink = [] { return std::make_unique<panel::QtSerialLink>(); };
    queues_ = new ShippingQueues(state_, workspace_, errors_, messages_, clock_, screens_, std::move(makeLink),
                                 std::move(lent), this);
    buildControls();

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("refreshTimer"));
    refreshTimer_->setInterval(rules::refreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, &ShippingWindow::refreshShared);

    focusToSchedule_ = new QTimer(this);
    focusToSchedule_->setSingleShot(true);
    focusToSchedule_->setInterval(0);
    connect(focusToSchedule_, &QTimer::timeout, this, [this] { grid3_->setFocus(Qt::OtherFocusReason); });

    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    const auto showTime = [this] {
        clockLabel_->setText(clock_.now().toString(QStringLiteral("yyyy/MM/dd  HH:mm:ss")));
    };
    connect(clockTimer_, &QTimer::timeout, this, showTime);
    showTime();
    clockTimer_->start();

    // The commands that are carried out here.
    keys_.setHandler(ShippingCommand::SelectPlant1, [this] { colourQueues(); });
    keys_.setHandler(ShippingCommand::SelectPlant2, [this] { colourQueues(); });
    keys_.setHandler(ShippingCommand::ResendBatchData, [this] { queues_->sender().data_send(); });
    keys_.setHandler(ShippingCommand::DeleteQueueRow, [this] { queues_->queue().deleteRow(); });
    keys_.setHandler(ShippingCommand::TakeTypedOrderNumber, [this] { queues_->takeNumberInCell(); });
    keys_.setHandler(ShippingCommand::HideReturnMortarButtons, [this] { returnCommands_->hide(); });
    keys_.setHandler(ShippingCommand::ReturnTrip, [this] { returnCommands_->pressReturn(); });
    keys_.setHandler(ShippingCommand::MortarAddition, [this] { returnCommands_->pressMortar(); });
    keys_.setHandler(ShippingCommand::DeleteOrder, [this] {
        if (schedule_)
            schedule_->deleteCurrent();
    });
    keys_.setHandler(ShippingCommand::AddOrder, [this] {
        if (schedule_)
            schedule_->yun_input();
    });
    keys_.setHandler(ShippingCommand::SendOrderToQueue, [this] {
        if (workspace_.isOpen(tables::area::CHUL_YEJUNG))
            queues_->sendOrderToQueue();
    });

    // The reload from the transfer folders ends the program once it has run. A chord, not a
    // single key: its question defaults to Yes, so a stray key and Enter must not reach it.
    auto* reload = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9), this);
    connect(reload, &QShortcut::activated, this, [this] {
        errors_.runStep(QStringLiteral("Command13"), [this] {
            if (ReloadCommand::run(workspace_, state_, messages_, errors_, clock_, [this] { releaseTables(); }))
                endRun();
        });
    });

    // After No in the exit question the next key, wherever it is typed, is a panel letter.
    connect(this, &ShippingWindow::panelLetterTestRequested, this, [this] {
        letterTestPending_ = true;
        qApp->installEventFilter(this);
    });

    screens_.whenMasterFormCloses(this, [this] {
        errors_.runStep(QStringLiteral("after the master form"), [this] {
            if (schedule_)
                schedule_->reload();
            totals_ = mixyard::tot_yejung(workspace_, state_);
            showTotals();
        });
        // The operator goes on where the form was opened: the free issue screen, the queue row
        // of a truck pick, or the schedule.
        if (state_.lsong_name) {
            state_.lsong_name->activateWindow();
            return;
        }
        activateWindow();
        if (!queues_->pickClosed())
            grid3_->setFocus(Qt::OtherFocusReason);
    });
}

ShippingWindow::~ShippingWindow()
{
    // After the quit button or a reload the tables may have been released already, so everything
    // in releaseTables() has to bear being run a second time.
    releaseTables();
    // The controls are destroyed after this window has stopped being a shipping window: a box
    // losing the focus then must not reach the handlers here any more.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

// Runs the day's opening in a fixed order and stops at the first failure. In that case dayOpened()
// is not emitted and the refresh timer has not been started, so a caller can take the signal as
// proof that the screen is ready.
void ShippingWindow::load()
{
    // 1. The program-wide state.
    state_.openShippingScreen();

    // 2. The day's opening, each step under its caption.
    std::vector<tables::OpeningStep> steps;
    // Filled through the reference passed to dayOpeningSteps() and read once the steps have run,
    // so it has to live in this function and not inside the lambda.
    tables::DayFiles files;
    const auto today = toYearMonthDay(clock_.today());
    if (!errors_.runStep(QStringLiteral("dayOpeningSteps"),
                         [&] { steps = tables::dayOpeningSteps(workspace_, workspace_.workdir(), today, files); }))
        return;

    const bool goOn = errors_.runSteps(steps, [this](const tables::OpeningStep& step) {
        // A step without a caption leaves the previous caption in the title bar, while
        // stepStarted() is emitted for it all the same.
        if (!step.caption.empty())
            setWindowTitle(QString::fromStdString(step.caption));
        emit stepStarted(QString::fromStdString(step.name));
    });
    if (!goOn)
        return;

    state_.lcyjfname = QString::fromStdString(files.schedule.string());
    state_.lcsjfname = QString::fromStdString(files.tickets.string());
    setWindowTitle(QString::fromUtf8(texts::captionRunning));

    // 3 to 7. The controls.
    if (!errors_.runStep(QStringLiteral("prepare the shipping screen"), [this] { prepareControls(); }))
        return;
    emit dayOpened();
}

// Brings the controls in line with the state and the opened tables. A missing table is tolerated:
// its grid stays empty or its boxes stay disabled, and the rest of the screen works on.
void ShippingWindow::prepareControls()
{
    // 3. Both selectors on "1", the manual-issue markers and the options by the link state.
    rowDelete_->setCurrentText(QStringLiteral("1"));
    manualIssue_->setCurrentText(QStringLiteral("1"));
    for (int p = 1; p <= 2; ++p) {
        // Sets the option from the state, never the other way round, and showIssueMode() then
        // draws the marker from the same flag.
        panelOptions_[static_cast<std::size_t>(p - 1)]->button(plant(p).isLinked(state_) ? 1 : 0)->setChecked(true);
        showIssueMode(p);
    }
    printOption_->button(state_.송장인쇄 == 1 ? 1 : 0)->setChecked(true);

    queues_->openPorts();

    buildGrids();
    const bool hasSettings = workspace_.isOpen(tables::area::HOCHING);
    // The boxes were created disabled. They are released for typing only with HOCHING open, as
    // storeSetting() would have no record to write to.
    for (QLineEdit* box : settingBoxes_)
        box->setEnabled(hasSettings);
    if (hasSettings)
        refreshSettingBoxes();

    // 4. The queues' colours.
    colourQueues();

    // 5. Plant 2's queue, with its heading, marker, link option and input button, only with two plants.
    const bool twoPlants = state_.settings.twoPlants();
    for (QWidget* w : plant2Controls_)
        w->setVisible(twoPlants);

    // 6. The serial ports once more, now that the settings are known.
    queues_->openPorts();

    // 7. The totals; the focus on the schedule grid.
    totals_ = mixyard::tot_yejung(workspace_, state_);
    showTotals();
    syncScheduleRow();
    grid3_->setFocus(Qt::OtherFocusReason);
    // Last on purpose: a refresh may reach the queues, the schedule, the totals and the setting
    // boxes, all of which are ready only now.
    refreshTimer_->start();
}

// Cuts the views off from the tables so that these can be closed. The timer stops first, or a
// refresh could run in the middle; the grids let go of their models before the models are
// destroyed. Afterwards truckModel_ is null, which its users test for.
void ShippingWindow::releaseTables()
{
    refreshTimer_->stop();
    if (truckView_) {
        truckView_->close();
        truckView_.reset();
    }
    if (schedule_)
        schedule_->release();
    grid3_->setModel(nullptr);
    grid2_->setModel(nullptr);
    queues_->release();
    truckModel_.reset();
}

void ShippingWindow::restoreMenuBar()
{
    menuBar()->show();
}

void ShippingWindow::endRun()
{
    // Must be set before close(), because closeEvent() would otherwise ask the exit question
    // again. QCoreApplication::exit() just tells the event loop to finish, so the lines after it
    // still run.
    ending_ = true;
    QCoreApplication::exit(0);
    restoreMenuBar();
    close();
}

void ShippingWindow::askToEnd(bool fromQuitButton)
{
    // Yes is the default button. The Esc question and the quit button share the text but differ in
    // what follows each answer.
    const auto answer = messages_.askYesNo(u(t::exitTitle), u(t::exitText),
                                           fromQuitButton ? MessageService::Icon::Question : MessageService::Icon::None,
                                           MessageService::Button::Yes);
    if (answer == MessageService::Button::Yes) {
        // The quit button detaches the views and then closes the tables, in that order, as the
        // models read from them. The Esc path goes straight to endRun() and leaves the release to
        // the destructor.
        if (fromQuitButton) {
            releaseTables();
            errors_.runStep(QStringLiteral("close the tables"), [this] { workspace_.closeAll(); });
        }
        endRun();
        return;
    }
    // Only No after Esc arms the letter test; No after the quit button or the window's close
    // button just returns to the screen.
    if (!fromQuitButton)
        emit panelLetterTestRequested();
}

void ShippingWindow::closeEvent(QCloseEvent* event)
{
    // Closed from outside (the window's own close button): the same question as the quit button.
    // Its Yes ends the run while this close is under way, so this close is the one that closes.
    if (!ending_)
        askToEnd(true);
    // ending_ is tested again because askToEnd() may have set it in the meantime. Still false
    // means the answer was No, and the window stays open.
    if (!ending_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace mixyard

#include "ShippingWindow.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "day/Plant.h"
#include "program/ProgramState.h"
#include "day/QueueStatus.h"
#include "day/QueueTexts.h"
#include "QueueView.h"
#include "program/ReloadCommand.h"
#include "ScheduleGrid.h"
#include "ReturnCommands.h"
#include "ShippingQueues.h"
#include "day/ShippingTexts.h"
#include "program/StartupTexts.h"
#include "SiteTrucksView.h"
#include "day/TruckList.h"
#include "TruckSitesView.h"
#include "dbf/TextCodec.h"
#include "grid/EditorLimit.h"
#include "grid/GridView.h"
#include "grid/WorkAreaModel.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"
#include "panel/SerialLink.h"
#include "print/LayoutPrinter.h"
#include "print/LayoutStore.h"
#include "reports/ReportScreen.h"
#include "tickets/FreeIssueScreen.h"
#include "tickets/TicketListScreen.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <cmath>
#include <vector>

namespace mixyard {

namespace t = texts::shipping;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// The truck list's normal height; "확대" adds 400 pixels.
constexpr int truckListHeight = 200;
constexpr int truckListGrowth = 400;

// Truck list colours: the current row amber, the others blue; of the two header columns, the
// one clicked last yellow and bold, the other white.
const QColor truckCurrentRow{240, 208, 48};
const QColor truckOtherRow{40, 148, 255};
const QColor truckMarkedColumn{255, 255, 0};
const QColor truckUnmarkedColumn{255, 255, 255};
const QColor truckMarkedHeader{255, 0, 0};
const QColor truckUnmarkedHeader{0, 0, 0};

// `marked` tells which of the first two columns was clicked last (-1: none yet).
std::vector<GridColumn> truckListColumns(const std::function<int()>& marked)
{
    const auto style = [marked](int column) {
        return [marked, column](const dbf::RecordView&) {
            CellStyle s;
            if (const int m = marked(); m >= 0) {
                s.background = m == column ? truckMarkedColumn : truckUnmarkedColumn;
                s.bold = m == column;
            }
            return s;
        };
    };
    return {{.header = u(t::colTruckCode), .field = "CNO", .format = "9999", .style = style(0)},
            {.header = u(t::colDriver), .field = "NAME", .style = style(1)},
            {u(t::colTrips), "회전수", "999"}};
}

// What a basic-settings box can take: its HOCHING field, a number in the box's format.
EditorLimit settingLimit(const SettingField& f)
{
    for (const dbf::FieldDef& def : tables::catalog::HOCHING.fields) {
        if (def.name == f.field)
            return EditorLimit(def, dbf::TextCodec::cp949(), QString::fromLatin1(f.format));
    }
    throw ProgramError(t::noSuchSetting + std::string(f.field), "settingLimit");
}

QTableView* makeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new GridView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // editing comes with each grid's own work
    grid->setSelectionMode(QAbstractItemView::NoSelection);   // the current row is drawn by its colour
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
    return grid;
}

} // namespace

ShippingWindow::ShippingWindow(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                               MessageService& messages, const Clock& clock, panel::PanelPorts::LinkFactory makeLink,
                               print::LayoutPrinter* printer, QWidget* parent)
    : QMainWindow(parent), state_(state), workspace_(workspace), errors_(errors), messages_(messages), clock_(clock),
      keys_(state), settings_(workspace)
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
    masterForms_ = new MasterForms(state_, workspace_, errors_, messages_, this);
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
    queues_ = new ShippingQueues(state_, workspace_, errors_, messages_, clock_, *masterForms_, std::move(makeLink),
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

    connect(masterForms_, &MasterForms::formClosed, this, [this] {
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
    releaseTables();
    // The controls are destroyed after this window has stopped being a shipping window: a box
    // losing the focus then must not reach the handlers here any more.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

void ShippingWindow::buildControls()
{
    auto* screen = new QWidget(this);
    screen->setObjectName(QStringLiteral("screen"));
    setCentralWidget(screen);

    const auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(x, y, width, height);
        return w;
    };
    const auto label = [&](const QString& text, int x, int y, int width, QWidget* buddy = nullptr) {
        auto* l = new QLabel(text, screen);
        place(l, x, y, width, 24);
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };
    const auto button = [&](const char* name, const QString& text, int x, int y, int width, int height = 26) {
        auto* b = new QPushButton(text, screen);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        place(b, x, y, width, height);
        return b;
    };

    // Status line and clock.
    text8_ = new QLineEdit(u(t::statusStart), screen);
    text8_->setObjectName(QStringLiteral("text8"));
    text8_->setReadOnly(true);
    text8_->setFocusPolicy(Qt::NoFocus);
    text8_->setToolTip(u(t::reloadHint));
    place(text8_, 4, 6, 700, 24);
    clockLabel_ = new QLabel(screen);
    clockLabel_->setObjectName(QStringLiteral("clock"));
    clockLabel_->setAlignment(Qt::AlignCenter);
    clockLabel_->setFrameShape(QFrame::Panel);
    clockLabel_->setFrameShadow(QFrame::Sunken);
    place(clockLabel_, 712, 6, 200, 24);

    auto* command1 = button("Command1", QString(), 970, 2, 44, 40);
    command1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    command1->setIconSize(QSize(28, 28));
    command1->setToolTip(u(t::exitTip));
    connect(command1, &QPushButton::clicked, this, [this] { askToEnd(true); });

    // The two loading queues, each with its heading, its manual-issue marker, its panel option
    // and its input button.
    for (int p = 1; p <= 2; ++p) {
        const int y = p == 1 ? 34 : 156;
        QLabel* heading = label(u(p == 1 ? t::headingPlant1 : t::headingPlant2), 6, y, 50);
        auto* mode = new QLabel(screen);
        mode->setObjectName(QStringLiteral("issueMode%1").arg(p));
        mode->setAlignment(Qt::AlignCenter);
        QFont bold = mode->font();
        bold.setBold(true);
        mode->setFont(bold);
        place(mode, 56, y, 40, 24);
        issueModes_[static_cast<std::size_t>(p - 1)] = mode;

        auto* box = new QGroupBox(screen);
        box->setObjectName(QStringLiteral("Optiongroup%1").arg(p));
        box->setFlat(true);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(4, 0, 4, 0);
        auto* group = new QButtonGroup(box);
        auto* linked = new QRadioButton(u(t::panelLinked), box);
        auto* unlinked = new QRadioButton(u(t::panelUnlinked), box);
        group->addButton(linked, 1);
        group->addButton(unlinked, 0);
        row->addWidget(linked);
        row->addWidget(unlinked);
        place(box, 100, y, 190, 24);
        panelOptions_[static_cast<std::size_t>(p - 1)] = group;
        connect(group, &QButtonGroup::idClicked, this, [this, p](int id) {
            errors_.runStep(QStringLiteral("Optiongroup%1").arg(p), [&] { setPanelLinked(p, id == 1); });
        });

        auto* input = button(p == 1 ? "Command2" : "Command3", u(p == 1 ? t::queueEntry1 : t::queueEntry2), 296, y - 1,
                             100);
        input->installEventFilter(this);

        QTableView* grid = makeGrid(screen, p == 1 ? QStringLiteral("Grid1") : QStringLiteral("Grid5"));
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        place(grid, 4, y + 24, 756, 90);
        if (p == 2)
            plant2Controls_ = {heading, mode, box, input, grid};
        queueViews_[static_cast<std::size_t>(p - 1)] = grid;
        queues_->bind(p, grid, input);
    }
    returnCommands_ = new ReturnCommands(state_, workspace_, errors_, *masterForms_, *queues_, queues_->returns(), screen,
                                         [this](const QString& text) { setStatus(text); });

    // The truck list.
    truckListCaption_ = label(u(t::truckListCaption), 768, 44, 120);
    truckListCaption_->setObjectName(QStringLiteral("truckListCaption"));
    truckListCaption_->installEventFilter(this);
    command9_ = button("Command9", u(t::enlarge), 948, 44, 66, 24);
    command9_->setToolTip(u(t::enlargeTip));
    connect(command9_, &QPushButton::clicked, this, &ShippingWindow::toggleTruckList);
    grid2_ = makeGrid(screen, QStringLiteral("Grid2"));
    grid2_->setToolTip(u(t::truckListTip));
    place(grid2_, 766, 72, 250, truckListHeight);
    // "코드" or "기사명": the list and the truck master table take that order.
    connect(grid2_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column > 1)
            return;
        errors_.runStep(QStringLiteral("Grid2 header"), [&] {
            markTruckColumn(column);
            if (workspace_.isOpen(tables::area::IM_CAR))
                orderTruckMaster(workspace_, column == 1);
            if (truckModel_)
                truckModel_->reload();
        });
    });
    connect(grid2_, &QTableView::doubleClicked, this, [this] {
        errors_.runStep(QStringLiteral("rebuild the truck list"), [this] { rebuildTruckList(); });
    });
    // A right click on a truck number: that truck's sites view.
    grid2_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid2_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = grid2_->indexAt(at);
        if (!index.isValid() || index.column() != 0)
            return;
        errors_.runStep(QStringLiteral("Grid2 RightClick"), [&] { openTruckSites(index.row()); });
    });

    // The totals: caption, box and, for volumes, "m3".
    struct Total {
        const char* name;
        const char* caption;
        bool volume;
    };
    const Total totals[] = {
        {"Text1", t::scheduled, true}, {"Text2", t::shipped, true},   {"Text3", t::remaining, true},
        {"Text4", t::trucks, false},   {"Text5", t::shipped1, true},  {"Text30", t::shipped2, true},
        {"Text16", t::trips1, false},  {"Text31", t::trips2, false},
    };
    int x = 4;
    for (const Total& total : totals) {
        auto* box = new QLineEdit(screen);
        box->setObjectName(QLatin1String(total.name));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label(u(total.caption), x, 282, 34, box)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(box, x + 38, 282, 62, 24);
        x += 102;
        if (total.volume) {
            label(u(t::cubicMetres), x, 282, 20);
            x += 20;
        }
        x += 6;
        totalBoxes_.push_back(box);
    }

    // The basic ticket settings, written straight into HOCHING.
    struct Place {
        int x, y, captionWidth, width;
    };
    const Place places[] = {
        {4, 312, 62, 36},   {118, 312, 0, 36},  {160, 312, 44, 70}, {280, 312, 70, 90}, {446, 312, 56, 60},
        {568, 312, 40, 90}, {704, 312, 62, 150}, {4, 340, 54, 44},   {108, 340, 54, 44},
    };
    const auto& fields = basicSettingFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SettingField& f = fields[i];
        const Place& at = places[i];
        auto* box = new QLineEdit(screen);
        box->setObjectName(QLatin1String(f.control));
        settingLimit(f).apply(*box, [this](const QString& why) { setStatus(why); });
        if (f.isNumber())
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (at.captionWidth > 0)
            label(u(f.caption), at.x, at.y, at.captionWidth, box);
        place(box, at.x + at.captionWidth + 2, at.y, at.width, 24);
        if (QLatin1String(f.control) == QLatin1String("Text6") || QLatin1String(f.control) == QLatin1String("Text7"))
            box->setToolTip(u(t::batchVolumeTip));
        box->installEventFilter(this);
        connect(box, &QLineEdit::editingFinished, this, [this, box] { storeSetting(box); });
        box->setEnabled(false); // until HOCHING is open
        settingBoxes_.push_back(box);
    }
    label(u(t::plusMinus), 104, 312, 12)->setAlignment(Qt::AlignCenter);

    // Ticket printing, the row selectors and the schedule's check boxes.
    label(u(t::headingTicket), 214, 340, 40);
    auto* printBox = new QGroupBox(screen);
    printBox->setObjectName(QStringLiteral("Optiongroup3"));
    printBox->setFlat(true);
    auto* printRow = new QHBoxLayout(printBox);
    printRow->setContentsMargins(4, 0, 4, 0);
    printOption_ = new QButtonGroup(printBox);
    auto* printOn = new QRadioButton(u(t::printOn), printBox);
    auto* printOff = new QRadioButton(u(t::printOff), printBox);
    printOption_->addButton(printOn, 1);
    printOption_->addButton(printOff, 0);
    printRow->addWidget(printOn);
    printRow->addWidget(printOff);
    place(printBox, 254, 340, 170, 24);
    connect(printOption_, &QButtonGroup::idClicked, this, [this](int id) { state_.송장인쇄 = id == 1 ? 1 : 0; });

    label(u(t::headingProduction), 432, 340, 30);
    const auto selector = [&](const char* name, const char* caption, int at) {
        auto* combo = new QComboBox(screen);
        combo->setObjectName(QLatin1String(name));
        combo->addItems(state_.amsx);
        QLabel* l = label(u(caption), at, 340, 52, combo);
        place(combo, at + 54, 340, 44, 24);
        buildRowSelector(combo, l);
        return combo;
    };
    rowDelete_ = selector("mda_Cbo", t::rowDelete, 462);
    manualIssue_ = selector("Combo1", t::manualIssue, 566);

    // Schedule-work and restore mode.
    auto* check4 = new QCheckBox(u(t::scheduleWork), screen);
    check4->setObjectName(QStringLiteral("Check4"));
    place(check4, 680, 340, 90, 24);
    connect(check4, &QCheckBox::toggled, this, [this](bool on) {
        errors_.runStep(QStringLiteral("Check4"), [&] {
            if (schedule_)
                schedule_->setScheduleWork(on);
        });
    });
    auto* check5 = new QCheckBox(u(t::scheduleRestore), screen);
    check5->setObjectName(QStringLiteral("Check5"));
    place(check5, 772, 340, 90, 24);
    connect(check5, &QCheckBox::toggled, this, [this](bool on) {
        errors_.runStep(QStringLiteral("Check5"), [&] {
            if (schedule_)
                schedule_->setRestoreMode(on);
        });
    });

    connect(button("Command7", u(t::ticketManagement), 4, 368, 90), &QPushButton::clicked, this, [this] {
        errors_.runStep(QStringLiteral("Command7"), [this] {
            TicketListScreen::open(this, {workspace_, state_, errors_, messages_, *printer_,
                                          [this](const QString& text) { setStatus(text); }, [this] { tot_yejung(); },
                                          [this] { refreshShared(); },
                                          [this] { returnCommands_->openReturnIssue(); },
                                          [this] { openFreeIssue(true); }});
        });
    });
    connect(button("Command8", u(t::freeIssue), 98, 368, 90), &QPushButton::clicked, this, [this] {
        errors_.runStep(QStringLiteral("Command8"), [this] { openFreeIssue(false); });
    });
    connect(button("Command10", u(t::dailyReport), 192, 368, 90), &QPushButton::clicked, this, [this] {
        errors_.runStep(QStringLiteral("Command10"), [this] {
            reports::ReportScreen::open(this, {workspace_, state_, errors_, messages_, clock_, *printer_,
                                               print::LayoutStore(workspace_.workdir() / tables::catalog::PRINT)});
        });
    });

    // Moving orders within the schedule.
    auto* moves = new QGroupBox(screen);
    moves->setObjectName(QStringLiteral("Commandgroup2"));
    moves->setFlat(true);
    auto* moveRow = new QHBoxLayout(moves);
    moveRow->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> moveButtons[] = {
        {"moveDown", t::moveDown}, {"moveUp", t::moveUp}, {"pushCompleted", t::pushCompleted}};
    for (const auto& [name, caption] : moveButtons) {
        auto* b = new QPushButton(u(caption), moves);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        moveRow->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, name] {
            errors_.runStep(QLatin1String(name), [&] {
                if (!schedule_)
                    return;
                const QLatin1String which(name);
                if (which == QLatin1String("moveDown"))
                    schedule_->moveDown();
                else if (which == QLatin1String("moveUp"))
                    schedule_->moveUp();
                else
                    schedule_->pushCompleted();
            });
        });
    }
    place(moves, 300, 368, 300, 26);

    // The day's schedule.
    grid3_ = makeGrid(screen, QStringLiteral("Grid3"));
    grid3_->setToolTip(u(t::scheduleTip));
    place(grid3_, 4, 400, 1012, 364);

    grid2_->raise(); // the enlarged truck list lies over the schedule
}

void ShippingWindow::load()
{
    // 1. The program-wide state.
    state_.openShippingScreen();

    // 2. The day's opening, each step under its caption.
    std::vector<tables::OpeningStep> steps;
    tables::DayFiles files;
    const auto today = toYearMonthDay(clock_.today());
    if (!errors_.runStep(QStringLiteral("dayOpeningSteps"),
                         [&] { steps = tables::dayOpeningSteps(workspace_, workspace_.workdir(), today, files); }))
        return;

    const bool goOn = errors_.runSteps(steps, [this](const tables::OpeningStep& step) {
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

void ShippingWindow::prepareControls()
{
    // 3. Both selectors on "1", the manual-issue markers and the options by the link state.
    rowDelete_->setCurrentText(QStringLiteral("1"));
    manualIssue_->setCurrentText(QStringLiteral("1"));
    for (int p = 1; p <= 2; ++p) {
        panelOptions_[static_cast<std::size_t>(p - 1)]->button(plant(p).isLinked(state_) ? 1 : 0)->setChecked(true);
        showIssueMode(p);
    }
    printOption_->button(state_.송장인쇄 == 1 ? 1 : 0)->setChecked(true);

    queues_->openPorts();

    buildGrids();
    const bool hasSettings = workspace_.isOpen(tables::area::HOCHING);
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
    refreshTimer_->start();
}

void ShippingWindow::buildGrids()
{
    if (workspace_.isOpen(tables::area::CHUL_YEJUNG)) {
        ScheduleGrid::Screen screen;
        screen.caller = this;
        screen.setStatus = [this](const QString& text) { setStatus(text); };
        screen.totals = [this] { tot_yejung(); };
        screen.keyCheck = [this](const QString& context, int key) { return key_chk(context, key); };
        screen.openTruckView = [this](std::uint32_t order) { openSiteTrucks(order); };
        schedule_ = std::make_unique<ScheduleGrid>(grid3_, state_, workspace_, errors_, messages_, *masterForms_,
                                                   std::move(screen));
        schedule_->build();
    }

    queues_->build();

    if (workspace_.isOpen(tables::area::CHUL_SONG)) {
        truckModel_ = std::make_unique<WorkAreaModel>(workspace_.area(tables::area::CHUL_SONG),
                                                      truckListColumns([this] { return markedTruckColumn_; }), &errors_);
        truckModel_->setRowSource([this](tables::WorkArea& tickets) {
            auto rows = truckTrips(tickets);
            if (markedTruckColumn_ == 1)
                sortTruckTrips(rows, true);
            return rows;
        });
        truckModel_->setRowStyle([this](const dbf::RecordView& r) {
            CellStyle s;
            s.background = grid2_->currentIndex().row() == static_cast<int>(r.recno()) - 1 ? truckCurrentRow
                                                                                            : truckOtherRow;
            return s;
        });
        grid2_->setModel(truckModel_.get());
        grid2_->setColumnWidth(0, 56);
        grid2_->setColumnWidth(1, 100);
        grid2_->setColumnWidth(2, 56);
        grid2_->horizontalHeader()->setStretchLastSection(true);
        connect(grid2_->selectionModel(), &QItemSelectionModel::currentChanged, grid2_->viewport(),
                qOverload<>(&QWidget::update));
        if (truckModel_->rowCount() > 0)
            grid2_->setCurrentIndex(truckModel_->index(0, 0));
    }
}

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

void ShippingWindow::openFreeIssue(bool correction)
{
    // A correction is opened over the ticket management screen, a free issue over this one.
    QWidget* caller = correction ? state_.sujung_name.data() : this;
    FreeIssueScreen* screen = FreeIssueScreen::open(
        caller, correction ? FreeIssueScreen::Mode::Correction : FreeIssueScreen::Mode::Free,
        {workspace_, state_, errors_, messages_, *printer_, *masterForms_, clock_,
         print::LayoutStore(workspace_.workdir() / tables::catalog::PRINT),
         [this](const QString& text) { setStatus(text); },
         [this] {
             // The corrected ticket's order is the schedule's current record now.
             if (schedule_) {
                 schedule_->reload();
                 schedule_->showRecpos();
             }
             tot_yejung();
             if (auto* list = qobject_cast<TicketListScreen*>(state_.sujung_name.data()))
                 list->model()->reload();
         },
         [this](bool shown) { menuBar()->setVisible(shown); }});
    if (!screen)
        return;
    // The shipper's name may have changed in the settings record.
    connect(screen, &FreeIssueScreen::closed, this, [this] {
        errors_.runStep(QStringLiteral("tepo_song closed"), [this] { refreshSettingBoxes(); });
    });
}

void ShippingWindow::restoreMenuBar()
{
    menuBar()->show();
}

void ShippingWindow::endRun()
{
    ending_ = true;
    QCoreApplication::exit(0);
    restoreMenuBar();
    close();
}

QString ShippingWindow::statusText() const
{
    return text8_->text();
}

void ShippingWindow::setStatus(const QString& text)
{
    text8_->setText(text);
}

void ShippingWindow::tot_yejung()
{
    errors_.runStep(QStringLiteral("tot_yejung"), [this] {
        totals_ = mixyard::tot_yejung(workspace_, state_);
        showTotals();
        syncScheduleRow();
        update();
    });
}

void ShippingWindow::showTotals()
{
    const DayTotals& v = totals_;
    const QString values[] = {formatVolume(v.scheduled), formatVolume(v.shipped),  formatVolume(v.remaining),
                              formatCount(v.trucks),     formatVolume(v.shipped1), formatVolume(v.shipped2),
                              formatCount(v.trips1),     formatCount(v.trips2)};
    for (std::size_t i = 0; i < totalBoxes_.size(); ++i)
        totalBoxes_[i]->setText(values[i]);
}

bool ShippingWindow::key_chk(const QString& context, int key)
{
    bool command = false;
    errors_.runStep(QStringLiteral("key_chk"), [&] { command = keys_.key_chk(context, key); });
    return command;
}

bool ShippingWindow::key_chk(int key)
{
    return key_chk(QStringLiteral("입력"), key);
}

void ShippingWindow::colourQueues()
{
    queues_->colour();
}

WorkAreaModel* ShippingWindow::queueModel(int plant) const
{
    const QueueView* view = queues_->view(plant);
    return view ? view->model() : nullptr;
}

void ShippingWindow::click_chk()
{
    errors_.runStep(QStringLiteral("click_chk"), [this] {
        colourQueues();
        const QueueRowState row = mixyard::click_chk(workspace_, state_);
        // The number cell first: its own status text gives way to the row's state.
        if (row.focusNumberColumn)
            if (QueueView* view = queues_->view(row.plant))
                view->focusCell(row.row, QueueView::No);
        if (row.status)
            setStatus(*row.status);
    });
}

void ShippingWindow::queueClicked(int plantNumber, int row)
{
    const Plant& p = plant(plantNumber);
    selectPlant(state_, plantNumber);
    state_.*p.currentRow = row;
    click_chk();
}

void ShippingWindow::buildRowSelector(QComboBox* selector, QLabel* caption)
{
    selector->setProperty("caption", QVariant::fromValue<QObject*>(caption));
    selector->installEventFilter(this);
}

void ShippingWindow::actOnSelector(QComboBox* selector, bool deletes)
{
    // The question box of the selector takes the focus from it: that is no second choice.
    if (selectorActing_)
        return;
    selectorActing_ = true;
    const int digit = selector->currentText().toInt();
    errors_.runStep(QLatin1String(deletes ? "mda_Cbo" : "Combo1"), [&] {
        if (deletes)
            queues_->queue().deleteBySelector(digit);
        else
            queues_->queue().issueBySelector(digit);
    });
    colourQueues();
    selectorActing_ = false;
}

void ShippingWindow::showIssueMode(int plantNumber)
{
    QLabel* mode = issueModes_[static_cast<std::size_t>(plantNumber - 1)];
    const bool linked = plant(plantNumber).isLinked(state_);
    mode->setText(u(linked ? t::issueAutomatic : t::issueManual));
    QPalette palette = mode->palette();
    palette.setColor(QPalette::WindowText, linked ? automaticIssueColour : manualIssueColour);
    mode->setPalette(palette);
}

void ShippingWindow::setPanelLinked(int plantNumber, bool linked)
{
    state_.*plant(plantNumber).linked = linked ? 1 : 0;
    showIssueMode(plantNumber);
}

void ShippingWindow::storeSetting(QLineEdit* box)
{
    const SettingField* field = basicSettingField(box->objectName());
    if (!field || !box->isModified() || !workspace_.isOpen(tables::area::HOCHING))
        return;
    const QString typed = box->text();
    if (const auto why = settingLimit(*field).refusal(typed))
        setStatus(*why); // not stored: the box shows the stored value again
    else
        errors_.runStep(QStringLiteral("store HOCHING.") + QString::fromUtf8(field->field),
                        [&] { settings_.store(*field, typed); });
    // The box shows what the record now holds: the value stored, or the old one after a failure.
    errors_.runStep(QStringLiteral("read HOCHING.") + QString::fromUtf8(field->field),
                    [&] { box->setText(settings_.text(*field)); });
    box->setModified(false);
}

void ShippingWindow::refreshSettingBoxes()
{
    for (QLineEdit* box : settingBoxes_) {
        // An edit in progress is the operator's; it is stored when the box is left.
        if (box->hasFocus() && box->isModified())
            continue;
        if (const SettingField* field = basicSettingField(box->objectName()))
            box->setText(settings_.text(*field));
    }
}

void ShippingWindow::toggleTruckList()
{
    truckListEnlarged_ = !truckListEnlarged_;
    QRect r = grid2_->geometry();
    r.setHeight(truckListHeight + (truckListEnlarged_ ? truckListGrowth : 0));
    grid2_->setGeometry(r);
    grid2_->raise();
    command9_->setText(u(truckListEnlarged_ ? t::shrink : t::enlarge));
}

void ShippingWindow::markTruckColumn(int column)
{
    markedTruckColumn_ = column;
    if (!truckModel_)
        return;
    for (int c = 0; c < 2; ++c)
        truckModel_->setHeaderStyle(c, {std::nullopt, c == column ? truckMarkedHeader : truckUnmarkedHeader, c == column});
    truckModel_->restyle();
}

void ShippingWindow::rebuildTruckList()
{
    showTruckOfTicket(state_.ccno);
}

void ShippingWindow::showTruckOfTicket(const QString& truck)
{
    if (!truckModel_)
        return;
    truckModel_->reload();
    const QString wanted = truck.trimmed();
    if (wanted.isEmpty())
        return;
    for (int row = 0; row < truckModel_->rowCount(); ++row) {
        if (QString::fromStdString(truckModel_->record(row).text("CNO")).trimmed() == wanted) {
            grid2_->setCurrentIndex(truckModel_->index(row, 0));
            return;
        }
    }
}

void ShippingWindow::openTruckSites(int row)
{
    if (!truckModel_ || row < 0 || row >= truckModel_->rowCount())
        return;
    grid2_->setCurrentIndex(truckModel_->index(row, 0));
    const dbf::Record& truck = truckModel_->record(row);
    if (auto view = TruckSitesView::open(this, {workspace_, state_, errors_}, QString::fromStdString(truck.text("CNO")),
                                         QString::fromStdString(truck.text("NAME"))))
        truckView_ = std::move(view);
}

TruckView* ShippingWindow::truckView() const { return qobject_cast<TruckView*>(state_.cdis_name.data()); }

void ShippingWindow::openSiteTrucks(std::uint32_t order)
{
    if (auto view = SiteTrucksView::open(this, {workspace_, state_, errors_}, order))
        truckView_ = std::move(view);
}

void ShippingWindow::syncScheduleRow()
{
    if (schedule_)
        schedule_->showRecpos();
}

WorkAreaModel* ShippingWindow::scheduleModel() const { return schedule_ ? schedule_->model() : nullptr; }

void ShippingWindow::setBoxText(const QString& objectName, const QString& text)
{
    if (!setLineEditText(*this, objectName, text))
        throw ProgramError(t::noSuchBox + objectName.toStdString(), "setBoxText");
}

void ShippingWindow::recordPicked(int area, std::uint32_t recno)
{
    if (area == tables::area::CHUL_YEJUNG && schedule_)
        schedule_->orderPicked(recno);
    else if (area == tables::area::CH_IP1 || area == tables::area::CH_IP2)
        if (QueueView* view = queues_->view(area == tables::area::CH_IP1 ? 1 : 2))
            view->reload();
}

void ShippingWindow::refreshShared()
{
    // The error box of a failing refresh runs its own event loop, in which this timer goes on
    // firing: one refresh at a time.
    if (refreshing_)
        return;
    refreshing_ = true;
    errors_.runStep(QStringLiteral("refresh the shared tables"), [this] {
        bool totalsChanged = false;
        for (const int area : workspace_.refreshShared()) {
            switch (area) {
            case tables::area::CH_IP1:
            case tables::area::CH_IP2:
                queues_->refresh(area == tables::area::CH_IP1 ? 1 : 2);
                break;
            case tables::area::CHUL_YEJUNG:
                if (schedule_)
                    schedule_->reload();
                totalsChanged = true;
                break;
            case tables::area::CHUL_SONG:
                totalsChanged = true;
                break;
            case tables::area::HOCHING:
                refreshSettingBoxes();
                break;
            default:
                break;
            }
        }
        if (totalsChanged) {
            totals_ = mixyard::tot_yejung(workspace_, state_);
            showTotals();
            syncScheduleRow();
        }
    });
    refreshing_ = false;
}

void ShippingWindow::askToEnd(bool fromQuitButton)
{
    const auto answer = messages_.askYesNo(u(t::exitTitle), u(t::exitText),
                                           fromQuitButton ? MessageService::Icon::Question : MessageService::Icon::None,
                                           MessageService::Button::Yes);
    if (answer == MessageService::Button::Yes) {
        if (fromQuitButton) {
            releaseTables();
            errors_.runStep(QStringLiteral("close the tables"), [this] { workspace_.closeAll(); });
        }
        endRun();
        return;
    }
    if (!fromQuitButton)
        emit panelLetterTestRequested();
}

void ShippingWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        askToEnd(false);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ShippingWindow::closeEvent(QCloseEvent* event)
{
    // Closed from outside (the window's own close button): the same question as the quit button.
    // Its Yes ends the run while this close is under way, so this close is the one that closes.
    if (!ending_)
        askToEnd(true);
    if (!ending_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool ShippingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (letterTestPending_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
            return false;
        letterTestPending_ = false;
        qApp->removeEventFilter(this);
        errors_.runStep(QStringLiteral("panel letter test"), [&] { queues_->panelMessages().letterTest(key); });
        return true;
    }
    if (watched == qApp)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Leaving an input button with Left or Up goes to the schedule's restore check box.
        const QString name = watched->objectName();
        if ((name == QLatin1String("Command2") || name == QLatin1String("Command3")) &&
            (key == Qt::Key_Left || key == Qt::Key_Up)) {
            if (auto* check5 = findChild<QCheckBox*>(QStringLiteral("Check5")))
                check5->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (auto* selector = qobject_cast<QComboBox*>(watched); selector && (selector == rowDelete_ || selector == manualIssue_))
            selector->setProperty("leftWithArrow", key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                                                       key == Qt::Key_Down);
    } else if (auto* selector = qobject_cast<QComboBox*>(watched);
               selector && (selector == rowDelete_ || selector == manualIssue_) &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                event->type() == QEvent::MouseButtonDblClick)) {
        const bool deletes = selector == rowDelete_;
        auto* caption = qobject_cast<QLabel*>(selector->property("caption").value<QObject*>());
        if (event->type() == QEvent::FocusIn) {
            setStatus(QString::fromUtf8(texts::queue::selectorStatus));
            selector->setProperty("leftWithArrow", false);
            if (caption) {
                QFont f = caption->font();
                f.setBold(true);
                caption->setFont(f);
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (caption) {
                QFont f = caption->font();
                f.setBold(false);
                caption->setFont(f);
            }
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !selector->property("leftWithArrow").toBool())
                actOnSelector(selector, deletes);
        } else {
            actOnSelector(selector, deletes);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == truckListCaption_) {
        // The truck form to keep the trucks (head 10, pick mode).
        errors_.runStep(QStringLiteral("truckListCaption"), [this] { masterForms_->openTrucksFromTruckList(this); });
        return true;
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the batch volume of either plant puts the focus back on the schedule grid.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QString name = watched->objectName();
        if ((name == QLatin1String("Text6") || name == QLatin1String("Text7")) &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != grid3_)
            focusToSchedule_->start(); // once, however many boxes the focus passes on its way
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mixyard

/*
 * Lays out the shipping screen's widgets at fixed pixel positions, connects their signals, and
 * later puts models behind the grids. buildControls creates the widgets and leaves the schedule
 * and truck grids without a model; buildGrids then attaches one to each of these two whose table
 * is open in the workspace. Controls can therefore be used while the schedule or the truck list
 * does not exist, which is why their handlers test schedule_ and truckModel_ for null. Most
 * handlers run their work as a named step of errors_. Clicks on the truck list's headers set state
 * that its column styles and row source read again later, so no column has to be rebuilt.
 */
#include "ShippingWindow.h"
#include "ShippingWindowParts.h"

#include "program/ErrorHandler.h"
#include "program/ProgramState.h"
#include "ScheduleGrid.h"
#include "ReturnCommands.h"
#include "ShippingQueues.h"
#include "day/ShippingTexts.h"
#include "day/TruckList.h"
#include "dbf/TextCodec.h"
#include "grid/GridView.h"
#include "grid/WorkAreaModel.h"
#include "handoff/ScreenOpener.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace mixyard {

namespace t = texts::shipping;
using namespace shipping_window;

namespace {

// `marked` tells which of the first two columns was clicked last (-1: none yet).
std::vector<GridColumn> truckListColumns(const std::function<int()>& marked)
{
    // Builds the style function of one column. marked is called each time a style is asked for, so
    // a later header click shows without new columns. With marked() at 1, column 1 gets the marked
    // background and bold type and column 0 the unmarked background; at -1 the style stays at its
    // defaults.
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
    // The trips column has no style function, so it takes no part in the marking.
    return {{.header = u(t::colTruckCode), .field = "CNO", .format = "9999", .style = style(0)},
            {.header = u(t::colDriver), .field = "NAME", .style = style(1)},
            {u(t::colTrips), "회전수", "999"}};
}

// Common look of the screen's grids. The caller sets position, model and column widths, and the
// widget belongs to the parent passed in.
QTableView* makeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new GridView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // editing comes with each grid's own work
    grid->setSelectionMode(QAbstractItemView::NoSelection);   // the current row is drawn by its colour
    grid->verticalHeader()->hide();
    // Fixed row height in pixels; the queue grids are only 90 high and show no scroll bars, so a
    // larger value costs them visible rows.
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
    return grid;
}

} // namespace

// What a basic-settings box can take: its HOCHING field, a number in the box's format.
EditorLimit shipping_window::settingLimit(const SettingField& f)
{
    // The limit comes from the table definition, so a box follows its field's type and width
    // there; only the format comes from the setting itself.
    for (const dbf::FieldDef& def : tables::catalog::HOCHING.fields) {
        if (def.name == f.field)
            return EditorLimit(def, dbf::TextCodec::cp949(), QString::fromLatin1(f.format));
    }
    // Reached when the setting names a field that HOCHING does not define. The exception leaves
    // buildControls in the middle of the settings loop, so the controls after it are not created.
    throw ProgramError(t::noSuchSetting + std::string(f.field), "settingLimit");
}

// Runs once per window, before buildGrids. queues_ must already exist, because the loop binds
// grids to it and the return commands take a reference to it, and state_.amsx must be filled,
// because the row selectors copy their items from it.
void ShippingWindow::buildControls()
{
    auto* screen = new QWidget(this);
    screen->setObjectName(QStringLiteral("screen"));
    setCentralWidget(screen);

    // Returns the widget so that a call can be chained. Coordinates are relative to the widget's
    // parent, here the central widget.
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
    // Keeps the status line out of the Tab order; its text is only set by the program.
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
        // Each queue takes a heading row and a 90 pixel grid 24 below it: the first runs from 34
        // to 148, the second from 156 to 270, which leaves the row at 282 for the totals.
        const int y = p == 1 ? 34 : 156;
        QLabel* heading = label(u(p == 1 ? t::headingPlant1 : t::headingPlant2), 6, y, 50);
        auto* mode = new QLabel(screen);
        mode->setObjectName(QStringLiteral("issueMode%1").arg(p));
        mode->setAlignment(Qt::AlignCenter);
        QFont bold = mode->font();
        bold.setBold(true);
        mode->setFont(bold);
        place(mode, 56, y, 40, 24);
        // Queues are numbered from 1, the member arrays from 0.
        issueModes_[static_cast<std::size_t>(p - 1)] = mode;

        auto* box = new QGroupBox(screen);
        box->setObjectName(QStringLiteral("Optiongroup%1").arg(p));
        box->setFlat(true);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(4, 0, 4, 0);
        auto* group = new QButtonGroup(box);
        auto* linked = new QRadioButton(u(t::panelLinked), box);
        auto* unlinked = new QRadioButton(u(t::panelUnlinked), box);
        // The button ids carry the meaning: 1 is linked, 0 is unlinked, and the handler below
        // compares with 1.
        group->addButton(linked, 1);
        group->addButton(unlinked, 0);
        row->addWidget(linked);
        row->addWidget(unlinked);
        place(box, 100, y, 190, 24);
        panelOptions_[static_cast<std::size_t>(p - 1)] = group;
        // idClicked comes from the user's clicks and not from setChecked, so showing a stored
        // option in the buttons does not set it again. p is captured by value because the loop
        // variable is gone when the click arrives.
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
        // The second queue's widgets are kept together so that they can be handled as one set; a
        // widget added to this row belongs in the list too.
        if (p == 2)
            plant2Controls_ = {heading, mode, box, input, grid};
        queueViews_[static_cast<std::size_t>(p - 1)] = grid;
        // Hands over the grid and input button; the model comes later, with queues_->build() in
        // buildGrids.
        queues_->bind(p, grid, input);
    }
    returnCommands_ = new ReturnCommands(state_, workspace_, errors_, screens_, *queues_, queues_->returns(), screen,
                                         [this](const QString& text) { setStatus(text); });

    // The truck list.
    truckListCaption_ = label(u(t::truckListCaption), 768, 44, 120);
    truckListCaption_->setObjectName(QStringLiteral("truckListCaption"));
    // A QLabel has no clicked signal, so the window watches the caption's events through its event
    // filter.
    truckListCaption_->installEventFilter(this);
    command9_ = button("Command9", u(t::enlarge), 948, 44, 66, 24);
    command9_->setToolTip(u(t::enlargeTip));
    connect(command9_, &QPushButton::clicked, this, &ShippingWindow::toggleTruckList);
    grid2_ = makeGrid(screen, QStringLiteral("Grid2"));
    grid2_->setToolTip(u(t::truckListTip));
    place(grid2_, 766, 72, 250, truckListHeight);
    // "코드" or "기사명": the list and the truck master table take that order.
    connect(grid2_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The trips column is no sort key; a click on its header changes nothing.
        if (column > 1)
            return;
        errors_.runStep(QStringLiteral("Grid2 header"), [&] {
            // The mark is set before the reload because the row source chooses its order by
            // markedTruckColumn_. Column 1 sorts by name, column 0 leaves the order truckTrips
            // gives. The truck master is reordered only while open, and the list is reloaded only
            // once buildGrids has made its model.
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
        // For a scroll area the signal's point is already in viewport coordinates, which is what
        // indexAt expects, so no mapping is needed. Below the last row the index is invalid and
        // the click is ignored.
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
    // A volume takes 128 pixels (38 to the box, 62 for it, a gap of 2, 20 for the unit, 6 between
    // groups), a plain count 108. The captions thus start at 4, 132, 260, 388, 496, 624, 752 and
    // 860, and the last box ends at 960.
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
        // The boxes keep the order of the table above: index 0 is Text1, index 7 is Text31.
        // Reordering the table moves the indices.
        totalBoxes_.push_back(box);
    }

    // The basic ticket settings, written straight into HOCHING.
    struct Place {
        int x, y, captionWidth, width;
    };
    // Paired by position with basicSettingFields(), so both lists must keep the same order and a
    // new setting needs a place here. A caption width of 0 means no caption: the second box stands
    // at 120, right after the plus-minus sign that fills 104 to 116 behind the first box.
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
        // editingFinished comes on Enter and when the box loses focus, so each setting is stored
        // on its own without a save button.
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
    // Only a user's click writes the state; neither button is checked here, so the initial choice
    // has to be set separately.
    connect(printOption_, &QButtonGroup::idClicked, this, [this](int id) { state_.송장인쇄 = id == 1 ? 1 : 0; });

    label(u(t::headingProduction), 432, 340, 30);
    // The items are added before buildRowSelector gets the combo, which also receives the caption
    // label.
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
    // Unlike idClicked, toggled also fires when code changes the check, so a programmatic
    // setChecked switches the schedule's mode as well. Without a schedule the box changes and
    // nothing else happens.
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

    // The ticket list works back on this window through the callbacks: status line, totals, shared
    // refresh, return issue and free issue. printer_ is dereferenced at the click, so it must be
    // set by then. Free issue gets true from there and false from Command8.
    connect(button("Command7", u(t::ticketManagement), 4, 368, 90), &QPushButton::clicked, this, [this] {
        errors_.runStep(QStringLiteral("Command7"), [this] {
            screens_.openTicketList(this, {*printer_, [this](const QString& text) { setStatus(text); },
                                           [this] { tot_yejung(); }, [this] { refreshShared(); },
                                           [this] { returnCommands_->openReturnIssue(); },
                                           [this] { openFreeIssue(true); }});
        });
    });
    connect(button("Command8", u(t::freeIssue), 98, 368, 90), &QPushButton::clicked, this, [this] {
        errors_.runStep(QStringLiteral("Command8"), [this] { openFreeIssue(false); });
    });
    connect(button("Command10", u(t::dailyReport), 192, 368, 90), &QPushButton::clicked, this, [this] {
        errors_.runStep(QStringLiteral("Command10"), [this] {
            screens_.openReports(this, *printer_);
        });
    });

    // Moving orders within the schedule.
    auto* moves = new QGroupBox(screen);
    moves->setObjectName(QStringLiteral("Commandgroup2"));
    moves->setFlat(true);
    auto* moveRow = new QHBoxLayout(moves);
    moveRow->setContentsMargins(0, 0, 0, 0);
    // The first string is the object name, the step name and the key the handler compares.
    // Anything other than the first two names falls through to pushCompleted, so a fourth button
    // needs its own branch.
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

    // Siblings created later lie on top, and grid3_ was created after grid2_; without this call
    // the schedule would cover the part of the list that reaches below 400.
    grid2_->raise(); // the enlarged truck list lies over the schedule
}

// Needs the widgets of buildControls and the workspace's tables already open. A table that is
// closed now leaves its grid empty and its pointer as it was; opening the table later does not
// fill the grid by itself.
void ShippingWindow::buildGrids()
{
    if (workspace_.isOpen(tables::area::CHUL_YEJUNG)) {
        ScheduleGrid::Screen screen;
        screen.caller = this;
        screen.setStatus = [this](const QString& text) { setStatus(text); };
        screen.totals = [this] { tot_yejung(); };
        screen.keyCheck = [this](const QString& context, int key) { return key_chk(context, key); };
        screen.openTruckView = [this](std::uint32_t order) { openSiteTrucks(order); };
        // The grid object gets its view and the window's callbacks here; the model is made only by
        // the build() call that follows. The callbacks capture this, so the window must outlive
        // the schedule.
        schedule_ = std::make_unique<ScheduleGrid>(grid3_, state_, workspace_, errors_, messages_, screens_,
                                                   std::move(screen));
        schedule_->build();
    }

    // Not tied to a table test here, unlike the two grids around it; it relies on the bind calls
    // made in buildControls.
    queues_->build();

    if (workspace_.isOpen(tables::area::CHUL_SONG)) {
        truckModel_ = std::make_unique<WorkAreaModel>(workspace_.area(tables::area::CHUL_SONG),
                                                      truckListColumns([this] { return markedTruckColumn_; }), &errors_);
        // Runs when the model loads its rows, so trips are counted from the tickets afresh. With
        // the mark at -1 or 0 the rows stay as truckTrips returns them.
        truckModel_->setRowSource([this](tables::WorkArea& tickets) {
            auto rows = truckTrips(tickets);
            if (markedTruckColumn_ == 1)
                sortTruckTrips(rows, true);
            return rows;
        });
        // Takes record number n to be row n - 1: with row 4 current, record 5 gets the current-row
        // colour. With no current row the index gives -1, which matches no record numbered from 1.
        truckModel_->setRowStyle([this](const dbf::RecordView& r) {
            CellStyle s;
            s.background = grid2_->currentIndex().row() == static_cast<int>(r.recno()) - 1 ? truckCurrentRow
                                                                                            : truckOtherRow;
            return s;
        });
        // Must come before the widths and the connection below: a header without a model has no
        // sections to size, and setModel gives the view a new selection model.
        grid2_->setModel(truckModel_.get());
        grid2_->setColumnWidth(0, 56);
        grid2_->setColumnWidth(1, 100);
        grid2_->setColumnWidth(2, 56);
        grid2_->horizontalHeader()->setStretchLastSection(true);
        // The row colour depends on the current index, so a move recolours two whole rows. The
        // full viewport update repaints them, not just the two cells that lost and gained the
        // current index.
        connect(grid2_->selectionModel(), &QItemSelectionModel::currentChanged, grid2_->viewport(),
                qOverload<>(&QWidget::update));
        // An empty list keeps no current row.
        if (truckModel_->rowCount() > 0)
            grid2_->setCurrentIndex(truckModel_->index(0, 0));
    }
}

} // namespace mixyard

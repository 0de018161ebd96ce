/*
 * Shows the day's tickets from the work area IM_SONG in a grid and runs the ticket functions on
 * the row under the cursor. The way in is open(): it builds the work list, binds it to the grid
 * and only then shows the window. From there followCursor keeps three things in step: the grid's
 * cursor, the work area's record and now_recno in the shared program state. Function keys and
 * buttons both end in functions_.del_input, which reaches back through the TicketFunctionsScreen
 * overrides at the end; these pass redraws and totals on to the shipping screen's hooks. Closing
 * clears sujung_name and enables the caller again.
 */
#include "TicketListScreen.h"

#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "day/OrderBooking.h"
#include "program/ProgramState.h"
#include "StatusLine.h"
#include "TicketListTexts.h"
#include "WorkList.h"
#include "grid/GridView.h"
#include "grid/WorkAreaModel.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace mixyard {

namespace t = texts::ticketList;
namespace area = tables::area;

namespace {

const QColor currentRow(240, 208, 48);
const QColor otherRows(40, 148, 255);
// These two mark the sort column, its cells and its header; bindList puts the mark on column 0 and
// sortByColumn moves it.
const QColor markedBackground(255, 255, 0);
const QColor markedHeader(255, 0, 0);

// A column's place in listColumns is its number in the grid. hiddenColumns, nameColumns and the
// column 0 tests count on these places, so a column put in between shifts them.
struct ListColumn {
    const char* header;
    const char* field;
    const char* format;
};

// The 22 columns of the list.
const ListColumn listColumns[] = {
    {"송장No", "CONO", ""},      {"예정No", "CODE", "99"},     {"거래처No", "SCODE", ""}, {"거래처명", "SAHO", ""},
    {"현장No", "HCODE", ""},     {"현장명", "HYUN", ""},       {"배합No", "BCODE", ""},   {"배합명", "BHAP", ""},
    {"출하량", "LUBE", "99.99"}, {"출하누계", "NUGE2", "9999.99"}, {"시간", "TIME", ""},  {"차번", "CNO", ""},
    {"기사명", "NAME", ""},      {"대수", "NUGE1", "9999"},    {"호기", "BNO", ""},       {"골 재", "GOL", ""},
    {"시 멘 트", "SIMEN", ""},   {"몰탈", "MOLTAL", ""},       {"몰탈No", "M_BCODE", ""}, {"몰탈배합", "M_BHAP", ""},
    {"몰탈량", "MOLLUBE", "9.99"}, {"구 분", "CHEK_CONT", ""},
};

// Columns kept at minimal width, out of sight: the customer and site codes.
constexpr int hiddenColumns[] = {2, 4};
// The customer and site names.
constexpr int nameColumns[] = {3, 5};

QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TicketListScreen* TicketListScreen::open(QWidget* caller, TicketListContext context)
{
    // The constructor sets sujung_name and closeEvent clears it, so a second call while the screen
    // is open ends here without touching the caller.
    if (context.state.sujung_name)
        return nullptr;
    auto* screen = new TicketListScreen(caller, std::move(context));
    // The error box's "go on" must not open the screen over a list that was not built.
    bool built = false;
    // The list has to be built before bindList, which hangs the model on IM_SONG. The flag is set
    // last, so a failure in either step leaves it false.
    screen->c_.errors.runStep(QStringLiteral("sujung Load"), [&] {
        WorkList::build(screen->c_.workspace);
        screen->bindList();
        built = true;
    });
    if (!built) {
        // The constructor has already disabled the caller and registered the screen; close()
        // undoes both through closeEvent and has the object deleted.
        screen->close();
        return nullptr;
    }
    screen->show();
    screen->grid_->setFocus();
    return screen;
}

// c_ is declared before functions_ in the class and so is filled first; functions_ is built from
// c_'s members, and the moved-from context must not be used for it.
TicketListScreen::TicketListScreen(QWidget* caller, TicketListContext context)
    : QWidget(nullptr, Qt::Window), c_(std::move(context)), caller_(caller),
      functions_(c_.workspace, c_.state, c_.messages, c_.hooks.printer, c_.errors, *this)
{
    setObjectName(QStringLiteral("sujung"));
    setWindowTitle(QString::fromUtf8(t::caption));
    // Qt deletes the screen once it is closed, so the pointer open() returned must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    c_.state.sujung_name = this;
    c_.state.수정발행 = 1;
    c_.state.so_pos = 1;
    if (caller_)
        caller_->setEnabled(false);
    buildControls();
}

// Defined here because the unique_ptr to WorkAreaModel needs the complete type to delete it, and
// the header only declares the class.
TicketListScreen::~TicketListScreen() = default;

void TicketListScreen::buildControls()
{
    auto* layout = new QGridLayout(this);
    auto* title = new QLabel(QString::fromUtf8(t::caption), this);
    title->setObjectName(QStringLiteral("Label1"));
    auto* hint = new QLabel(QString::fromUtf8(t::hint), this);
    hint->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(title, 0, 0);
    layout->addWidget(hint, 0, 1);

    grid_ = new GridView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setToolTip(QString::fromUtf8(t::gridTip));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row under the cursor is drawn by its colour. Selecting by rows also keeps a header
    // press from taking the cursor to the column's first row, which would move it off its
    // ticket and scroll the list back to its first column before the click is complete.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setWordWrap(false);
    // The filter sees the grid's keys before the view does, so the function keys and Escape work
    // from the grid; the buttons below get the same filter for when one of them has the focus.
    grid_->installEventFilter(this);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        c_.errors.runStep(QStringLiteral("Grid1 HeadClick"), [&] { sortByColumn(column); });
    });
    layout->addWidget(grid_, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    // Each button carries the key that does the same from the keyboard, so a click and a key press
    // give del_input the same argument.
    const std::tuple<const char*, const char*, int> commands[] = {
        {"Command2", t::returnTrip, Qt::Key_F2}, {"Command3", t::reissue, Qt::Key_F3},
        {"Command4", t::correction, Qt::Key_F4}, {"Command5", t::remove, Qt::Key_Delete},
        {"Command6", t::restore, Qt::Key_Insert}, {"Command7", t::plantChange, Qt::Key_F5},
        {"Command8", t::tangsu, Qt::Key_F6},
    };
    for (const auto& [name, text, key] : commands) {
        QPushButton* b = button(this, name, text);
        b->installEventFilter(this);
        // The key is copied into the lambda, which runs long after the loop's variables are gone.
        connect(b, &QPushButton::clicked, this, [this, key = key] {
            c_.errors.runStep(QStringLiteral("del_input"), [&] { functions_.del_input(key); });
        });
        buttons->addWidget(b);
    }
    QPushButton* exit = button(this, "Command1", "");
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit->installEventFilter(this);
    connect(exit, &QPushButton::clicked, this, [this] {
        c_.errors.runStep(QStringLiteral("Command1_Click"), [&] { exitToSchedule(); });
    });
    buttons->addWidget(exit);
    layout->addLayout(buttons, 2, 0, 1, 2);
    status_ = new StatusLine(this, c_.hooks.showStatus);
    layout->addWidget(status_, 3, 0, 1, 2);
    resize(1000, 600);
}

void TicketListScreen::bindList()
{
    std::vector<GridColumn> columns;
    int i = 0;
    for (const ListColumn& c : listColumns) {
        GridColumn column{QString::fromUtf8(c.header), QString::fromLatin1(c.field), QString::fromLatin1(c.format)};
        // The column's number is copied, but markedColumn_ is read at each call: moving the mark
        // needs a restyle, not new columns.
        column.style = [this, i](const dbf::RecordView&) {
            CellStyle style;
            style.bold = true;
            if (i == markedColumn_)
                style.background = markedBackground;
            return style;
        };
        columns.push_back(std::move(column));
        ++i;
    }
    model_ = std::make_unique<WorkAreaModel>(c_.workspace.area(area::IM_SONG), std::move(columns), &c_.errors);
    model_->setRowStyle([this](const dbf::RecordView& r) {
        CellStyle style;
        style.background = static_cast<int>(r.recno()) == c_.state.now_recno ? currentRow : otherRows;
        return style;
    });
    model_->setHeaderStyle(0, {markedBackground, markedHeader, true});
    grid_->setModel(model_.get());
    // Every header readable in full; the names as wide as the longest of the day.
    QHeaderView* header = grid_->horizontalHeader();
    // A header only widens its column: with a width of 100, a header needing 130 gives 130 and one
    // needing 60 leaves 100.
    for (int column = 0; column < model_->columnCount(); ++column)
        grid_->setColumnWidth(column, std::max(grid_->columnWidth(column), header->sectionSizeHint(column)));
    for (const int column : nameColumns)
        grid_->resizeColumnToContents(column);
    // Comes after the width loop above, which would open these columns again to the width of their
    // headers.
    for (const int column : hiddenColumns)
        grid_->setColumnWidth(column, 1);
    // Connected after setModel, because the view gets a new selection model with each model; a
    // connection made earlier would hang on the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { followCursor(current); });
    goToRecord(c_.workspace.area(area::IM_SONG).recno());
}

// Makes the row under the cursor the current record, then pulls the cursor back to column 0, where
// eventFilter accepts the function keys. That move calls this method again: a click on row 5,
// column 7 sets the record, moves to (5, 0), and the second pass stops there.
void TicketListScreen::followCursor(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    // A row is a place in the current sort order, not a record number, so the model has to
    // translate it.
    const std::uint32_t recno = model_->recnoAt(current.row());
    c_.workspace.area(area::IM_SONG).goTo(recno);
    c_.state.now_recno = static_cast<int>(recno);
    model_->restyle();
    if (current.column() != 0)
        grid_->setCurrentIndex(model_->index(current.row(), 0));
}

// Record numbers start at 1. For 0, or a record not in the list, now_recno becomes 0, which
// matches no row, so none is drawn as current.
void TicketListScreen::goToRecord(std::uint32_t recno)
{
    const int row = recno == 0 ? -1 : model_->rowOf(recno);
    if (row < 0) {
        c_.state.now_recno = 0;
        return;
    }
    grid_->setCurrentIndex(model_->index(row, 0));
    // Called directly as well, because setCurrentIndex signals nothing when the cursor already
    // stands on that cell.
    followCursor(model_->index(row, 0));
}

void TicketListScreen::sortByColumn(int column)
{
    const QString index = WorkList::sortIndexOf(QString::fromLatin1(listColumns[column].field));
    if (index.isEmpty())
        return;
    // The old column's header is cleared while markedColumn_ still names it. A click on the marked
    // column clears the mark and sets it again.
    model_->setHeaderStyle(markedColumn_, {QColor(Qt::white), QColor(Qt::black), true});
    markedColumn_ = column;
    model_->setHeaderStyle(column, {markedBackground, markedHeader, true});
    tables::WorkArea& list = c_.workspace.area(area::IM_SONG);
    // Read before the order changes. Sorting by ticket number stays on this record; sorting by
    // another column goes to the first record of the new order.
    const std::uint32_t kept = list.recno();
    list.setOrder(index.toStdString());
    model_->reload();
    if (column == 0) {
        goToRecord(kept);
    } else {
        list.goTop();
        goToRecord(list.recno());
    }
    // The cells' background follows markedColumn_, so they are restyled even when goToRecord found
    // no row and changed nothing.
    model_->restyle();
}

void TicketListScreen::exitToSchedule()
{
    c_.state.수정발행 = 0;
    c_.state.임의발행 = 0;
    tables::WorkArea& list = c_.workspace.area(area::IM_SONG);
    tables::WorkArea& schedule = c_.workspace.area(area::CHUL_YEJUNG);
    std::optional<std::uint32_t> order;
    // At the end of the list there is no current ticket to take a CODE from; the schedule then
    // goes back to the position in recpos, if that is above 0.
    if (!list.eof())
        order = OrderBooking(c_.workspace).find(static_cast<int>(std::lround(list.current().number("CODE"))));
    if (order) {
        c_.state.recpos = static_cast<int>(*order);
        schedule.goTo(*order);
    } else if (c_.state.recpos > 0) {
        schedule.goTo(static_cast<std::uint32_t>(c_.state.recpos));
    }
    if (c_.hooks.redraw)
        c_.hooks.redraw();
    if (c_.hooks.recomputeTotals)
        c_.hooks.recomputeTotals();
    close();
}

void TicketListScreen::writeColumnWidths()
{
    QString lines;
    // The numbers are padded to 2 and 4 places: a third column 80 wide gives " 3 :   80", ended by
    // a carriage return.
    for (int i = 0; i < 21; ++i)
        lines += QStringLiteral("%1 : %2\r").arg(i + 1, 2).arg(grid_->columnWidth(i), 4);
    c_.errors.runStep(QStringLiteral("REPORT1.DOC"), [&] {
        const auto path = c_.workspace.workdir() / "REPORT1.DOC";
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ProgramError(path.string() + ": " + file.errorString().toStdString(), "REPORT1.DOC");
        file.write(lines.toLatin1());
    });
    c_.messages.inform(QString::fromUtf8(t::columnWidthsTitle), lines);
}

bool TicketListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape leaves without the steps of exitToSchedule: the schedule is not moved to the ticket's
    // order and the totals are not computed again.
    if (key->key() == Qt::Key_Escape) {
        c_.state.수정발행 = 0;
        c_.state.임의발행 = 0;
        close();
        return true;
    }
    // For a button this is true; for the grid only with the cursor in column 0. Otherwise the keys
    // below go on to the widget itself.
    const bool firstColumn = watched != grid_ || grid_->currentIndex().column() == 0;
    if (watched == grid_ && key->key() == Qt::Key_P && (key->modifiers() & Qt::ControlModifier) && firstColumn) {
        writeColumnWidths();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F6:
        if (firstColumn) {
            const int pressed = key->key();
            c_.errors.runStep(QStringLiteral("del_input"), [&] { functions_.del_input(pressed); });
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TicketListScreen::closeEvent(QCloseEvent* event)
{
    // Closed is closed: the next opening builds the list again, even before this one is gone.
    if (c_.state.sujung_name == this)
        c_.state.sujung_name = nullptr;
    // The caller is enabled before closed() is sent, so whoever receives the signal finds it
    // usable.
    if (caller_)
        caller_->setEnabled(true);
    emit closed();
    QWidget::closeEvent(event);
}

void TicketListScreen::showStatus(const QString& text) { status_->showText(text); }

void TicketListScreen::recomputeTotals()
{
    if (c_.hooks.recomputeTotals)
        c_.hooks.recomputeTotals();
}

void TicketListScreen::redraw()
{
    // There is no model until bindList has run.
    if (model_)
        model_->reload();
    if (c_.hooks.redraw)
        c_.hooks.redraw();
}

void TicketListScreen::startReturnTrip()
{
    // The hook is copied before close(), which sets off the deletion of this screen. Closing comes
    // first so that the caller is enabled and sujung_name cleared when the return trip opens.
    auto openReturnTrip = c_.hooks.openReturnTrip;
    close();
    if (openReturnTrip)
        openReturnTrip();
}

// Unlike the return trip, this leaves the list open.
void TicketListScreen::openCorrection()
{
    if (c_.hooks.openFreeIssue)
        c_.hooks.openFreeIssue();
}

} // namespace mixyard

/*
 * Runs the order table: it lays columns over the CHUL_YEJUNG work area and turns keys, clicks,
 * header clicks and typed cells into order changes or master forms. state_.recpos is the thread
 * between the methods: currentChanged writes it from the cell made current, and showRecpos turns
 * it back into a row after a reload. Schedule does most of the writing to the orders; the model is
 * then read again, and the screen is asked for totals where they may differ. moving_ keeps
 * currentChanged quiet during some of these reloads. build() has to come first, since most actions
 * do nothing without a model.
 */
#include "ScheduleGrid.h"

#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "ScheduleTexts.h"
#include "day/ShippingTexts.h"
#include "grid/GridEditorDelegate.h"
#include "grid/WorkAreaModel.h"
#include "handoff/ScreenOpener.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <cmath>

namespace mixyard {
namespace {

namespace t = texts::shipping;
namespace st = texts::schedule;

QString u(const char* text) { return QString::fromUtf8(text); }

using C = ScheduleGrid::Column;

const QColor currentRowColour{250, 128, 0};
const QColor otherRowColour{144, 152, 160};
const QColor focusCellBackground{128, 0, 0};
const QColor focusCellText{255, 255, 255};

// Two tests choose among four text colours. An order with SCODE 200013 is yellow while JAN is
// above 0 and green from 0 down; an order whose SCODE does not start with 2 is white, then blue.
CellStyle textStyle(const dbf::RecordView& r)
{
    const bool classTwo = r.text("SCODE").starts_with('2');
    const bool delivered = r.number("JAN") <= 0.0;
    CellStyle s;
    if (classTwo)
        s.foreground = delivered ? QColor(0, 250, 0) : QColor(255, 255, 0);
    else
        s.foreground = delivered ? QColor(40, 100, 255) : QColor(255, 255, 255);
    return s;
}

// Widths in normal mode; in schedule-work mode the name columns narrow for the code columns.
constexpr int widths[] = {30, 60, 130, 44, 150, 62, 62, 50, 92, 62, 62, 62, 40, 40, 36, 36, 92, 18};
// The names give up 40 pixels each (130 to 90 and 150 to 110), which makes up 80 of the 104 pixels
// the two code columns take.
constexpr int customerWidthInWork = 90;
constexpr int siteWidthInWork = 110;

// The input mask of a text cell, as a pattern of what may be typed (the number cells take what
// their fields' limits allow).
QString patternOf(int column)
{
    // The counts start at zero, so an empty or half-typed cell is already acceptable and can be
    // left. For the mix code 1-234 fits and 12-3 does not. A column without a pattern gets no
    // validator.
    switch (column) {
    case C::CustomerCode:
        return QStringLiteral("\\s*\\d{0,6}\\s*");
    case C::SiteCode:
        return QStringLiteral("\\s*\\d{0,4}\\s*");
    case C::MixCode:
        return QStringLiteral("\\s*\\d?(-\\d{0,3})?\\s*");
    case C::Interval:
        return QStringLiteral("\\s*\\d{0,3}\\s*");
    case C::LastTruck:
        return QStringLiteral("\\d{0,4}");
    default:
        return {};
    }
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Enter in these cells searches with what was typed instead of storing it.
bool searchesOnEnter(int column)
{
    return column == C::MixCode || column == C::Aggregate || column == C::Cement;
}

// The cells' editors: the masks, and Enter in the mix-code, aggregate and cement cells taken as
// a search for the typed text (the cell itself keeps the stored value: a mix code typed without
// Enter is dropped on leaving; an aggregate or cement name typed and left is stored).
class ScheduleDelegate : public GridEditorDelegate {
public:
    using TypedEnter = std::function<void(int column, const QString& typed)>;
    using Status = std::function<void(const QString&)>;
    ScheduleDelegate(TypedEnter typedEnter, Status refused, QObject* parent)
        : GridEditorDelegate(parent, std::move(refused)), typedEnter_(std::move(typedEnter))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = GridEditorDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The event filter receives only the editor, not the index, so the column travels with
            // the editor as a property.
            line->setProperty("scheduleColumn", index.column());
            if (const QString pattern = patternOf(index.column()); !pattern.isEmpty())
                line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
            limit(*line, index);
        }
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* line = qobject_cast<QLineEdit*>(object);
        if (line && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)->key())) {
            const int column = line->property("scheduleColumn").toInt();
            if (searchesOnEnter(column)) {
                // The text is copied first because the editor may not be used once it is closed.
                // closeEditor is sent without commitData, so what was typed does not reach the
                // model and goes to the search alone.
                const QString typed = line->text();
                emit closeEditor(line, QAbstractItemDelegate::NoHint);
                typedEnter_(column, typed);
                // Enter stops here; passed on, the base delegate could take it as the end of an
                // ordinary edit.
                return true;
            }
        }
        return GridEditorDelegate::eventFilter(object, event);
    }

private:
    TypedEnter typedEnter_;
};

// An empty cell counts as 0 and 12.5 as 12.5, while a text that is no number gives no value, which
// the volume cells answer by refusing the edit.
std::optional<double> numberOf(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

} // namespace

ScheduleGrid::ScheduleGrid(QTableView* view, ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                           MessageService& messages, ScreenOpener& screens, Screen screen, QObject* parent)
    : QObject(parent), view_(view), state_(state), workspace_(workspace), errors_(errors), messages_(messages),
      screens_(screens), screen_(std::move(screen)), schedule_(workspace, state)
{
    // Typing or the edit key opens an editor, a click does not: single and double clicks have
    // their own meanings here.
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    view_->setItemDelegate(new ScheduleDelegate(
        [this](int column, const QString& typed) {
            errors_.runStep(QStringLiteral("Grid3 typed Enter"), [&] { enterPressed(column, typed); });
        },
        [this](const QString& why) { screen_.setStatus(why); }, view_));
    // Both need the filter: keys arrive at the view itself, while mouse, tooltip and context menu
    // events arrive at its viewport.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        errors_.runStep(QStringLiteral("Grid3 double-click"), [&] { doubleClicked(index); });
    });
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (!model_ || !index.isValid())
            return;
        // The mix name cannot be typed into, so a click on it goes to the code cell beside it,
        // where a mix can be entered.
        if (index.column() == C::MixName) {
            view_->setCurrentIndex(model_->index(index.row(), C::MixCode));
        } else if (index.column() == C::DeletionMark && restoreMode_) {
            // The mark answers clicks only in restore mode. Each click turns the deletion over, so
            // a second click on the same row takes the first one back.
            errors_.runStep(QStringLiteral("restore mark"), [&] {
                schedule_.toggleDeleted(model_->recnoAt(index.row()));
                reloadOwn();
                screen_.totals();
            });
        }
    });
    // A table view selects a column on a header press, and with it makes the first row current;
    // here a header only opens its form, the current order stays.
    QObject::disconnect(view_->horizontalHeader(), &QHeaderView::sectionPressed, view_, nullptr);
    QObject::disconnect(view_->horizontalHeader(), &QHeaderView::sectionEntered, view_, nullptr);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        errors_.runStep(QStringLiteral("Grid3 header"), [&] { headerClicked(column); });
    });
}

ScheduleGrid::~ScheduleGrid() { release(); }

// The view lets go of the model before the model is destroyed; the other way round it would still
// point at it. Afterwards the methods that test model_ do nothing until build() runs again.
void ScheduleGrid::release()
{
    if (view_)
        view_->setModel(nullptr);
    model_.reset();
}

// Makes a whole new model on each call, because the code columns take their editable flag from
// state_.work while the list is put together. A change of that mode shows only after another
// build().
void ScheduleGrid::build()
{
    const auto editWithLookup = [this](C column) {
        return [this, column](dbf::Record& r, const QVariant& value) {
            const QString typed = value.toString();
            const bool customer = column == C::CustomerCode;
            const Schedule::Lookup result = customer ? schedule_.takeCustomer(r, typed) : schedule_.takeSite(r, typed);
            // The cell refuses the text in this case and the form is opened instead, with the
            // typed code to look for. Only a lookup that was taken returns true and lets the edit
            // stand.
            if (result == Schedule::Lookup::OpenForm)
                openLater(static_cast<int>(customer ? MasterKind::Customers : MasterKind::Sites), typed.trimmed());
            return result == Schedule::Lookup::Taken;
        };
    };
    const auto volume = [this](const char* field) {
        return [this, field](dbf::Record& r, const QVariant& value) {
            const auto n = numberOf(value);
            if (!n)
                return false;
            r.setNumber(field, *n);
            // The remainder is worked out in the same record as the volume, so the two are stored
            // together: ordered 60 and shipped 24.5 leave 35.5.
            r.setNumber("JAN", r.number("YE") - r.number("CH"));
            // Put off until the event loop runs again, because the model is still storing this
            // record and totals taken now could miss it.
            QTimer::singleShot(0, this, [this] { screen_.totals(); });
            return true;
        };
    };

    // The positions in this list must match the Column values: the widths, the hidden columns, the
    // styles and the click handlers all use those values as indexes.
    std::vector<GridColumn> columns{
        {u(t::colNo), "CODE", "99"},
        {u(t::colCode), "SCODE", "999999", state_.work == 0, {}, {}, editWithLookup(C::CustomerCode), u(st::customerTip)},
        {u(t::colCustomer), "SAHO"},
        {u(t::colCode), "HCODE", "9999", state_.work == 0, {}, {}, editWithLookup(C::SiteCode), u(st::siteTip)},
        {u(t::colSite), "HYUN", {}, siteNameEditable_},
        {u(t::colAggregate), "GOL", {}, true, {}, {}, {}, u(st::aggregateTip)},
        {u(t::colCement), "SIMEN", {}, true, {}, {}, {}, u(st::cementTip)},
        // A typed mix code is taken by Enter only (the delegate); leaving the cell drops it.
        {u(t::colCode), "BCODE", "9-999", true, {}, {}, [](dbf::Record&, const QVariant&) { return false; },
         u(st::mixTip)},
        {u(t::colMixName), "BHAP", "##-###-##XXX"},
        {u(t::colOrdered), "YE", "9999.99", true, {}, {}, volume("YE")},
        {u(t::colShipped), "CH", "9999.99", true, {}, {}, volume("CH")},
        {u(t::colRemaining), "JAN", "9999.99"},
        {u(t::colLoads), "NUGE", "999", true},
        {u(t::colLastTruck), "F_TIME", "9999", true},
        {u(t::colInterval), "SPC_TIME", "999", true, {}, {},
         [](dbf::Record& r, const QVariant& value) {
             const auto text = Schedule::intervalText(value.toString());
             if (text)
                 r.setText("SPC_TIME", text->toStdString());
             return text.has_value();
         }},
        {u(t::colTicketForm), "PRT", "9", true},
        {u(t::colTruckView), "REMK", {}, true},
        {QString(), QString(), {}, false,
         [](const dbf::RecordView& r) { return r.deleted() ? u(st::deletionMark) : QString(); }},
    };
    // The focused cell at positions 3 and 5 to 16.
    for (int c = C::Customer; c <= C::TicketForm; ++c) {
        if (c == C::SiteCode)
            continue;
        // Asked for again at each painting, so the colour follows the current index without being
        // stored. The record number is compared as well as the column, so just one cell matches.
        // This is why the methods below call update() on the viewport.
        columns[static_cast<std::size_t>(c)].style = [this, c](const dbf::RecordView& r) {
            CellStyle s;
            const QModelIndex current = view_->currentIndex();
            if (current.isValid() && current.column() == c && model_ && model_->recnoAt(current.row()) == r.recno()) {
                s.background = focusCellBackground;
                s.foreground = focusCellText;
            }
            return s;
        };
    }

    // The old model is destroyed by the assignment below, so the view is taken off it first.
    view_->setModel(nullptr);
    model_ = std::make_unique<WorkAreaModel>(workspace_.area(tables::area::CHUL_YEJUNG), std::move(columns), &errors_);
    model_->setRowStyle([this](const dbf::RecordView& r) {
        CellStyle s = textStyle(r);
        // The highlighted row comes from grid3_rec and not from the view's current index, so code
        // that changes only recpos does not move the colour.
        s.background = static_cast<int>(r.recno()) == state_.grid3_rec ? currentRowColour : otherRowColour;
        return s;
    });
    view_->setModel(model_.get());
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsClickable(true);
    // The deletion mark is drawn as the first column.
    header->moveSection(header->visualIndex(C::DeletionMark), 0);
    applyColumnWidths();
    // setModel() gives the view a new selection model, so this connection has to be made again on
    // each build and after that call.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &ScheduleGrid::currentChanged);
    if (model_->rowCount() > 0) {
        // A recpos whose record is not in the list gives a negative row, which becomes the first
        // row. Setting the index here already runs currentChanged, as the connection is in place.
        const int row = std::max(0, model_->rowOf(static_cast<std::uint32_t>(std::max(state_.recpos, 0))));
        view_->setCurrentIndex(model_->index(row, C::No));
    }
}

void ScheduleGrid::applyColumnWidths()
{
    // Starts from the full widths each time. Without that, repeated calls would take the missing
    // pixels off the name columns again and again.
    for (int c = 0; c < C::ColumnCount; ++c)
        view_->setColumnWidth(c, widths[c]);
    // The mode is stored upside down: 0 means that schedule work is on.
    const bool work = state_.work == 0;
    view_->setColumnHidden(C::CustomerCode, !work);
    view_->setColumnHidden(C::SiteCode, !work);
    view_->setColumnHidden(C::DeletionMark, !restoreMode_);
    if (work) {
        view_->setColumnWidth(C::Customer, customerWidthInWork);
        view_->setColumnWidth(C::Site, siteWidthInWork);
    }
    // Every column fits beside a vertical scroll bar, so that the last one ("차량현황") is never
    // cut: the customer and site names give up what is missing.
    const int room = view_->contentsRect().width() - view_->verticalScrollBar()->sizeHint().width();
    int used = 0;
    for (int c = 0; c < C::ColumnCount; ++c)
        used += view_->isColumnHidden(c) ? 0 : view_->columnWidth(c);
    // The halves are split so that an odd pixel is not lost: an excess of 15 takes 7 from the
    // customer and 8 from the site.
    if (const int excess = used - room; excess > 0) {
        view_->setColumnWidth(C::Customer, view_->columnWidth(C::Customer) - excess / 2);
        view_->setColumnWidth(C::Site, view_->columnWidth(C::Site) - (excess - excess / 2));
    }
}

// Gives 0 when there is no model or no current cell; records count from 1, so 0 is not the number
// of an order.
std::uint32_t ScheduleGrid::currentRecno() const
{
    const QModelIndex current = view_->currentIndex();
    return model_ && current.isValid() ? model_->recnoAt(current.row()) : 0;
}

QString ScheduleGrid::cellText(int column) const
{
    const QModelIndex current = view_->currentIndex();
    if (!model_ || !current.isValid())
        return {};
    return model_->index(current.row(), column).data().toString();
}

void ScheduleGrid::reload()
{
    if (!model_)
        return;
    // The current order as the grid shows it, by its number: another workstation's order move
    // puts another order into its record, and the current order follows its number there.
    const int shown = model_->rowOf(static_cast<std::uint32_t>(std::max(state_.recpos, 0)));
    // The order number has to be read before the refresh, since afterwards the same record may
    // hold another order.
    const std::optional<double> code =
        shown >= 0 ? std::optional<double>(model_->record(shown).number("CODE")) : std::nullopt;
    model_->refresh();
    if (code) {
        const int now = model_->rowOf(static_cast<std::uint32_t>(state_.recpos));
        // Searches only when the record has left the list or now carries another number; in the
        // usual case recpos is still right.
        if (now < 0 || model_->record(now).number("CODE") != *code) {
            // With order 5 current in record 3, a move elsewhere may put it into record 4 and
            // order 6 into record 3. The loop finds number 5 in record 4 and sets recpos,
            // grid3_rec and the work area to 4. If the number is gone, recpos stays as it is.
            for (int r = 0; r < model_->rowCount(); ++r) {
                if (model_->record(r).number("CODE") == *code) {
                    state_.recpos = static_cast<int>(model_->recnoAt(r));
                    state_.grid3_rec = state_.recpos;
                    workspace_.area(tables::area::CHUL_YEJUNG).goTo(model_->recnoAt(r));
                    break;
                }
            }
        }
    }
    showRecpos();
}

// For changes made from this grid. Unlike reload(), it takes recpos as it stands and does not
// search for the order's number.
void ScheduleGrid::reloadOwn()
{
    if (!model_)
        return;
    model_->reload();
    showRecpos();
}

void ScheduleGrid::showRecpos(int column)
{
    if (!model_)
        return;
    const int row = model_->rowOf(static_cast<std::uint32_t>(std::max(state_.recpos, 0)));
    // A negative column means to stay in the present one. Without a current cell the view reports
    // -1, which becomes the first column.
    const int col = column >= 0 ? column : std::max(view_->currentIndex().column(), 0);
    if (row >= 0 && (row != view_->currentIndex().row() || col != view_->currentIndex().column()))
        view_->setCurrentIndex(model_->index(row, col));
    // Repaints even when the index did not change, because the row colours depend on grid3_rec,
    // which the view does not watch.
    view_->viewport()->update();
}

void ScheduleGrid::orderPicked(std::uint32_t)
{
    reload();
    screen_.totals();
}

void ScheduleGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // moving_ is up while this class reloads the model. A change of the current cell in that time
    // is not the operator's, and it must not overwrite recpos.
    if (!model_ || !current.isValid() || moving_)
        return;
    errors_.runStep(QStringLiteral("Grid3 row change"), [&] {
        const std::uint32_t recno = model_->recnoAt(current.row());
        // A shipped order's code cells cannot be entered: the focus goes on in the key's direction.
        if ((current.column() == C::CustomerCode || current.column() == C::SiteCode) && schedule_.isShipped(recno)) {
            // Left from the customer code goes to the number column, any other key to the customer
            // name. Setting the index calls this method again for the new cell, and that call does
            // the bookkeeping, so this one returns.
            const int next = lastKey_ == Qt::Key_Left ? current.column() - 1 : current.column() + 1;
            view_->setCurrentIndex(model_->index(current.row(), next));
            return;
        }
        // From here recpos, grid3_rec and the work area's position name the same record; the other
        // methods count on that.
        state_.recpos = static_cast<int>(recno);
        state_.grid3_rec = static_cast<int>(recno);
        workspace_.area(tables::area::CHUL_YEJUNG).goTo(recno);
        schedule_.updateRemaining(recno);
        // Empty number fields are filled with 0 as their cell is entered. The ordered volume is
        // filled one column early, on the mix name, so it is ready when the operator moves on.
        switch (current.column()) {
        case C::MixName:
        case C::Ordered:
            schedule_.zeroWhenEmpty(recno, "YE");
            break;
        case C::Shipped:
            schedule_.zeroWhenEmpty(recno, "CH");
            break;
        case C::Loads:
            schedule_.zeroWhenEmpty(recno, "NUGE");
            break;
        case C::TicketForm:
            schedule_.zeroWhenEmpty(recno, "PRT");
            break;
        default:
            break;
        }
        // The fields written above are read into the grid here, and the flag keeps this reload
        // from starting the method over.
        moving_ = true;
        model_->reload();
        moving_ = false;
        // Totals are asked for on leaving a volume column for another column. Moving up or down
        // within the same column does not ask for them.
        if (previous.isValid() && previous.column() != current.column() &&
            (previous.column() == C::Ordered || previous.column() == C::Shipped || previous.column() == C::Remaining))
            screen_.totals();
        view_->viewport()->update();
    });
}

bool ScheduleGrid::ticketWorkUnderWay() const { return state_.수정발행 == 1 || state_.임의발행 == 1; }

// Tells the operator as well as answering, so callers just stop. It stands after
// ticketWorkUnderWay() in their conditions, so that no message appears while ticket work already
// blocks the action.
bool ScheduleGrid::frozen()
{
    if (!schedule_.isShipped(currentRecno()))
        return false;
    messages_.inform(QString(), u(st::cannotChangeShipped));
    return true;
}

void ScheduleGrid::openToPick(int kind, const QString& lookCode)
{
    screens_.openMasterForm(screen_.caller, {static_cast<MasterKind>(kind), MasterFormOpening::Way::Pick, lookCode});
}

void ScheduleGrid::openLater(int kind, const QString& lookCode)
{
    // Called while the model stores a cell: the form opens once the cell is left.
    QTimer::singleShot(0, this, [this, kind, lookCode] { openToPick(kind, lookCode); });
}

void ScheduleGrid::yun_input()
{
    if (!model_)
        return;
    schedule_.addOrder();
    // With the flag up, a row change during the reload cannot write recpos, which the next steps
    // copy into grid3_rec and turn into the row to show.
    moving_ = true;
    model_->reload();
    moving_ = false;
    state_.grid3_rec = state_.recpos;
    showRecpos(C::Customer);
    view_->setFocus(Qt::OtherFocusReason);
    // Opened last, when recpos and the current cell already stand where the pick is meant to go.
    openToPick(static_cast<int>(MasterKind::Customers), QString());
}

void ScheduleGrid::deleteCurrent()
{
    const auto recno = static_cast<std::uint32_t>(std::max(state_.recpos, 0));
    if (!model_ || recno == 0)
        return;
    // A shipped order is refused before the question, so the operator is not asked about something
    // that cannot be done.
    if (schedule_.isShipped(recno)) {
        messages_.inform(QString(), u(st::cannotDeleteShipped));
        return;
    }
    if (messages_.askYesNo(u(st::deleteTitle), u(st::deleteQuestion), MessageService::Icon::Question,
                           MessageService::Button::Yes) != MessageService::Button::Yes)
        return;
    schedule_.deleteOrder(recno);
    model_->reload();
    // recpos leaves the deleted order before the totals are asked for. Setting the index alone
    // would not be enough, as the view reports no change when it already stands on that cell.
    if (model_->rowCount() > 0)
        state_.recpos = static_cast<int>(model_->recnoAt(0));
    screen_.totals();
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, C::No));
    view_->viewport()->update();
}

void ScheduleGrid::setScheduleWork(bool on)
{
    // build() must follow, because it reads this value for the editable columns and, through
    // applyColumnWidths, for the hidden ones.
    state_.work = on ? 0 : 1;
    build();
    view_->setFocus(Qt::OtherFocusReason);
    screen_.setStatus(u(on ? st::workStarted : st::workEnded));
}

void ScheduleGrid::setRestoreMode(bool on)
{
    restoreMode_ = on;
    screen_.setStatus(u(on ? st::restoreStarted : st::restoreEnded));
    // Switched before the reload below, so that the reload already works with the new setting for
    // deleted records.
    workspace_.setShowDeleted(on);
    applyColumnWidths();
    if (!model_)
        return;
    model_->reload();
    if (model_->rowCount() > 0)
        state_.recpos = static_cast<int>(model_->recnoAt(0));
    if (!on)
        screen_.totals();
    // Goes to the first row but keeps the column; with no current cell the column becomes 0.
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, std::max(view_->currentIndex().column(), 0)));
}

void ScheduleGrid::moveDown()
{
    // reloadOwn() then shows the order recpos names in the present column, and the second
    // showRecpos() moves the cursor to the number column of that row. moveUp and pushCompleted end
    // in the same way.
    schedule_.moveToBottom(static_cast<std::uint32_t>(std::max(state_.recpos, 0)));
    reloadOwn();
    showRecpos(C::No);
    view_->setFocus(Qt::OtherFocusReason);
}

void ScheduleGrid::moveUp()
{
    schedule_.moveToTop(static_cast<std::uint32_t>(std::max(state_.recpos, 0)));
    reloadOwn();
    showRecpos(C::No);
    view_->setFocus(Qt::OtherFocusReason);
}

void ScheduleGrid::pushCompleted()
{
    schedule_.pushCompleted();
    reloadOwn();
    showRecpos(C::No);
    view_->setFocus(Qt::OtherFocusReason);
}

void ScheduleGrid::grid3_ini()
{
    if (!model_)
        return;
    // Reached from the headers of the number and remaining columns. The cursor goes to the first
    // row of the new order, not to the order that was current before.
    schedule_.useOrderNumberOrder();
    model_->reload();
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, C::No));
    view_->setFocus(Qt::OtherFocusReason);
}

void ScheduleGrid::blankCell(int column)
{
    if (frozen())
        return;
    const auto recno = currentRecno();
    dbf::Record r = schedule_.order(recno);
    // Only the name shown is emptied; the code fields SCODE, HCODE and BCODE are not touched. The
    // last branch stands for the mix name, the only other column the Delete key passes in.
    r.setText(column == C::Customer ? "SAHO" : column == C::Site ? "HYUN" : "BHAP", "");
    schedule_.orders().write(r);
    reload();
}

void ScheduleGrid::enterPressed(int column)
{
    // Enter on a cell without an open editor searches with the stored text; the delegate calls the
    // other overload with what was just typed.
    enterPressed(column, cellText(column));
}

void ScheduleGrid::enterPressed(int column, const QString& cell)
{
    const dbf::Record order = schedule_.order(currentRecno());
    switch (column) {
    case C::Customer:
    case C::Site: {
        const bool customer = column == C::Customer;
        const QString code = QString::fromStdString(order.text(customer ? "SCODE" : "HCODE"));
        if (code.trimmed().isEmpty()) {
            // Kept in a member as well as set in the model, so that the site name is still
            // editable after a later build().
            if (!customer)
                siteNameEditable_ = true;
            openToPick(static_cast<int>(customer ? MasterKind::Customers : MasterKind::Sites), QString());
            if (!customer)
                model_->setColumnEditable(C::Site, true);
        } else {
            // A name that already has a code opens no form; the status line shows both, for
            // example Name(200013).
            const QString name = QString::fromStdString(order.text(customer ? "SAHO" : "HYUN"));
            screen_.setStatus(name + QLatin1Char('(') + code + QLatin1Char(')'));
        }
        break;
    }
    case C::Aggregate:
    case C::Cement:
        if (ticketWorkUnderWay() || frozen())
            break;
        openToPick(static_cast<int>(column == C::Aggregate ? MasterKind::Aggregates : MasterKind::Cements), cell);
        break;
    case C::MixCode:
        mixCodeEntered(cell);
        break;
    case C::MixName:
        if (ticketWorkUnderWay() || frozen())
            break;
        // The form looks for the stored code, not for the name in the cell.
        openToPick(static_cast<int>(MasterKind::MixDesigns), QString::fromStdString(order.text("BCODE")));
        break;
    default:
        break;
    }
}

void ScheduleGrid::mixCodeEntered(const QString& typed)
{
    errors_.runStep(QStringLiteral("mix lookup"), [&] {
        if (ticketWorkUnderWay() || !model_)
            return;
        // Each result ends differently: a refusal only tells the operator, an open form gets the
        // trimmed text to look for, and a mix that was taken makes the grid read its rows again.
        switch (schedule_.takeMixByCode(currentRecno(), typed)) {
        case Schedule::Lookup::Refused:
            messages_.inform(QString(), u(st::cannotChangeShipped));
            break;
        case Schedule::Lookup::OpenForm:
            openToPick(static_cast<int>(MasterKind::MixDesigns), typed.trimmed());
            break;
        case Schedule::Lookup::Taken:
            workspace_.area(tables::area::IM_BAEHAP).goTop();
            reload();
            break;
        }
    });
}

void ScheduleGrid::doubleClicked(const QModelIndex& index)
{
    if (!model_)
        return;
    if (!index.isValid()) {
        yun_input();
        return;
    }
    const dbf::Record order = schedule_.order(model_->recnoAt(index.row()));
    // Stands before the ticket work test because it only shows the remark and changes nothing.
    if (index.column() == C::Remark) {
        screen_.setStatus(QString::fromStdString(order.text("REMK")));
        return;
    }
    if (ticketWorkUnderWay())
        return;
    const auto text = [&](const char* field) { return QString::fromStdString(order.text(field)); };
    switch (index.column()) {
    case C::Customer:
        if (!frozen())
            openToPick(static_cast<int>(MasterKind::Customers), text("SCODE"));
        break;
    case C::Site:
        if (!frozen()) {
            siteNameEditable_ = true;
            model_->setColumnEditable(C::Site, true);
            openToPick(static_cast<int>(MasterKind::Sites), text("HCODE"));
        }
        break;
    case C::Aggregate:
        // A double click looks by the stored code, here GNO and for cement SNO, whereas Enter on
        // the same cells looks by the text in the cell.
        openToPick(static_cast<int>(MasterKind::Aggregates), text("GNO"));
        break;
    case C::Cement:
        openToPick(static_cast<int>(MasterKind::Cements), text("SNO"));
        break;
    case C::MixCode:
        if (!frozen())
            openToPick(static_cast<int>(MasterKind::MixDesigns), text("BCODE"));
        break;
    case C::MixName:
        if (!frozen())
            openToPick(static_cast<int>(MasterKind::MixDesigns), text("BCODE"));
        break;
    default:
        break;
    }
}

namespace {

// Columns without a master form give no value. headerClicked tests for that, while rightClicked
// lets only columns through that have one.
std::optional<MasterKind> maintainedFrom(int column)
{
    switch (column) {
    case C::Customer:
    case C::CustomerCode:
        return MasterKind::Customers;
    case C::Site:
    case C::SiteCode:
        return MasterKind::Sites;
    case C::Aggregate:
        return MasterKind::Aggregates;
    case C::Cement:
        return MasterKind::Cements;
    case C::MixCode:
    case C::MixName:
        return MasterKind::MixDesigns;
    default:
        return std::nullopt;
    }
}

} // namespace

void ScheduleGrid::headerClicked(int column)
{
    if (column == C::No || column == C::Remaining) {
        grid3_ini();
        return;
    }
    // The code headers of the customer and site say only "CODE": they open nothing.
    if (column == C::CustomerCode || column == C::SiteCode)
        return;
    // The text to look for comes from the current row, in the column whose header was clicked;
    // without a current cell it is empty.
    if (const auto kind = maintainedFrom(column))
        screens_.openMasterForm(screen_.caller, {*kind, MasterFormOpening::Way::Maintenance, cellText(column)});
}

void ScheduleGrid::rightClicked(const QModelIndex& index)
{
    if (!model_ || !index.isValid())
        return;
    // The code cells answer a right-click as their tooltips say: the master form for maintenance.
    // The remark cell shows the order's trucks, once it has deliveries.
    const int column = index.column();
    if (column == C::Remark) {
        // The clicked row has to become current first, because currentRecno() on the next line
        // reads the current cell.
        view_->setCurrentIndex(index);
        const std::uint32_t order = currentRecno();
        if (schedule_.isShipped(order) && screen_.openTruckView)
            screen_.openTruckView(order);
        return;
    }
    if (column != C::CustomerCode && column != C::SiteCode && column != C::Aggregate && column != C::Cement &&
        column != C::MixCode)
        return;
    view_->setCurrentIndex(index);
    // The text is taken from the clicked index, since currentChanged may already have moved the
    // focus on from a shipped order's code cell. The column test above guarantees that
    // maintainedFrom() has a value here; a column added there needs an entry in it too.
    screens_.openMasterForm(screen_.caller, {*maintainedFrom(column), MasterFormOpening::Way::Maintenance,
                                             model_->index(index.row(), column).data().toString()});
}

QString ScheduleGrid::toolTip(const QModelIndex& index) const
{
    if (!model_ || !index.isValid())
        return {};
    const QString hint = index.data(Qt::ToolTipRole).toString();
    // The narrow name columns cut long names: the tooltip shows them whole.
    if (index.column() != C::Aggregate && index.column() != C::Cement && index.column() != C::MixName)
        return hint;
    const QString name = index.data().toString().trimmed();
    // With only one of the two texts that one is shown alone; with both, the name comes first and
    // the hint on a second line.
    if (name.isEmpty() || hint.isEmpty())
        return name.isEmpty() ? hint : name;
    return name + QLatin1Char('\n') + hint;
}

bool ScheduleGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress && model_) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Noted before the view handles the key, because the cell change that follows asks in
        // currentChanged whether it was Left.
        lastKey_ = key;
        const int column = view_->currentIndex().column();
        // Also covers the case without a current cell, where the column is -1. The screen decides
        // about these keys, and its answer tells whether the view still gets them.
        if (column <= C::No)
            return screen_.keyCheck(QString::fromUtf8("예정"), key);
        // Stays false for a key not taken below, so that the table goes on with it, moving the
        // cursor or opening an editor.
        bool handled = false;
        errors_.runStep(QStringLiteral("Grid3 key"), [&] {
            if (key == Qt::Key_Insert && column != C::CustomerCode && column != C::SiteCode && column != C::Interval &&
                column != C::Remark) {
                yun_input();
                handled = true;
            } else if ((key == Qt::Key_F11 || key == Qt::Key_F12) && (column == C::Customer || column == C::Site)) {
                handled = screen_.keyCheck(QString::fromUtf8("예정"), key);
            } else if (key == Qt::Key_Delete &&
                       (column == C::Customer || column == C::Site || column == C::MixName)) {
                blankCell(column);
                handled = true;
            } else if (isEnter(key) && (column == C::Customer || column == C::Site || column == C::Aggregate ||
                                        column == C::Cement || column == C::MixCode || column == C::MixName)) {
                // This is Enter on a cell that is not being edited; inside an editor the
                // delegate's own filter sees the key first.
                enterPressed(column);
                handled = true;
            }
            if (column == C::Customer || column == C::Site)
                view_->viewport()->update();
        });
        return handled;
    }
    if (watched == view_->viewport() && model_) {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = view_->indexAt(help->pos());
            // The cell's rectangle is passed along so that the tip goes away when the mouse leaves
            // the cell.
            if (const QString tip = toolTip(index); !tip.isEmpty())
                QToolTip::showText(help->globalPos(), tip, view_->viewport(), view_->visualRect(index));
            else
                QToolTip::hideText();
            // Taken even when there is no text, so that the view does not put up a tooltip of its
            // own.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Only the empty area adds an order here. On a cell the event goes on to the view,
            // whose doubleClicked signal leads to doubleClicked().
            if (!view_->indexAt(at).isValid()) {
                errors_.runStep(QStringLiteral("yun_input"), [this] { yun_input(); });
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            const QModelIndex index = view_->indexAt(static_cast<QContextMenuEvent*>(event)->pos());
            errors_.runStep(QStringLiteral("Grid3 right-click"), [&] { rightClicked(index); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mixyard

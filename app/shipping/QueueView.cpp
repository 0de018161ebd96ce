/*
 * Shows one plant's loading queue in a table view and turns focus moves, edits, clicks and keys
 * into calls on the LoadingQueue. build() puts a WorkAreaModel over the queue table; the delegate
 * opens the editors, and their commits run the column callbacks set up there. Moving the current
 * cell first finishes the old cell in left(), then announces the new one. The selected plant and
 * its current row live in the shared ProgramState, which is set before queue calls that are given
 * neither. Until build() and after release() there is no model, and the methods that need one do
 * nothing.
 */
#include "QueueView.h"

#include "program/ErrorHandler.h"
#include "day/Plant.h"
#include "program/ProgramState.h"
#include "day/ShippingTexts.h"
#include "grid/GridEditorDelegate.h"
#include "grid/WorkAreaModel.h"
#include "tables/Workspace.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <cmath>

namespace mixyard {

namespace t = texts::shipping;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

using C = QueueView::Column;

// One width for each Column value, in the order of the enumeration; build() reads as many as
// ColumnCount says, so a new column needs its entry here.
constexpr int widths[] = {20, 28, 120, 150, 50, 110, 46, 46, 40, 60, 36, 30};
constexpr int rowHeight = 20;
constexpr int threeRowsHeight = 90;

// The keys that move between the cells of the "확인" column instead of confirming.
bool movesTheCursor(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Columns without a counterpart give nothing, and currentChanged then just records the plant and
// row.
std::optional<QueueColumn> queueColumn(int column)
{
    switch (column) {
    case C::No:
        return QueueColumn::Number;
    case C::Volume:
        return QueueColumn::Volume;
    case C::PrintVolume:
        return QueueColumn::PrintVolume;
    case C::Truck:
        return QueueColumn::Truck;
    case C::Time:
        return QueueColumn::Time;
    case C::Confirm:
        return QueueColumn::Confirm;
    default:
        return std::nullopt;
    }
}

// The editors of a queue view: a locked row opens none (its number cell excepted, which takes
// an order number into an empty row), "확인" takes keys instead of an editor, and what does not
// fit its field is refused with a status text. Ins in the number cell takes the typed number.
class QueueDelegate : public GridEditorDelegate {
public:
    QueueDelegate(std::function<bool(int row)> locked, Refused refused, QObject* parent)
        : GridEditorDelegate(parent, std::move(refused)), locked_(std::move(locked))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const WorkAreaModel*>(index.model());
        // The lock is asked for by record number, not by view row. A null editor leaves the cell
        // closed.
        if (!model || index.column() == C::Confirm ||
            (index.column() != C::No && locked_(static_cast<int>(model->recnoAt(index.row())))))
            return nullptr;
        QWidget* editor = GridEditorDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The event filter is handed only the widget, so the column travels with the editor as
            // a property.
            line->setProperty("queueColumn", index.column());
            limit(*line, index);
        }
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* line = qobject_cast<QLineEdit*>(object);
        if (!line || event->type() != QEvent::KeyPress)
            return GridEditorDelegate::eventFilter(object, event);
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (key == Qt::Key_Insert && line->property("queueColumn").toInt() == C::No) {
            line->setModified(true);
            // The commit has to come before the close, after which the view disposes of the
            // editor.
            emit commitData(line);
            emit closeEditor(line, QAbstractItemDelegate::NoHint);
            return true;
        }
        // Right at the end of the text and Left at its start leave the cell for its neighbour,
        // as the arrow keys do in a cell that is not being typed in.
        const bool right = key == Qt::Key_Right && line->cursorPosition() == line->text().size();
        // With the text 12, Right leaves the cell from cursor position 2 but moves inside the text
        // from position 1; Left leaves from position 0. A selection or a modifier key keeps the
        // arrow in the editor.
        const bool left = key == Qt::Key_Left && line->cursorPosition() == 0;
        if ((right || left) && !line->hasSelectedText() && keyEvent->modifiers() == Qt::NoModifier) {
            // The editor is a child of the viewport, so the view is its grandparent. The view and
            // the current cell are fetched while the editor is still open.
            auto* view = qobject_cast<QAbstractItemView*>(line->parentWidget() ? line->parentWidget()->parentWidget() : nullptr);
            const QModelIndex current = view ? view->currentIndex() : QModelIndex();
            emit commitData(line);
            emit closeEditor(line, QAbstractItemDelegate::NoHint);
            if (current.isValid()) {
                // Beyond the first or last column there is no valid sibling, and the current cell
                // stays where it is.
                const QModelIndex next = current.siblingAtColumn(current.column() + (right ? 1 : -1));
                if (next.isValid())
                    view->setCurrentIndex(next);
            }
            return true;
        }
        return GridEditorDelegate::eventFilter(object, event);
    }

private:
    std::function<bool(int)> locked_;
};

} // namespace

QueueView::QueueView(const Plant& plant, QTableView* view, ProgramState& state, tables::Workspace& workspace,
                     ErrorHandler& errors, LoadingQueue& queue, Screen screen, QObject* parent)
    : QObject(parent), plant_(plant), view_(view), state_(state), workspace_(workspace), errors_(errors),
      queue_(queue), screen_(std::move(screen))
{
    // Typing or the platform's edit key opens an editor, a mouse click does not: a click selects
    // the plant, and a double click in the number column deletes the row.
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate set on it, so the view is passed as its
    // parent.
    view_->setItemDelegate(new QueueDelegate([this](int row) { return queue_.isLocked(plant_, row); },
                                             [this](const QString& why) { screen_.refused(why); }, view_));
    // Key events arrive at the view itself and mouse events at its viewport, which is why the
    // filter is installed on both.
    view_->installEventFilter(this);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (model_ && index.isValid())
            screen_.clicked(plant_.number, rowAt(index.row()));
    });
    view_->viewport()->installEventFilter(this);
}

QueueView::~QueueView() { release(); }

// Turns a zero-based model row into the record number the queue works with; 0 stands for no model.
int QueueView::rowAt(int modelRow) const { return model_ ? static_cast<int>(model_->recnoAt(modelRow)) : 0; }

void QueueView::build()
{
    // With a first row number of 5 the offset is 4, and record 1 is labelled 5.
    const int offset = plant_.firstRowNumber - 1;
    GridColumn rowNumber{QString(), QString()};
    rowNumber.text = [offset](const dbf::RecordView& r) { return QString::number(r.recno() + offset); };
    // The cells whose leaving does the work: the row is written by the queue, not by the model.
    const auto number = [this](dbf::Record& r, const QVariant& value) {
        // Text that is no number becomes 0, which takeNumber ignores.
        takeNumber(static_cast<int>(r.recno()), value.toString().trimmed().toInt());
        // Set even when the typed number was 0, so that left() does not go on to take the CODE
        // stored in the row.
        numberTaken_ = true;
        return false;
    };
    const auto truck = [this](dbf::Record& r, const QVariant& value) {
        queue_.takeTruck(plant_, static_cast<int>(r.recno()), value.toString());
        // The queue works on the table without going through the model, so the rows are read
        // again.
        reload();
        return false;
    };
    const auto time = [this](dbf::Record& r, const QVariant& value) {
        queue_.takeTime(plant_, static_cast<int>(r.recno()), value.toString());
        reload();
        return false;
    };
    // The time cell that has the focus shows "-   " while the time is empty.
    const auto timeText = [this](const dbf::RecordView& r) {
        // The text depends on which cell is current and not on the record alone, so it can change
        // without any change in the table. A locked row keeps showing its stored TIME.
        const QModelIndex current = view_->currentIndex();
        const auto recno = static_cast<int>(r.recno());
        if (current.isValid() && current.column() == C::Time && rowAt(current.row()) == recno &&
            !queue_.isLocked(plant_, recno))
            return queue_.timeShown(plant_, recno);
        return QString::fromStdString(r.text("TIME"));
    };

    std::vector<GridColumn> columns{
        rowNumber,
        {u(t::colNo), "CODE", "99", true, {}, {}, number},
        {u(t::colCustomer), "SAHO"},
        {u(t::colSite), "HYUN"},
        {u(t::colMixCode), "BCODE", "9-999"},
        {u(t::colMix), "TYPE", plant_.number == 1 ? "99-999-99XXX" : "99-999-99"},
        {u(t::colVolume), "LUBE", "99.99", true},
        {u(t::colPrintVolume), "S_LUBE", "99.99", true},
        {u(t::colTruck), "CNO", "9999", true, {}, {}, truck},
        {u(t::colDriver), "NAME"},
        {u(t::colTime), "TIME", {}, true, timeText, {}, time},
        // The digit comes by key (confirmKey), never through an editor.
        {u(t::colConfirm), "BNO", "9", true},
    };
    // A rebuild destroys the previous model in the next assignment, so the view has to let go of
    // it first.
    view_->setModel(nullptr);
    model_ = std::make_unique<WorkAreaModel>(workspace_.area(plant_.queueArea), std::move(columns), &errors_);
    // Row 4 is there for the mortar row of row 3; it is shown only while that row is worked on.
    model_->setRecordRange(1, 4);
    view_->setModel(model_.get());
    for (int c = 0; c < C::ColumnCount; ++c)
        view_->setColumnWidth(c, widths[c]);
    // Setting a model gives the view a new selection model, so this connection is made again on
    // each build and only after setModel.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &QueueView::currentChanged);
    showFourthRow();
}

void QueueView::release()
{
    // The pointer is null when the view was destroyed first. Otherwise the view drops the model
    // before the model is destroyed.
    if (view_)
        view_->setModel(nullptr);
    model_.reset();
}

void QueueView::reload()
{
    if (!model_)
        return;
    model_->reload();
    showFourthRow();
    view_->viewport()->update();
}

void QueueView::refresh()
{
    if (!model_)
        return;
    model_->refresh();
    showFourthRow();
}

void QueueView::colour(bool selected)
{
    QPalette palette = view_->palette();
    const QColor c = selected ? selectedQueueColour : otherQueueColour;
    palette.setColor(QPalette::Base, c);
    palette.setColor(QPalette::Window, c);
    view_->setPalette(palette);
    // Whether the fourth row shows depends on the plant selection too, so it is checked along with
    // the colour.
    showFourthRow();
}

int QueueView::currentRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? rowAt(current.row()) : 0;
}

void QueueView::focusCell(int row, int column)
{
    if (!model_)
        return;
    // A record outside the model's range changes neither the focus nor the current cell.
    const int at = model_->rowOf(static_cast<std::uint32_t>(row));
    if (at < 0)
        return;
    view_->setFocus(Qt::OtherFocusReason);
    view_->setCurrentIndex(model_->index(at, column));
}

void QueueView::editNumber(int row, int code)
{
    focusCell(row, C::No);
    // focusCell may have left another cell current, so the column is checked before the code is
    // typed in.
    const QModelIndex index = view_->currentIndex();
    if (!index.isValid() || index.column() != C::No)
        return;
    view_->edit(index);
    if (auto* line = qobject_cast<QLineEdit*>(view_->indexWidget(index))) {
        // setText clears the modified flag, so the flag is set after it. With the whole text
        // selected, the next typed digit replaces the code.
        line->setText(QString::number(code));
        line->setModified(true);
        line->selectAll();
    }
}

void QueueView::takeNumber(int row, int number)
{
    // No order has the number 0: a number cell left empty takes nothing.
    if (number == 0)
        return;
    // takeTypedOrderNumber gets only the number, so the plant and row must be in the shared state
    // before the call.
    selectPlant(state_, plant_.number);
    state_.*plant_.currentRow = row;
    queue_.takeTypedOrderNumber(number);
}

void QueueView::left(int row, int column)
{
    if (column == C::No) {
        // Without a commit from the editor the stored CODE is taken: passing through a row with
        // CODE 12 takes 12, while a row with CODE 0 takes nothing.
        if (!numberTaken_)
            takeNumber(row, static_cast<int>(std::lround(queue_.row(plant_, row).number("CODE"))));
    } else if (column == C::Truck && queue_.isLocked(plant_, row)) {
        queue_.takeTruck(plant_, row, QString()); // says the ticket is issued, nothing else
    }
}

void QueueView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!model_)
        return;
    errors_.runStep(QStringLiteral("Grid%1 cell").arg(plant_.number == 1 ? 1 : 5), [&] {
        // The old cell is finished first, because its work may itself set the selected plant and
        // row, which the new cell then sets to its own.
        if (previous.isValid() && (previous.row() != current.row() || previous.column() != current.column()))
            left(rowAt(previous.row()), previous.column());
        // The flag covers a single move, so it is cleared only after left() has looked at it.
        numberTaken_ = false;
        if (!current.isValid())
            return;
        const int row = rowAt(current.row());
        if (const auto column = queueColumn(current.column())) {
            queue_.focusCell(plant_, row, *column);
            if (*column == QueueColumn::Number && screen_.numberFocused)
                screen_.numberFocused(plant_.number);
        } else {
            // No queue call is made for these columns, so the selection is recorded here.
            selectPlant(state_, plant_.number);
            state_.*plant_.currentRow = row;
        }
        screen_.selected();
        showFourthRow();
        model_->restyle();
    });
}

void QueueView::showFourthRow()
{
    if (!model_ || model_->rowCount() < 4)
        return;
    // Current rows count from 1 and model rows from 0, so current row 3 and model record 2 are the
    // same row.
    const bool show = state_.*plant_.currentRow == 3 && plant_.isSelected(state_) &&
                      LoadingQueue::hasMortarMark(model_->record(2).view());
    // One value says hidden and the other shown, so when they differ the row is already as wanted:
    // hidden true with show false needs no work.
    if (view_->isRowHidden(3) != show)
        return;
    view_->setRowHidden(3, !show);
    QRect r = view_->geometry();
    // The view is 90 pixels high with three rows and 110 with the fourth; raised, it lies over
    // sibling widgets that the extra height reaches.
    r.setHeight(threeRowsHeight + (show ? rowHeight : 0));
    view_->setGeometry(r);
    view_->raise();
}

bool QueueView::eventFilter(QObject* watched, QEvent* event)
{
    // A double click in the number column deletes the row.
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick && model_) {
        const QModelIndex index = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Double clicks in the other columns go on to the view.
        if (!index.isValid() || index.column() != C::No)
            return false;
        errors_.runStep(QStringLiteral("Grid%1 double click").arg(plant_.number == 1 ? 1 : 5), [&] {
            selectPlant(state_, plant_.number);
            state_.*plant_.currentRow = rowAt(index.row());
            queue_.deleteRow();
        });
        return true;
    }
    if (watched != view_ || event->type() != QEvent::KeyPress || !model_)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return false;
    // A command key is used up here; for another key keyCheck's false lets the view have it, and
    // typing a digit can open the editor.
    if (current.column() == C::No)
        return screen_.keyCheck(QStringLiteral("입력"), key);
    // Apart from the cursor keys, each key pressed here goes to the queue and is used up, whether
    // or not the queue accepts it.
    if (current.column() == C::Confirm && !movesTheCursor(key)) {
        const int row = rowAt(current.row());
        errors_.runStep(QStringLiteral("Grid%1 확인").arg(plant_.number == 1 ? 1 : 5),
                        [&] { queue_.confirmKey(plant_, row, key); });
        return true;
    }
    return false;
}

} // namespace mixyard

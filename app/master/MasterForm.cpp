/*
 * Shows one master table in a grid window laid out from the form's traits, and turns keys, clicks
 * and focus changes into calls on session_, which does the table work. load binds the grid, opens
 * the session and installs an application-wide event filter; from then on eventFilter, gridKey and
 * the grid's signals drive the form until unload, which runs its clean-up once. After a change to
 * the rows the usual order is reload, then setCurrentRecord, because a reload can move or drop
 * rows. The shared ProgramState carries the mode (isediting) and the current record (now_recno),
 * which the row colours and the pick depend on.
 */
#include "MasterForm.h"

#include "CodeAllocation.h"
#include "program/ErrorHandler.h"
#include "MasterTexts.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "grid/GridEditorDelegate.h"
#include "grid/GridView.h"
#include "grid/WorkAreaModel.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mixyard {
namespace {

const QColor pickRow(40, 148, 255);
const QColor currentRow(240, 208, 48);
const QColor codeColumn(192, 220, 192);
const QColor plainColumn(255, 255, 255);
const QColor editedCell(128, 255, 128);
const QColor sortedHeader(255, 0, 0);
const QColor otherHeader(0, 0, 0);
const QColor highlighted(255, 255, 0);
const QColor text(0, 0, 0);

// A form's mask with dashes becomes an input mask of optional digits ("9-999" -> "0-000", the
// dash in its place); one of digits only becomes a check on what may be typed, so that a code
// stored right-aligned keeps its leading blanks.
void applyMask(QLineEdit& box, const QString& mask, const QString& alsoAllowed)
{
    if (mask.isEmpty())
        return;
    if (mask.contains(QLatin1Char('-'))) {
        QString qtMask = mask;
        // In a Qt mask 9 demands a digit and 0 merely permits one, so a partly filled code is
        // still accepted.
        qtMask.replace(QLatin1Char('9'), QLatin1Char('0'));
        // The part after the semicolon is the character shown for an empty place, here a blank:
        // "9-999" ends up as "0-000; ".
        box.setInputMask(qtMask + QStringLiteral("; "));
        return;
    }
    const QString chars = QStringLiteral("0-9 ") + QRegularExpression::escape(alsoAllowed);
    // A mask "9999" with nothing else allowed gives [0-9 ]{0,4}. The box owns the validator, so
    // both go together.
    box.setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[%1]{0,%2}").arg(chars).arg(mask.size())), &box));
}

// What a box holds: with an input mask, the text as shown (the dashes and blanks in their
// places); a masked box in which no digit was typed holds nothing.
QString boxText(const QLineEdit& box)
{
    if (box.inputMask().isEmpty())
        return box.text();
    // text() would drop the blanks of a masked box and shift the characters; displayText() keeps
    // each in its place. With "0-000" an untouched box shows only the dash and blanks, so the loop
    // finds no digit and the result is empty.
    const QString shown = box.displayText();
    for (const QChar c : shown) {
        if (c.isDigit())
            return shown;
    }
    return {};
}

} // namespace

// The editors of the grid cells: the column's mask, light green while being edited.
class MasterCellDelegate : public GridEditorDelegate {
public:
    MasterCellDelegate(const MasterFormTraits& traits, QObject* parent) : GridEditorDelegate(parent), traits_(traits) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // The column of deletion marks comes after the last entry of the traits and has no mask to
        // look up.
        if (index.column() < static_cast<int>(traits_.columns.size())) {
            const ColumnTraits& c = traits_.columns[static_cast<std::size_t>(index.column())];
            applyMask(*editor, c.inputMask, c.alsoAllowed);
        }
        limit(*editor, index);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, editedCell);
        palette.setColor(QPalette::Text, text);
        editor->setPalette(palette);
        editor->setAutoFillBackground(true);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (!box) {
            GridEditorDelegate::setModelData(editor, model, index);
            return;
        }
        if (edited(box))
            model->setData(index, boxText(*box), Qt::EditRole);
    }

    // Ends the editing of `editor`, storing what it holds or dropping it.
    void finish(QWidget* editor, bool store)
    {
        // The commit has to come first: the view answers it by calling setModelData with the
        // editor, which closeEditor then takes away.
        if (store)
            emit commitData(editor);
        emit closeEditor(editor, store ? QAbstractItemDelegate::SubmitModelCache : QAbstractItemDelegate::RevertModelCache);
    }

private:
    const MasterFormTraits& traits_;
};

MasterForm::MasterForm(MasterKind kind, ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                       MessageService& messages)
    : QWidget(nullptr), session_(kind, state, workspace, messages), state_(state), workspace_(workspace),
      errors_(errors), messages_(messages)
{
    const MasterFormTraits& t = traits();
    setObjectName(t.formName);
    // An accepted close also deletes the form, so nothing may use it after unload has closed it.
    setAttribute(Qt::WA_DeleteOnClose);
    // With CustomizeWindowHint the title bar carries only the buttons asked for here, so there is
    // no close button on it.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.maximisable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(t.caption);
    buildControls();
}

MasterForm::~MasterForm()
{
    // Covers a form destroyed without having been unloaded, for instance by its owner: the
    // clean-up still runs, but without closing or deleting an object already being destroyed.
    if (loaded_ && !unloading_)
        unload(true);
    qApp->removeEventFilter(this);
    // The window is taken down after this: its focus changes are no longer this form's.
    disconnect(qApp, nullptr, this, nullptr);
}

bool MasterForm::run(const char* statement, const std::function<void()>& step)
{
    // Results of a step come back through captured variables. Callers give these a starting value
    // such as 0 or false, which stands when the step ends before setting them.
    return errors_.runStep(QString::fromLatin1(statement), step);
}

// Creates the controls only; the grid has no model until bindGrid, which is why several methods
// test model_ first.
void MasterForm::buildControls()
{
    const MasterFormTraits& t = traits();
    auto* layout = new QVBoxLayout(this);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setAlignment(Qt::AlignCenter);
    QFont big = title_->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title_->setFont(big);
    layout->addWidget(title_);

    if (!t.searchBoxes.empty()) {
        auto* row = new QHBoxLayout;
        for (const SearchBoxTraits& s : t.searchBoxes) {
            auto* label = new QLabel(s.label, this);
            auto* box = new QLineEdit(this);
            box->setObjectName(s.objectName);
            box->setToolTip(s.toolTip);
            applyMask(*box, s.inputMask, {});
            label->setBuddy(box);
            row->addWidget(label);
            row->addWidget(box, 1);
            if (!s.keyMark.isEmpty())
                row->addWidget(new QLabel(s.keyMark, this));
            // The same index serves searchBoxes_, typedInto_ and the traits' searchBoxes, so the
            // three must stay in the same order.
            const int which = static_cast<int>(searchBoxes_.size());
            searchBoxes_.push_back(box);
            // Only a box the operator typed into searches when it loses the focus: passing
            // through an untouched box on the way to the grid must not move the grid.
            connect(box, &QLineEdit::textEdited, this,
                    [this, which] { typedInto_[static_cast<std::size_t>(which)] = true; });
            connect(box, &QLineEdit::returnPressed, this, [this, which] { searchBoxDone(which); });
        }
        typedInto_.assign(searchBoxes_.size(), false);
        layout->addLayout(row);
    }

    grid_ = new GridView(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setToolTip(QString::fromUtf8(mastertexts::gridToolTip));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::SelectedClicked);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // A view does not take ownership of its delegate, so the form is made its parent.
    delegate_ = new MasterCellDelegate(t, this);
    grid_->setItemDelegate(delegate_);
    layout->addWidget(grid_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    exit_ = new QToolButton(this);
    exit_->setObjectName(QStringLiteral("exit"));
    exit_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit_->setIconSize(QSize(32, 32));
    exit_->setToolTip(t.exitToolTip);
    // gridKey gives this button the focus before clicking it.
    exit_->setFocusPolicy(Qt::StrongFocus);
    connect(exit_, &QToolButton::clicked, this, &MasterForm::pressExit);
    bottom->addWidget(exit_);
    layout->addLayout(bottom);

    // One name column and two others give 60 + 240 + 80 + 80 = 460 pixels; two narrow columns give
    // 220, which is raised to 380.
    int width = 60;
    for (const ColumnTraits& c : t.columns)
        width += c.field == t.nameField || c.field == QLatin1String("HONH") ? 240 : 80;
    resize(std::max(width, 380), 520);
}

void MasterForm::bindGrid()
{
    const MasterFormTraits& t = traits();
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const ColumnTraits& c = t.columns[i];
        GridColumn g{c.header, c.field};
        g.editable = state_.isediting;
        if (i == 0)
            g.toolTip = QString::fromUtf8(mastertexts::codeCellToolTip);
        const int column = static_cast<int>(i);
        // The style is worked out from the form's present state whenever it is asked for, so a
        // change of mode or current row needs a restyle and no new columns.
        g.style = [this, column, recoloured = c.recoloured](const dbf::RecordView& r) {
            CellStyle s;
            s.foreground = text;
            // This flag follows gridColor, not state_.isediting directly: insertRow on a Plain
            // form switches to editing without calling gridColor, and the row colours stay as they
            // were.
            if (!colouredForEditing_) {
                // Pick mode: every row blue, the current row amber.
                s.background = static_cast<int>(r.recno()) == state_.now_recno ? currentRow : pickRow;
            } else if (recoloured) {
                s.background = column == 0 ? codeColumn : plainColumn;
            }
            // Only the first two columns take part. Clicking header 0 makes column 0 yellow and
            // bold and column 1 white; clicking header 2 makes both white. In pick mode the
            // current row keeps its amber.
            if (highlightedColumn_ >= 0 && column < 2) {
                const bool clicked = column == highlightedColumn_;
                if (colouredForEditing_ || static_cast<int>(r.recno()) != state_.now_recno)
                    s.background = clicked ? highlighted : plainColumn;
                s.bold = clicked;
            }
            return s;
        };
        columns.push_back(std::move(g));
    }
    if (t.deletedRowView) {
        // Appended last so that the indexes of the data columns stay equal to their indexes in the
        // traits; many loops here rely on that.
        GridColumn mark{QString(), QString()};
        mark.text = [](const dbf::RecordView& r) { return r.deleted() ? QStringLiteral("●") : QString(); };
        columns.push_back(std::move(mark));
        markColumn_ = static_cast<int>(columns.size()) - 1;
    }

    model_ = std::make_unique<WorkAreaModel>(session_.area(), std::move(columns), &errors_);
    grid_->setModel(model_.get());
    for (int i = 0; i < static_cast<int>(t.columns.size()); ++i) {
        const ColumnTraits& c = t.columns[static_cast<std::size_t>(i)];
        grid_->setColumnWidth(i, c.field == t.nameField || c.field == QLatin1String("HONH") ? 220 : 70);
    }
    if (markColumn_ >= 0) {
        // Moves the marks to the left edge on screen only. The model index is unchanged, so
        // markColumn_ still matches index.column().
        grid_->horizontalHeader()->moveSection(markColumn_, 0);
        grid_->setColumnWidth(markColumn_, 22);
        showMarkColumn();
    }
    // Connected after setModel, because setting a model gives the view a new selection model and a
    // connection to the earlier one would be lost.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &MasterForm::currentChanged);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &MasterForm::headerClicked);
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == markColumn_ && markColumn_ >= 0) {
            const std::uint32_t recno = model_->recnoAt(index.row());
            run("toggleMark", [&] { session_.toggleMark(recno); });
            reload();
        }
    });
    if (t.kind == MasterKind::Cements) {
        connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
            if (index.column() != 0)
                return;
            const std::uint32_t recno = model_->recnoAt(index.row());
            // Null when there is no calling form or when it does not implement PickReceiver.
            PickReceiver* caller = dynamic_cast<PickReceiver*>(state_.form_chk.data());
            run("cementDoubleClick", [&] { session_.cementDoubleClick(recno, caller); });
            unload();
        });
    }
    if (t.rightClickAppends) {
        grid_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            if (!grid_->indexAt(at).isValid())
                return;
            // Remembered before the reload, which may lose the current cell. If the append fails,
            // recno stays 0 and setCurrentRecord clears the selection.
            const int column = currentColumn();
            std::uint32_t recno = 0;
            run("appendBlank", [&] { recno = session_.appendBlank(); });
            reload();
            setCurrentRecord(recno, column < 0 ? 0 : column);
        });
    }
}

void MasterForm::load()
{
    // The calling form stays disabled while this one is open; unload enables it again.
    caller_ = state_.form_chk;
    if (caller_)
        caller_->setEnabled(false);
    state_.ed_name = this;
    // Set before the first step that can fail, so that unload, or the destructor, also cleans up
    // after a half-finished load.
    loaded_ = true;

    if (!run("bindGrid", [&] { bindGrid(); })) {
        unload();
        return;
    }
    gridColor();
    retitle();

    std::uint32_t found = 0;
    run("open", [&] { found = session_.open(); });
    reload();
    setCurrentRecord(found, 0);

    // Shared tables are re-read now and then: another workstation may change them.
    refresh_ = new QTimer(this);
    refresh_->setInterval(rules::refreshIntervalMs);
    connect(refresh_, &QTimer::timeout, this, &MasterForm::refreshShared);
    refresh_->start();

    // Installed on the application because keys go first to the cell editor or the box with the
    // focus, not to the form.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &MasterForm::focusChanged);
    show();
    raise();
    activateWindow();
    grid_->setFocus(Qt::OtherFocusReason);
}

void MasterForm::refreshShared()
{
    // A code check may be waiting for an answer while timers go on firing; refreshing then could
    // change the rows under it.
    if (checkingCode_ || unloading_ || !model_)
        return;
    run("refresh", [&] { model_->refresh(); });
    showCurrent();
}

QLineEdit* MasterForm::searchBox(const QString& objectName) const
{
    for (QLineEdit* box : searchBoxes_) {
        if (box->objectName() == objectName)
            return box;
    }
    return nullptr;
}

std::uint32_t MasterForm::currentRecno() const
{
    // Record number 0 stands for "no row" throughout the form.
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() && model_ ? model_->recnoAt(current.row()) : 0;
}

int MasterForm::currentColumn() const
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.column() : -1;
}

QLineEdit* MasterForm::openEditor() const
{
    // The cell editor is recognised by having the keyboard focus inside the grid. The search boxes
    // are line edits too, but lie outside it.
    QWidget* focus = QApplication::focusWidget();
    auto* box = qobject_cast<QLineEdit*>(focus);
    return box && grid_->isAncestorOf(box) ? box : nullptr;
}

bool MasterForm::inGrid(const QWidget* widget) const
{
    return widget && (widget == grid_ || grid_->isAncestorOf(widget));
}

void MasterForm::reload()
{
    if (!model_)
        return;
    run("reload", [&] { model_->reload(); });
    showCurrent();
}

void MasterForm::showCurrent()
{
    const std::uint32_t recno = currentRecno();
    // Set before the restyle, since the pick colours compare each row with now_recno.
    state_.now_recno = static_cast<int>(recno);
    if (recno != 0)
        run("goTo", [&] { session_.area().goTo(recno); });
    model_->restyle();
}

// Selects a record by its number, whatever row it is in now. A record that is 0 or not shown
// clears the current cell. The model must already exist.
void MasterForm::setCurrentRecord(std::uint32_t recno, int column)
{
    const int row = recno == 0 ? -1 : model_->rowOf(recno);
    if (row < 0) {
        grid_->setCurrentIndex(QModelIndex());
        state_.now_recno = 0;
    } else {
        const QModelIndex index = model_->index(row, column);
        grid_->setCurrentIndex(index);
        grid_->scrollTo(index);
        // Selecting a cell that is already current emits no signal, so now_recno is set here as
        // well as in currentChanged.
        state_.now_recno = static_cast<int>(recno);
    }
    model_->restyle();
}

// grid_color: the colours and read-only states of the current mode, and now_recno.
void MasterForm::gridColor()
{
    // The colours, the header highlight and the read-only states are reset together, so a
    // highlighted column does not survive a change of mode.
    colouredForEditing_ = state_.isediting;
    highlightedColumn_ = -1;
    applyEditability();
    // The current cell: amber in pick mode, light green in maintain mode.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Highlight, state_.isediting ? editedCell : currentRow);
    palette.setColor(QPalette::HighlightedText, text);
    grid_->setPalette(palette);
    if (model_) {
        state_.now_recno = static_cast<int>(currentRecno());
        model_->restyle();
    }
}

void MasterForm::retitle() { title_->setText(traits().title(state_.isediting)); }

void MasterForm::applyEditability()
{
    if (!model_)
        return;
    // Runs over the columns of the traits only, leaving the column of marks as it is.
    for (int i = 0; i < static_cast<int>(traits().columns.size()); ++i)
        model_->setColumnEditable(i, state_.isediting);
}

void MasterForm::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (previous.isValid() && previous.column() == 0 && current != previous) {
        // The record number is taken now because row numbers may have changed by the time the
        // queued check runs. It is queued because the check can reload the model, which must not
        // happen inside the view's own change of cell.
        const std::uint32_t left = model_->recnoAt(previous.row());
        QMetaObject::invokeMethod(this, [this, left] { leaveCodeCell(left); }, Qt::QueuedConnection);
    }
    const std::uint32_t recno = current.isValid() ? model_->recnoAt(current.row()) : 0;
    state_.now_recno = static_cast<int>(recno);
    if (recno != 0)
        run("goTo", [&] { session_.area().goTo(recno); });
    applyEditability();
    // In pick mode the code cell of the current row holds the focus.
    if (!state_.isediting && current.isValid() && current.column() != 0) {
        // The jump back to column 0 raises this signal once more, but then with column 0, so it
        // does not repeat. The row is tested again later because rows may have gone in the
        // meantime.
        const int row = current.row();
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                if (row < model_->rowCount())
                    grid_->setCurrentIndex(model_->index(row, 0));
            },
            Qt::QueuedConnection);
    }
    model_->restyle();
}

void MasterForm::focusChanged(QWidget* old, QWidget* now)
{
    // The code cell loses the focus to another control of the form.
    if (!inGrid(old) || inGrid(now) || !now || !isAncestorOf(now) || currentColumn() != 0)
        return;
    leaveCodeCell(currentRecno());
}

void MasterForm::leaveCodeCell(std::uint32_t recno)
{
    if (checkingCode_ || unloading_ || recno == 0)
        return;
    // A message shown during the check can move the focus and bring control back here; the flag
    // keeps a second check from starting inside the first.
    checkingCode_ = true;
    bool changed = false;
    run("leaveCodeCell", [&] { changed = session_.leaveCodeCell(recno); });
    checkingCode_ = false;
    if (changed)
        reload();
}

void MasterForm::headerClicked(int column)
{
    // Sorting changes the row numbers, so the record is remembered and selected again at its new
    // row.
    const std::uint32_t recno = currentRecno();
    const int at = currentColumn();
    bool sorted = false;
    run("sortBy", [&] { sorted = session_.sortBy(column); });
    if (!sorted)
        return;
    const QString& tag = traits().columns[static_cast<std::size_t>(column)].sortTag;
    for (int i = 0; i < static_cast<int>(traits().columns.size()); ++i) {
        // The header of the sorted order turns red and the others black. Columns sharing one tag
        // are coloured alike, and those without a tag keep their style.
        const QString& other = traits().columns[static_cast<std::size_t>(i)].sortTag;
        if (!other.isEmpty())
            model_->setHeaderStyle(i, {.background = {}, .foreground = other == tag ? sortedHeader : otherHeader,
                                       .bold = {}});
    }
    if (traits().headerHighlightsColumn)
        highlightedColumn_ = column;
    reload();
    setCurrentRecord(recno, at < 0 ? 0 : at);
}

void MasterForm::searchBoxDone(int which)
{
    if (traits().searchBoxes[static_cast<std::size_t>(which)].trigger == SearchTrigger::Enter)
        search(which);
    else
        grid_->setFocus(Qt::TabFocusReason); // leaving the box searches
}

void MasterForm::search(int which)
{
    if (unloading_)
        return;
    // Cleared first: the focus leaves the box at the end of this method, and with the flag still
    // set eventFilter would queue the same search again.
    typedInto_[static_cast<std::size_t>(which)] = false;
    const SearchBoxTraits& box = traits().searchBoxes[static_cast<std::size_t>(which)];
    const QString typed = boxText(*searchBoxes_[static_cast<std::size_t>(which)]);
    std::uint32_t found = 0;
    run("search", [&] { found = session_.search(box, typed); });
    reload();
    setCurrentRecord(found, 0);
    grid_->setFocus(Qt::OtherFocusReason);
}

void MasterForm::focusSearchBox(int which)
{
    // With a single search box F4 asks for index 1 and nothing happens.
    if (which < static_cast<int>(searchBoxes_.size()))
        searchBoxes_[static_cast<std::size_t>(which)]->setFocus(Qt::ShortcutFocusReason);
}

bool MasterForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of the whole application. isAncestorOf holds only within one
    // window, so a dialog keeps its own Esc and Tab even when this form is its parent.
    if (!loaded_ || unloading_ || !widget || (widget != this && !isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            escape();
            return true;
        }
        // The form gets the key before the cell editor does; a false from gridKey lets it go on to
        // the editor or the grid.
        if (inGrid(widget) && gridKey(key->key()))
            return true;
        // Tab out of a search box goes where Enter goes: to the grid, at the row Enter finds.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            for (std::size_t i = 0; i < searchBoxes_.size(); ++i) {
                if (watched == searchBoxes_[i]) {
                    searchBoxDone(static_cast<int>(i));
                    return true;
                }
            }
        }
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup, such as the context menu, is not leaving the box
        // and must not search.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        for (std::size_t i = 0; i < searchBoxes_.size(); ++i) {
            if (watched == searchBoxes_[i] && traits().searchBoxes[i].trigger == SearchTrigger::LeavingBox &&
                typedInto_[i])
                QMetaObject::invokeMethod(this, [this, i] { search(static_cast<int>(i)); }, Qt::QueuedConnection);
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == title_ && traits().deletedRowView) {
            toggleDeletedRows();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool MasterForm::gridKey(int key)
{
    const MasterFormTraits& t = traits();
    // Without a current cell the keys act as in column 0, so Insert also works in an empty grid.
    const int column = currentColumn() < 0 ? 0 : currentColumn();
    if (column >= static_cast<int>(t.columns.size()) || t.columns[static_cast<std::size_t>(column)].keyColumn == 0)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!state_.isediting) {
            // Taking the focus out of the grid first makes focusChanged check the code cell
            // directly, before the click picks the row.
            exit_->setFocus(Qt::OtherFocusReason);
            exit_->click();
            return true;
        }
        // False leaves Enter to the editor: outside the code column, on forms without a code
        // scheme, and when allocateCode finds nothing to do.
        return column == 0 && t.codeScheme != CodeScheme::None && allocateCode();
    case Qt::Key_F2:
        toggleMode();
        return true;
    case Qt::Key_Insert:
        insertRow();
        return true;
    case Qt::Key_F3:
    case Qt::Key_F4:
        if (t.keys == KeyHandling::Plain)
            return false;
        focusSearchBox(key == Qt::Key_F3 ? 0 : 1);
        return true;
    case Qt::Key_Delete:
        deleteRow();
        return true;
    default:
        return false;
    }
}

void MasterForm::toggleMode()
{
    // An open edit belongs to the mode being left, so it is stored before the mode changes.
    if (QLineEdit* editor = openEditor())
        delegate_->finish(editor, true);
    session_.setEditing(!state_.isediting);
    gridColor();
    if (traits().keys == KeyHandling::Shared)
        retitle();
}

void MasterForm::insertRow()
{
    const MasterFormTraits& t = traits();
    if (QLineEdit* editor = openEditor())
        delegate_->finish(editor, true);
    session_.setEditing(true);
    int column = currentColumn() < 0 ? 0 : currentColumn();
    // Plain forms keep their colours here, but applyEditability below still makes their cells
    // editable.
    if (t.keys != KeyHandling::Plain)
        gridColor();
    if (t.keys == KeyHandling::Shared) {
        column = 1; // the name cell (on the mix design form the aggregate size)
        retitle();
    }
    applyEditability();
    std::uint32_t recno = 0;
    run("appendBlank", [&] { recno = session_.appendBlank(); });
    reload();
    setCurrentRecord(recno, column);
}

void MasterForm::deleteRow()
{
    // Dropped, not stored, since the row may be about to go; the typed text is lost even if the
    // deletion is then declined.
    if (QLineEdit* editor = openEditor())
        delegate_->finish(editor, false);
    const std::uint32_t recno = currentRecno();
    const int row = grid_->currentIndex().row();
    const int column = currentColumn() < 0 ? 0 : currentColumn();
    bool deleted = false;
    run("delete", [&] { deleted = session_.askDelete(recno); });
    if (!deleted)
        return;
    reload();
    const int rows = model_->rowCount();
    if (model_->rowOf(recno) >= 0)
        setCurrentRecord(recno, column); // still shown: the deleted rows are on view
    else
        setCurrentRecord(rows == 0 ? 0 : model_->recnoAt(std::min(row, rows - 1)), column);
}

bool MasterForm::allocateCode()
{
    QLineEdit* editor = openEditor();
    const std::uint32_t recno = currentRecno();
    // While the cell is being edited the typed text counts, since the model still holds the old
    // value.
    const QString cell =
        editor ? boxText(*editor) : (recno == 0 ? QString() : model_->data(grid_->currentIndex()).toString());
    CodeAllocation codes(session_.area(), traits());
    if (!codes.applies(cell))
        return false; // a whole code: Enter stores it as typed
    if (editor)
        delegate_->finish(editor, false);
    if (recno == 0)
        return true;
    run("code allocation", [&] { codes.assign(recno, cell, messages_); });
    reload();
    setCurrentRecord(recno, 0);
    return true;
}

void MasterForm::pressExit()
{
    if (unloading_)
        return;
    PickReceiver* caller = dynamic_cast<PickReceiver*>(state_.form_chk.data());
    // Clamped before the conversion, as a negative number would turn into a huge record number.
    const std::uint32_t recno = static_cast<std::uint32_t>(std::max(0, state_.now_recno));
    // A failed pick leaves the form open, so the operator can try again or leave with Esc.
    if (!run("pick", [&] { session_.pick(recno, caller); }))
        return;
    unload();
}

void MasterForm::escape()
{
    if (QLineEdit* editor = openEditor())
        delegate_->finish(editor, false);
    // True means the form is to close. If the step fails the value stays false and the form
    // remains open.
    bool found = false;
    run("escape", [&] { found = session_.escape(); });
    if (found)
        unload();
    else
        applyEditability(); // the customer form has left maintain mode
}

void MasterForm::toggleDeletedRows()
{
    run("toggleDeletedRows", [&] { session_.toggleDeletedRows(); });
    // The model still holds the old rows until the reload, so this is the record selected before
    // the switch. If it was a deleted row that is now hidden, the selection is cleared.
    const std::uint32_t recno = currentRecno();
    reload();
    showMarkColumn();
    setCurrentRecord(recno, currentColumn() < 0 ? 0 : currentColumn());
}

void MasterForm::showMarkColumn()
{
    if (markColumn_ >= 0)
        grid_->setColumnHidden(markColumn_, !workspace_.showDeleted());
}

void MasterForm::unload(bool destroying)
{
    if (unloading_)
        return;
    // Set before anything else, because the steps below can move the focus or run queued calls,
    // and the other handlers test this flag to stay out.
    unloading_ = true;
    qApp->removeEventFilter(this);
    disconnect(qApp, &QApplication::focusChanged, this, &MasterForm::focusChanged);
    // There is no timer yet when load gave up after a failed bindGrid.
    if (refresh_)
        refresh_->stop();
    // Stored before the blank codes are removed, so that a code just typed is in its row by then.
    if (QLineEdit* editor = openEditor())
        delegate_->finish(editor, true);
    // Each step runs on its own and its result is not tested, so a failure reported by one does
    // not keep the next from being tried or the caller from being enabled again.
    run("endMaintenance", [&] { session_.endMaintenance(); });
    run("deleteBlankCodes", [&] { session_.deleteBlankCodes(); });
    run("eraseMarker", [&] { session_.eraseMarker(); });
    if (caller_)
        caller_->setEnabled(true);
    // Another form may have entered itself here since, and its entry must stay.
    if (state_.ed_name == this)
        state_.ed_name = nullptr;
    emit unloaded();
    if (destroying)
        return;
    // For a visible form close() passes closeEvent, since unloading_ is set, and WA_DeleteOnClose
    // deletes the object. One that was never shown is deleted through the event loop instead.
    if (isVisible())
        close();
    else
        deleteLater();
}

// Refusing every close that does not come from unload ensures that the clean-up there has run
// before the window goes.
void MasterForm::closeEvent(QCloseEvent* event)
{
    // Not from the title bar: only the exit button, Enter and Esc close the form.
    if (!unloading_)
        event->ignore();
    else
        event->accept();
}

} // namespace mixyard

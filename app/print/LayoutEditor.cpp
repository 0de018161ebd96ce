/*
 * Builds the layout editing window and keeps its parts in step with one layout object. Adding,
 * copying, deleting and setting band heights go through editing_, while page settings, moves,
 * properties and picked names are written to the layout first and then reported with
 * editing_.changed(). After a change to the items, relayout() refreshes the selection, the
 * property panel, the height boxes and the picker from the layout. Edits end in markModified(),
 * whose flag closeEvent() reads to decide whether to ask about saving.
 */
#include "LayoutEditor.h"

#include "ItemProperties.h"
#include "LayoutPageView.h"
#include "LayoutPrinter.h"
#include "program/MessageService.h"
#include "LayoutFormat.h"
#include "PlantIdentity.h"
#include "PrintTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mixyard::print {

namespace t = texts::print;

// Members are initialised in the order the header declares them: store_ and name_ stand before
// layout_, so the load uses the members and not the parameters already moved from. editing_ comes
// after layout_, as it copies the loaded layout for its starting state.
LayoutEditor::LayoutEditor(LayoutStore store, QString layoutName, PrintData current, MessageService& messages,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), store_(std::move(store)), name_(std::move(layoutName)), layout_(store_.load(name_)),
      current_(printedData(store_, std::move(current))), messages_(messages), editing_(layout_)
{
    setObjectName(QStringLiteral("layoutEditor"));
    setWindowTitle(QString::fromUtf8(t::editorTitle).arg(name_));

    page_ = new LayoutPageView(layout_, current_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(page_);
    scroll->setAlignment(Qt::AlignCenter);
    properties_ = new ItemProperties(this);

    auto* save = new QPushButton(QString::fromUtf8(t::editorSave), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* close = new QPushButton(QString::fromUtf8(t::editorClose), this);
    close->setObjectName(QStringLiteral("closeButton"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("editorStatus"));

    // Adding, copying, deleting, undoing: one row over the page.
    auto* tools = new QHBoxLayout;
    auto* kinds = new QComboBox(this);
    kinds->setObjectName(QStringLiteral("addKind"));
    const std::pair<ItemKind, const char*> kindTexts[] = {
        {ItemKind::Text, t::kindText},         {ItemKind::Field, t::kindField},       {ItemKind::Value, t::kindValue},
        {ItemKind::Setting, t::kindSetting},   {ItemKind::Identity, t::kindIdentity}, {ItemKind::Line, t::kindLine},
        {ItemKind::Box, t::kindBox},           {ItemKind::Approval, t::kindApproval}, {ItemKind::Chart, t::kindChart},
    };
    // The kind travels as the entry's data, so the Add button gets the enum value back whatever
    // the order or wording of the entries.
    for (const auto& [kind, text] : kindTexts)
        kinds->addItem(QString::fromUtf8(text), static_cast<int>(kind));
    tools->addWidget(kinds);
    const auto tool = [&](const char* name, const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        tools->addWidget(b);
    };
    tool("addButton", t::editorAdd, [this, kinds] { addItem(static_cast<ItemKind>(kinds->currentData().toInt())); });
    tool("copyButton", t::editorCopy, [this] { copySelected(); });
    tool("deleteButton", t::editorDelete, [this] { deleteSelected(); });
    tool("undoButton", t::editorUndo, [this] { undo(); });
    tool("redoButton", t::editorRedo, [this] { redo(); });
    tools->addStretch();

    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("fieldPicker"));
    // activated fires only on a choice by the operator, so fillPicker() can clear and refill the
    // list without calling pick().
    connect(picker_, &QComboBox::activated, this, [this](int i) { pick(picker_->itemText(i)); });
    auto* bands = new QFormLayout;
    bands->addRow(QString::fromUtf8(t::editorPick), picker_);
    auto* size = new QComboBox(this);
    size->setObjectName(QStringLiteral("pageSize"));
    size->addItems({QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"),
                    QStringLiteral("Letter")});
    if (size->findText(layout_.page.size) < 0)
        size->addItem(layout_.page.size); // a custom page keeps its own size
    // Set before the signal is connected, so showing the loaded size does not count as a change.
    size->setCurrentText(layout_.page.size);
    connect(size, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        layout_.page.size = name;
        pageChanged();
    });
    auto* landscape = new QCheckBox(QString::fromUtf8(t::editorLandscape), this);
    landscape->setObjectName(QStringLiteral("pageLandscape"));
    landscape->setChecked(layout_.page.landscape);
    connect(landscape, &QCheckBox::toggled, this, [this](bool on) {
        layout_.page.landscape = on;
        pageChanged();
    });
    bands->addRow(QString::fromUtf8(t::editorPageSize), size);
    bands->addRow(QString(), landscape);
    for (BandKind kind : allBands) {
        auto* height = new QDoubleSpinBox(this);
        height->setObjectName(bandName(kind) + QStringLiteral("Height"));
        // The range comes before the value, as the box would otherwise clamp to its default
        // maximum of 99.99. The upper limit matches the one readBand() accepts.
        height->setRange(0, 2000);
        height->setDecimals(1);
        // The box rounds to one decimal: a height of 12.34 shows as 12.3 while the layout keeps
        // 12.34, as nothing is connected yet to write it back.
        height->setValue(layout_.band(kind).height);
        connect(height, &QDoubleSpinBox::valueChanged, this, [this, kind](double mm) {
            if (refilling_)
                return;
            // The height set may be larger than the one typed: with the lowest item ending at 18
            // mm, typing 10 gives 18, and relayout() puts 18 back into the box.
            editing_.setBandHeight(kind, mm);
            relayout(page_->selection());
            markModified();
        });
        // Indexed by the enum's value, so the kinds must lie between 0 and 2 to fit the array of
        // three.
        heights_[static_cast<std::size_t>(kind)] = height;
        bands->addRow(QString::fromUtf8(t::editorBandHeight).arg(bandTitle(kind)), height);
    }

    auto* side = new QVBoxLayout;
    side->addLayout(bands);
    side->addWidget(properties_);
    side->addStretch();
    side->addWidget(status_);
    side->addWidget(save);
    side->addWidget(close);
    auto* pageSide = new QVBoxLayout;
    pageSide->addLayout(tools);
    pageSide->addWidget(scroll, 1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(pageSide, 1);
    main->addLayout(side);

    connect(page_, &LayoutPageView::selectionChanged, this, [this] {
        properties_->show(page_->selectedItem());
        fillPicker();
    });
    connect(page_, &LayoutPageView::itemChanged, this, [this] {
        properties_->refreshPosition();
        editing_.changed();
        markModified();
    });
    connect(properties_, &ItemProperties::changed, this, [this] {
        page_->update();
        editing_.changed();
        markModified();
    });
    fillPicker();
    connect(save, &QPushButton::clicked, this, &LayoutEditor::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(1100, 760);
}

LayoutEditor::~LayoutEditor() = default;

void LayoutEditor::markModified()
{
    // Undoing back to the saved state still counts as modified, since nothing compares the layout
    // with the file.
    modified_ = true;
    status_->clear();
}

void LayoutEditor::relayout(std::optional<ItemRef> select)
{
    // A reference that no longer fits its band is dropped: in a band of three items, index 3
    // selects nothing. pickableNames() looks the item up with at(), which would throw for it.
    if (select && (select->index < 0 ||
                   select->index >= static_cast<int>(layout_.band(select->band).items.size())))
        select.reset();
    // The panel may still hold a pointer to an item that the change has moved or destroyed, so it
    // lets go before the selection changes.
    properties_->show(nullptr);
    page_->select(select);
    properties_->show(page_->selectedItem());
    // setValue() emits valueChanged when the number differs. Without this flag, refilling the
    // boxes after an undo would call setBandHeight() and relayout() again from inside this one.
    refilling_ = true;
    for (BandKind kind : allBands)
        heights_[static_cast<std::size_t>(kind)]->setValue(layout_.band(kind).height);
    refilling_ = false;
    page_->updateGeometry();
    page_->update();
    fillPicker();
}

void LayoutEditor::pageChanged()
{
    editing_.changed();
    page_->updateGeometry();
    // The scroll area is not told to resize its widget, so the page is given its new size here.
    page_->resize(page_->sizeHint());
    page_->update();
    markModified();
}

void LayoutEditor::addItem(ItemKind kind)
{
    const BandKind band = page_->selection() ? page_->selection()->band : BandKind::Header;
    relayout(editing_.add(kind, band));
    markModified();
}

void LayoutEditor::copySelected()
{
    if (!page_->selection())
        return;
    relayout(editing_.copy(*page_->selection()));
    markModified();
}

void LayoutEditor::deleteSelected()
{
    if (!page_->selection())
        return;
    editing_.remove(*page_->selection());
    // The deleted item's index now belongs to the item after it, or to none, so no selection is
    // carried over.
    relayout(std::nullopt);
    markModified();
}

void LayoutEditor::undo()
{
    if (!editing_.canUndo())
        return;
    editing_.undo();
    relayout(std::nullopt);
    markModified();
}

void LayoutEditor::redo()
{
    if (!editing_.canRedo())
        return;
    editing_.redo();
    relayout(std::nullopt);
    markModified();
}

QStringList LayoutEditor::pickableNames() const
{
    const std::optional<ItemRef> ref = page_->selection();
    if (!ref)
        return {};
    const Item& item = layout_.band(ref->band).items.at(static_cast<std::size_t>(ref->index));
    QStringList names;
    switch (item.kind) {
    case ItemKind::Field:
        // Only the first record is asked for its field names; without records the list stays empty
        // and the picker is disabled.
        if (!current_.records.empty())
            names = current_.records.front().keys();
        break;
    case ItemKind::Setting:
        names = current_.settings.keys();
        break;
    case ItemKind::Value:
        return programValueNames();
    case ItemKind::Identity:
        return identityNames();
    case ItemKind::Chart:
        names = current_.charts.keys();
        if (names.isEmpty())
            names = {QStringLiteral("GRAPH1"), QStringLiteral("GRAPH2")};
        break;
    case ItemKind::Text:
    case ItemKind::Line:
    case ItemKind::Box:
    case ItemKind::Approval:
        break;
    }
    names.sort();
    return names;
}

void LayoutEditor::fillPicker()
{
    picker_->clear();
    picker_->addItems(pickableNames());
    picker_->setEnabled(picker_->count() > 0);
}

void LayoutEditor::pick(const QString& name)
{
    Item* item = page_->selectedItem();
    // The call is ignored unless the name is on the selected item's own list, so kinds with an
    // empty list, such as lines, stay untouched.
    if (!item || !pickableNames().contains(name))
        return;
    item->source = name;
    editing_.changed();
    properties_->show(item);
    page_->update();
    markModified();
}

void LayoutEditor::save()
{
    store_.save(name_, layout_);
    // Reached only when the store did not throw, so a save that throws leaves the changes marked
    // as unsaved.
    modified_ = false;
    status_->setText(QString::fromUtf8(t::editorSaved).arg(name_));
}

void LayoutEditor::closeEvent(QCloseEvent* event)
{
    // An unmodified layout closes without a question. Any answer but Yes closes without saving; no
    // answer keeps the window open.
    if (modified_ &&
        messages_.askYesNo(QString::fromUtf8(t::editorAskSaveTitle), QString::fromUtf8(t::editorAskSave),
                           MessageService::Icon::Question, MessageService::Button::Yes) == MessageService::Button::Yes)
        save();
    event->accept();
    emit finished();
}

} // namespace mixyard::print

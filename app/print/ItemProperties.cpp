/*
 * Shows the properties of one print item in a form and writes the user's edits straight back into
 * it. show() sets the item and fill() loads the controls; any edit then runs apply(), which stores
 * the whole form and emits changed(). The filling_ flag separates the two directions: while it is
 * set, apply() ignores the signals that loading the controls sets off. The item is held by plain
 * pointer, so it must outlive its stay here, until show() is given another item or null.
 */
#include "ItemProperties.h"

#include "LayoutFormat.h"
#include "PrintTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace mixyard::print {

namespace t = texts::print;

namespace {

QDoubleSpinBox* millimetres(const char* name, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The box clamps to this range and rounds to its decimals: 2500 is held as 2000, and 12.34 as
    // 12.3.
    box->setRange(0, 2000);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    return box;
}

// Returns the widget in its own type, so it can be created, named and stored in one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

ItemProperties::ItemProperties(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    kind_ = named(new QLabel(this), "propKind");
    id_ = named(new QLineEdit(this), "propId");
    source_ = named(new QLineEdit(this), "propSource");
    x_ = millimetres("propX", this);
    y_ = millimetres("propY", this);
    width_ = millimetres("propWidth", this);
    height_ = millimetres("propHeight", this);
    family_ = named(new QLineEdit(this), "propFont");
    size_ = named(new QDoubleSpinBox(this), "propSize");
    size_->setRange(1, 200);
    size_->setDecimals(1);
    bold_ = named(new QCheckBox(this), "propBold");
    align_ = named(new QComboBox(this), "propAlign");
    // The order must match the numeric values of Align, because fill() and apply() cast between
    // the index and the enum.
    align_->addItems(
        {QString::fromUtf8(t::alignLeft), QString::fromUtf8(t::alignCenter), QString::fromUtf8(t::alignRight)});
    decimals_ = named(new QSpinBox(this), "propDecimals");
    // -1 stands for decimals that are not set; 0 to 6 are stored as they are.
    decimals_->setRange(-1, 6);
    thousands_ = named(new QCheckBox(this), "propThousands");
    blankZero_ = named(new QCheckBox(this), "propBlankZero");
    date_ = named(new QLineEdit(this), "propDate");

    form->addRow(QString::fromUtf8(t::propKind), kind_);
    form->addRow(QString::fromUtf8(t::propId), id_);
    form->addRow(QString::fromUtf8(t::propSource), source_);
    form->addRow(QString::fromUtf8(t::propX), x_);
    form->addRow(QString::fromUtf8(t::propY), y_);
    form->addRow(QString::fromUtf8(t::propWidth), width_);
    form->addRow(QString::fromUtf8(t::propHeight), height_);
    form->addRow(QString::fromUtf8(t::propFont), family_);
    form->addRow(QString::fromUtf8(t::propSize), size_);
    form->addRow(QString::fromUtf8(t::propBold), bold_);
    form->addRow(QString::fromUtf8(t::propAlign), align_);
    form->addRow(QString::fromUtf8(t::propDecimals), decimals_);
    form->addRow(QString::fromUtf8(t::propThousands), thousands_);
    form->addRow(QString::fromUtf8(t::propBlankZero), blankZero_);
    form->addRow(QString::fromUtf8(t::propDate), date_);

    // Connected only after the controls are set up, since setRange() and addItems() above can
    // already change a value and emit. textEdited comes from typing alone, but the signals of the
    // spin boxes, check boxes and combo box also follow a change made by code, which is why
    // filling_ is needed.
    for (QLineEdit* e : {id_, source_, family_, date_})
        connect(e, &QLineEdit::textEdited, this, &ItemProperties::apply);
    for (QDoubleSpinBox* b : {x_, y_, width_, height_, size_})
        connect(b, &QDoubleSpinBox::valueChanged, this, &ItemProperties::apply);
    for (QCheckBox* c : {bold_, thousands_, blankZero_})
        connect(c, &QCheckBox::toggled, this, &ItemProperties::apply);
    connect(align_, &QComboBox::currentIndexChanged, this, &ItemProperties::apply);
    connect(decimals_, &QSpinBox::valueChanged, this, &ItemProperties::apply);
    // Starts without an item: the controls are disabled and the kind label says that nothing is
    // selected.
    show(nullptr);
}

void ItemProperties::show(Item* item)
{
    item_ = item;
    fill();
}

// Takes over a position that was changed outside this form. Only x and y are reloaded, so the
// other controls stay as they are, and filling_ keeps changed() from being emitted.
void ItemProperties::refreshPosition()
{
    if (!item_)
        return;
    filling_ = true;
    x_->setValue(item_->x);
    y_->setValue(item_->y);
    filling_ = false;
}

void ItemProperties::fill()
{
    filling_ = true;
    const bool any = item_ != nullptr;
    // The search is recursive and takes in the row labels too. It has to run before the lines
    // below that disable single controls again for some kinds, or it would undo them.
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(any);
    if (any) {
        // A kind without a source key has no source to edit, and its alignment and format controls
        // are disabled as well.
        const bool text = !sourceKey(item_->kind).isEmpty();
        kind_->setText(kindName(item_->kind));
        id_->setText(item_->id);
        source_->setText(item_->source);
        source_->setEnabled(text);
        x_->setValue(item_->x);
        y_->setValue(item_->y);
        width_->setValue(item_->width);
        height_->setValue(item_->height);
        family_->setText(item_->font.family);
        size_->setValue(item_->font.size);
        bold_->setChecked(item_->font.bold);
        align_->setCurrentIndex(static_cast<int>(item_->align));
        decimals_->setValue(item_->format.decimals.value_or(-1));
        thousands_->setChecked(item_->format.thousands);
        blankZero_->setChecked(item_->format.blankZero);
        date_->setText(item_->format.date);
        for (QWidget* w : std::initializer_list<QWidget*>{align_, decimals_, thousands_, blankZero_, date_})
            w->setEnabled(text);
    } else {
        kind_->setText(QString::fromUtf8(t::editorNoSelection));
    }
    // Cleared only after the last control is set; earlier, apply() would write a half-loaded form,
    // with values of the previous item, into the new one.
    filling_ = false;
}

// Serves every control, so it stores all fields and not just the edited one. This relies on fill()
// having loaded the form from the same item.
void ItemProperties::apply()
{
    if (filling_ || !item_)
        return;
    item_->id = id_->text();
    // For kinds without a source key the item's source is left untouched.
    if (!sourceKey(item_->kind).isEmpty())
        item_->source = source_->text();
    item_->x = x_->value();
    item_->y = y_->value();
    item_->width = width_->value();
    item_->height = height_->value();
    item_->font.family = family_->text();
    item_->font.size = size_->value();
    item_->font.bold = bold_->isChecked();
    item_->align = static_cast<Align>(align_->currentIndex());
    // The reverse of fill(): -1 becomes no value, 2 becomes 2.
    item_->format.decimals = decimals_->value() < 0 ? std::nullopt : std::optional<int>(decimals_->value());
    item_->format.thousands = thousands_->isChecked();
    item_->format.blankZero = blankZero_->isChecked();
    item_->format.date = date_->text();
    // Emitted after the last field is stored, so a receiver reads the item complete.
    emit changed();
}

} // namespace mixyard::print

#include "GridEditorDelegate.h"

#include <QLineEdit>
#include <QVariant>

namespace mixyard {
namespace {

const char* const filledProperty = "mixyardEditorFilled";

} // namespace

void GridEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (editor->property(filledProperty).toBool())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
    editor->setProperty(filledProperty, true);
}

void GridEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (edited(editor))
        QStyledItemDelegate::setModelData(editor, model, index);
}

bool GridEditorDelegate::edited(const QWidget* editor)
{
    const auto* line = qobject_cast<const QLineEdit*>(editor);
    return !line || line->isModified();
}

} // namespace mixyard

/*
 * Carries values between a grid's model and its editors without losing what is typed: an editor is
 * filled from the model once, and its content goes back only if it was changed and fits the field.
 * limit() puts the refusals on an editor while typing; setModelData() checks again before storing.
 */
#include "GridEditorDelegate.h"

#include "EditorLimit.h"
#include "WorkAreaModel.h"

#include <QLineEdit>
#include <QVariant>

namespace mixyard {
namespace {

const char* const filledProperty = "mixyardEditorFilled";

std::optional<EditorLimit> limitOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const WorkAreaModel*>(index.model());
    return model ? EditorLimit::ofColumn(*model, index.column()) : std::nullopt;
}

} // namespace

GridEditorDelegate::GridEditorDelegate(QObject* parent, Refused refused)
    : QStyledItemDelegate(parent), refused_(std::move(refused))
{
}

void GridEditorDelegate::limit(QLineEdit& editor, const QModelIndex& index) const
{
    if (const auto l = limitOf(index))
        l->apply(editor, refused_);
}

void GridEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The view calls this again when the model's data changes; a second fill would overwrite what
    // is being typed.
    if (editor->property(filledProperty).toBool())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
    editor->setProperty(filledProperty, true);
}

void GridEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!edited(editor))
        return;
    if (const auto* line = qobject_cast<const QLineEdit*>(editor)) {
        if (const auto l = limitOf(index)) {
            if (const auto why = l->refusal(line->text())) {
                if (refused_)
                    refused_(*why);
                return;
            }
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool GridEditorDelegate::edited(const QWidget* editor)
{
    const auto* line = qobject_cast<const QLineEdit*>(editor);
    // Filling by setText() leaves a line edit unmodified, so only the operator's typing counts;
    // other kinds of editor always count as edited.
    return !line || line->isModified();
}

} // namespace mixyard

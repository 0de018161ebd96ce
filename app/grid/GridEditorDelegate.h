#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QLineEdit;

namespace mixyard {

// The editors of a grid over a WorkAreaModel. The model re-reads its table every two seconds and
// redraws what changed; an open editor keeps what the operator typed through all of that: it
// takes the cell's value once, when it opens. When it closes, it writes only if the operator
// changed its text, so that a value another workstation stored meanwhile is not put back to the
// one the editor opened with.
//
// Every editor also takes no more than its field holds (EditorLimit): what does not fit is not
// stored, and `refused` (a status line) is told why.
class GridEditorDelegate : public QStyledItemDelegate {
public:
    using Refused = std::function<void(const QString&)>;

    explicit GridEditorDelegate(QObject* parent = nullptr, Refused refused = {});

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // False for an editor that holds what it opened with.
    static bool edited(const QWidget* editor);
    // Puts the limit of the cell's field on an editor made by a subclass.
    void limit(QLineEdit& editor, const QModelIndex& index) const;

private:
    Refused refused_;
};

} // namespace mixyard

#pragma once

#include <QTableView>

namespace mixyard {

// The view of every grid. Korean is typed through an input method that composes each syllable
// before it commits it, and the first keys of a word reach the view, not an editor. The view takes
// them as typing into the current cell: a composition on an editable cell opens its editor and
// goes on inside it, whole; on any other cell it is dropped. A composition never runs the
// type-ahead search, which would move the operator to another record under the syllable.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

} // namespace mixyard

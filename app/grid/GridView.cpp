#include "GridView.h"

#include <QApplication>
#include <QInputMethodEvent>

namespace mixyard {

// Qt commits and resets the input method whenever the focus leaves a widget that carries
// Qt::WA_InputMethodEnabled, which would cut the syllable being composed in two as the focus
// passes from the view to the editor it opens for that syllable (ibus-hangul then stores "ㅎㅏㄴ"
// for "한"). So the view never carries the attribute (Qt sets it again on every move to an
// editable cell) and tells the input method through inputMethodQuery() that it takes its events.
GridView::GridView(QWidget* parent) : QTableView(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QVariant GridView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return isEnabled();
    return QTableView::inputMethodQuery(query);
}

void GridView::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
    if (event->commitString().isEmpty() && event->preeditString().isEmpty())
        return;
    if (state() != EditingState) {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || !edit(current, AnyKeyPressed, event))
            return;
    }
    // The editor has the focus now, and the rest of the composition goes to it by itself. What
    // comes here is passed on: the first part (edit() passes on key and mouse events only), and
    // what an input method still sends to the widget its composition began in (Qt's Windows
    // input context commits the composition there when the focus moves).
    QWidget* editor = QApplication::focusWidget();
    if (editor && viewport()->isAncestorOf(editor))
        QCoreApplication::sendEvent(editor, event);
}

} // namespace mixyard

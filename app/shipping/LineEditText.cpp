/*
 * Looks a line edit up by object name, at any depth below the screen, and replaces its text.
 */
#include "LineEditText.h"

#include <QLineEdit>
#include <QWidget>

namespace mixyard {

bool setLineEditText(QWidget& screen, const QString& objectName, const QString& text)
{
    auto* box = screen.findChild<QLineEdit*>(objectName);
    if (!box)
        return false;
    box->setText(text);
    return true;
}

} // namespace mixyard

/*
 * Shows a message in a read-only line that takes no focus, then passes it to the shipping screen's
 * callback if one was given.
 */
#include "StatusLine.h"

namespace mixyard {

StatusLine::StatusLine(QWidget* parent, Show shippingStatus)
    : QLineEdit(parent), shippingStatus_(std::move(shippingStatus))
{
    setObjectName(QStringLiteral("statusLine"));
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
}

void StatusLine::showText(const QString& text)
{
    setText(text);
    if (shippingStatus_)
        shippingStatus_(text);
}

} // namespace mixyard

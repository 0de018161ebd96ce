#pragma once

#include <QString>

class QWidget;

namespace mixyard {

// Puts `text` into the QLineEdit named `objectName` below `screen`; false when there is none.
// A screen whose boxes are plain line edits can implement PickReceiver::setBoxText with it.
bool setLineEditText(QWidget& screen, const QString& objectName, const QString& text);

} // namespace mixyard

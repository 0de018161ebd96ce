#pragma once

#include <QLineEdit>

#include <functional>

namespace mixyard {

// The one-line status of a ticket window. The ticket management and free issue windows cover
// the shipping screen, so a refusal or a result is shown here, where the operator works, and
// still goes to the shipping screen's status line as before.
class StatusLine : public QLineEdit {
    Q_OBJECT
public:
    using Show = std::function<void(const QString&)>;

    StatusLine(QWidget* parent, Show shippingStatus);

    // The text here and on the shipping screen.
    void showText(const QString& text);
    // What a window hands on to the code that reports through it.
    Show shower() { return [this](const QString& text) { showText(text); }; }

private:
    Show shippingStatus_;
};

} // namespace mixyard

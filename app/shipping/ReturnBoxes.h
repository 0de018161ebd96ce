#pragma once

#include "day/PickHandOff.h"

#include <QFrame>
#include <QObject>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class ReturnTrips;
struct ProgramState;

// The boxes are frames over the shipping screen, with their caption on top, so that the focus
// stays within the one window while they are open.

// The return-trip box hoy ("회차 생산"): the returned volume and a confirm button; Esc closes it
// without a change.
class ReturnTripBox : public QFrame {
    Q_OBJECT
public:
    ReturnTripBox(QWidget* parent, std::function<void(double returned)> confirmed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The mortar box mol ("몰탈추가  생산 입력"): volume, ratio digit, the mortar mix's name and code.
// While its ratio entry has the focus it is the receiver of the mix design form's pick.
class MortarBox : public QFrame, public PickReceiver {
    Q_OBJECT
public:
    struct Work {
        std::function<void(const QString&)> status;
        std::function<void(QChar ratio)> ratioLeft;       // anything but "0" and "9"
        std::function<void(const QString& digit)> lookAt; // double click on the ratio
        std::function<void()> cancelled;                  // ratio "0"
        std::function<void(double volume, QChar ratio, QString name, QString code)> confirmed;
    };
    MortarBox(QWidget* parent, ProgramState& state, Work work);

    void showMix(const QString& name, const QString& code);

    void setBoxText(const QString& objectName, const QString& text) override;
    void recordPicked(int, std::uint32_t) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ratioLeft();

    ProgramState& state_;
    Work work_;
    QLineEdit* volume_;
    QLineEdit* ratio_;
    QLineEdit* name_;
    QLineEdit* code_;
    QPushButton* confirm_;
};

} // namespace mixyard

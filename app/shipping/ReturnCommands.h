#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QPushButton;
class QWidget;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class ScreenOpener;
class ReturnTrips;
class ShippingQueues;
struct ProgramState;

// Commandgroup1 beside a plant's queue ("회 차", "몰탈추가") and what its buttons open: the
// return-trip box or the mortar box as mol_name, whose confirm writes the row and hands the
// number cell to its second editor, where the operator types the order.
class ReturnCommands : public QObject {
    Q_OBJECT
public:
    ReturnCommands(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors, ScreenOpener& screens,
                   ShippingQueues& queues, ReturnTrips& returns, QWidget* screen,
                   std::function<void(const QString&)> status);

    QWidget* group() const { return group_; }
    // The number column of the plant's queue got the focus: the buttons appear beside it,
    // unless the second editor took the focus.
    void showBeside(int plant);
    void hide();
    void pressReturn();
    void pressMortar();
    // The ticket functions' F2: the return-trip issue box for the ticket at so_pos of the day's
    // tickets (the work list holds them at the same record numbers).
    void openReturnIssue();

private:
    void editNumberAgain(bool second);
    void mortarRatioLeft(QChar ratio);
    void openMixDesigns(const QString& lookCode);

    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    ScreenOpener& screens_;
    ShippingQueues& queues_;
    ReturnTrips& returns_;
    QWidget* screen_;
    std::function<void(const QString&)> status_;
    QWidget* group_;
    QPushButton* returnButton_;
    QPushButton* mortarButton_;
    bool secondEditor_ = false;
};

} // namespace mixyard

#pragma once

#include "day/Schedule.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QModelIndex;
class QTableView;
class QWidget;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class ScreenOpener;
class MessageService;
class WorkAreaModel;
struct ProgramState;

// The day schedule grid (Grid3) of the shipping screen: its seventeen columns and the
// deletion-mark column of restore mode, colours, keys, double-clicks, header clicks, the
// lookups and the order moves. The screen gives it the view, the seam to the master forms and its own
// status line, totals and command keys; the work on the tables is Schedule's.
class ScheduleGrid : public QObject {
    Q_OBJECT

public:
    // Column numbers of the model, in display order; the deletion mark is shown first.
    enum Column {
        No, CustomerCode, Customer, SiteCode, Site, Aggregate, Cement, MixCode, MixName, Ordered, Shipped,
        Remaining, Loads, LastTruck, Interval, TicketForm, Remark, DeletionMark, ColumnCount
    };

    struct Screen {
        QWidget* caller = nullptr;                          // form_chk of the forms it opens
        std::function<void(const QString&)> setStatus;      // text8
        std::function<void()> totals;                       // tot_yejung
        std::function<bool(const QString&, int)> keyCheck; // key_chk
        std::function<void(std::uint32_t)> openTruckView;  // car_disp of the order in this record
    };

    ScheduleGrid(QTableView* view, ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                 MessageService& messages, ScreenOpener& screens, Screen screen, QObject* parent = nullptr);
    ~ScheduleGrid() override;

    // Builds (or rebuilds) the model over CHUL_YEJUNG for the mode `work`, the focus on "No".
    void build();
    void release();
    WorkAreaModel* model() const { return model_.get(); }
    Schedule& schedule() { return schedule_; }

    // yun_input: a new order, the customer form opened to pick its customer.
    void yun_input();
    // Del in "No": the current order deleted after the question.
    void deleteCurrent();
    // Check4 and Check5.
    void setScheduleWork(bool on);
    void setRestoreMode(bool on);
    bool restoreMode() const { return restoreMode_; }
    // Commandgroup2.
    void moveDown();
    void moveUp();
    void pushCompleted();
    // The "No" and "잔량" headers: the whole schedule in order-number order from the first row.
    void grid3_ini();

    // Re-reads the orders after another workstation or screen may have changed them: the
    // current order stays current, also when a move put it into another record.
    void reload();
    // Makes the row of recpos current, in the column given or the current one.
    void showRecpos(int column = -1);
    // The form's pick arrived in an order.
    void orderPicked(std::uint32_t recno);

    // What the cells do, as the view's events call them (public for the screen's tests).
    void enterPressed(int column);
    // Enter in a cell's editor: `cell` is the text typed there instead of the stored one.
    void enterPressed(int column, const QString& cell);
    void doubleClicked(const QModelIndex& index);
    void headerClicked(int column);
    void rightClicked(const QModelIndex& index);
    void mixCodeEntered(const QString& typed);
    // The tooltip of a cell: the column's hint, and in the narrow name columns the whole name.
    QString toolTip(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Re-reads the orders after this grid changed them; the current row follows recpos.
    void reloadOwn();
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);
    void blankCell(int column);
    bool frozen();
    void openToPick(int kind, const QString& lookCode);
    void openLater(int kind, const QString& lookCode);
    bool ticketWorkUnderWay() const;
    void applyColumnWidths();
    std::uint32_t currentRecno() const;
    QString cellText(int column) const;

    QTableView* view_;
    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    MessageService& messages_;
    ScreenOpener& screens_;
    Screen screen_;
    Schedule schedule_;
    std::unique_ptr<WorkAreaModel> model_;
    bool restoreMode_ = false;
    bool siteNameEditable_ = false;
    int lastKey_ = 0;
    bool moving_ = false;
};

} // namespace mixyard

#pragma once

#include "dbf/Record.h"
#include "grid/GridColumn.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QTableView;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class WorkAreaModel;
struct ProgramState;

// What a truck view works with.
struct TruckViewContext {
    tables::Workspace& workspace;
    ProgramState& state;
    ErrorHandler& errors;
};

// The frame both truck views share: the window "차량관리" with its heading, a read-only list of
// the day's tickets (Grid1, bold, the current row amber and the others blue) and the exit button
// Command1. While it is open it is the program's `cdis_name` and its caller takes no input; Esc
// and the exit button close it. The rows are those the view last showed: another workstation's
// ticket appears at the next opening. Its opener owns it: a view closed is only hidden.
class TruckView : public QWidget {
    Q_OBJECT
public:
    ~TruckView() override;

    WorkAreaModel* model() const { return model_.get(); }
    QTableView* grid() const { return grid_; }

signals:
    void closed();

protected:
    TruckView(QWidget* caller, TruckViewContext context, const QString& objectName, const QString& heading,
              std::vector<GridColumn> columns);

    // Whether a view may open now: none is open already.
    static bool mayOpen(const ProgramState& state);
    // Runs the view's loading step under the error handler, then shows the view with the list
    // focused; a failed step closes it and gives false.
    bool showLoaded(const QString& step, const std::function<void()>& load);
    // The place above the list for the view's own fields.
    QBoxLayout* fields() const { return fields_; }
    // Shows these tickets, the first one current.
    void showTickets(std::vector<dbf::Record> tickets);
    // The columns to what they show, narrowed to fit the window where that is too little.
    void fitColumns();
    // After the window has closed and the caller is enabled again.
    virtual void afterClose() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    TruckViewContext c_;

private:
    QPointer<QWidget> caller_;
    QBoxLayout* fields_ = nullptr;
    QTableView* grid_ = nullptr;
    std::vector<dbf::Record> tickets_;
    std::unique_ptr<WorkAreaModel> model_;
    bool closedOnce_ = false;
};

} // namespace mixyard

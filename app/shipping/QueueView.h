#pragma once

#include "day/LoadingQueue.h"

#include <QObject>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class QModelIndex;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class WorkAreaModel;
struct Plant;
struct ProgramState;

// One plant's queue view (Grid1 over CH_IP1, Grid5 over CH_IP2): its columns, editors and
// colours, the fourth row for a mortar row, and what its cells do when they get the focus, are
// edited, are left, or take a key. The work on the rows is the LoadingQueue's.
class QueueView : public QObject {
    Q_OBJECT

public:
    // Column numbers of the model, in display order.
    enum Column { RowNumber, No, Customer, Site, MixCode, Mix, Volume, PrintVolume, Truck, Driver, Time, Confirm, ColumnCount };

    struct Screen {
        std::function<bool(const QString&, int)> keyCheck; // key_chk
        std::function<void(int plant, int row)> clicked;    // a click selects the plant: click_chk
        std::function<void(const QString&)> refused;        // a typed value that does not fit, to text8
        std::function<void()> selected;                     // the plant was selected: both views recoloured
        std::function<void(int plant)> numberFocused;       // the number column got the focus
    };

    QueueView(const Plant& plant, QTableView* view, ProgramState& state, tables::Workspace& workspace,
              ErrorHandler& errors, LoadingQueue& queue, Screen screen, QObject* parent = nullptr);
    ~QueueView() override;

    // Builds the model over the plant's queue table; release() lets go of it.
    void build();
    void release();
    WorkAreaModel* model() const { return model_.get(); }
    QTableView* view() const { return view_; }
    const Plant& plant() const { return plant_; }

    // Re-reads the rows after this program changed them, or (refresh) after another workstation
    // may have; the current cell and an open editor stay.
    void reload();
    void refresh();
    // The selected plant's view light green, the other light cyan.
    void colour(bool selected);

    // The cell of queue row `row` (1-based record number) in `column` becomes current and the
    // view takes the focus.
    void focusCell(int row, int column);
    // The number cell of `row` opens its editor with `code` typed in; leaving it takes the number.
    void editNumber(int row, int code);
    // The record number of the current row; 0 without one.
    int currentRow() const;

    // A number typed into the number cell, or left there: the typed order number is taken.
    void takeNumber(int row, int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);
    void left(int row, int column);
    void showFourthRow();
    int rowAt(int modelRow) const;

    const Plant& plant_;
    QPointer<QTableView> view_;
    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    LoadingQueue& queue_;
    Screen screen_;
    std::unique_ptr<WorkAreaModel> model_;
    // The number cell's editor took its number as it closed: leaving the cell takes nothing more.
    bool numberTaken_ = false;
};

} // namespace mixyard

#pragma once

#include "day/BasicSettings.h"
#include "day/DayTotals.h"
#include "KeyCommands.h"
#include "day/PickHandOff.h"
#include "panel/PanelPorts.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class ErrorHandler;
class MessageService;
class ScheduleGrid;
class ScreenOpener;
class ReturnCommands;
class ShippingQueues;
class TruckView;
class WorkAreaModel;
namespace print {
class LayoutPrinter;
}
struct ProgramState;

// The shipping screen, the `mixyard` window: the one main window of the program, 1020 x 768.
//
// When it loads it sets its first values and opens the day, each step of the opening through
// the error handler: the caption shows what is being done ("1호기입력 초기화 작업중", ...), at the
// end "레미콘 출하관리 시스템". Then the controls prepare themselves: the grids show the day's
// schedule (Grid3), the first three rows of each loading queue (Grid1 plant 1, Grid5 plant 2;
// plant 2's only with two plants) and the truck list (Grid2); the totals are computed and the
// schedule grid takes the focus. Shared tables on screen are re-read from disk every 2 seconds.
//
// Every control carries the system's object name (text8, Text1 ... Text31, Command1 ...
// Command10, Optiongroup1 ... Optiongroup3, mda_Cbo, Combo1, Grid1, Grid2, Grid3, Grid5,
// Commandgroup2, Check4, Check5). Controls whose work is not built yet are disabled.
// The other screens are opened through `screens`.
// The serial lines to the batching panels are made by `makeLink` (QSerialPort unless given).
// Tickets and reports go to `printer` (the default printer unless given).
class ShippingWindow : public QMainWindow, public PickReceiver {
    Q_OBJECT

public:
    ShippingWindow(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                   MessageService& messages, const Clock& clock, ScreenOpener& screens,
                   panel::PanelPorts::LinkFactory makeLink = {},
                   print::LayoutPrinter* printer = nullptr, QWidget* parent = nullptr);
    ~ShippingWindow() override;

    // Opening the screen: the program-wide first values, the day's opening steps, the controls.
    // Emits dayOpened() at the end unless the operator chose to end the program.
    void load();

    // The normal end: the event loop ends, the menu bar is restored and the screen closes.
    void endRun();
    void restoreMenuBar();
    // Lets go of every open table: the grids are emptied and the refresh stops. Called before
    // the tables are closed.
    void releaseTables();

    // The status line text8.
    QString statusText() const;
    void setStatus(const QString& text);

    // tot_yejung: recomputes and shows the eight totals.
    void tot_yejung();
    const DayTotals& totals() const { return totals_; }
    // key_chk: a command key in the context "예정" or "입력" (with the key alone: "입력").
    bool key_chk(const QString& context, int key);
    bool key_chk(int key);
    // click_chk: colours the queues for the selected plant and shows the state of its current row.
    void click_chk();
    // The exit question "종료 확인": from Esc without an icon, from the quit button (and the
    // window's own close button) with a question mark. Yes ends the run; from the quit button
    // the tables are closed first. No after Esc asks for the panel-letter test.
    void askToEnd(bool fromQuitButton);

    // Re-reads the shared tables shown on screen (the 2-second refresh).
    void refreshShared();
    // Rebuilds the truck list from the day's tickets, the truck ccno made current.
    void rebuildTruckList();
    // After a ticket: the truck list again, the ticket's truck made current.
    void showTruckOfTicket(const QString& truck);
    // The truck views, as `cdis_name`: the truck's sites view of the truck list's row `row`
    // (made current), and the site's trucks view of the order in schedule record `order`.
    // Nothing while one is open.
    void openTruckSites(int row);
    void openSiteTrucks(std::uint32_t order);
    // The open truck view (null when none is open).
    TruckView* truckView() const;

    // Where tickets and reports are printed: the default printer or a preview, unless the
    // window was given another printer (tests give one that writes PDF files).
    print::LayoutPrinter& printer() { return *printer_; }

    // The command keys' handlers; later screens register theirs here.
    KeyDispatcher& keyDispatcher() { return keys_; }

    // The grids' models (null while the table is not open).
    WorkAreaModel* scheduleModel() const;
    // The schedule grid's work (null while the schedule is not open).
    ScheduleGrid* schedule() const { return schedule_.get(); }
    // The picks of the master-data forms.
    void setBoxText(const QString& objectName, const QString& text) override;
    void recordPicked(int area, std::uint32_t recno) override;
    WorkAreaModel* queueModel(int plant) const;
    // The loading queues, their views and the panel link.
    ShippingQueues& queues() { return *queues_; }
    ReturnCommands& returnCommands() { return *returnCommands_; }
    WorkAreaModel* truckListModel() const { return truckModel_.get(); }

signals:
    void stepStarted(const QString& name);
    void dayOpened();
    // Esc answered No: the next key is taken as a panel letter (the panel link's test).
    void panelLetterTestRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void prepareControls();
    void buildGrids();
    void showTotals();
    void colourQueues();
    void showIssueMode(int plant);
    void setPanelLinked(int plant, bool linked);
    void storeSetting(QLineEdit* box);
    void refreshSettingBoxes();
    void toggleTruckList();
    void markTruckColumn(int column);
    void syncScheduleRow();
    void queueClicked(int plant, int row);
    QTableView* queueView(int plant) const { return queueViews_[plant == 2 ? 1 : 0]; }
    void buildRowSelector(QComboBox* selector, QLabel* caption);
    void actOnSelector(QComboBox* selector, bool deletes);
    // The free issue screen tepo_song, for a free ticket or for the correction of the ticket
    // chosen on the ticket management screen.
    void openFreeIssue(bool correction);

    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    MessageService& messages_;
    const Clock& clock_;
    ScreenOpener& screens_;
    KeyDispatcher keys_;
    BasicSettings settings_;
    DayTotals totals_;
    bool ending_ = false;
    bool refreshing_ = false;
    bool truckListEnlarged_ = false;
    int markedTruckColumn_ = -1; // the truck list's header clicked last: 0 "코드", 1 "기사명", -1 none yet
    bool letterTestPending_ = false; // Esc answered No: the next key is a panel letter
    bool selectorActing_ = false;

    QLineEdit* text8_ = nullptr;
    QLabel* clockLabel_ = nullptr;
    QLabel* truckListCaption_ = nullptr;
    std::vector<QLineEdit*> totalBoxes_; // Text1, Text2, Text3, Text4, Text5, Text30, Text16, Text31
    std::vector<QLineEdit*> settingBoxes_;
    QTableView* grid3_ = nullptr;
    std::array<QTableView*, 2> queueViews_{};
    QTableView* grid2_ = nullptr;
    std::array<QLabel*, 2> issueModes_{};
    std::vector<QWidget*> plant2Controls_; // shown only with two plants
    std::array<QButtonGroup*, 2> panelOptions_{};
    QButtonGroup* printOption_ = nullptr;
    QComboBox* rowDelete_ = nullptr;
    QComboBox* manualIssue_ = nullptr;
    QPushButton* command9_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    QTimer* focusToSchedule_ = nullptr;

    ShippingQueues* queues_ = nullptr;
    ReturnCommands* returnCommands_ = nullptr;
    std::unique_ptr<print::LayoutPrinter> ownPrinter_;
    print::LayoutPrinter* printer_ = nullptr;
    std::unique_ptr<ScheduleGrid> schedule_;
    std::unique_ptr<WorkAreaModel> truckModel_;
    std::unique_ptr<TruckView> truckView_; // the last truck view opened, open or closed
};

} // namespace mixyard

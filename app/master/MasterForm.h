#pragma once

#include "MasterFormTraits.h"
#include "MasterSession.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;
class QTimer;
class QToolButton;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class MessageService;
class WorkAreaModel;
struct ProgramState;
class MasterCellDelegate;

// One pick-and-maintain form: customers (ger), sites (hyun), trucks (car), aggregates (gol),
// cements (siment) or mix designs (bhap), as its row of the form table describes it.
//
// The form is a window of its own that stays on top and cannot be closed from its title bar.
// While it is open the calling screen (form_chk) is disabled; the event loop keeps running. It
// shows a title, the search boxes Text1 and Text2 where the form has them, the grid over the
// master table and an exit button. The logic lives in MasterSession; this class binds the
// controls to it, and every handler's failure goes to the error handler.
class MasterForm : public QWidget {
    Q_OBJECT

public:
    MasterForm(MasterKind kind, ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
               MessageService& messages);
    ~MasterForm() override;

    // Opening: disables form_chk, binds the grid, sets the mode's colours and title, writes the
    // marker file and goes to the opening position; then shows the form and returns at once.
    void load();

    const MasterFormTraits& traits() const { return session_.traits(); }
    MasterSession& session() { return session_; }
    QTableView* grid() const { return grid_; }
    QLabel* titleLabel() const { return title_; }
    QToolButton* exitButton() const { return exit_; }
    QLineEdit* searchBox(const QString& objectName) const;
    WorkAreaModel* model() const { return model_.get(); }
    // What the form does every two seconds: re-reads its table, which other workstations share.
    void refreshShared();
    // The record of the grid's current row (now_recno); 0 when no row is current.
    std::uint32_t currentRecno() const;

signals:
    // The form has unloaded: the caller is enabled again.
    void unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void bindGrid();
    bool run(const char* statement, const std::function<void()>& step);

    // The keys of the grid cells (gkey_chk and the forms' own copies); true when handled.
    bool gridKey(int key);
    void escape();
    void pressExit();
    void toggleMode();
    void insertRow();
    void deleteRow();
    bool allocateCode();
    void focusSearchBox(int which);

    void gridColor();
    void retitle();
    void applyEditability();
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);
    void focusChanged(QWidget* old, QWidget* now);
    void leaveCodeCell(std::uint32_t recno);
    void headerClicked(int column);
    void search(int which);
    // Enter (and Tab) in search box `which`.
    void searchBoxDone(int which);
    void toggleDeletedRows();
    void showMarkColumn();

    void reload();
    // After a re-read: now_recno, the record pointer and the colours follow the current row.
    void showCurrent();
    void setCurrentRecord(std::uint32_t recno, int column);
    int currentColumn() const;
    QLineEdit* openEditor() const;
    bool inGrid(const QWidget* widget) const;
    // Unloading: the clean-up of closing, the caller enabled again, the window closed.
    void unload(bool destroying = false);

    MasterSession session_;
    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    MessageService& messages_;
    QPointer<QWidget> caller_;

    QLabel* title_ = nullptr;
    QTableView* grid_ = nullptr;
    QToolButton* exit_ = nullptr;
    std::vector<QLineEdit*> searchBoxes_;
    std::vector<bool> typedInto_; // by search box: typed into since its last search
    std::unique_ptr<WorkAreaModel> model_;
    MasterCellDelegate* delegate_ = nullptr;
    QTimer* refresh_ = nullptr;
    int markColumn_ = -1;

    bool colouredForEditing_ = false; // the mode grid_color last applied
    int highlightedColumn_ = -1;      // the truck form's header click
    bool checkingCode_ = false;
    bool loaded_ = false;
    bool unloading_ = false;
};

} // namespace mixyard

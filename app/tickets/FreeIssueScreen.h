#pragma once

#include "LayoutUpkeepWalk.h"
#include "day/PickHandOff.h"
#include "print/LayoutStore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class ErrorHandler;
class ScreenOpener;
class MessageService;
class StatusLine;
struct FreeIssueField;
struct ProgramState;

namespace print {
class LayoutPrinter;
}

// What the free issue screen works with, and what it asks of the screens around it.
struct FreeIssueContext {
    tables::Workspace& workspace;
    ProgramState& state;
    ErrorHandler& errors;
    MessageService& messages;
    print::LayoutPrinter& printer;
    ScreenOpener& screens; // the master forms of a pick
    const Clock& clock;
    print::LayoutStore layouts;
    std::function<void(const QString&)> showStatus; // the shipping screen's status line
    std::function<void()> redraw;                   // after a correction was written back
    std::function<void(bool)> showMenuBar;          // while the layout upkeep walk runs
};

// tepo_song ("송장관리", "임 의 발 행"): the print buffer SONG3_PRT box by box, every box bound to
// its field, and "송장 인쇄". A free ticket is only printed; a correction is written back to the
// day's tickets and its order before it prints, and the screen then closes. The caller (the
// shipping screen for a free issue, the ticket management screen for a correction) stays
// disabled while the screen is open. While it is open the master-data forms return their picks
// into its boxes.
class FreeIssueScreen : public QWidget, public PickReceiver {
    Q_OBJECT
public:
    enum class Mode { Free, Correction };

    // Sets the mode's flags (임의발행, 수정발행) and opens the screen over record 1 of the buffer;
    // nothing when it is open already.
    static FreeIssueScreen* open(QWidget* caller, Mode mode, FreeIssueContext context);
    ~FreeIssueScreen() override;

    QLineEdit* box(const QString& control) const;
    QLabel* title() const { return title_; }
    LayoutUpkeepWalk* walk() const { return walk_; }

    // "송장 인쇄": every box still being edited is stored first.
    void print();
    // The right click on "송장 인쇄".
    void startLayoutWalk();

    void setBoxText(const QString& objectName, const QString& text) override;
    void recordPicked(int, std::uint32_t) override {}

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    FreeIssueScreen(QWidget* caller, Mode mode, FreeIssueContext context);
    void buildControls();
    // Every box from the buffer (and the shipper from the settings), the form digit normalised.
    void showBuffer();
    void showFormDigit();

    void entered(QLineEdit* box, const FreeIssueField& field);
    void left(QLineEdit* box, const FreeIssueField& field);
    void doubleClicked(QLineEdit* box, const FreeIssueField& field);
    // Stores the box when it was edited; a value refused shows why and the box the stored value.
    void store(QLineEdit* box, const FreeIssueField& field);
    void storeEdited();

    void lookUpCode(QLineEdit* box, const FreeIssueField& field);
    void mortarRatioLeft(const QString& ratio);
    void openMaster(MasterKind kind, const QString& lookCode);
    void openMortarPick(const QString& ratio);

    QString boxText(const QLineEdit* box) const;
    void run(const char* statement, const std::function<void()>& step);

    FreeIssueContext c_;
    StatusLine* status_ = nullptr;
    QPointer<QWidget> caller_;
    Mode mode_;
    QLabel* title_ = nullptr;
    QLineEdit* formText_ = nullptr; // Text17
    QPushButton* print_ = nullptr;
    std::map<QString, QLineEdit*> boxes_;
    QPointer<LayoutUpkeepWalk> walk_;
};

} // namespace mixyard

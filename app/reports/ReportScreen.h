#pragma once

#include "DailyReport.h"
#include "print/LayoutStore.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>

class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tables {
class Workspace;
}

namespace mixyard {

class Clock;
class ErrorHandler;
class MessageService;
class WorkAreaModel;
struct ProgramState;

namespace print {
class LayoutPrinter;
class PlantIdentityDialog;
}

namespace reports {

class ApprovalDialog;

// What the report screen works with: the program's tables, state, seams and printing.
struct ReportContext {
    tables::Workspace& workspace;
    ProgramState& state;
    ErrorHandler& errors;
    MessageService& messages;
    const Clock& clock;
    print::LayoutPrinter& printer;
    print::LayoutStore layouts;
};

// The daily report screen rview ("일보인쇄"): the six kind buttons, the list with its title,
// range and total, the two charts, print, PDF and the approval boxes. The screen that opened it
// stays disabled until it closes.
class ReportScreen : public QWidget {
    Q_OBJECT
public:
    // Opens the screen for `caller` (disabled until the screen closes) and returns it; nothing
    // when it is open already or its tables could not be opened (the error handler has then
    // been told, and the caller is enabled again).
    static ReportScreen* open(QWidget* caller, ReportContext context);
    ~ReportScreen() override;

    // dis_grid.
    void showKind(int kind);
    // "인쇄": the kind on screen on its layout, to the printer or as a preview by 송장인쇄.
    void print();
    // "PDF": the kind on screen into a PDF file.
    void printPdf(const std::filesystem::path& file);
    // "Excel": the kind on screen into an Excel workbook holding what its page holds.
    void saveWorkbook(const std::filesystem::path& file);
    // Right click on "인쇄": the layout of the kind last shown in the layout editor.
    void editLayout();
    // Right click on "결재난 수정": printer or preview.
    void askPreview();
    // "결재난 수정": the approval-box dialog.
    ApprovalDialog* openApproval();
    // "공장 정보": the plant's identity that tickets and reports print.
    print::PlantIdentityDialog* openPlantIdentity();
    // The exit button: asks, then closes.
    void askExit();
    // Ctrl+P in the list's first column: the widths of the first eleven columns into REPORT1.DOC.
    void writeColumnWidths();

    DailyReport& report() { return report_; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReportScreen(QWidget* caller, ReportContext context);
    void buildControls();
    void showChart(QChartView* view, const QString& text);
    bool run(const char* statement, const std::function<void()>& step);

    ReportContext c_;
    QPointer<QWidget> caller_;
    DailyReport report_;
    std::unique_ptr<WorkAreaModel> model_;
    QTableView* grid_;
    QLabel* title_;
    QLabel* from_;
    QLabel* until_;
    QLineEdit* total_;
    QLabel* unit_;
    QLabel* greeting_;
    QLabel* greetingLine_;
    QChartView* mixChart_;
    QChartView* truckChart_;
    QHash<QChartView*, QWidget*> chartAreas_; // the scrolling area around each chart
    QPointer<QWidget> editor_;
    QPointer<ApprovalDialog> approval_;
    QPointer<print::PlantIdentityDialog> identity_;
};

} // namespace reports
} // namespace mixyard

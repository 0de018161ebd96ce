/*
 * Shows one kind of daily report as a list with title, date range and total, adds a bar chart for
 * two of the kinds, and sends the same report to printer, preview, PDF or Excel. Control enters
 * through open(), which builds the window, opens the tables and shows it; showKind() then fills
 * the list from report_. Printing, saving and layout editing work on the kind last shown and
 * return at once while there is none. The shared ProgramState carries the layout name (finame) and
 * the printer or preview choice between the methods. Work on tables and files goes through run()
 * to the error handler, and closeEvent() gives the caller back its input.
 */
#include "ReportScreen.h"

#include "ApprovalDialog.h"
#include "ChartFeed.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "ReportPrint.h"
#include "ReportTexts.h"
#include "WorkCopies.h"
#include "grid/GridView.h"
#include "grid/WorkAreaModel.h"
#include "print/ChartText.h"
#include "print/LayoutEditor.h"
#include "print/LayoutPrinter.h"
#include "print/PlantIdentityDialog.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QValueAxis>

#include <memory>

namespace mixyard::reports {

namespace t = texts::reports;

namespace {

// Row backgrounds of the list: currentRow for the row the cursor is on, otherRows for the rest.
// The row style set in showKind() picks between them.
const QColor currentRow(240, 208, 48);
const QColor otherRows(40, 148, 255);

// The parent owns the button, so callers may keep the plain pointer without deleting it.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

ReportScreen* ReportScreen::open(QWidget* caller, ReportContext context)
{
    // Tested before the constructor runs, because the constructor overwrites rview_name and finame
    // and disables the caller.
    if (context.state.rview_name)
        return nullptr;
    auto* screen = new ReportScreen(caller, std::move(context));
    // Set as the last act of the step, so it stays false when openReportTables() throws.
    bool opened = false;
    screen->run("rview Load", [&] {
        openReportTables(screen->c_.workspace, screen->c_.state);
        opened = true;
    });
    if (!opened) {
        // close() instead of delete: closeEvent() enables the caller again, and WA_DeleteOnClose
        // then frees the screen.
        screen->close();
        return nullptr;
    }
    screen->show();
    return screen;
}

// report_ is built from the references inside c_, so c_ must stay declared before report_ in the
// class; members are initialised in declaration order, whatever the order written here.
ReportScreen::ReportScreen(QWidget* caller, ReportContext context)
    : QWidget(nullptr, Qt::Window), c_(std::move(context)), caller_(caller),
      report_(c_.workspace, c_.state, c_.clock)
{
    setObjectName(QStringLiteral("rview"));
    setWindowTitle(QString::fromUtf8(t::caption));
    setAttribute(Qt::WA_DeleteOnClose);
    c_.state.rview_name = this;
    // A starting value: the PDF button offers finame as its file name, which gives ger_SONG.pdf
    // until something else sets it.
    c_.state.finame = QStringLiteral("ger_SONG");
    if (caller_)
        caller_->setEnabled(false);
    buildControls();
}

// Defaulted here and not in the header, because the unique_ptr to WorkAreaModel needs the complete
// type to delete it, and the header only declares the class.
ReportScreen::~ReportScreen() = default;

// The grid layout has six rows: 0 the buttons, 1 the heading, 2 and 3 the greeting, 4 the list
// with a chart to its right, 5 the totals. Both chart areas share the one cell in row 4, so at
// most one of them may be visible at a time.
void ReportScreen::buildControls()
{
    auto* layout = new QGridLayout(this);
    auto* kinds = new QHBoxLayout;
    for (const ReportKind& kind : reportKinds()) {
        QPushButton* b = button(this, kind.control, QString::fromUtf8(kind.button));
        // Copied so that the click handler holds the bare number and not the loop's reference.
        const int number = kind.number;
        connect(b, &QPushButton::clicked, this, [this, number] { showKind(number); });
        kinds->addWidget(b);
    }
    QPushButton* printButton = button(this, "Command2", QString::fromUtf8(t::print));
    connect(printButton, &QPushButton::clicked, this, &ReportScreen::print);
    // With this policy Qt turns a right click into customContextMenuRequested, which is used here
    // to start an action directly; no menu appears.
    printButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(printButton, &QWidget::customContextMenuRequested, this, &ReportScreen::editLayout);
    QPushButton* pdfButton = button(this, "Command8", QString::fromUtf8(t::pdf));
    connect(pdfButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QString::fromUtf8(t::pdfSaveTitle),
                                                          c_.state.finame + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF (*.pdf)"));
        // The dialog returns an empty name when it is cancelled.
        if (!file.isEmpty())
            printPdf(file.toStdString());
    });
    QPushButton* xlsxButton = button(this, "xlsxButton", QString::fromUtf8(t::xlsx));
    connect(xlsxButton, &QPushButton::clicked, this, [this] {
        // Tested before the dialog opens, because the proposed file name is taken from the kind
        // shown.
        if (!report_.anyShown())
            return;
        const QString file = QFileDialog::getSaveFileName(
            this, QString::fromUtf8(t::xlsxSaveTitle),
            QString::fromLatin1(report_.shown().kind->layout) + QStringLiteral(".xlsx"), QStringLiteral("Excel (*.xlsx)"));
        if (!file.isEmpty())
            saveWorkbook(file.toStdString());
    });
    QPushButton* approvalButton = button(this, "Command9", QString::fromUtf8(t::approvalButton));
    connect(approvalButton, &QPushButton::clicked, this, [this] { openApproval(); });
    approvalButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(approvalButton, &QWidget::customContextMenuRequested, this, &ReportScreen::askPreview);
    QPushButton* identityButton = button(this, "plantIdentityButton", QString::fromUtf8(t::identityButton));
    connect(identityButton, &QPushButton::clicked, this, [this] { openPlantIdentity(); });
    QPushButton* exitButton = button(this, "Command6", QString());
    exitButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(exitButton, &QPushButton::clicked, this, &ReportScreen::askExit);
    for (QPushButton* b : {printButton, pdfButton, approvalButton, exitButton})
        kinds->addWidget(b);
    layout->addLayout(kinds, 0, 0, 1, 2);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Label1"));
    from_ = new QLabel(this);
    from_->setObjectName(QStringLiteral("Label2"));
    until_ = new QLabel(this);
    until_->setObjectName(QStringLiteral("Label3"));
    auto* heading = new QHBoxLayout;
    heading->addWidget(title_, 1);
    heading->addWidget(from_);
    heading->addWidget(until_);
    layout->addLayout(heading, 1, 0, 1, 2);

    greeting_ = new QLabel(QString::fromUtf8(t::greeting), this);
    greeting_->setObjectName(QStringLiteral("Label6"));
    greetingLine_ = new QLabel(QString::fromUtf8(t::greetingLine), this);
    greetingLine_->setObjectName(QStringLiteral("Label7"));
    layout->addWidget(greeting_, 2, 0, 1, 2, Qt::AlignCenter);
    layout->addWidget(greetingLine_, 3, 0, 1, 2, Qt::AlignCenter);

    grid_ = new GridView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    // The screen sees the list's key presses before the list does; eventFilter() picks Ctrl+P out
    // of them.
    grid_->installEventFilter(this);
    // Hidden until the first showKind(), so that the greeting stands alone at the start.
    grid_->hide();
    layout->addWidget(grid_, 4, 0);

    mixChart_ = new QChartView(this);
    mixChart_->setObjectName(QStringLiteral("Oleboundcontrol1"));
    truckChart_ = new QChartView(this);
    truckChart_->setObjectName(QStringLiteral("Oleboundcontrol2"));
    for (QChartView* chart : {mixChart_, truckChart_}) {
        auto* area = new QScrollArea(this);
        // Lets showChart() find the area to show from the chart it was given, and showKind() hide
        // both areas in one loop.
        chartAreas_[chart] = area;
        area->setWidget(chart);
        // The chart stretches to fill the area, while the minimum height set in showChart() keeps
        // it from being squeezed and makes the area scroll instead.
        area->setWidgetResizable(true);
        area->setMinimumWidth(420);
        area->hide();
        layout->addWidget(area, 4, 1);
    }

    auto* totals = new QHBoxLayout;
    auto* totalLabel = new QLabel(QString::fromUtf8(t::totalLabel), this);
    totalLabel->setObjectName(QStringLiteral("Label4"));
    total_ = new QLineEdit(QStringLiteral("0.00"), this);
    total_->setObjectName(QStringLiteral("Text1"));
    total_->setReadOnly(true);
    total_->setAlignment(Qt::AlignRight);
    unit_ = new QLabel(QString::fromUtf8(t::unitVolume), this);
    unit_->setObjectName(QStringLiteral("Label5"));
    // Below the list, so that the row of kind and print buttons keeps its places.
    totals->addWidget(xlsxButton);
    totals->addWidget(identityButton);
    totals->addStretch(1);
    totals->addWidget(totalLabel);
    totals->addWidget(total_);
    totals->addWidget(unit_);
    layout->addLayout(totals, 5, 0, 1, 2);
    resize(rules::windowWidth, rules::windowHeight);
}

// Passes the step to the error handler together with a name for it, so that a failure is reported
// in one place and under that name.
bool ReportScreen::run(const char* statement, const std::function<void()>& step)
{
    return c_.errors.runStep(QString::fromUtf8(statement), step);
}

// Hiding the charts and the greeting happens outside the step, so it takes effect even when the
// step fails. Inside it, the report is computed first and the list, heading, total and chart are
// then filled from the one view it returns.
void ReportScreen::showKind(int kind)
{
    for (QWidget* area : chartAreas_)
        area->hide();
    greeting_->hide();
    greetingLine_->hide();
    run("dis_grid", [&] {
        const ReportView& view = report_.show(kind);
        std::vector<GridColumn> columns;
        for (const ReportColumn& c : view.columns) {
            GridColumn column{QString::fromUtf8(c.header), QString::fromUtf8(c.field), QString::fromLatin1(c.format)};
            if (*c.format) // numbers
                column.alignment = Qt::AlignRight | Qt::AlignVCenter;
            columns.push_back(std::move(column));
        }
        // The row source below lives as long as the model, well beyond this call, so it keeps its
        // own copy of the rows and no reference into the view.
        const std::vector<dbf::Record> rows = view.rows;
        auto model = std::make_unique<WorkAreaModel>(c_.workspace.area(tables::area::IM_SONG), std::move(columns),
                                                     &c_.errors);
        model->setRowSource([rows](tables::WorkArea&) { return rows; });
        QTableView* grid = grid_;
        // Record numbers start at 1 and model rows at 0: with the cursor on row 4, the record
        // numbered 5 gets currentRow. The match relies on the list's rows following the record
        // numbers from 1 without gaps.
        model->setRowStyle([grid](const dbf::RecordView& r) {
            const QModelIndex current = grid->currentIndex();
            CellStyle style;
            style.background = current.isValid() && current.row() + 1 == static_cast<int>(r.recno()) ? currentRow
                                                                                                      : otherRows;
            return style;
        });
        // The view takes the new model before the assignment to model_ destroys the old one, so it
        // never points at a deleted model.
        grid_->setModel(model.get());
        model_ = std::move(model);
        // setModel() gives the view a new selection model, so this connection has to be made again
        // after each call. Without it the highlight would stay on the row the cursor has left.
        connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, model_.get(), &WorkAreaModel::restyle);
        title_->setText(QString::fromUtf8(view.kind->title));
        from_->setText(c_.state.start_date + QString::fromUtf8(t::from));
        until_->setText(c_.state.end_date + QString::fromUtf8(t::until));
        // The English locale fixes the separators whatever the system's settings: 12345.5 is shown
        // as 12,345.50.
        total_->setText(QLocale(QLocale::English).toString(view.total, 'f', 2));
        unit_->setText(view.unit);
        grid_->show();
        // The numbering runs crosswise: kind 4 reads its chart from TEPO_GR2, kind 5 from
        // TEPO_GR1.
        if (kind == 4)
            showChart(mixChart_, storedChart(c_.workspace.area(tables::area::TEPO_GR2)));
        if (kind == 5)
            showChart(truckChart_, storedChart(c_.workspace.area(tables::area::TEPO_GR1)));
        // Starts in the first column, the one where Ctrl+P is accepted, and moving the cursor also
        // triggers the restyle connected above.
        grid_->setCurrentIndex(model_->index(0, 0));
        grid_->setFocus();
    });
}

void ReportScreen::showChart(QChartView* view, const QString& text)
{
    const print::ChartSeries series = print::parseChartText(text);
    // Horizontal bars, the first row on top, a row tall enough for its label, the value at the
    // bar's end: 60 trucks or 20 mixes keep their whole labels (the area scrolls).
    auto* set = new QBarSet(QString());
    // A horizontal bar chart puts its first category at the bottom, so the values go in backwards:
    // 5, 8, 2 are appended as 2, 8, 5. The labels below are reversed in the same way; changing
    // only one of the loops would put labels beside the wrong bars.
    for (auto v = series.values.rbegin(); v != series.values.rend(); ++v)
        *set << *v;
    auto* bars = new QHorizontalBarSeries;
    bars->append(set);
    set->setLabelColor(Qt::black);
    auto* chart = new QChart;
    chart->addSeries(bars);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value"));
    bars->setLabelsVisible(true);
    auto* categories = new QBarCategoryAxis;
    for (auto label = series.labels.rbegin(); label != series.labels.rend(); ++label)
        categories->append(label->trimmed());
    // An axis must belong to the chart before the series can be attached to it, hence addAxis()
    // ahead of attachAxis() for both axes.
    chart->addAxis(categories, Qt::AlignLeft);
    bars->attachAxis(categories);
    auto* values = new QValueAxis;
    chart->addAxis(values, Qt::AlignBottom);
    bars->attachAxis(values);
    double top = 0;
    for (double v : series.values)
        top = std::max(top, v);
    // A largest value of 200 gives a range of 0 to 230, which applyNiceNumbers() may then round.
    // With no positive value, or no values at all, the range is 0 to 1, so that it is not empty.
    values->setRange(0, top > 0 ? top * 1.15 : 1); // room for the value labels
    values->applyNiceNumbers();
    chart->legend()->hide();
    // 22 pixels for each bar and 80 for the rest: up to 10 bars the minimum of 300 holds, while 60
    // bars ask for 1400.
    view->setMinimumHeight(std::max(300, 22 * static_cast<int>(series.values.size()) + 80));
    // The view owns the new chart but only lets go of the one it showed before (at first the
    // empty chart it made itself), which is ours to delete.
    std::unique_ptr<QChart> previous(view->chart());
    view->setChart(chart);
    chartAreas_.value(view)->show();
}

void ReportScreen::print()
{
    if (!report_.anyShown())
        return;
    run("인쇄", [&] {
        // Must be a statement of its own ahead of the print call: it sets finame to the layout of
        // the kind shown, and the call below reads finame.
        const print::PrintData data = reportPrintData(report_, c_.workspace, c_.state);
        // 송장인쇄 equal to 1 means the printer; any other value means the preview. askPreview() sets
        // it.
        c_.printer.print(c_.state.finame, data,
                         c_.state.송장인쇄 == 1 ? print::Output::printer() : print::Output::preview());
    });
}

// Takes the same path as print(), but the output is the file whatever 송장인쇄 says.
void ReportScreen::printPdf(const std::filesystem::path& file)
{
    if (!report_.anyShown())
        return;
    run("PDF 인쇄", [&] {
        const print::PrintData data = reportPrintData(report_, c_.workspace, c_.state);
        c_.printer.print(c_.state.finame, data, print::Output::pdfFile(file));
    });
}

// Tests for a shown kind itself, since it is public and can be called without the button's own
// test.
void ReportScreen::saveWorkbook(const std::filesystem::path& file)
{
    if (!report_.anyShown())
        return;
    run("Excel 저장", [&] { saveReportWorkbook(c_.layouts, report_, c_.workspace, c_.state, file); });
}

void ReportScreen::editLayout()
{
    // editor_ is a QPointer and the editor deletes itself on closing, so it becomes null again and
    // the next right click can open a new one.
    if (!report_.anyShown() || editor_)
        return;
    run("양식 수정", [&] {
        print::PrintData current;
        // The editor gets only the report's values; the records stay empty.
        current.values = c_.state.reportValues();
        auto* editor = new print::LayoutEditor(c_.layouts, QString::fromLatin1(report_.shown().kind->layout), current,
                                               c_.messages);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor_ = editor;
        editor->show();
    });
}

// Yes stores 0, which print() takes as preview; any other answer stores 1, the printer. The choice
// holds for later prints until it is asked again.
void ReportScreen::askPreview()
{
    const auto answer = c_.messages.askYesNo(QString::fromUtf8(t::previewTitle), QString::fromUtf8(t::previewQuestion),
                                             MessageService::Icon::Critical, MessageService::Button::Yes);
    c_.state.송장인쇄 = answer == MessageService::Button::Yes ? 0 : 1;
}

// While a dialog object exists it is returned instead of a second one being made. The screen is
// its parent, so it is destroyed with the screen at the latest.
ApprovalDialog* ReportScreen::openApproval()
{
    if (approval_)
        return approval_;
    approval_ = new ApprovalDialog(c_.workspace, c_.state, c_.errors, c_.messages, c_.layouts, this);
    approval_->show();
    return approval_;
}

print::PlantIdentityDialog* ReportScreen::openPlantIdentity()
{
    if (identity_)
        return identity_;
    identity_ = new print::PlantIdentityDialog(print::PlantIdentityFile(c_.workspace.workdir()), c_.errors, this);
    // Deleting on close empties the QPointer identity_, so the next call builds a new dialog.
    identity_->setAttribute(Qt::WA_DeleteOnClose);
    identity_->show();
    return identity_;
}

// Only this button asks. Closing the window by other means goes straight to closeEvent(), which
// accepts without a question.
void ReportScreen::askExit()
{
    if (c_.messages.askYesNo(QString::fromUtf8(t::exitTitle), QString::fromUtf8(t::exitQuestion),
                             MessageService::Icon::Question, MessageService::Button::Yes) == MessageService::Button::Yes)
        close();
}

void ReportScreen::writeColumnWidths()
{
    // The list has no model before the first showKind().
    if (!grid_->model())
        return;
    QStringList widths;
    // A list with fewer than eleven columns gives one width for each column it has.
    const int columns = std::min(11, grid_->model()->columnCount());
    for (int i = 0; i < columns; ++i)
        widths << QString::number(grid_->columnWidth(i));
    run("REPORT1.DOC", [&] {
        const auto path = c_.workspace.workdir() / "REPORT1.DOC";
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            throw ProgramError(path.string() + ": " + file.errorString().toStdString(), "REPORT1.DOC");
        // One width to a line, in column order, with a line break after the last; the truncating
        // open drops what the file held before.
        file.write((widths.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    });
    c_.messages.inform(QString::fromUtf8(t::columnWidthsTitle), widths.join(QLatin1Char('\n')));
}

// Returning true keeps the key from the list, which would otherwise handle it too. An invalid
// current index has column -1, so nothing is written when no cell is current.
bool ReportScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_P && (key->modifiers() & Qt::ControlModifier) && grid_->currentIndex().column() == 0) {
            writeColumnWidths();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Also runs when open() gives up on a screen that was never shown. The caller is held by a
// QPointer, since it may have been destroyed in the meantime. closed() is emitted before
// WA_DeleteOnClose frees the screen, so receivers can still use it.
void ReportScreen::closeEvent(QCloseEvent* event)
{
    if (approval_)
        approval_->close();
    if (caller_)
        caller_->setEnabled(true);
    emit closed();
    event->accept();
}

} // namespace mixyard::reports

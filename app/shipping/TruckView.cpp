#include "TruckView.h"

#include "program/ErrorHandler.h"
#include "program/ProgramState.h"
#include "day/TruckViewTexts.h"
#include "grid/GridView.h"
#include "grid/WorkAreaModel.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace mixyard {

namespace {

// A name column gives up room down to this width, no further.
constexpr int minimumNameWidth = 60;

// As in the truck list: the current row amber, the others blue.
const QColor currentRow{240, 208, 48};
const QColor otherRows{40, 148, 255};

} // namespace

bool TruckView::mayOpen(const ProgramState& state)
{
    return !state.cdis_name;
}

bool TruckView::showLoaded(const QString& step, const std::function<void()>& load)
{
    // Set only after load() returns, so a step that breaks off halfway counts as failed.
    bool loaded = false;
    c_.errors.runStep(step, [&] {
        load();
        loaded = true;
    });
    if (!loaded) {
        // Qt sends the close event even to a window that was never shown, so this path also
        // enables the caller and frees cdis_name.
        close();
        return false;
    }
    show();
    grid()->setFocus();
    return true;
}

TruckView::TruckView(QWidget* caller, TruckViewContext context, const QString& objectName, const QString& heading,
                     std::vector<GridColumn> columns)
    : QWidget(nullptr, Qt::Window), c_(context), caller_(caller)
{
    setObjectName(objectName);
    setWindowTitle(QString::fromUtf8(texts::truckView::caption));
    resize(560, 460);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    title->setFont(big);
    layout->addWidget(title);
    fields_ = new QVBoxLayout;
    layout->addLayout(fields_);

    grid_ = new GridView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection); // the current row is drawn by its colour
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setWordWrap(false);
    layout->addWidget(grid_, 1);

    model_ =
        std::make_unique<WorkAreaModel>(c_.workspace.area(tables::area::CHUL_SONG), std::move(columns), &c_.errors);
    model_->setRowSource([this](tables::WorkArea&) { return tickets_; });
    model_->setRowStyle([this](const dbf::RecordView& r) {
        CellStyle s;
        s.background = grid_->currentIndex().row() == model_->rowOf(r.recno()) ? currentRow : otherRows;
        s.bold = true;
        return s;
    });
    grid_->setModel(model_.get());
    grid_->horizontalHeader()->setStretchLastSection(true);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, grid_->viewport(),
            qOverload<>(&QWidget::update));

    auto* exit = new QPushButton(this);
    exit->setObjectName(QStringLiteral("Command1"));
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(exit, 0, Qt::AlignRight);

    c_.state.cdis_name = this;
    if (caller_)
        caller_->setEnabled(false);
}

TruckView::~TruckView()
{
    // Gone without a close (its caller went first): the program-wide reference goes with it.
    if (c_.state.cdis_name == this)
        c_.state.cdis_name = nullptr;
    // The model is a member and is destroyed before the base class deletes the grid, so the grid
    // has to let go of it first.
    grid_->setModel(nullptr);
}

void TruckView::showTickets(std::vector<dbf::Record> tickets)
{
    tickets_ = std::move(tickets);
    model_->reload();
    fitColumns();
    grid_->setCurrentIndex(model_->rowCount() > 0 ? model_->index(0, 0) : QModelIndex());
}

void TruckView::fitColumns()
{
    // Every column as wide as what it shows, and all of them in sight: when that is too wide
    // for the window, the widest ones (the names) give up room down to a common width, so the
    // short columns at the right ("호기", "구분") are never scrolled out of sight.
    grid_->resizeColumnsToContents();
    const int room = grid_->viewport()->width();
    const int count = model_->columnCount();
    std::vector<int> widths(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c)
        widths[static_cast<std::size_t>(c)] = grid_->columnWidth(c);
    const auto total = [&](int cap) {
        int sum = 0;
        for (const int w : widths)
            sum += std::min(w, cap);
        return sum;
    };
    const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    if (room <= 0 || total(widest) <= room)
        return;
    int cap = widest;
    while (cap > minimumNameWidth && total(cap) > room)
        --cap;
    for (int c = 0; c < count; ++c)
        grid_->setColumnWidth(c, std::min(widths[static_cast<std::size_t>(c)], cap));
}

void TruckView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitColumns(); // the list's width is known once the window is laid out
}

void TruckView::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Esc as a dialog does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TruckView::closeEvent(QCloseEvent* event)
{
    // A hidden view can be closed again; the release and the signal must happen only the first
    // time. cdis_name is freed before closed() goes out, so a receiver may open the next truck
    // view. It must not delete this view directly, because the base handler still runs afterwards.
    if (!closedOnce_) {
        closedOnce_ = true;
        if (c_.state.cdis_name == this)
            c_.state.cdis_name = nullptr;
        if (caller_)
            caller_->setEnabled(true);
        c_.errors.runStep(objectName() + QStringLiteral(" close"), [this] { afterClose(); });
        emit closed();
    }
    QWidget::closeEvent(event);
}

} // namespace mixyard

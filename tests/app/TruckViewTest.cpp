// The truck views on the real shipping screen: the truck's sites view from the truck list, the
// site's trucks view from the schedule's "차량현황" cell, their search boxes, the exit and the
// shipping screen disabled meanwhile.

#include "ProgramScreens.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "QtPrinting.h"
#include "ShippingDay.h"
#include "TestApplication.h"
#include "grid/WorkAreaModel.h"
#include "day/Plant.h"
#include "shipping/ScheduleGrid.h"
#include "shipping/ShippingQueues.h"
#include "shipping/ShippingWindow.h"
#include "shipping/TruckSitesView.h"
#include "tickets/TicketIssuer.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using Button = MessageService::Button;
using Col = ScheduleGrid::Column;

// The literals hold UTF-8 text, so Korean expectations are converted explicitly before they are
// compared with Qt strings.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The cells of a grid, row by row, each row's texts joined by "|".
QStringList cells(const QAbstractItemModel* model)
{
    // Padding around a cell's text is trimmed away, so the expectations need no blanks. An empty
    // last cell still leaves its separator, which is why rows without a state end in "|".
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString().trimmed();
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList headers(const QAbstractItemModel* model)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

// The event goes straight to the grid's viewport at the centre of the cell, in viewport
// coordinates. sendEvent returns after the event is handled, so a view opened by the click can be
// examined on the next line.
void rightClick(QTableView* grid, int row, int column)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid->viewport(), &event);
}

// The shipping screen over a small day: orders 1 and 2 with deliveries, order 3 without.
class TruckViewWindow : public ::testing::Test {
protected:
    TruckViewWindow()
    {
        // The volumes of an order add up: 17.5 in CH and 12.5 in JAN make the 30 in YE, and for
        // order 2 it is 12 and 8 for 20. Order 3 has no CH and its full 20 in JAN, which is the
        // row where the remark cell must open nothing.
        day.set(CHUL_YEJUNG, 1,
                {{"SCODE", std::string("100001")},
                 {"SAHO", std::string("한빛토건(주)")},
                 {"HCODE", std::string("0012")},
                 {"HYUN", std::string("송도 아파트 신축현장")},
                 {"BCODE", std::string("1-240")},
                 {"BHAP", std::string("25-240-150")},
                 {"YE", 30.0},
                 {"CH", 17.5},
                 {"JAN", 12.5},
                 {"NUGE", 3.0}});
        day.append(CHUL_YEJUNG, {{"CODE", 2.0},
                                 {"SAHO", std::string("대한건설(주)")},
                                 {"HYUN", std::string("중앙로 상가")},
                                 {"BHAP", std::string("25-210-120")},
                                 {"YE", 20.0},
                                 {"CH", 12.0},
                                 {"JAN", 8.0}});
        day.append(CHUL_YEJUNG, {{"CODE", 3.0}, {"SAHO", std::string("서해산업개발")}, {"YE", 20.0}, {"JAN", 20.0}});
    }

    // Tests call this after their tables are written, because load() fills the screen from them.
    // The setting has to be in place before load() as well. A message shown during the opening
    // becomes the failure text, so a test stops there instead of failing later on an unrelated
    // check.
    [[nodiscard]] ::testing::AssertionResult open()
    {
        state.settings.bpan = QStringLiteral("2");
        window.show();
        window.load();
        if (!messages.shown().empty())
            return ::testing::AssertionFailure() << "the opening showed " << messages.last().text.toStdString();
        return ::testing::AssertionSuccess();
    }

    // The search covers nested children and matches both name and type. Throwing on a miss lets
    // callers use the pointer without a check, and the test framework reports the exception as a
    // failure of that test.
    template <class T = QWidget> T* find(QWidget* in, const char* name)
    {
        T* w = in->findChild<T*>(QString::fromUtf8(name));
        if (!w)
            throw std::runtime_error(in->objectName().toStdString() + " has no " + name);
        return w;
    }

    QTableView* truckList() { return find<QTableView>(&window, "Grid2"); }
    QTableView* schedule() { return find<QTableView>(&window, "Grid3"); }
    QTableView* grid(QWidget* view) { return find<QTableView>(view, "Grid1"); }

    // The view open now, checked for what both views share.
    QWidget* openView(const char* name)
    {
        // Nothing is opened here: the caller triggers the view first. With no view open the result
        // is null, which the refused case of the schedule test relies on, so other callers assert
        // that it is not null.
        QWidget* view = window.truckView();
        if (!view)
            return nullptr;
        EXPECT_EQ(view->objectName(), name);
        EXPECT_EQ(state.cdis_name, view);
        EXPECT_EQ(view->windowTitle(), u("차량관리"));
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(window.isEnabled()) << "the shipping screen takes no input meanwhile";
        QTableView* list = grid(view);
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            for (int c = 0; c < list->model()->columnCount(); ++c) {
                const QModelIndex cell = list->model()->index(r, c);
                EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable);
                EXPECT_TRUE(cell.data(Qt::FontRole).value<QFont>().bold());
                // Amber marks the current row and blue the rest. The colour is compared with the
                // row current at the time of the call, so calling this again after a key press
                // checks that the highlight moved.
                EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(),
                          r == list->currentIndex().row() ? QColor(240, 208, 48) : QColor(40, 148, 255));
            }
        }
        return view;
    }

    // This file lies in the day's directory while the site's trucks view is open. The schedule
    // test checks its content, its removal on closing, and its absence when no view opens.
    std::filesystem::path marker() const { return day.dir.path() / "CARDISP.$$$"; }

    // Members are built in the order written here and destroyed in reverse. The application comes
    // first because widgets cannot exist without it, and the window comes last because it uses the
    // objects above it.
    GuardedApplication& app = testApplication();
    // The day must precede the clock, which takes its date, and the workspace, which opens its
    // directory.
    ShippingDay day;
    SettableClock clock{QDateTime(day.day, QTime(12, 0))};
    ScriptedMessages messages{Button::No};
    std::vector<int> terminated;
    // An exit requested through the handler is recorded in the list above instead of ending the
    // test process.
    ErrorHandler handler{messages, [this](int code) { terminated.push_back(code); }};
    ProgramState state;
    // The screen works through its own workspace on the same directory, while the fixtures write
    // through the day.
    tables::Workspace workspace{day.dir.path()};
    ProgramScreens screens{state, workspace, handler, messages, clock};
    ShippingWindow window{state, workspace, handler, messages, clock, screens};
};

// Tickets of both plants written out of time order, one deleted, one returned, one carrying
// mortar, and a truck whose tickets carry no volume.
class TruckViewScreen : public TruckViewWindow {
protected:
    // The base constructor has already built the window, but it has not loaded yet, so these
    // tickets are in the tables when open() runs.
    TruckViewScreen()
    {
        const auto ticket = [&](double code, const char* cno, const char* name, const char* time, double chek,
                                const char* state, const char* bno, double lube) {
            // The customer, site and mix texts repeat those of the order with the same code, so
            // the views can be checked against the schedule.
            const char* saho = code == 1 ? "한빛토건(주)" : "대한건설(주)";
            const char* hyun = code == 1 ? "송도 아파트 신축현장" : "중앙로 상가";
            const char* bhap = code == 1 ? "25-240-150" : "25-210-120";
            day.append(CHUL_SONG, {{"CODE", code},
                                   {"CNO", std::string(cno)},
                                   {"NAME", std::string(name)},
                                   {"TIME", std::string(time)},
                                   {"CHEK", chek},
                                   {"CHEK_CONT", std::string(state)},
                                   {"BNO", std::string(bno)},
                                   {"LUBE", lube},
                                   {"SAHO", std::string(saho)},
                                   {"HYUN", std::string(hyun)},
                                   {"BHAP", std::string(bhap)}});
        };
        ticket(1, "1021", "김철수", "1010", 0, "", "1", 6.0);
        ticket(1, "1021", "김철수", "0910", 1, "삭제", "1", 6.0);
        ticket(2, "2040", "최동욱", "1100", 0, "", "2", 6.0);
        ticket(2, "2040", "최동욱", "0930", 5, "회차", "2", 6.0);
        ticket(1, "3107", "강재원", "0950", 0, "", "3", 5.5);
        ticket(1, "1035", "박민수", "0900", 0, "", "1", 0.0);
        ticket(2, "1035", "박민수", "1130", 0, "", "4", 0.0);
        // Record 5 is the fifth ticket above, the one of truck 3107. The mortar fields are set
        // separately because the helper does not take them. The site's trucks view is expected to
        // show 5.50 for it, the LUBE value without the 0.5 in MOLLUBE.
        day.set(CHUL_SONG, 5, {{"MOLTAL", std::string("1")}, {"MOLLUBE", 0.5}});
    }
};

TEST_F(TruckViewScreen, ARightClickOnATruckNumberOpensThatTrucksSitesView)
{
    ASSERT_TRUE(open());
    QTableView* list = truckList();
    // One deleted of two: 1 trip; the returned ticket is a trip.
    ASSERT_EQ(cells(list->model()),
              (QStringList{u("1021|김철수|1"), u("1035|박민수|2"), u("2040|최동욱|2"), u("3107|강재원|1")}));
    ASSERT_EQ(list->currentIndex().row(), 0);

    rightClick(list, 2, 1); // the driver cell opens nothing
    EXPECT_EQ(window.truckView(), nullptr);
    rightClick(list, 2, 0);
    EXPECT_EQ(list->currentIndex().row(), 2) << "the clicked truck becomes the current row";
    auto* view = qobject_cast<TruckSitesView*>(openView("car_disp1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(find<QLabel>(view, "Label1")->text(), u("차량별 현장 현황"));
    EXPECT_EQ(headers(grid(view)->model()),
              (QStringList{u("거래처"), u("현장명"), u("시간"), u("배합"), u("루베"), u("호기"), u("구분")}));
    // The 0930 ticket was appended after the 1100 one and is listed first. It is a returned ticket
    // and still counts, which gives the total of 2.
    EXPECT_EQ(cells(grid(view)->model()), (QStringList{u("대한건설(주)|중앙로 상가|0930|25-210-120|6.00|2|회차"),
                                                       u("대한건설(주)|중앙로 상가|1100|25-210-120|6.00|2|")}));
    EXPECT_EQ(view->countText(), u("총 2 회"));
    EXPECT_EQ(view->truckText(), u("2040호(최동욱)"));

    // Only one view at a time.
    window.openTruckSites(0);
    ASSERT_EQ(window.truckView(), view);
    EXPECT_EQ(view->truckText(), u("2040호(최동욱)"));

    // Escape is sent to the grid, which holds the rows, and not to the view itself. Closing must
    // also enable the shipping screen and clear the pointer in the state, or the next right click
    // could not open a view.
    QTest::keyClick(grid(view), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(state.cdis_name, nullptr);

    // The deleted ticket is listed and counted in the view, not in the list.
    rightClick(list, 0, 0);
    view = qobject_cast<TruckSitesView*>(openView("car_disp1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(cells(grid(view)->model()),
              (QStringList{u("한빛토건(주)|송도 아파트 신축현장|0910|25-240-150|6.00|1|삭제"),
                           u("한빛토건(주)|송도 아파트 신축현장|1010|25-240-150|6.00|1|")}));
    EXPECT_EQ(view->countText(), u("총 2 회"));
    EXPECT_EQ(view->truckText(), u("1021호(김철수)"));
    // Moving in the list moves the amber row.
    QTest::keyClick(grid(view), Qt::Key_Down);
    EXPECT_EQ(grid(view)->currentIndex().row(), 1);
    // The second pass over the open view repeats the colour checks with row 1 current: row 0 must
    // now be blue and row 1 amber.
    openView("car_disp1");
    // The button has to leave the same state behind as Escape did above.
    find<QPushButton>(view, "Command1")->click();
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(state.cdis_name, nullptr);
}

// A double click rebuilds the list and makes the truck of the latest ticket current.
TEST_F(TruckViewScreen, ADoubleClickRebuildsTheListOnTheLatestTicketsTruck)
{
    ASSERT_TRUE(open());
    QTableView* list = truckList();
    ASSERT_EQ(list->currentIndex().row(), 0);
    day.append(CHUL_SONG, {{"CODE", 1.0},
                           {"CNO", std::string("3107")},
                           {"NAME", std::string("강재원")},
                           {"TIME", std::string("1200")},
                           {"LUBE", 6.0}});
    // The state names the same truck as the ticket just appended. Truck 3107 is the last of four
    // rows and goes from 1 trip to 2, so the checks below look at row 3.
    state.ccno = QStringLiteral("3107");
    // These clicks go to the top-level window in its own coordinates, and Qt finds the widget
    // under the point as it does for a real mouse. That is why the cell's centre is mapped from
    // the viewport to the window.
    const QPoint at = list->viewport()->mapTo(&window, list->visualRect(list->model()->index(0, 0)).center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_EQ(list->model()->rowCount(), 4);
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_EQ(list->model()->index(3, 2).data().toString(), "2");
    EXPECT_EQ(list->model()->index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(240, 208, 48));
}

// A header click marks its column and resets the other; the trips column keeps the row colours.
TEST_F(TruckViewScreen, TheClickedHeaderOfTheTruckListIsMarked)
{
    ASSERT_TRUE(open());
    QTableView* list = truckList();
    QAbstractItemModel* model = list->model();
    const QColor amber(240, 208, 48), blue(40, 148, 255), yellow(255, 255, 0), white(255, 255, 255);
    // These helpers ask the model anew on every call, so they show its state after the latest
    // click and sort.
    const auto background = [&](int row, int column) {
        return model->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    const auto bold = [&](int row, int column) {
        return model->index(row, column).data(Qt::FontRole).value<QFont>().bold();
    };
    const auto headerColour = [&](int column) {
        return model->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
    };
    const auto headerBold = [&](int column) {
        return model->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    };
    // The click lands five pixels inside the section's left edge and halfway down. The section
    // position already allows for horizontal scrolling.
    const auto clickHeader = [&](int section) {
        QHeaderView* header = list->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    // Before any click every column shows the row colours.
    EXPECT_EQ(background(0, 0), amber);
    EXPECT_EQ(background(1, 1), blue);

    struct Step {
        int clicked;
        int other;
    };
    // The second step clicks the column that the first one reset, so marking and resetting are
    // seen in both directions. After the loop column 0 is the marked one.
    for (const Step step : {Step{1, 0}, Step{0, 1}}) {
        SCOPED_TRACE(step.clicked);
        clickHeader(step.clicked);
        for (int row = 0; row < model->rowCount(); ++row) {
            EXPECT_EQ(background(row, step.clicked), yellow) << row;
            EXPECT_TRUE(bold(row, step.clicked)) << row;
            EXPECT_EQ(background(row, step.other), white) << row;
            EXPECT_FALSE(bold(row, step.other)) << row;
            // Sorting may move the current truck to another row, so the amber row is looked up
            // again instead of being taken as row 0.
            EXPECT_EQ(background(row, 2), row == list->currentIndex().row() ? amber : blue) << row;
        }
        EXPECT_EQ(headerColour(step.clicked), QColor(255, 0, 0));
        EXPECT_TRUE(headerBold(step.clicked));
        EXPECT_EQ(headerColour(step.other), QColor(0, 0, 0));
        EXPECT_FALSE(headerBold(step.other));
    }
    clickHeader(2); // the trips header marks nothing
    // Column 0 was marked by the last step of the loop and must still be yellow with a red header.
    EXPECT_EQ(background(0, 0), yellow);
    EXPECT_EQ(headerColour(0), QColor(255, 0, 0));
}

// A truck whose first ticket of the day carries no volume still shows its tickets.
TEST_F(TruckViewScreen, ATruckWhoseFirstTicketHasNoVolumeShowsAllItsTickets)
{
    ASSERT_TRUE(open());
    // Row 1 is truck 1035, since the list runs in number order: 1021, 1035, 2040, 3107. Both of
    // its tickets have LUBE 0.
    window.openTruckSites(1);
    auto* view = qobject_cast<TruckSitesView*>(openView("car_disp1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->truckText(), u("1035호(박민수)"));
    EXPECT_EQ(view->countText(), u("총 2 회"));
    EXPECT_EQ(grid(view)->model()->rowCount(), 2);
}

// Long customer and site names: the plant digit and state columns stay in sight all the same.
TEST_F(TruckViewScreen, TheTrucksSitesViewShowsEveryColumnWithoutScrolling)
{
    // The seven tickets of the fixture get the long names before open(), so the screen loads them
    // that way.
    for (std::uint32_t n = 1; n <= 7; ++n)
        day.set(tables::area::CHUL_SONG, n,
                {{"SAHO", std::string("대한민국건설산업주식회사 수도권 지사")}, {"HYUN", std::string("송도 국제도시 아파트 신축 현장 2공구")}});
    ASSERT_TRUE(open());
    window.openTruckSites(0);
    auto* view = qobject_cast<TruckSitesView*>(openView("car_disp1"));
    ASSERT_NE(view, nullptr);
    QTableView* list = grid(view);
    // Pending layout and resize events are handled first, otherwise the widths read below could be
    // those from before the view was laid out.
    QCoreApplication::processEvents();
    const int room = list->viewport()->width();
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        const QString header = list->model()->headerData(c, Qt::Horizontal).toString();
        // A column's right edge is its position plus its width, and it has to lie within the
        // viewport. The check after it keeps a column from being squeezed below the width its
        // header needs.
        EXPECT_LE(list->columnViewportPosition(c) + list->columnWidth(c), room) << header.toStdString();
        EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c)) << header.toStdString();
    }
}

TEST_F(TruckViewScreen, TheSearchBoxesFindATruckByAPartOfItsNumberOrDriver)
{
    ASSERT_TRUE(open());
    // This is the master in the screen's own workspace, so its order and current record are the
    // ones a search could disturb.
    tables::WorkArea& master = workspace.area(tables::area::IM_CAR);
    // The truck list's "기사명" header put the master in driver order for the truck form.
    master.setOrder("T_NAME");
    master.goTop();
    // A record away from the top is made current, so a search that left the master at its
    // beginning would be noticed at the end.
    master.skip(2);
    const std::uint32_t masterRecord = master.recno();
    // A truck added to the master later, ahead of 2040 in number order.
    dbf::Record added = master.table().blank();
    added.setText("CNO", "1040");
    added.setText("NAME", "윤재석");
    master.append(added);
    // Order and record are set again after the append, so the search starts from the state noted
    // above with the new truck in place.
    master.setOrder("T_NAME");
    master.goTo(masterRecord);

    window.openTruckSites(0);
    auto* view = qobject_cast<TruckSitesView*>(openView("car_disp1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(find<QLineEdit>(view, "Text1")->toolTip(), u("찾는번호의 일부 또는 전부를 입력 하고 엔터를 치십시오!!!"));

    struct Case {
        const char* box;
        const char* typed;
        const char* truck; // "" for nothing found or no tickets
        const char* count;
        QStringList times;
    };
    // The master holds 1021 김철수, 1022 이영호, 1035 박민수, 2040 최동욱, 2041 정상훈, 3107 강재원,
    // 1040 윤재석.
    const Case cases[] = {
        {"Text1", "04", "1040호(윤재석)", "총 0 회", {}},                // by number, not by record
        {"Text1", "204", "2040호(최동욱)", "총 2 회", {"0930", "1100"}}, // 2040 before 2041
        {"Text1", "3107", "3107호(강재원)", "총 1 회", {"0950"}},
        {"Text1", "10", "1021호(김철수)", "총 2 회", {"0910", "1010"}},
        {"Text1", "999", "", "", {}},
        {"Text2", "최동", "2040호(최동욱)", "총 2 회", {"0930", "1100"}},
        {"Text2", "상훈", "2041호(정상훈)", "총 0 회", {}},             // no tickets today
        {"Text2", "수", "1021호(김철수)", "총 2 회", {"0910", "1010"}}, // 김철수 before 박민수
    };
    // The searches run one after another in the same view, so each has to replace the previous
    // result; "999" must empty the texts and the rows. For "04" both 1040 and 2040 match. 2040 was
    // in the master first, but 1040 is lower in number order and wins, with no tickets and so "총 0
    // 회".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = find<QLineEdit>(view, c.box);
        box->setFocus();
        box->clear();
        // Korean text comes from an input method rather than from single keys, so the text is
        // committed to the box the way an input method does it. The Return key after it starts the
        // search.
        QInputMethodEvent typing;
        typing.setCommitString(u(c.typed));
        QCoreApplication::sendEvent(box, &typing);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(view->truckText(), u(c.truck));
        EXPECT_EQ(view->countText(), u(c.count));
        // Column 2 of this view holds the time, which is enough to tell the tickets and their
        // order apart.
        QStringList times;
        for (int r = 0; r < grid(view)->model()->rowCount(); ++r)
            times << grid(view)->model()->index(r, 2).data().toString();
        EXPECT_EQ(times, c.times);
        // The box was given the focus at the start of the round, so finding it on the grid shows
        // that the search moved it.
        EXPECT_EQ(view->focusWidget(), grid(view)) << "the list takes the focus";
    }
    // Matches are found in number order although the master stands in driver order, and neither
    // that order nor the current record may change.
    EXPECT_EQ(master.order(), "T_NAME") << "the truck form keeps the order the truck list set";
    EXPECT_EQ(master.recno(), masterRecord);
    QTest::keyClick(find<QLineEdit>(view, "Text2"), Qt::Key_Escape); // Esc closes from a search box too
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(window.isEnabled());
}

// One case of the schedule test: the row to right-click and whether a view is expected.
struct RemarkCase {
    const char* name;
    int row; // of the schedule grid
    bool opens;
};

// The test framework finds this function through the argument's namespace, so it has to stay
// beside the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const RemarkCase& c, std::ostream* os)
{
    *os << c.name;
}

// The parameter interface is added to the existing fixture. TestWithParam would bring in a second
// test base class.
class TruckViewsFromTheSchedule : public TruckViewScreen, public ::testing::WithParamInterface<RemarkCase> {};

TEST_P(TruckViewsFromTheSchedule, TheRemarkCellOpensTheSiteTrucksViewOfAShippedOrder)
{
    const RemarkCase& c = GetParam();
    ASSERT_TRUE(open());
    rightClick(schedule(), c.row, Col::Remark);
    // The clicked row becomes current in both cases, even when no view opens.
    EXPECT_EQ(schedule()->currentIndex().row(), c.row);
    QWidget* view = openView("car_disp");
    // A refused click must leave no trace: no view, no marker file, and a screen that still takes
    // input.
    if (!c.opens) {
        EXPECT_EQ(view, nullptr);
        EXPECT_FALSE(std::filesystem::exists(marker()));
        EXPECT_TRUE(window.isEnabled());
        return;
    }
    ASSERT_NE(view, nullptr);
    // Binary mode hands over the bytes as written, so a stray line end would show in the
    // comparison.
    std::ifstream in(marker(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "Ye_R");
    EXPECT_EQ(find<QLabel>(view, "Label1")->text(), u("현장별 차량 현황"));

    const std::pair<const char*, const char*> fields[] = {{"Text1", "1"},
                                                          {"Text2", "100001"},
                                                          {"Text3", "한빛토건(주)"},
                                                          {"Text4", "0012"},
                                                          {"Text5", "송도 아파트 신축현장"},
                                                          {"Text6", "1-240"},
                                                          {"Text7", "25-240-150"}};
    // The boxes repeat the fields of order 1 from the base fixture and can't be edited.
    for (const auto& [box, text] : fields) {
        EXPECT_EQ(find<QLineEdit>(view, box)->text(), u(text)) << box;
        EXPECT_TRUE(find<QLineEdit>(view, box)->isReadOnly()) << box;
    }
    EXPECT_EQ(headers(grid(view)->model()), (QStringList{u("차번호"), u("이  름"), u("시간"), u("루베"), u("구분")}));
    // Order 1 has four of the seven tickets, listed by time. 1035 appears once, with its 0900
    // ticket, as its 1130 ticket belongs to order 2. The deleted ticket of 1021 is listed with its
    // state.
    EXPECT_EQ(cells(grid(view)->model()), (QStringList{u("1035|박민수|0900|0.00|"), u("1021|김철수|0910|6.00|삭제"),
                                                       u("3107|강재원|0950|5.50|"), u("1021|김철수|1010|6.00|")}));

    QTest::keyClick(grid(view), Qt::Key_Escape);
    EXPECT_FALSE(std::filesystem::exists(marker()));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(state.cdis_name, nullptr);
}

// Row 0 is order 1 and row 2 is order 3, which has no deliveries. The case names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Orders, TruckViewsFromTheSchedule,
                         ::testing::Values(RemarkCase{"Shipped", 0, true}, RemarkCase{"NotShipped", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Tickets issued on the screen one after the other, in another order than their times, and a
// second workstation appending a ticket while a view is open.
class TruckViewsEndToEnd : public TruckViewWindow {
protected:
    // Row `row` of the plant's queue carries a load of order `code` for truck `cno`, typed in at `time`.
    void load(int plantNumber, int row, double code, const char* cno, const char* name, const char* time)
    {
        // The queue record with the number of the row is overwritten, so the load has to be
        // written before issue() is called for the same row.
        day.set(plant(plantNumber).queueArea, static_cast<std::uint32_t>(row),
                {{"CODE", code},
                 {"LUBE", 6.0},
                 {"MOLLUBE", 0.0},
                 {"TIME", std::string(time)},
                 {"CNO", std::string(cno)},
                 {"NAME", std::string(name)},
                 {"BNO", std::string(plantNumber == 1 ? "1" : "2")}});
    }

    // The panel's first batch of that row: its ticket.
    void issue(int plantNumber, int row)
    {
        // currentRow is a pointer to a member of the state, chosen by the plant, so this sets the
        // row of that plant alone. It must be set before the call below, which issues the ticket
        // of the current row.
        state.*plant(plantNumber).currentRow = row;
        issuer.song_prt(plant(plantNumber));
    }

    QString currentTruck()
    {
        QTableView* list = truckList();
        return list->model()->index(list->currentIndex().row(), 0).data().toString();
    }

    // The ticket is appended by a separate program working on the same file. The call waits until
    // that program ends, so the record is written when this returns success. A program that fails
    // to start or crashes gives a negative code and counts as a failure too.
    [[nodiscard]] ::testing::AssertionResult writeTicket(const QStringList& fields)
    {
        const int code = QProcess::execute(
            QStringLiteral(MIXYARD_TABLE_WRITER),
            QStringList{QString::fromStdString(day.files.tickets.string()), QStringLiteral("append")} + fields);
        if (code != 0)
            return ::testing::AssertionFailure() << "table_writer ended with " << code;
        return ::testing::AssertionSuccess();
    }

    // The issuer borrows the window's printer and queues. As a member of the derived fixture it is
    // built after the window and destroyed before it.
    TicketIssuer issuer{workspace, state, clock, window.printer(), handler, window.queues()};
};

TEST_F(TruckViewsEndToEnd, IssuedTicketsReachTheTruckListAndBothViewsInTimeOrder)
{
    ASSERT_TRUE(open());
    state.송장인쇄 = 0; // not printed

    struct Load {
        int plant;
        int row;
        double code;
        const char* cno;
        const char* name;
        const char* time;
    };
    // The times run 1015, 0940, 0905, 0820, 1120 in order of issue, so a view that kept the order
    // of writing would fail. Truck 1021 has three of the loads, from both plants and for both
    // orders.
    const Load loads[] = {
        {1, 1, 1, "1021", "김철수", "1015"}, {2, 1, 2, "2040", "최동욱", "0940"}, {1, 2, 1, "3107", "강재원", "0905"},
        {2, 2, 1, "1021", "김철수", "0820"}, {1, 3, 2, "1021", "김철수", "1120"},
    };
    for (const Load& l : loads) {
        load(l.plant, l.row, l.code, l.cno, l.name, l.time);
        issue(l.plant, l.row);
        EXPECT_EQ(currentTruck(), u(l.cno)) << "the truck of the ticket just issued is highlighted";
    }
    ASSERT_EQ(workspace.area(CHUL_SONG).table().refreshCount(), 5u);
    EXPECT_EQ(cells(truckList()->model()), (QStringList{u("1021|김철수|3"), u("2040|최동욱|1"), u("3107|강재원|1")}));

    // The site's trucks view of order 1.
    rightClick(schedule(), 0, Col::Remark);
    QWidget* site = openView("car_disp");
    ASSERT_NE(site, nullptr);
    // Of the five tickets three belong to order 1; they were issued as 1015, 0905, 0820 and are
    // expected the other way round.
    const QStringList order1{u("1021|김철수|0820|6.00|"), u("3107|강재원|0905|6.00|"), u("1021|김철수|1015|6.00|")};
    EXPECT_EQ(cells(grid(site)->model()), order1);

    // Meanwhile another workstation appends a ticket of order 1, the screen re-reads the shared
    // tables, and the panel reports the first batch of the next load: the view shows what it
    // showed at its opening, the truck list follows the new ticket.
    ASSERT_TRUE(writeTicket({"CONO=6", "CODE=1", "CNO=2040", "NAME=최동욱", "TIME=0700", "LUBE=6", "BNO=1"}));
    window.refreshShared();
    load(2, 3, 1, "3107", "강재원", "1130");
    issue(2, 3);
    EXPECT_EQ(currentTruck(), u("3107"));
    // 2040 rises from 1 to 2 through the other workstation's ticket and 3107 from 1 to 2 through
    // the one just issued.
    EXPECT_EQ(cells(truckList()->model()), (QStringList{u("1021|김철수|3"), u("2040|최동욱|2"), u("3107|강재원|2")}));
    EXPECT_EQ(window.truckView(), site);
    // Order 1 now has five tickets, yet the open view must still list the three it was opened
    // with.
    EXPECT_EQ(cells(grid(site)->model()), order1);
    QTest::keyClick(grid(site), Qt::Key_Down);
    EXPECT_EQ(grid(site)->currentIndex().row(), 1);
    QTest::keyClick(grid(site), Qt::Key_Escape);
    ASSERT_EQ(window.truckView(), nullptr);

    // Opening the view again reads the tickets anew. The 0700 ticket was written sixth and comes
    // first, and the 1130 one closes the list of five.
    rightClick(schedule(), 0, Col::Remark);
    site = openView("car_disp");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(cells(grid(site)->model()),
              (QStringList{u("2040|최동욱|0700|6.00|"), u("1021|김철수|0820|6.00|"), u("3107|강재원|0905|6.00|"),
                           u("1021|김철수|1015|6.00|"), u("3107|강재원|1130|6.00|")}));
    QTest::keyClick(grid(site), Qt::Key_Escape);

    // The truck's sites view of 1021.
    rightClick(truckList(), 0, 0);
    auto* truck = qobject_cast<TruckSitesView*>(openView("car_disp1"));
    ASSERT_NE(truck, nullptr);
    // The truck's three tickets span both orders. The 0820 one came from plant 2 and shows 2 in
    // the sixth column, the other two show 1.
    EXPECT_EQ(cells(grid(truck)->model()), (QStringList{u("한빛토건(주)|송도 아파트 신축현장|0820|25-240-150|6.00|2|"),
                                                        u("한빛토건(주)|송도 아파트 신축현장|1015|25-240-150|6.00|1|"),
                                                        u("대한건설(주)|중앙로 상가|1120|25-210-120|6.00|1|")}));
    EXPECT_EQ(truck->countText(), u("총 3 회"));
    EXPECT_EQ(truck->truckText(), u("1021호(김철수)"));
    find<QPushButton>(truck, "Command1")->click();
    EXPECT_TRUE(window.isEnabled());
}

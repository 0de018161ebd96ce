// The shipping screen over a day of orders and tickets: its controls, totals, grids, command
// keys, queue selection, options, the basic settings and the exit.

#include "ProgramScreens.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "Program.h"
#include "program/ProgramState.h"
#include "ShippingDay.h"
#include "TestApplication.h"
#include "grid/WorkAreaModel.h"
#include "reports/ReportScreen.h"
#include "day/Plant.h"
#include "shipping/ShippingWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace mixyard;
using Button = MessageService::Button;
using Icon = MessageService::Icon;
using C = ShippingCommand;

class ShippingScreen : public ::testing::Test {
protected:
    // The body runs after all members are built, the window included, and before open() loads the
    // window, so the orders and tickets are in the files by then.
    ShippingScreen() { fillDay(day); }

    // A helper that cannot go on ends the test: open() returns its failure for ASSERT_TRUE, and a
    // control that is not there throws (the test fails with its name instead of crashing).
    [[nodiscard]] ::testing::AssertionResult open(const char* bpan = "1")
    {
        // The plant count must be set before load(), because the window decides by it whether
        // plant 2's queue and button are shown.
        state.settings.bpan = QString::fromLatin1(bpan);
        window.show();
        window.load();
        // A message during the opening means it did not go through cleanly, so its text becomes
        // the failure reason.
        if (!messages.shown().empty())
            return ::testing::AssertionFailure() << "the opening showed " << messages.last().text.toStdString();
        return ::testing::AssertionSuccess();
    }

    // Both the object name and the widget type must match: asking for a line edit under the name
    // of another kind of control throws as well.
    template <class T = QWidget>
    T* find(const char* name)
    {
        T* w = window.findChild<T*>(QString::fromUtf8(name));
        if (!w)
            throw std::runtime_error(std::string("the shipping screen has no ") + name);
        return w;
    }

    QString text(const char* box) { return find<QLineEdit>(box)->text(); }

    // The caption beside a box: the label that names it as its buddy.
    QString captionOf(const char* box)
    {
        QWidget* w = find(box);
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->buddy() == w)
                return l->text();
        // The text returned for a box without a label appears in the failed comparison, which
        // tells more than a crash would.
        return QStringLiteral("<none>");
    }

    // The whole text must be equal, inner blanks included: "송  장" with two blanks is not "송 장".
    bool hasLabel(const QString& text)
    {
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->text() == text)
                return true;
        return false;
    }
    QLabel* labelWith(const QString& text)
    {
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->text() == text)
                return l;
        throw std::runtime_error("the shipping screen has no label " + text.toStdString());
    }

    // The base colour tells which queue is selected: (128, 255, 128) for the selected plant and
    // (170, 255, 255) for the other one.
    QColor base(const char* grid) { return find<QTableView>(grid)->palette().color(QPalette::Base); }

    void clickCell(const char* grid, int row, int column)
    {
        auto* view = find<QTableView>(grid);
        const QModelIndex index = view->model()->index(row, column);
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view, whose origin differs by the headers and frame.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    QRadioButton* option(const char* group, const char* caption)
    {
        // The search stays inside the group because captions repeat: "판넬연결" exists for both
        // plants.
        for (QRadioButton* b : find(group)->findChildren<QRadioButton*>())
            if (b->text() == QString::fromUtf8(caption))
                return b;
        throw std::runtime_error(std::string(group) + " has no option " + caption);
    }

    // Korean text arrives through the input method, as it does from a Korean keyboard.
    static void typeKorean(QWidget* box, const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(box, &event);
    }

    // Opens the file anew on each call, so the tests see what was really written and not what the
    // window still holds in memory.
    dbf::Record settingsOnDisk()
    {
        dbf::Table t = dbf::Table::open(tables::catalog::HOCHING.path(day.dir.path()));
        return t.read(1);
    }

    // Qt needs the application object before the first widget, so this member must stay ahead of
    // the window.
    GuardedApplication& app = testApplication();
    ShippingDay day;
    // The clock stands still at 9:30:05 on the sample day, which allows an exact comparison of the
    // clock label.
    SettableClock clock{QDateTime(day.day, QTime(9, 30, 5))};
    // Questions are answered with No unless a test sets the next answer.
    ScriptedMessages messages{Button::No};
    std::vector<int> terminated;
    // Termination is written into a list instead of ending the process, so that a test can assert
    // that it did not happen.
    ErrorHandler handler{messages, [this](int code) { terminated.push_back(code); }};
    ProgramState state;
    tables::Workspace workspace{day.dir.path()};
    ProgramScreens screens{state, workspace, handler, messages, clock};
    // The window is built from the members above it, so it has to come last; it is then also
    // destroyed first.
    ShippingWindow window{state, workspace, handler, messages, clock, screens};
};

TEST_F(ShippingScreen, OpensWithTheFrameControlsTheirCaptionsAndTooltips)
{
    ASSERT_TRUE(open());
    struct Control {
        const char* name;
        const char* text;
        bool enabled;
        const char* toolTip;
    };
    // The blanks in the captions are part of the expected text. Command3 is missing from the list
    // because it is hidden with one plant.
    const Control buttons[] = {
        {"Command1", "", true, "출하관리 프로그램을 끝냄니다."},
        {"Command2", "1 호기 입력", true, ""},
        {"Command7", "송장관리", true, ""},
        {"Command8", "임의발행", true, ""},
        {"Command9", "확대", true, "자료를 많이 보이게함"},
        {"Command10", "일보인쇄", true, ""},
        {"moveDown", "아래로", true, ""},
        {"moveUp", " 위 로", true, ""},
        {"pushCompleted", " 완결▼ ", true, ""},
        {"Check4", "예정작업", true, ""},
        {"Check5", "예정복구", true, ""},
    };
    for (const Control& c : buttons) {
        auto* b = find<QAbstractButton>(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(b->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.toolTip)) << c.name;
    }
    // The quit button carries no text, so without its icon it would be an empty face.
    EXPECT_FALSE(find<QAbstractButton>("Command1")->icon().isNull());
    EXPECT_TRUE(find("Commandgroup2")->isEnabled());

    const std::pair<const char*, const char*> captions[] = {
        {"Text1", "예정"},       {"Text2", "출하"},       {"Text3", "잔량"},       {"Text4", "차"},
        {"Text5", "출하1"},      {"Text30", "출하2"},     {"Text16", "차1"},       {"Text31", "차2"},
        {"Text9", "공기량(%)"},  {"Text11", "염화물"},    {"Text12", "출하자 확인"}, {"Text13", "표특구분"},
        {"Text14", "모  래"},    {"Text15", "비    고 1"}, {"Text7", "1호기M3"},   {"Text6", "2호기M3"},
        {"mda_Cbo", "입력삭제"}, {"Combo1", "수동발행"},
    };
    for (const auto& [box, caption] : captions)
        EXPECT_EQ(captionOf(box), QString::fromUtf8(caption)) << box;
    for (const char* heading : {"1 호기", "2 호기", "송  장", "생산", "차량별  현황", "±", "m3"})
        EXPECT_TRUE(hasLabel(QString::fromUtf8(heading))) << heading;
    for (const char* box : {"Text6", "Text7"})
        EXPECT_EQ(find(box)->toolTip(), "배치당 루베량을 입력 하세요!!") << box;
    EXPECT_EQ(find("Grid3")->toolTip(), "마우스를 공란에 놓고 좌측 마우스를 더블 클릭 하면 예정이 추가 됩니다!!!");

    EXPECT_EQ(text("text8"), "메세지");
    EXPECT_TRUE(find<QLineEdit>("text8")->isReadOnly());
    for (const char* total : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text30", "Text16", "Text31"})
        EXPECT_TRUE(find<QLineEdit>(total)->isReadOnly()) << total;

    // Both selectors offer the digits 0 to 9 and start on 1.
    for (const char* selector : {"mda_Cbo", "Combo1"}) {
        auto* combo = find<QComboBox>(selector);
        ASSERT_EQ(combo->count(), 10);
        EXPECT_EQ(combo->itemText(0), "0");
        EXPECT_EQ(combo->itemText(9), "9");
        EXPECT_EQ(combo->currentText(), "1") << selector;
    }
    EXPECT_TRUE(option("Optiongroup1", "판넬연결")->isChecked());
    EXPECT_TRUE(option("Optiongroup2", "판넬연결")->isChecked());
    EXPECT_TRUE(option("Optiongroup3", "인쇄 함")->isChecked());
    EXPECT_EQ(find<QLabel>("issueMode1")->text(), "자동");
    EXPECT_EQ(base("Grid1"), QColor(128, 255, 128));
    EXPECT_EQ(base("Grid5"), QColor(170, 255, 255));
    // The schedule has the keyboard after opening, so command keys work without a click first.
    EXPECT_EQ(window.focusWidget(), find("Grid3"));
    EXPECT_EQ(find<QLabel>("clock")->text(), clock.now().toString(QStringLiteral("yyyy/MM/dd  HH:mm:ss")));
}

TEST_F(ShippingScreen, ShowsTheTotalsOfTheDay)
{
    ASSERT_TRUE(open());
    // The order totals leave out deleted order 3: ordered 12 + 30.5 + 8 = 50.50, delivered 6 +
    // 12.25 + 9.5 = 27.75, remaining 6 + 18.25 - 1.5 = 22.75, trucks 1 + 3 + 2 = 6.
    const std::pair<const char*, const char*> totals[] = {
        {"Text1", "50.50"}, {"Text2", "27.75"}, {"Text3", "22.75"}, {"Text4", "6"},
        {"Text5", "12.25"}, {"Text30", "12.50"}, {"Text16", "4"},   {"Text31", "5"},
    };
    // The ticket totals split by plant: plant 1 shipped 6 + 4.25 + 2 = 12.25 and plant 2 shipped
    // 5.5 + 3 + 2.75 + 1.25 = 12.50. Returned tickets add a trip but no volume, which makes 4 and
    // 5 trips.
    for (const auto& [box, value] : totals)
        EXPECT_EQ(text(box), value) << box;
}

// The parameter is the plant count as the text passed to open().
class ShippingScreenPlants : public ShippingScreen, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippingScreenPlants, PlantTwosQueueAndButtonOnlyWithTwoPlantsItsTotalsAlways)
{
    ASSERT_TRUE(open(GetParam()));
    const bool two = QString::fromLatin1(GetParam()) == QLatin1String("2");
    // isHidden reports a control's own hidden state, whereas isVisible would also depend on its
    // parents.
    EXPECT_EQ(find("Grid5")->isHidden(), !two);
    EXPECT_EQ(find("Command3")->isHidden(), !two);
    EXPECT_EQ(find("issueMode2")->isHidden(), !two);
    EXPECT_EQ(find("Optiongroup2")->isHidden(), !two);
    EXPECT_EQ(labelWith(QString::fromUtf8("2 호기"))->isHidden(), !two);
    EXPECT_FALSE(labelWith(QString::fromUtf8("1 호기"))->isHidden());
    EXPECT_FALSE(find("Optiongroup1")->isHidden());
    EXPECT_FALSE(find("Grid1")->isHidden());
    EXPECT_FALSE(find("Command2")->isHidden());
    // Plant 2's totals are expected under both parameters: with one plant its tickets still count.
    EXPECT_EQ(text("Text30"), "12.50");
    EXPECT_EQ(text("Text31"), "5");
}

INSTANTIATE_TEST_SUITE_P(PlantCount, ShippingScreenPlants, ::testing::Values("1", "2"));

TEST_F(ShippingScreen, TheGridsShowTheirTables)
{
    // Goes into row 2 of plant 2's queue before the window loads; the customer name is looked up
    // there further down.
    day.set(tables::area::CH_IP2, 2, {{"CODE", 4.0}, {"SAHO", std::string("한빛종합건설")}});
    ASSERT_TRUE(open("2"));

    auto* grid3 = find<QTableView>("Grid3");
    QAbstractItemModel* schedule = grid3->model();
    ASSERT_EQ(schedule->rowCount(), 3); // the deleted order is not shown
    // Deleted order 3 leaves a gap, so the third row shows order 4.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(schedule->index(row, 0).data().toString(), QString::number(row == 2 ? 4 : row + 1));
    QStringList headers;
    for (int c = 0; c < schedule->columnCount(); ++c)
        headers << schedule->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"No", "CODE", "거 래 처", "CODE", "현 장 명", "골재", "시멘", "CODE", "규격명",
                                    "예정량", "출하량", "잔량", "차수", "막차", "간격", "송 장 ", "차량현황",
                                    ""})); // the deletion mark of restore mode, hidden
    EXPECT_TRUE(grid3->isColumnHidden(17));
    EXPECT_TRUE(grid3->isColumnHidden(1));
    EXPECT_TRUE(grid3->isColumnHidden(3));
    EXPECT_FALSE(grid3->isColumnHidden(2));
    EXPECT_EQ(schedule->index(1, 9).data().toString(), "30.50");
    EXPECT_EQ(schedule->index(0, 2).data().toString(), "대한건설(주)");

    for (const char* name : {"Grid1", "Grid5"}) {
        QAbstractItemModel* queue = find<QTableView>(name)->model();
        // Row 4 waits hidden for the mortar row of row 3.
        ASSERT_EQ(queue->rowCount(), 4) << name;
        EXPECT_TRUE(find<QTableView>(name)->isRowHidden(3)) << name;
        // The row numbers run on across the plants: 1 to 3 in the first queue, 4 to 6 in the
        // second.
        const int first = QLatin1String(name) == QLatin1String("Grid1") ? 1 : 4;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(queue->index(row, 0).data().toString(), QString::number(first + row)) << name;
        QStringList queueHeaders;
        for (int c = 1; c < queue->columnCount(); ++c)
            queueHeaders << queue->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(queueHeaders, QStringList({"No", "거 래 처", "현 장 명", "규격No", "규  격", "m3", "인쇄량", "차번",
                                             "기사명", "시간", "확인"}));
    }
    EXPECT_EQ(find<QTableView>("Grid5")->model()->index(1, 2).data().toString(), "한빛종합건설");

    QAbstractItemModel* trucks = find<QTableView>("Grid2")->model();
    QStringList rows;
    for (int row = 0; row < trucks->rowCount(); ++row)
        rows << trucks->index(row, 0).data().toString() + QLatin1Char(':') + trucks->index(row, 2).data().toString();
    // The second figure counts a truck's trips. Truck 1021 has two, one shipped and one returned,
    // while its deleted ticket and its record with the deletion mark add none. Truck 2041 has just
    // a deleted ticket and is not listed.
    EXPECT_EQ(rows, QStringList({"1021:2", "1022:2", "1035:1", "2040:2", "3107:2"}));
    EXPECT_EQ(trucks->headerData(2, Qt::Horizontal).toString(), "회전수");

    // The schedule grid and the queues are edited (ScheduleScreenTest, QueueScreenTest); the
    // truck list is read-only.
    auto* truckList = find<QTableView>("Grid2");
    EXPECT_EQ(truckList->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Besides the view's edit triggers, the model must refuse editing too, or a cell could still
    // be changed through another view.
    for (int c = 0; c < trucks->columnCount(); ++c)
        EXPECT_FALSE(trucks->flags(trucks->index(0, c)) & Qt::ItemIsEditable) << c;
}

TEST_F(ShippingScreen, TheCurrentOrderIsRecposAndDrawnAsCurrent)
{
    ASSERT_TRUE(open());
    auto* grid3 = find<QTableView>("Grid3");
    EXPECT_EQ(state.recpos, 1);
    grid3->setCurrentIndex(grid3->model()->index(2, 0));
    // recpos holds the record number and not the row: the third row is record 4, since deleted
    // record 3 is not shown.
    EXPECT_EQ(state.recpos, 4);
    EXPECT_EQ(workspace.area(tables::area::CHUL_YEJUNG).recno(), 4u);
    EXPECT_EQ(grid3->model()->index(2, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(250, 128, 0));
    EXPECT_EQ(grid3->model()->index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(144, 152, 160));
    // Order 2 is of customer class 2 and not fully delivered; order 4 is shipped beyond its volume.
    EXPECT_EQ(grid3->model()->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    EXPECT_EQ(grid3->model()->index(2, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(40, 100, 255));

    // Adding up the totals goes over the orders, and the current order must be the same
    // afterwards.
    window.tot_yejung();
    EXPECT_EQ(state.recpos, 4);
}

TEST_F(ShippingScreen, CommandKeysInTheGridsGoThroughKeyChk)
{
    ASSERT_TRUE(open("2"));
    std::vector<C> seen;
    // The observer notes every dispatched command, including those that follow from another
    // command without a key of their own.
    window.keyDispatcher().setObserver([&](C c) { seen.push_back(c); });
    auto* grid3 = find<QTableView>("Grid3");
    auto* grid1 = find<QTableView>("Grid1");

    grid3->setCurrentIndex(grid3->model()->index(0, 0));
    QTest::keyClick(grid3, Qt::Key_Return);
    QTest::keyClick(grid3, Qt::Key_F12);
    // Two keys give three commands. The order goes to plant 2, which becomes the selected plant,
    // and the queue colours change over with it.
    EXPECT_EQ(seen, (std::vector<C>{C::SendOrderToQueue, C::SelectPlant2, C::ResendBatchData}));
    EXPECT_EQ(state.bp2_sele, 1);
    EXPECT_EQ(state.bp1_sele, 0);
    EXPECT_EQ(base("Grid5"), QColor(128, 255, 128));
    EXPECT_EQ(base("Grid1"), QColor(170, 255, 255));

    // Outside the "No" column of the schedule, and outside a queue's number column, the keys
    // are the grid's own.
    seen.clear();
    grid3->setCurrentIndex(grid3->model()->index(0, 2));
    QTest::keyClick(grid3, Qt::Key_Return);
    grid1->setCurrentIndex(grid1->model()->index(0, 3));
    QTest::keyClick(grid1, Qt::Key_Delete);
    EXPECT_TRUE(seen.empty());

    // In a queue the number column is index 1, as index 0 holds the row number; in the schedule
    // "No" is index 0.
    grid1->setCurrentIndex(grid1->model()->index(0, 1));
    QTest::keyClick(grid1, Qt::Key_Delete);
    QTest::keyClick(grid1, Qt::Key_Return);
    QTest::keyClick(grid1, Qt::Key_F11);
    EXPECT_EQ(seen, (std::vector<C>{C::DeleteQueueRow, C::SelectPlant1, C::ResendBatchData}));
    EXPECT_EQ(base("Grid1"), QColor(128, 255, 128));
}

TEST_F(ShippingScreen, ClickingAQueueRowSelectsItsPlantAndShowsTheRowsState)
{
    // Row 1 of the first queue and row 3 of the second hold an order. The other queue rows used
    // here are empty, so each click below meets a known state.
    day.set(tables::area::CH_IP1, 1, {{"CODE", 5.0}});
    day.set(tables::area::CH_IP2, 3, {{"CODE", 7.0}});
    ASSERT_TRUE(open("2"));

    clickCell("Grid1", 1, 3); // row 2 is empty
    // Queue positions count from 1, so the click on row index 1 gives 2.
    EXPECT_EQ(state.ip_pos, 2);
    EXPECT_EQ(text("text8"), "1 호기 자료없음!!");
    // The click was on column 3, but the cursor lands in the number column, where the command keys
    // work.
    EXPECT_EQ(find<QTableView>("Grid1")->currentIndex(), find<QTableView>("Grid1")->model()->index(1, 1));

    clickCell("Grid1", 0, 3); // row 1 waiting: the status line stays
    EXPECT_EQ(text("text8"), "1 호기 자료없음!!");
    // Stands for a running production: the same click on row 1 now reports the second batch
    // instead of leaving the status line as it was.
    state.batch_count1 = 2;
    clickCell("Grid1", 0, 3);
    EXPECT_EQ(text("text8"), "1 호기 2벳치 생산중!!!");

    clickCell("Grid5", 2, 4);
    EXPECT_EQ(state.bp2_sele, 1);
    // Each plant keeps a position of its own; ip_pos2 belongs to the second queue.
    EXPECT_EQ(state.ip_pos2, 3);
    EXPECT_EQ(text("text8"), "2 호기 자료수정..");
    EXPECT_EQ(base("Grid5"), QColor(128, 255, 128));
    EXPECT_EQ(base("Grid1"), QColor(170, 255, 255));
}

TEST_F(ShippingScreen, PanelOptionsSetTheLinkAndTheManualIssueMarker)
{
    ASSERT_TRUE(open("2"));
    for (int p = 1; p <= 2; ++p) {
        const QByteArray group = "Optiongroup" + QByteArray::number(p);
        const QByteArray marker = "issueMode" + QByteArray::number(p);
        QTest::mouseClick(option(group.constData(), "연결끊음"), Qt::LeftButton);
        // plant(p).linked is a pointer to member, so this reads the link flag of plant p out of
        // the program state.
        EXPECT_EQ(state.*plant(p).linked, 0) << p;
        EXPECT_EQ(find<QLabel>(marker.constData())->text(), "수동");
        EXPECT_EQ(find<QLabel>(marker.constData())->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // This also holds in the second pass, because plant 1 was linked again at the end of the
        // first.
        EXPECT_EQ(state.*plant(p == 1 ? 2 : 1).linked, 1) << "the other plant stays linked";

        QTest::mouseClick(option(group.constData(), "판넬연결"), Qt::LeftButton);
        EXPECT_EQ(state.*plant(p).linked, 1) << p;
        EXPECT_EQ(find<QLabel>(marker.constData())->text(), "자동");
        EXPECT_EQ(find<QLabel>(marker.constData())->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
    QTest::mouseClick(option("Optiongroup3", "인쇄안함"), Qt::LeftButton);
    // The print option is a single flag, not tied to a plant.
    EXPECT_EQ(state.송장인쇄, 0);
    QTest::mouseClick(option("Optiongroup3", "인쇄 함"), Qt::LeftButton);
    EXPECT_EQ(state.송장인쇄, 1);
}

TEST_F(ShippingScreen, TheOpeningLinksBothPanelsAgain)
{
    state.bp2_on = 0; // the opening links both plants again
    ASSERT_TRUE(open("2"));
    EXPECT_EQ(find<QLabel>("issueMode2")->text(), "자동");
    EXPECT_TRUE(option("Optiongroup2", "판넬연결")->isChecked());
}

TEST_F(ShippingScreen, EnlargeTogglesTheTruckListBy400Pixels)
{
    ASSERT_TRUE(open());
    auto* list = find("Grid2");
    auto* toggle = find<QPushButton>("Command9");
    // The height is measured instead of assumed, since the layout decides it; the check is on the
    // difference of 400.
    const int normal = list->height();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(list->height(), normal + 400);
    EXPECT_EQ(toggle->text(), "축소");
    // The enlarged list must still end inside the window, or its last rows would be out of reach.
    EXPECT_LE(list->geometry().bottom(), window.height());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(list->height(), normal);
    EXPECT_EQ(toggle->text(), "확대");
}

TEST_F(ShippingScreen, TypedSettingsReachTheHochingRecord)
{
    ASSERT_TRUE(open());
    // Keyboard focus takes effect in the active window, so the hasFocus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* shipper = find<QLineEdit>("Text12");
    shipper->setFocus();
    shipper->selectAll();
    typeKorean(shipper, QStringLiteral("홍길동"));
    // Return stores the text; the next line reads it back from the file.
    QTest::keyClick(shipper, Qt::Key_Return);
    EXPECT_EQ(settingsOnDisk().text("출하자"), "홍길동");

    // The format 9.9 takes one digit before the point and one after it. A number that does not
    // fit is refused whole with a status text (never shortened: 12.5 does not become 1.5), and
    // the box shows the stored value again.
    auto* air = find<QLineEdit>("Text9");
    const auto typeAir = [&](const char* typed) {
        air->setFocus();
        air->selectAll();
        QTest::keyClicks(air, QString::fromLatin1(typed));
        QTest::keyClick(air, Qt::Key_Return);
    };
    // A valid value is stored first, so that each refused entry can be seen to leave 7.2 in both
    // the file and the box.
    typeAir("7.2");
    EXPECT_DOUBLE_EQ(settingsOnDisk().number("air1"), 7.2);
    EXPECT_EQ(air->text(), "7.2");
    // 12.5 and 45 have two digits before the point and 7.25 has two after it, so none of them fits
    // 9.9.
    for (const char* typed : {"12.5", "7.25", "45"}) {
        SCOPED_TRACE(typed);
        typeAir(typed);
        EXPECT_DOUBLE_EQ(settingsOnDisk().number("air1"), 7.2);
        EXPECT_EQ(air->text(), "7.2");
        EXPECT_EQ(text("text8"), QString::fromLatin1(typed) +
                                     QString::fromUtf8(": 이 칸의 숫자 형식 9.9 에 맞지 않아 저장하지 않았습니다."));
    }

    // A text box takes no more than its field's bytes: yum holds 10, so a fifth Korean
    // syllable after "0.2 이하 " is refused with a status text.
    auto* chloride = find<QLineEdit>("Text11");
    chloride->setFocus();
    chloride->selectAll();
    chloride->del();
    // The characters come one at a time, so a refusal hits just the one that does not fit. "0.2 이하
    // " takes 4 + 4 + 1 = 9 of the 10 bytes, and the next syllable needs two.
    for (const QChar c : QString::fromUtf8("0.2 이하 권장"))
        typeKorean(chloride, QString(c));
    EXPECT_EQ(chloride->text(), QString::fromUtf8("0.2 이하 "));
    EXPECT_EQ(text("text8"), QString::fromUtf8("이 칸에는 10바이트(한글 5자)까지만 들어갑니다."));
    QTest::keyClick(chloride, Qt::Key_Return);
    // The blank at the end is still in the box but is gone when the field is read.
    EXPECT_EQ(settingsOnDisk().text("yum"), "0.2 이하");

    // Leaving a batch volume puts the focus back on the schedule.
    auto* batch = find<QLineEdit>("Text7");
    batch->setFocus();
    ASSERT_TRUE(batch->hasFocus());
    batch->selectAll();
    QTest::keyClicks(batch, QStringLiteral("2.5"));
    QTest::keyClick(batch, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(settingsOnDisk().number("배치수1"), 2.5);
    // The focus may move after the Tab event has been handled, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find("Grid3")->hasFocus(); }));

    // Leaving another box does not.
    shipper->setFocus();
    QTest::keyClick(shipper, Qt::Key_Tab);
    // Lets a delayed focus change take place first; without this the check could pass merely
    // because it came too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(find("Grid3")->hasFocus());
}

// Another workstation writes the shared tables; the screen re-reads them from disk.
class ShippingScreenRefresh : public ShippingScreen {
protected:
    // Arguments are an action, then a record number where one is needed, then FIELD=value pairs,
    // as in "set 1 air2=2.5".
    [[nodiscard]] ::testing::AssertionResult write(const std::filesystem::path& file, const QStringList& arguments)
    {
        // A separate process makes the change, as another workstation would. execute waits until
        // it ends, and a program that cannot be started also returns a code other than 0.
        const int code = QProcess::execute(QStringLiteral(MIXYARD_TABLE_WRITER),
                                           QStringList{QString::fromStdString(file.string())} + arguments);
        if (code != 0)
            return ::testing::AssertionFailure() << "table_writer " << file << " " << arguments.join(' ').toStdString()
                                                 << " ended with " << code;
        return ::testing::AssertionSuccess();
    }

    std::filesystem::path table(const tables::TableDef& def) { return def.path(day.dir.path()); }
};

TEST_F(ShippingScreenRefresh, KeepsTheCurrentOrderAndAnEditInProgress)
{
    ASSERT_TRUE(open("2"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* grid3 = find<QTableView>("Grid3");
    grid3->setCurrentIndex(grid3->model()->index(2, 0)); // order 4, record 4
    auto* chloride = find<QLineEdit>("Text11");
    chloride->setFocus();
    chloride->selectAll();
    // The text is typed but not yet confirmed, so the box differs from the file when the refresh
    // comes.
    typeKorean(chloride, QStringLiteral("0.2 이하"));

    ASSERT_TRUE(write(day.files.schedule, {"delete", "1"}));
    ASSERT_TRUE(write(day.files.schedule, {"append", "CODE=5", "YE=20", "JAN=20"}));
    ASSERT_TRUE(write(day.files.tickets, {"append", "BNO=1", "LUBE=6", "CNO=1021"}));
    // The other workstation changes a field nobody is editing here and also the very field with
    // the open edit.
    ASSERT_TRUE(write(table(tables::catalog::HOCHING), {"set", "1", "air2=2.5", "yum=0.1 이하"}));
    ASSERT_TRUE(write(table(tables::catalog::CH_IP1), {"set", "2", "CODE=7", "SAHO=서해산업개발"}));
    // Called directly, so the test need not wait for the timer.
    window.refreshShared();

    ASSERT_EQ(grid3->model()->rowCount(), 3); // orders 2, 4 and 5
    // Order 1 is gone, so order 4 moves up from the third row to the second. The selection follows
    // the record and not the row.
    EXPECT_EQ(grid3->currentIndex().row(), 1);
    EXPECT_EQ(grid3->currentIndex().data().toString(), "4");
    EXPECT_EQ(state.recpos, 4);
    EXPECT_EQ(grid3->model()->index(2, 0).data().toString(), "5");

    EXPECT_EQ(text("Text10"), "2.5");
    EXPECT_EQ(chloride->text(), "0.2 이하");
    EXPECT_TRUE(chloride->hasFocus());
    QTest::keyClick(chloride, Qt::Key_Return);
    // The confirmed edit replaces the other workstation's "0.1 이하", while its air2 value survives:
    // storing one box must not write back old values of the other fields.
    EXPECT_EQ(settingsOnDisk().text("yum"), "0.2 이하");
    EXPECT_DOUBLE_EQ(settingsOnDisk().number("air2"), 2.5);

    QAbstractItemModel* queue = find<QTableView>("Grid1")->model();
    EXPECT_EQ(queue->index(1, 1).data().toString(), "7");
    EXPECT_EQ(queue->index(1, 2).data().toString(), "서해산업개발");

    EXPECT_EQ(text("Text1"), "58.50"); // 50.50 - 12 + 20
    // 22.75 - 6 + 20 = 36.75, as the deleted order takes its remainder with it. The appended
    // ticket adds 6 m3 and one trip to plant 1.
    EXPECT_EQ(text("Text3"), "36.75");
    EXPECT_EQ(text("Text5"), "18.25");
    EXPECT_EQ(text("Text16"), "5");

    // The truck list shows its last rebuild until it is rebuilt.
    auto* trucks = find<QTableView>("Grid2");
    // Truck 1021 already has a third trip on file, but the list still shows 2.
    EXPECT_EQ(trucks->model()->index(0, 2).data().toString(), "2");
    // The position is converted to window coordinates because the events below go to the native
    // window, and from there take Qt's normal way to the list.
    const QPoint at = trucks->viewport()->mapTo(&window, trucks->visualRect(trucks->model()->index(0, 0)).center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    // The double click on the list makes it rebuild, after which the third trip is counted.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(trucks->model()->index(0, 2).data().toString(), "3");
}

// Only the ticket file changes (the schedule stays as it is): the plant totals follow anyway.
TEST_F(ShippingScreenRefresh, AChangeOfTheTicketsAloneMovesTheTicketTotals)
{
    ASSERT_TRUE(open("2"));
    ASSERT_EQ(text("Text5"), "12.25");
    ASSERT_EQ(text("Text16"), "4");
    // Kept to show at the end that changes to the tickets leave the ordered volume alone.
    const QString scheduled = text("Text1");

    // One more trip of plant 1 with 6 m3: 12.25 becomes 18.25 and the trips go from 4 to 5.
    ASSERT_TRUE(write(day.files.tickets, {"append", "CONO=13", "BNO=1", "LUBE=6", "CNO=1021"}));
    window.refreshShared();
    EXPECT_EQ(text("Text5"), "18.25");
    EXPECT_EQ(text("Text16"), "5");

    // Ticket 1 (plant 1, 6 m3) deleted: neither shipped nor a trip any more.
    ASSERT_TRUE(write(day.files.tickets, {"set", "1", "CHEK=1"}));
    window.refreshShared();
    EXPECT_EQ(text("Text5"), "12.25");
    EXPECT_EQ(text("Text16"), "4");
    // Ticket 2 (plant 2, 5.5 m3) returned: still a trip, no longer shipped.
    ASSERT_TRUE(write(day.files.tickets, {"set", "2", "CHEK=5"}));
    window.refreshShared();
    // 12.50 - 5.50 = 7.00; the trip count stays at 5.
    EXPECT_EQ(text("Text30"), "7.00");
    EXPECT_EQ(text("Text31"), "5");
    EXPECT_EQ(text("Text1"), scheduled);
}

TEST_F(ShippingScreenRefresh, RunsEveryTwoSeconds)
{
    ASSERT_TRUE(open("2"));
    // The timer is found by its object name, so renaming it breaks this test.
    auto* timer = window.findChild<QTimer*>(QStringLiteral("refreshTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);

    ASSERT_TRUE(write(table(tables::catalog::CH_IP2), {"set", "1", "CODE=9"}));
    QAbstractItemModel* queue = find<QTableView>("Grid5")->model();
    // refreshShared is not called here: the change has to arrive through the timer. Twenty seconds
    // leave room for ten periods on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue->index(0, 1).data().toString() == QLatin1String("9"); }, 20'000));
}

// How the exit question is asked, how it is answered, and what follows.
struct ExitCase {
    // Becomes part of the test's name, so it may hold letters and digits but no blanks.
    const char* what;
    // True clicks the quit button, false presses Esc in the schedule grid.
    bool quitButton;
    Button answer;
    Icon icon;
    // Whether the window and its menu bar disappear.
    bool ends;
    // Separate from ends, because Esc with Yes hides the window and leaves its tables open,
    // whereas the quit button with Yes closes them as well.
    bool tablesClosed;
    // Esc answered with No requests the panel letter test; the other three ways do not.
    bool panelLetterTest;
};

class ShippingScreenExit : public ShippingScreen, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ShippingScreenExit, AsksAndEndsOnYes)
{
    const ExitCase c = GetParam();
    ASSERT_TRUE(open());
    // The spy must be connected before the key or click, or it would miss the signal.
    QSignalSpy panelTest(&window, &ShippingWindow::panelLetterTestRequested);
    // The question is answered while the click or key is still being handled, so the answer has to
    // be set beforehand.
    messages.setNextAnswer(c.answer);
    if (c.quitButton)
        QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    else
        QTest::keyClick(find("Grid3"), Qt::Key_Escape);

    ASSERT_EQ(messages.shown().size(), 1u);
    const auto& box = messages.last();
    EXPECT_EQ(box.title, "종료 확인");
    EXPECT_EQ(box.text, "레미콘 출하 관리 프로그램 1.0\n을 모두 종료하시겠습니까?");
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, (std::vector<Button>{Button::Yes, Button::No}));

    EXPECT_EQ(window.isVisible(), !c.ends);
    EXPECT_EQ(window.menuBar()->isHidden(), !c.ends);
    EXPECT_EQ(workspace.isOpen(tables::area::CHUL_YEJUNG), !c.tablesClosed);
    // The schedule model goes together with the tables it reads; a null model is also how the
    // window shows that no day is loaded.
    EXPECT_EQ(window.scheduleModel() == nullptr, c.tablesClosed);
    EXPECT_EQ(panelTest.count(), c.panelLetterTest ? 1 : 0);
    // Neither way ends through the terminate callback.
    EXPECT_TRUE(terminated.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShippingScreenExit,
    ::testing::Values(ExitCase{"EscNo", false, Button::No, Icon::None, false, false, true},
                      ExitCase{"EscYes", false, Button::Yes, Icon::None, true, false, false},
                      ExitCase{"QuitButtonNo", true, Button::No, Icon::Question, false, false, false},
                      ExitCase{"QuitButtonYes", true, Button::Yes, Icon::Question, true, true, false}),
    [](const auto& info) { return std::string(info.param.what); });

// "일보인쇄" opens the daily report screen over the shipping screen, which waits disabled until
// the report screen's exit.
TEST_F(ShippingScreen, DailyReportButtonOpensTheReportScreen)
{
    ASSERT_TRUE(open());
    QTest::mouseClick(find<QPushButton>("Command10"), Qt::LeftButton);
    // A QPointer turns null when its object is deleted, which is what the last check relies on.
    QPointer<reports::ReportScreen> report;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The report is a top-level window and not a child of the shipping window, so it is
        // searched for among the application's windows.
        if (w->objectName() == QLatin1String("rview") && w->isVisible())
            report = qobject_cast<reports::ReportScreen*>(w);
    }
    ASSERT_TRUE(report);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(terminated.empty());
    messages.setNextAnswer(Button::Yes);
    report->askExit();
    EXPECT_TRUE(window.isEnabled());
    // No event loop runs here, so a deletion put off until later has to be carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(report); // closed is gone: nothing of it outlives the screen that opened it
}

// Ctrl+F9 is the reload: its question's No changes nothing; Yes replaces the customers by their
// transfer copy and ends the program without the exit question.
TEST_F(ShippingScreen, CtrlF9ReloadsFromTheTransferFolderAndEnds)
{
    ASSERT_TRUE(open());
    // The status line's tooltip is expected to mention the key.
    EXPECT_NE(find<QLineEdit>("text8")->toolTip().indexOf(QStringLiteral("Ctrl+F9")), -1);
    // Closes the fixture's own tables before the customer file is copied and replaced; the
    // window's workspace stays open.
    day.workspace.closeAll();
    const auto customers = tables::catalog::GER.path(day.dir.path());
    // The transfer copy lies in a subfolder beside the customer file and has the same file name.
    const auto copy = customers.parent_path() / tables::catalog::IMSI / customers.filename();
    std::filesystem::create_directories(copy.parent_path());
    dbf::Table::copyFile(customers, copy);
    std::uint32_t copied = 0;
    {
        // The inner block closes the copy before the reload reads it.
        dbf::Table t = dbf::Table::open(copy);
        dbf::Record r = t.blank();
        r.setText("GERAE", "옮겨온거래처");
        // The appended record is the last one, so its number is also the record count of the copy.
        // The checks below compare it with the count of the customer file.
        copied = t.append(r);
    }

    // The key is the window's shortcut: it reaches the screen while the screen is the active window.
    QApplication::setActiveWindow(&window);
    messages.setNextAnswer(Button::No);
    QTest::keyClick(find("Grid3"), Qt::Key_F9, Qt::ControlModifier);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "자료 읽기");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(workspace.isOpen(tables::area::IM_GER));
    // After No the customer file still has fewer records than the copy, so nothing was taken over.
    EXPECT_LT(dbf::Table::open(customers).refreshCount(), copied);

    messages.setNextAnswer(Button::Yes);
    QTest::keyClick(find("Grid3"), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(messages.shown().size(), 2u); // no exit question
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(workspace.isOpen(tables::area::IM_GER));
    dbf::Table reloaded = dbf::Table::open(customers);
    ASSERT_EQ(reloaded.refreshCount(), copied);
    EXPECT_EQ(reloaded.read(copied).text("GERAE"), "옮겨온거래처");
    EXPECT_TRUE(terminated.empty());
}

TEST_F(ShippingScreen, ClosingTheWindowAsksTheQuitButtonsQuestion)
{
    ASSERT_TRUE(open());
    messages.setNextAnswer(Button::No);
    // With the answer No the close is refused and the window stays.
    window.close();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "종료 확인");
    EXPECT_EQ(messages.last().icon, Icon::Question);

    messages.setNextAnswer(Button::Yes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    // Closing the window with Yes closes the tables too, as the quit button does.
    EXPECT_FALSE(workspace.isOpen(tables::area::CHUL_SONG));
}

// The whole program: the exit question's Yes ends it through its orderly end.
class ProgramExit : public ::testing::TestWithParam<bool> {
protected:
    // The application object is shared and outlives this test, so its error handler is taken out
    // before anything it refers to can be left behind.
    ~ProgramExit() override { testApplication().setErrorHandler(nullptr); }

    ShippingDay day;
};

TEST_P(ProgramExit, YesEndsTheProgramAndLeavesNoMarkerFile)
{
    const bool quitButton = GetParam();
    // The application has to exist before the timer and the program's widgets are made.
    testApplication();
    // The program opens the folder itself, so the fixture lets go of its tables first.
    day.workspace.closeAll();
    SettableClock clock{QDateTime(day.day, QTime(10, 0))};
    ScriptedMessages messages{Button::Yes};
    std::vector<int> terminated;
    Program program({day.dir.path()}, messages, clock, [&](int code) { terminated.push_back(code); });

    bool markerWhileRunning = false;
    // run() does not return until the program ends, so the exit has to be triggered from inside
    // its event loop by a timer.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ShippingWindow* w = program.window();
        // The window can exist before its day is loaded. Until the schedule model is there, the
        // test looks again every 10 ms.
        if (!w || !w->scheduleModel())
            return;
        // Stopped before the key or click, so that a further tick cannot trigger a second exit
        // question.
        poll.stop();
        // The marker can be seen just while the program runs, so its state is noted here and
        // checked after run() returns.
        markerWhileRunning = std::filesystem::exists(program.markerPath());
        if (quitButton)
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        else
            QTest::keyClick(w, Qt::Key_Escape);
    });
    poll.start(10);

    EXPECT_EQ(program.run(), 0);
    EXPECT_TRUE(markerWhileRunning);
    EXPECT_FALSE(std::filesystem::exists(program.markerPath()));
    EXPECT_TRUE(terminated.empty());
    // Exactly one message over the whole run: the exit question, with nothing shown at the start
    // or during the shutdown.
    ASSERT_EQ(messages.shown().size(), 1u) << messages.last().text.toStdString();
    EXPECT_EQ(messages.last().title, "종료 확인");
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramExit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "QuitButton" : "Esc"; });

} // namespace

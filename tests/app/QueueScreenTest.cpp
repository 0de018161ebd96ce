// The loading queues on the shipping screen, driven through the real window: orders into the
// queues, the cells, the confirmation keys, deleting and issuing rows, the selectors, the
// views' colours and fourth row, and the panel link on an in-memory line.

#include "ProgramScreens.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "ShippingDay.h"
#include "TestApplication.h"
#include "grid/WorkAreaModel.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"
#include "panel/PanelFrame.h"
#include "panel/SerialLink.h"
#include "day/Plant.h"
#include "shipping/QueueView.h"
#include "shipping/ShippingQueues.h"
#include "print/PdfLayoutPrinter.h"
#include "shipping/ShippingWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace mixyard;
using Button = MessageService::Button;
using Icon = MessageService::Icon;
using Q = QueueView::Column;

// Tests usually lay queue rows with putOrder, call open(), act through focus, keys and clicks, and
// then read the table, the view, the status line or the in-memory port. Members are destroyed in
// reverse order, so the window, declared last, goes before the state, workspace, messages and
// printer it was given.
class QueueScreen : public ::testing::Test {
protected:
    QueueScreen()
    {
        // The constructor body runs after all members are built, so the workspace and the window
        // already exist when the day is filled; the window's loading waits for open().
        fillDay(day);
        std::filesystem::create_directories(day.dir.path() / "printed");
    }

    // Both ports on in-memory lines; with one plant its panel on port 1.
    [[nodiscard]] ::testing::AssertionResult open(const char* bpan = "1")
    {
        // The settings are written straight into the state, before the window is shown and loaded,
        // so a test chooses one or two plants by `bpan` alone.
        Settings& s = state.settings;
        s.read = true;
        s.bpan = QString::fromLatin1(bpan);
        s.config_com = 1;
        s.com1_port = QStringLiteral("1");
        s.com2_port = QStringLiteral("2");
        for (QString* speed : {&s.com1_speed, &s.com2_speed})
            *speed = QStringLiteral("9600 ");
        s.com1_chk = s.com2_chk = QStringLiteral("N");
        s.com1_data = s.com2_data = QStringLiteral("8");
        s.com1_stop = s.com2_stop = QStringLiteral("1");
        s.ch_tepo = QStringLiteral("CHUL");
        window.show();
        window.activateWindow();
        window.load();
        // Focus moves are what many of these tests check, and they need an active window.
        if (!QTest::qWaitForWindowActive(&window))
            return ::testing::AssertionFailure() << "the window did not become active";
        // Any box during the opening counts as a failure, so a test that provokes one has to
        // expect open() to return false.
        if (!messages.shown().empty())
            return ::testing::AssertionFailure() << "the opening showed " << messages.last().text.toStdString();
        // The baseline is taken at the very end, so tickets already in the laid day do not count
        // as issued by the test.
        ticketsAtOpen = ticketCount();
        return ::testing::AssertionSuccess();
    }

    // Tickets issued since the screen opened: the day's ticket file holds them.
    int issuedTickets() { return ticketCount() - ticketsAtOpen; }
    int ticketCount() { return static_cast<int>(workspace.area(tables::area::CHUL_SONG).table().refreshCount()); }

    template <class T = QWidget>
    T* find(const char* name)
    {
        // Throwing with the object name makes a missing widget a readable test failure instead of
        // a null pointer used later.
        T* w = window.findChild<T*>(QString::fromUtf8(name));
        if (!w)
            throw std::runtime_error(std::string("the shipping screen has no ") + name);
        return w;
    }

    QString status() { return find<QLineEdit>("text8")->text(); }
    QTableView* grid(int plant) { return find<QTableView>(plant == 1 ? "Grid1" : "Grid5"); }
    // The cast holds because the factory handed to the window below makes nothing but MemoryLink
    // objects.
    panel::MemoryLink& line(int port) { return static_cast<panel::MemoryLink&>(window.queues().ports().link(port)); }

    // Reads the queue's table, not the view, with rows counted from 1. The parameter hides the
    // function plant(), hence the qualified name.
    dbf::Record row(int plant, int r) { return workspace.area(mixyard::plant(plant).queueArea).table().read(r); }
    // The order number is stored as a floating-point value and rounded to compare exactly; the
    // tests take 0 as an empty row.
    int code(int plant, int r) { return static_cast<int>(std::lround(row(plant, r).number("CODE"))); }

    // The cell of queue row `r` gets the focus, as the operator's click or arrow key gives it.
    void focusCell(int plant, int r, int column)
    {
        QTableView* view = grid(plant);
        view->setFocus(Qt::MouseFocusReason);
        view->setCurrentIndex(view->model()->index(r - 1, column));
    }

    // Types `text` into the cell and leaves it with Tab.
    void typeInto(int plant, int r, int column, const QString& text)
    {
        // An assertion here ends just this helper, and the test goes on after the call; gtest also
        // requires the void return type for it.
        focusCell(plant, r, column);
        QTableView* view = grid(plant);
        const QModelIndex index = view->currentIndex();
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
        ASSERT_NE(editor, nullptr) << "no editor in column " << column;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    }

    void putOrder(int plant, int r, int order, const char* truck = "")
    {
        // Writes the row into the queue's table without going through the screen. The volume is
        // 6.0 and the mix 1-234, which the frame checks below depend on; BNO starts as the plant's
        // number, "1" or "2".
        day.set(mixyard::plant(plant).queueArea, static_cast<std::uint32_t>(r),
                {{"CODE", double(order)},
                 {"SAHO", std::string("대한건설(주)")},
                 {"BCODE", std::string("1-234")},
                 {"LUBE", 6.0},
                 {"CNO", std::string(truck)},
                 {"BNO", std::string(plant == 1 ? "1" : "2")}});
    }

    void unlink(int plant)
    {
        // The button is found by its caption inside the plant's option group, so the click runs
        // the same path as the operator's.
        for (QRadioButton* b : find(plant == 1 ? "Optiongroup1" : "Optiongroup2")->findChildren<QRadioButton*>())
            if (b->text() == QString::fromUtf8("연결끊음"))
                QTest::mouseClick(b, Qt::LeftButton);
    }

    // Declared first because the window further down is a widget and needs the application object
    // to exist.
    GuardedApplication& app = testApplication();
    ShippingDay day;
    SettableClock clock{QDateTime(day.day, QTime(9, 30, 5))};
    // Questions are answered with No unless a test sets the next answer beforehand.
    ScriptedMessages messages{Button::No};
    std::vector<int> terminated;
    // The terminate callback records the code instead of ending the process, so a test can check
    // that the handler did not ask for an end.
    ErrorHandler handler{messages, [this](int code) { terminated.push_back(code); }};
    ProgramState state;
    tables::Workspace workspace{day.dir.path()};
    // Tickets print to PDF files in the working folder.
    print::PdfLayoutPrinter printer{print::LayoutStore(day.dir.path() / tables::catalog::PRINT),
                                    day.dir.path() / "printed"};
    int ticketsAtOpen = 0;
    ProgramScreens screens{state, workspace, handler, messages, clock};
    // The factory gives a fresh in-memory line per call, so nothing in this fixture touches a real
    // serial device.
    ShippingWindow window{state, workspace, handler, messages, clock, screens,
                          [] { return std::make_unique<panel::MemoryLink>(); }, &printer};
};

// Enter in "No" of the schedule: the order goes into the selected plant's first empty row and
// the focus to that row's "m3" cell.
struct EnterCase {
    const char* what;
    const char* bpan;
    int plant;        // the selected plant
    int filledRows;   // rows taken before
    int order;        // the schedule row made current (0-based), its order number
    int expectedRow;  // 0: nothing changes
    double volume;
};

class QueueScreenEnter : public QueueScreen, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(QueueScreenEnter, PutsTheOrderIntoTheSelectedPlantsQueue)
{
    const EnterCase c = GetParam();
    // The rows already taken hold order 4, so they cannot be confused with order 2, which is
    // entered below.
    for (int r = 1; r <= c.filledRows; ++r)
        putOrder(c.plant, r, 4);
    ASSERT_TRUE(open(c.bpan));
    selectPlant(state, c.plant);
    auto* grid3 = find<QTableView>("Grid3");
    grid3->setFocus();
    grid3->setCurrentIndex(grid3->model()->index(1, 0)); // order 2: 18.25 remaining
    QTest::keyClick(grid3, Qt::Key_Return);

    // With four rows taken the order has nowhere to go: the four rows keep order 4 and nothing is
    // written beyond them.
    if (c.expectedRow == 0) {
        for (int r = 1; r <= c.filledRows; ++r)
            EXPECT_EQ(code(c.plant, r), 4) << r;
        EXPECT_EQ(code(c.plant, 5), 0);
        return;
    }
    EXPECT_EQ(code(c.plant, c.expectedRow), 2);
    // The order still has 18.25 to deliver, yet the row gets 6.0: one load is proposed, not the
    // whole remainder.
    EXPECT_EQ(row(c.plant, c.expectedRow).number("LUBE"), c.volume);
    EXPECT_EQ(code(otherPlant(mixyard::plant(c.plant)).number, 1), 0) << "the other plant's queue stays";
    QTableView* view = grid(c.plant);
    EXPECT_EQ(window.focusWidget(), view);
    EXPECT_EQ(view->currentIndex().row(), c.expectedRow - 1);
    // The cursor waits in the volume cell, since the proposed volume is what the operator may want
    // to change next.
    EXPECT_EQ(view->currentIndex().column(), Q::Volume);
    EXPECT_EQ(status(), QString::number(c.plant) + QString::fromUtf8(" 호기 생산량을 입력하세요."));
    EXPECT_EQ(view->model()->index(c.expectedRow - 1, Q::No).data().toString(), "2") << "the view shows it";
}

// With two rows filled the order goes to row 3, with none to row 1. Plant2Selected has one row
// filled in plant 2 and expects row 2 there, while plant 1 stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueScreenEnter,
    ::testing::Values(EnterCase{"Plant1Empty", "1", 1, 0, 1, 1, 6.0},
                      EnterCase{"Plant1Row3", "1", 1, 2, 1, 3, 6.0},
                      EnterCase{"Plant2Selected", "2", 2, 1, 1, 2, 6.0},
                      EnterCase{"FourRowsTaken", "1", 1, 4, 1, 0, 0.0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(QueueScreen, InputButtonTypesTheOrderNumberAndLeavingTheCellTakesIt)
{
    ASSERT_TRUE(open());
    auto* grid3 = find<QTableView>("Grid3");
    grid3->setCurrentIndex(grid3->model()->index(0, 0)); // order 1
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    QTableView* view = grid(1);
    // The button has opened an editor on the current cell; the number stands in that editor and
    // not yet in the table.
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(view->currentIndex().column(), Q::No);
    EXPECT_EQ(editor->text(), "1");
    EXPECT_EQ(code(1, 1), 0) << "not taken before the cell is left";

    // Leaving the cell is what looks the order up and copies its site and volume into the row.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(code(1, 1), 1);
    EXPECT_EQ(row(1, 1).text("SAHO"), "대한건설(주)");
    EXPECT_EQ(row(1, 1).number("LUBE"), 6.0);

    // An order number that the schedule lacks.
    typeInto(1, 2, Q::No, QStringLiteral("77"));
    // An unknown number is not kept: the row stays empty and the status line says why.
    EXPECT_EQ(code(1, 2), 0);
    EXPECT_EQ(status(), "예정 번호를 찾을수 없습니다. !!!");

    // Rows 1 to 3 taken: the button refuses.
    putOrder(1, 2, 2);
    // Together with order 1 in row 1 this fills three rows. The button refuses at that point
    // although row 4 is still empty.
    putOrder(1, 3, 2);
    grid(1)->clearFocus();
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_EQ(status(), "1 호기 더이상 입력이 안됨니다. 생산이 끝날때까지 기다리세요.");
    EXPECT_EQ(state.ip_pos, 1);
    // A refusal opens no editor, so nothing can be typed into a taken row by way of the button.
    EXPECT_EQ(view->indexWidget(view->currentIndex()), nullptr);

    // Leaving the button with Up goes to the schedule's restore check box.
    find<QPushButton>("Command2")->setFocus();
    QTest::keyClick(find<QPushButton>("Command2"), Qt::Key_Up);
    EXPECT_EQ(window.focusWidget(), find("Check5"));
}

TEST_F(QueueScreen, ATypedTruckIsLookedUpAndNoMatchOpensTheTruckPick)
{
    putOrder(1, 1, 1);
    putOrder(1, 2, 2);
    ASSERT_TRUE(open());
    // Two digits are enough: "35" finds truck 1035 by its last digits, and no other truck of the
    // day matches. The full number and the driver are then written to the row.
    typeInto(1, 1, Q::Truck, QStringLiteral("35"));
    EXPECT_EQ(row(1, 1).text("CNO"), "1035");
    EXPECT_EQ(row(1, 1).text("NAME"), "박민수");
    EXPECT_EQ(grid(1)->model()->index(0, Q::Driver).data().toString(), "박민수");
    EXPECT_EQ(state.ccno, "1035") << "the truck last typed is the one the truck list shows next";

    // No truck of the day matches "99", so the row's truck stays empty and the pick list opens
    // instead.
    typeInto(1, 2, Q::Truck, QStringLiteral("99"));
    EXPECT_EQ(row(1, 2).text("CNO"), "");
    // The form does not have to be there when Tab returns, so the test waits with events running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screens.masterForms().current() != nullptr; }, 20'000));
    MasterForm* form = screens.masterForms().current();
    EXPECT_EQ(form->traits().kind, MasterKind::Trucks);
    EXPECT_EQ(state.head, 0);
    EXPECT_EQ(state.form_chk, &window);
    EXPECT_FALSE(state.isediting);
    EXPECT_EQ(state.ip_pos, 2);

    // The truck picked on the form goes into the row, which takes the focus again.
    EXPECT_FALSE(window.isEnabled()) << "the form holds the screen until it closes";
    form->grid()->setCurrentIndex(form->grid()->model()->index(2, 0));
    QTest::keyClick(form->grid(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screens.masterForms().current() == nullptr; }, 20'000));
    // The test does not assume how the form sorts its trucks. It takes whichever is in the third
    // line and checks that number and driver belong together.
    const std::map<std::string, std::string> drivers{{"1021", "김철수"}, {"1022", "이영호"}, {"1035", "박민수"},
                                                     {"2040", "최동욱"}, {"2041", "정상훈"}, {"3107", "강재원"}};
    const std::string picked = row(1, 2).text("CNO");
    // Checked first because at() throws on a number that is not in the map.
    ASSERT_TRUE(drivers.contains(picked)) << picked;
    EXPECT_EQ(row(1, 2).text("NAME"), drivers.at(picked));
    EXPECT_EQ(row(1, 1).text("CNO"), "1035") << "row 1 keeps its truck";
    EXPECT_EQ(state.ccno, QString::fromStdString(picked));
    EXPECT_EQ(grid(1)->model()->index(1, Q::Truck).data().toString(), QString::fromStdString(picked));
    // The focus comes back to row 2's truck cell, the one that opened the form, so the operator
    // goes on where they left off.
    EXPECT_EQ(grid(1)->currentIndex(), grid(1)->model()->index(1, Q::Truck));
    // A widget released with deleteLater waits for the event loop. Delivering those events here
    // destroys the form while the objects it may refer to still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed form
}

TEST_F(QueueScreen, TheTimeCellShowsADashWhileEmptyAndTakesTheTypedTime)
{
    putOrder(1, 1, 1);
    ASSERT_TRUE(open());
    focusCell(1, 1, Q::Time);
    // The dash is what the view shows for a row laid without a time; a typed time such as 0915
    // replaces it in the table.
    EXPECT_EQ(grid(1)->model()->index(0, Q::Time).data().toString(), "-   ");
    EXPECT_EQ(status(), "1 호기 시간을 입력하세요. (『-』는 자동)");
    typeInto(1, 1, Q::Time, QStringLiteral("0915"));
    EXPECT_EQ(row(1, 1).text("TIME"), "0915");
    // An empty row is locked: its cells open no editor.
    focusCell(1, 2, Q::Time);
    // Even an explicit edit() must not open an editor on an empty row, so nothing can be stored
    // without an order.
    grid(1)->edit(grid(1)->currentIndex());
    EXPECT_EQ(grid(1)->indexWidget(grid(1)->currentIndex()), nullptr);
}

// A digit in "확인" on a plant whose panel is not linked: the question, the ticket, the shift.
struct ConfirmCase {
    const char* what;
    Button answer;
    // Decides three outcomes together: a ticket record, a printed page and the shift of the queue
    // either all happen or none does.
    bool issued;
    const char* status;
};

class QueueScreenConfirmUnlinked : public QueueScreen, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(QueueScreenConfirmUnlinked, AsksWhetherToPrint)
{
    const ConfirmCase c = GetParam();
    putOrder(1, 1, 1, "1021");
    putOrder(1, 2, 2, "1022");
    ASSERT_TRUE(open());
    // Without this the digit would send a frame to the panel and ask nothing.
    unlink(1);
    focusCell(1, 1, Q::Confirm);
    EXPECT_EQ(status(), "『0』수정 『1』확인   『 』취소 ");
    // The answer is set before the key, because the question is raised and answered while the key
    // press is being handled.
    messages.setNextAnswer(c.answer);
    QTest::keyClick(grid(1), Qt::Key_1);

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "아니오 예");
    EXPECT_EQ(messages.last().text, "송장을 인쇄 합니까?");
    EXPECT_EQ(issuedTickets(), c.issued ? 1 : 0);
    EXPECT_EQ(printer.printed().size(), c.issued ? 1u : 0u) << "the ticket is printed on its layout";
    // Row 2 holds order 2, so a code of 2 in row 1 shows that the printed row is gone and the next
    // one moved up.
    EXPECT_EQ(code(1, 1), c.issued ? 2 : 1) << "a printed row leaves the queue";
    if (!c.issued) {
        EXPECT_EQ(row(1, 1).text("BNO"), "1");
    }
    EXPECT_EQ(status(), QString::fromUtf8(c.status));
    EXPECT_EQ(window.focusWidget(), find("Command2"));
    EXPECT_TRUE(line(1).written().isEmpty()) << "nothing goes to an unlinked panel";
}

INSTANTIATE_TEST_SUITE_P(Answers, QueueScreenConfirmUnlinked,
                         ::testing::Values(ConfirmCase{"Yes", Button::Yes, true, "1 호기 송장인쇄"},
                                           ConfirmCase{"No", Button::No, false, "1 호기 송장인쇄안함!"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(QueueScreen, ConfirmingALinkedRowSendsTheFrameAndOtherKeysStoreOnlyDigits)
{
    putOrder(1, 1, 1, "1021");
    ASSERT_TRUE(open());
    focusCell(1, 1, Q::Confirm);
    // A letter, a space and a minus sign must neither change the stored digit nor send anything.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Minus})
        QTest::keyClick(grid(1), key);
    EXPECT_EQ(row(1, 1).text("BNO"), "1");
    EXPECT_TRUE(line(1).written().isEmpty());

    // The row was laid with "1", so the key 3 proves that the pressed digit itself is stored.
    QTest::keyClick(grid(1), Qt::Key_3);
    EXPECT_EQ(row(1, 1).text("BNO"), "3");
    const QByteArray frame = line(1).written();
    ASSERT_EQ(frame.size(), 70);
    // The first character is skipped. What follows is 1234 from mix 1-234, 600 from 6.00 m3 and
    // 1021 from the truck, 11 characters in all.
    EXPECT_EQ(frame.mid(1, 11), "12346001021");
    EXPECT_EQ(status(), "1호기 자료 전송 성공!");
    EXPECT_TRUE(messages.shown().empty());

    // F11 in the number cell sends it again.
    line(1).clearWritten();
    focusCell(1, 1, Q::No);
    QTest::keyClick(grid(1), Qt::Key_F11);
    EXPECT_EQ(line(1).written(), frame);
}

// Del or a double click in the number column deletes the row after the question; not while a
// panel message is being handled.
struct DeleteCase {
    const char* what;
    bool doubleClick;
    Button answer;
    // Stands for a panel message in progress; the question still appears, but even Yes must not
    // delete the row.
    bool busy;
    bool deleted;
};

class QueueScreenDelete : public QueueScreen, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(QueueScreenDelete, AsksAndShifts)
{
    const DeleteCase c = GetParam();
    putOrder(1, 1, 1, "1021");
    putOrder(1, 2, 2, "1022");
    ASSERT_TRUE(open());
    focusCell(1, 1, Q::No);
    // Set after the opening and the focus move, so it affects nothing but the deletion.
    state.pbsangsan2 = c.busy;
    messages.setNextAnswer(c.answer);
    QTableView* view = grid(1);
    if (c.doubleClick)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, Q::No)).center());
    else
        QTest::keyClick(view, Qt::Key_Delete);

    // The first box has to be the question; the check leaves room for further ones, as in the busy
    // case.
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().front().text, "입력을 삭제 합니까?");
    EXPECT_EQ(code(1, 1), c.deleted ? 2 : 1);
    if (c.deleted) {
        EXPECT_EQ(status(), "1 호기 삭제성공");
        // Deleting from a linked plant sends a new frame, now led by truck 1022, which moved up
        // from row 2.
        EXPECT_EQ(line(1).written().mid(1, 11), "12346001022") << "the queue is sent again";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, QueueScreenDelete,
                         ::testing::Values(DeleteCase{"DelYes", false, Button::Yes, false, true},
                                           DeleteCase{"DelNo", false, Button::No, false, false},
                                           DeleteCase{"DoubleClickYes", true, Button::Yes, false, true},
                                           DeleteCase{"DelYesWhileBusy", false, Button::Yes, true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The row selectors act on their digit when left; a digit names a row of either plant.
struct SelectorCase {
    const char* what;
    const char* selector;
    const char* bpan;
    // Digits 1 to 3 are rows of plant 1 and 4 to 6 rows of plant 2, so 5 means plant 2, row 2.
    const char* digit;
    bool busy;
    const char* question; // empty: no question
    int plant;
    int row;
    // Whether the row leaves the queue after Yes; in the busy cases the question is asked and the
    // row stays.
    bool changed;
};

class QueueScreenSelector : public QueueScreen, public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(QueueScreenSelector, ActsOnTheDigitWhenLeft)
{
    const SelectorCase c = GetParam();
    // Row r gets order r in both plants, so removing row r leaves order r + 1 in its place.
    for (int p = 1; p <= 2; ++p)
        for (int r = 1; r <= 3; ++r)
            putOrder(p, r, r, "1021");
    ASSERT_TRUE(open(c.bpan));
    // Both plants are unlinked so that the rows can go without a panel taking part.
    unlink(1);
    unlink(2);
    auto* selector = find<QComboBox>(c.selector);
    selector->setFocus();
    EXPECT_EQ(status(), "1 호기『1,2,3』   2 호기『4,5,6』");
    // Setting the text does nothing yet; moving the focus to the schedule below is what makes the
    // selector act.
    selector->setCurrentText(QString::fromLatin1(c.digit));
    state.pbsangsan = c.busy;
    messages.setNextAnswer(Button::Yes);
    find("Grid3")->setFocus();

    // Zero, or a plant 2 digit while one plant is configured, is ignored: no question and no
    // change in either queue.
    if (*c.question == '\0') {
        EXPECT_TRUE(messages.shown().empty());
        for (int p = 1; p <= 2; ++p)
            EXPECT_EQ(code(p, 1), 1);
        return;
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, QString::fromUtf8(c.question));
    EXPECT_EQ(messages.last().icon, Icon::Critical);
    // `selected` is a pointer to a member of the program state, so this reads the flag of the
    // plant the digit named. It is set even when the busy state then stops the action.
    EXPECT_EQ(state.*plant(c.plant).selected, 1);
    // For plant 1, row 2 the code goes from 2 to 3; for plant 2, row 1 from 1 to 2. A blocked
    // action leaves the row's own number.
    EXPECT_EQ(code(c.plant, c.row), c.changed ? c.row + 1 : c.row) << "removed from the unlinked queue";
    // Both selectors take the row out, but only Combo1 issues a ticket for it.
    EXPECT_EQ(issuedTickets(),
              c.changed && QLatin1String(c.selector) == QLatin1String("Combo1") ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, QueueScreenSelector,
    ::testing::Values(
        SelectorCase{"DeletePlant1Row2", "mda_Cbo", "1", "2", false, "1호기2 번 생산 자료를 삭제합니까?", 1, 2, true},
        SelectorCase{"DeleteFiveWithOnePlant", "mda_Cbo", "1", "5", false, "", 0, 0, false},
        SelectorCase{"DeleteFiveWithTwoPlants", "mda_Cbo", "2", "5", false, "2호기2 번 생산 자료를 삭제합니까?", 2, 2, true},
        SelectorCase{"DeleteWhileBusy", "mda_Cbo", "2", "1", true, "1호기1 번 생산 자료를 삭제합니까?", 1, 1, false},
        SelectorCase{"DeleteZero", "mda_Cbo", "2", "0", false, "", 0, 0, false},
        SelectorCase{"IssuePlant2Row1", "Combo1", "2", "4", false, "2호기1 번 생산 자료를 인쇄합니까?", 2, 1, true},
        SelectorCase{"IssueWhileBusy", "Combo1", "1", "3", true, "1호기3 번 생산 자료를 인쇄합니까?", 1, 3, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(QueueScreen, TheViewsColourTheSelectedPlantAndShowTheMortarRowOfRow3)
{
    putOrder(1, 3, 1, "1021");
    // The mark on row 3 is what brings row 4 into view. Plant 2's row 3 is laid without it as the
    // counterexample.
    day.set(tables::area::CH_IP1, 3, {{"MOLTAL", std::string("1")}});
    day.set(tables::area::CH_IP1, 4, {{"CODE", 1.0}, {"HYUN", std::string("현장(몰탈추가)")}});
    putOrder(2, 3, 2);
    ASSERT_TRUE(open("2"));
    const auto base = [&](int p) { return grid(p)->palette().color(QPalette::Base); };

    // Giving a cell the focus selects its plant, and the colours follow: green for the selected
    // plant, light blue for the other.
    focusCell(2, 1, Q::Site);
    EXPECT_EQ(state.bp2_sele, 1);
    EXPECT_EQ(base(2), QColor(128, 255, 128));
    EXPECT_EQ(base(1), QColor(170, 255, 255));

    focusCell(1, 2, Q::Site);
    EXPECT_TRUE(grid(1)->isRowHidden(3));
    // Kept as the height of three rows, so the later checks do not depend on font or style.
    const int threeRows = grid(1)->height();
    focusCell(1, 3, Q::Site);
    EXPECT_EQ(base(1), QColor(128, 255, 128));
    EXPECT_FALSE(grid(1)->isRowHidden(3)) << "row 3 carries a mortar addition";
    // The view grows by exactly one row, so the fourth is shown without scrolling.
    EXPECT_EQ(grid(1)->height(), threeRows + grid(1)->rowHeight(0));
    // Working on plant 2 again: plant 1's view is back to three rows.
    focusCell(2, 3, Q::Site);
    EXPECT_TRUE(grid(1)->isRowHidden(3));
    EXPECT_EQ(grid(1)->height(), threeRows);

    EXPECT_TRUE(grid(2)->isRowHidden(3)) << "plant 2's row 3 has no mortar mark";
}

TEST_F(QueueScreen, AfterNoInTheExitQuestionTheNextKeyIsAPanelLetter)
{
    putOrder(1, 1, 1, "1021");
    putOrder(1, 2, 2, "1022");
    ASSERT_TRUE(open());
    find("Grid3")->setFocus();
    // Escape raises the exit question, which the scripted messages answer with No. The one key
    // after it is then read as a panel letter: 1 as B, 3 as N.
    QTest::keyClick(find("Grid3"), Qt::Key_Escape);
    QTest::keyClick(find("Grid3"), Qt::Key_1); // B for plant 1
    // B counts a batch and issues the ticket of row 1, which stays in the queue until N arrives.
    EXPECT_EQ(state.batch_count1, 1);
    EXPECT_EQ(issuedTickets(), 1);
    EXPECT_EQ(status(), "1호기 1배치 계량중!");

    // The letter mode lasts for one key; without a new Escape the same 3 does not act as N, and
    // the count stays at 1.
    QTest::keyClick(find("Grid3"), Qt::Key_3); // an ordinary key again: no letter
    EXPECT_EQ(state.batch_count1, 1);

    QTest::keyClick(find("Grid3"), Qt::Key_Escape);
    QTest::keyClick(find("Grid3"), Qt::Key_3); // N for plant 1
    // N ends the load: the count goes back to 0, order 2 moves into row 1 and the shortened queue
    // is sent, led by truck 1022.
    EXPECT_EQ(state.batch_count1, 0);
    EXPECT_EQ(code(1, 1), 2);
    EXPECT_EQ(line(1).written().mid(1, 11), "12346001022");
}

TEST_F(QueueScreen, APortThatCannotBeOpenedGoesToTheErrorBoxAndTheScreenOpens)
{
    // The line exists before the opening, so the refusal can be planted first.
    line(1).refuseOpen(QStringLiteral("no such device"));
    messages.setNextAnswer(Button::Yes);
    // False because a box was shown, not because the window stayed closed; the checks below
    // separate the two.
    EXPECT_FALSE(open());
    ASSERT_EQ(messages.shown().size(), 1u);
    // The message names the device that port number 1 stands for, not the bare number.
    EXPECT_TRUE(messages.shown().front().text.contains(QStringLiteral("/dev/ttyS0")));
    EXPECT_TRUE(terminated.empty());
    EXPECT_NE(window.queueModel(1), nullptr) << "the screen opened";
    // The opening applies the port plan twice: the second time the line opens.
    EXPECT_TRUE(window.queues().ports().isOpen(1));
}

} // namespace

namespace {

// Right and Left walk a filled row cell by cell, whichever cell the cursor is in; every editable
// cell lets the arrow keys out as the others do.
TEST_F(QueueScreen, ArrowKeysWalkEveryCellOfARow)
{
    // Row 2 is used so that a move to a neighbouring row, above or below, would show in the row
    // check.
    putOrder(1, 2, 4, "1021");
    ASSERT_TRUE(open());
    QTableView* view = grid(1);
    focusCell(1, 2, Q::No);
    const auto walk = [&](Qt::Key key, int from, int to) {
        // The loop has no step of its own: it goes on from the column the view reports. A cursor
        // that stays put fails the assertion, so the walk cannot run forever.
        for (int column = from; column != to;) {
            // The key goes to whatever holds the focus, the view or an editor open on the cell, as
            // a real key press would.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, key);
            // Lets pending focus and editor events run before the position is read.
            QCoreApplication::processEvents();
            const int next = view->currentIndex().column();
            ASSERT_EQ(next, column + (key == Qt::Key_Right ? 1 : -1)) << "left column " << column;
            ASSERT_EQ(view->currentIndex().row(), 1);
            column = next;
        }
    };
    walk(Qt::Key_Right, Q::No, Q::Confirm);
    walk(Qt::Key_Left, Q::Confirm, Q::No);
}

} // namespace

namespace {

// Typing into a cell and going on with the arrow keys: Right at the end of what was typed and
// Left at its start store it and move to the neighbouring cell, in every editable cell alike.
TEST_F(QueueScreen, ArrowKeysLeaveACellBeingTypedIn)
{
    const struct {
        int column;
        Qt::Key key;
        const char* field;
        const char* typed;
        // Numbers are compared as doubles, so the typed "5" matches a stored 5 however the field
        // is formatted; times are compared as text, which keeps the leading zero of 0930.
        double number; // the stored number, or -1 for the text `typed`
    } cases[] = {
        {Q::Volume, Qt::Key_Right, "LUBE", "5", 5},
        {Q::PrintVolume, Qt::Key_Right, "S_LUBE", "4", 4},
        {Q::PrintVolume, Qt::Key_Left, "S_LUBE", "3", 3},
        {Q::Time, Qt::Key_Right, "TIME", "0930", -1},
        {Q::Time, Qt::Key_Left, "TIME", "1015", -1},
    };
    putOrder(1, 2, 4, "1021");
    ASSERT_TRUE(open());
    QTableView* view = grid(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The cases share one row and run in order, so PrintVolume and Time are typed over the
        // value the case before left; the second value differs from the first to show it was
        // stored.
        focusCell(1, 2, c.column);
        for (const char* ch = c.typed; *ch; ++ch) // the first key opens the editor, which takes the rest
            QTest::keyClick(QApplication::focusWidget(), *ch);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "typing opens the cell's editor";
        // Typing leaves the text cursor at the end, where Right leaves the cell at once. For Left
        // it must first be put at the start.
        if (c.key == Qt::Key_Left)
            editor->setCursorPosition(0);
        QTest::keyClick(editor, c.key);
        QCoreApplication::processEvents();
        // The neighbour is one column to the right or left in the same row, and the value checked
        // below was stored by the move alone, without Tab or Return.
        EXPECT_EQ(view->currentIndex().column(), c.column + (c.key == Qt::Key_Right ? 1 : -1));
        EXPECT_EQ(view->currentIndex().row(), 1);
        if (c.number >= 0)
            EXPECT_DOUBLE_EQ(row(1, 2).number(c.field), c.number);
        else
            EXPECT_EQ(row(1, 2).text(c.field), c.typed);
    }
    // Inside the text the arrows move the text cursor.
    focusCell(1, 2, Q::Time);
    QTest::keyClick(QApplication::focusWidget(), '1');
    QTest::keyClick(QApplication::focusWidget(), '2');
    // After "12" the text cursor is behind the 2, so Left has a character to pass and stays inside
    // the cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(view->currentIndex().column(), int(Q::Time));
}

} // namespace

// The schedule grid with a second workstation writing the same day's schedule: the two-second
// refresh under an open editor, the current order when the other station moves or adds orders,
// and the order that a master form's pick writes into.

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
#include "master/MasterTexts.h"
#include "shipping/ScheduleGrid.h"
#include "shipping/ShippingWindow.h"

#include <QApplication>
#include <QBrush>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mixyard;
using Button = MessageService::Button;
using Col = ScheduleGrid::Column;
using tables::area::CHUL_YEJUNG;

const QColor currentRowColour{250, 128, 0};

class GridRefresh : public ::testing::Test {
protected:
    // Orders 1, 2, 3 (deleted), 4 in records 1 to 4, and the open orders 5 and 6 in 5 and 6.
    GridRefresh()
    {
        fillDay(day);
        day.append(CHUL_YEJUNG, {{"CODE", 5.0},
                                 {"YE", 6.0},
                                 {"JAN", 6.0},
                                 {"SCODE", std::string("100002")},
                                 {"SAHO", std::string("한빛종합건설")}});
        day.append(CHUL_YEJUNG, {{"CODE", 6.0}, {"REMK", std::string("오후 2시 타설")}});
    }

    void open()
    {
        window.show();
        window.load();
        ASSERT_TRUE(messages.shown().empty()) << messages.last().text.toStdString();
        grid = window.findChild<QTableView*>(QStringLiteral("Grid3"));
        ASSERT_NE(grid, nullptr);
        QApplication::setActiveWindow(&window);
        grid->setFocus();
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    WorkAreaModel* model() { return window.scheduleModel(); }
    int rowOfCode(int code)
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->record(r).number("CODE") == code)
                return r;
        return -1;
    }
    void go(int code, int column) { grid->setCurrentIndex(model()->index(rowOfCode(code), column)); }
    int currentCode() { return static_cast<int>(model()->record(grid->currentIndex().row()).number("CODE")); }
    QLineEdit* edit()
    {
        grid->edit(grid->currentIndex());
        settle();
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    static void typeIn(QLineEdit* editor, const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(editor, &event);
    }
    void refresh()
    {
        window.refreshShared();
        settle();
    }

    // The other workstation, a process of its own, on the day's schedule file.
    void otherStation(const QStringList& arguments)
    {
        const int code =
            QProcess::execute(QStringLiteral(MIXYARD_TABLE_WRITER),
                              QStringList{QString::fromStdString(day.files.schedule.string())} + arguments);
        ASSERT_EQ(code, 0) << arguments.join(' ').toStdString();
    }

    dbf::Record order(int code)
    {
        dbf::Table& t = workspace.area(CHUL_YEJUNG).table();
        for (std::uint32_t r = 1; r <= t.refreshCount(); ++r)
            if (t.read(r).number("CODE") == code)
                return t.read(r);
        throw std::runtime_error("no order " + std::to_string(code));
    }
    std::vector<std::string> allOrders()
    {
        std::vector<std::string> out;
        dbf::Table& t = workspace.area(CHUL_YEJUNG).table();
        for (std::uint32_t r = 1; r <= t.refreshCount(); ++r)
            out.push_back(t.read(r).bytes());
        return out;
    }

    MasterForm* form() { return screens.masterForms().current(); }
    void pickWithEnter()
    {
        ASSERT_NE(form(), nullptr);
        if (form()->currentRecno() == 0)
            form()->grid()->setCurrentIndex(form()->grid()->model()->index(0, 0));
        QTest::keyClick(form()->grid(), Qt::Key_Return);
        settle();
    }

    GuardedApplication& app = testApplication();
    ShippingDay day;
    SettableClock clock{QDateTime(day.day, QTime(9, 30, 5))};
    ScriptedMessages messages{Button::No};
    ErrorHandler handler{messages, [](int) {}};
    ProgramState state;
    tables::Workspace workspace{day.dir.path()};
    ProgramScreens screens{state, workspace, handler, messages, clock};
    ShippingWindow window{state, workspace, handler, messages, clock, screens};
    QTableView* grid = nullptr;
};

// The operator types a remark slowly while the other workstation changes the same order: the
// editor keeps every letter through the refreshes; Enter stores the remark into the order as
// the file holds it then, with the other station's volume and truck count.
TEST_F(GridRefresh, AnOpenEditorKeepsItsTextAndTheOtherFieldsKeepTheOtherStationsValues)
{
    open();
    go(5, Col::Remark);
    QLineEdit* editor = edit();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeIn(editor, "오후");
    otherStation({"set", "5", "REMK=다른 메모", "YE=30", "JAN=30"});
    refresh();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    typeIn(editor, " 3시");
    refresh();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), "오후 3시");
    EXPECT_EQ(model()->index(rowOfCode(5), Col::Ordered).data().toString(), "30.00");
    otherStation({"set", "5", "NUGE=4"}); // not re-read yet

    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    const dbf::Record five = order(5);
    EXPECT_EQ(five.text("REMK"), "오후 3시");
    EXPECT_EQ(five.number("YE"), 30.0);
    EXPECT_EQ(five.number("NUGE"), 4.0);
    EXPECT_EQ(currentCode(), 5);
    EXPECT_EQ(state.recpos, 5);
}

// The other workstation moves an order to the top, which puts other orders into the records,
// and adds an order: the current order stays the one the operator is on.
TEST_F(GridRefresh, TheCurrentOrderStaysWhenAnotherStationMovesOrAddsOrders)
{
    open();
    go(4, Col::No);
    ASSERT_EQ(state.recpos, 4);
    otherStation({"append", "CODE=7", "YE=6", "JAN=6"});
    refresh();
    EXPECT_EQ(currentCode(), 4);
    EXPECT_EQ(state.recpos, 4);

    otherStation({"move", "4", "1"}); // order 4 into record 1, orders 1 to 3 one record down
    refresh();
    EXPECT_EQ(currentCode(), 4);
    EXPECT_EQ(state.recpos, 1);
    EXPECT_EQ(state.grid3_rec, 1);
    for (int r = 0; r < model()->rowCount(); ++r) {
        const bool current = model()->record(r).number("CODE") == 4;
        EXPECT_EQ(model()->data(model()->index(r, Col::Remaining), Qt::BackgroundRole).value<QBrush>().color() ==
                      currentRowColour,
                  current)
            << "order " << model()->record(r).number("CODE");
    }
}

// The other workstation deletes the order the operator is typing into: the row stays current
// until the operator leaves it, so that no other order silently becomes the one that Enter in
// "No" or a pick would act on.
TEST_F(GridRefresh, AnOrderTheOtherStationDeletesStaysCurrentUntilLeft)
{
    open();
    go(5, Col::Remark);
    QLineEdit* editor = edit();
    ASSERT_NE(editor, nullptr);
    typeIn(editor, "메모");
    otherStation({"delete", "5"});
    refresh();
    EXPECT_EQ(currentCode(), 5);
    EXPECT_EQ(state.recpos, 5);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();

    go(6, Col::No);
    refresh();
    EXPECT_EQ(rowOfCode(5), -1);
    EXPECT_EQ(currentCode(), 6);
}

// The customer form opened for order 6; the other workstation moves order 6 to the top before
// the pick (and before the screen has re-read the schedule): the pick goes into order 6 in its new
// record, and order 5, now in order 6's old
// record, keeps its customer.
TEST_F(GridRefresh, APickGoesToTheOrderTheFormWasOpenedFor)
{
    open();
    go(6, Col::Customer);
    QTest::keyClick(grid, Qt::Key_Return); // no customer yet: the customer form
    settle();
    ASSERT_NE(form(), nullptr);
    ASSERT_EQ(state.recpos, 6);
    otherStation({"move", "6", "1"}); // before the shipping screen's next refresh
    pickWithEnter();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(order(6).recno(), 1u);
    EXPECT_EQ(order(6).text("SCODE"), "100001");
    EXPECT_EQ(order(6).text("SAHO"), "대한건설(주)");
    EXPECT_EQ(order(5).text("SCODE"), "100002");
    EXPECT_EQ(order(5).text("SAHO"), "한빛종합건설");
    EXPECT_EQ(currentCode(), 6);
}

// The order is deleted on the other workstation before the pick: the operator is told, and
// nothing is written.
TEST_F(GridRefresh, APickForAnOrderThatIsGoneWritesNothing)
{
    open();
    go(6, Col::Customer);
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    ASSERT_NE(form(), nullptr);
    otherStation({"delete", "6"});
    otherStation({"move", "5", "6"}); // order 6, deleted, into record 5; order 5 into record 6
    const std::vector<std::string> before = allOrders();
    pickWithEnter();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(allOrders(), before);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.last().text, QString::fromUtf8(mastertexts::orderGone));
}

} // namespace

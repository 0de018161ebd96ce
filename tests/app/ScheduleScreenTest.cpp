// The schedule grid on the shipping screen: new orders and the customer pick, deletion, frozen
// shipped orders, the typed lookups, the two ways to a mix name, schedule-work and restore mode,
// the order moves, the headers and the truck list caption.

#include "ProgramScreens.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "QtPrinting.h"
#include "ShippingDay.h"
#include "TestApplication.h"
#include "grid/WorkAreaModel.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"
#include "shipping/ScheduleGrid.h"
#include "shipping/ShippingWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QScrollBar>
#include <QHelpEvent>

#include <gtest/gtest.h>

namespace {

using namespace mixyard;
using Button = MessageService::Button;
using Col = ScheduleGrid::Column;
using tables::area::CHUL_YEJUNG;
using tables::area::IM_BAEHAP;
using tables::area::IM_GER;

// The text expected whenever a change to a shipped order is refused. Deleting such an order is
// refused with another text, which the deletion test spells out itself.
const char* shippedText = "출하량이 있는 것은 변경이 안됩니다.";

// Fixture that runs the real shipping window against table files in a temporary day directory.
// Tests add or change rows through `day` before open(), because open() loads the window. After
// that they act through the grid and check two sides: what the grid shows, through model() and
// rowOfCode(), and what the table holds, through order() and field().
class ScheduleScreen : public ::testing::Test {
protected:
    // The fixture day (orders 1, 2, 3 deleted, 4, all shipped) and two open orders 5 and 6.
    ScheduleScreen()
    {
        // All members, the window included, are already built when this body runs, so the rows are
        // written behind them and reach the screen only when open() calls load().
        fillDay(day);
        day.append(CHUL_YEJUNG, {{"CODE", 5.0}, {"YE", 6.0}, {"SCODE", std::string("100002")},
                                 {"SAHO", std::string("한빛종합건설")}, {"BCODE", std::string("1-180")}});
        // Order 6 gets a number and a remark only. Its blank YE is what the focus test at the end
        // starts from; a test that needs more in it calls day.set() before open().
        day.append(CHUL_YEJUNG, {{"CODE", 6.0}, {"REMK", std::string("오후 2시 타설")}});
    }

    // The helpers that can fail return their failure: the test stops there (ASSERT_TRUE) instead
    // of going on with a screen that is not there.
    [[nodiscard]] ::testing::AssertionResult open()
    {
        // The window is shown before anything else because mouse positions come from laid-out
        // cells and editor() accepts only visible editors, and a child of a hidden window is never
        // visible.
        window.show();
        window.load();
        // A message during opening counts as a failure, so each test starts with an empty message
        // list. The deletion test relies on this when it expects exactly one message.
        if (!messages.shown().empty())
            return ::testing::AssertionFailure() << "the opening showed " << messages.last().text.toStdString();
        grid = window.findChild<QTableView*>(QStringLiteral("Grid3"));
        if (!grid || !model())
            return ::testing::AssertionFailure() << "the screen shows no schedule";
        return ::testing::AssertionSuccess();
    }

    // Twice: what the first round posts (a form opened once a cell is left) runs in the second.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // processEvents() called outside a running event loop leaves deleteLater() objects alive.
        // Sending the deferred deletes here removes closed forms and editors before the next
        // lookup can find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    WorkAreaModel* model() { return window.scheduleModel(); }
    // Looks only at the rows the grid shows. The result -1 therefore also means "not shown", which
    // is how the tests check that a deleted order has left the screen.
    int rowOfCode(int code)
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->record(r).number("CODE") == code)
                return r;
        return -1;
    }
    // Moves by program, without a mouse event and without settle(). The order must be on screen,
    // since rowOfCode() would otherwise give -1 and no valid cell. What leaving the old cell posts
    // runs at the next settle().
    void go(int code, int column) { grid->setCurrentIndex(model()->index(rowOfCode(code), column)); }
    // The rectangle is in viewport coordinates, so mouse events built from it must be sent to
    // grid->viewport() and not to the grid.
    QRect cellRect(int code, int column) { return grid->visualRect(model()->index(rowOfCode(code), column)); }
    void key(int k)
    {
        QTest::keyClick(grid, static_cast<Qt::Key>(k));
        settle();
    }
    // A double click: the first click, then the second one.
    void doubleClick(int code, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(code, column).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellRect(code, column).center());
        settle();
    }
    // Opens the current cell's editor, types `text` and ends with `end`.
    [[nodiscard]] ::testing::AssertionResult type(const QString& text, int end = Qt::Key_Return)
    {
        // Edits the cell that is current, so callers use go() first. A cell that is not editable
        // opens no editor, and the result is then a failure instead of a null pointer being used.
        grid->edit(grid->currentIndex());
        settle();
        QLineEdit* editor = this->editor();
        if (!editor)
            return ::testing::AssertionFailure() << "no editor opened in column " << grid->currentIndex().column();
        // Selecting everything makes the typed text replace the old content instead of being added
        // to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // The closing key matters: a mix code is taken on Enter but dropped on Tab, while a site
        // code is looked up on Tab as well.
        QTest::keyClick(editor, static_cast<Qt::Key>(end));
        settle();
        return ::testing::AssertionSuccess();
    }
    // The cell editor now open; null when there is none.
    QLineEdit* editor()
    {
        // An editor that has been closed can remain a child of the viewport until it is deleted,
        // so only a visible one counts as open.
        for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    // Walks the table by record number, not by grid row, so deleted orders are found too, unlike
    // with rowOfCode(). The record count is refreshed on each call because the screen may have
    // added orders since the last one. An unknown number throws, which fails the test.
    dbf::Record order(int code)
    {
        tables::WorkArea& a = workspace.area(CHUL_YEJUNG);
        for (std::uint32_t r = 1; r <= a.table().refreshCount(); ++r)
            if (a.table().read(r).number("CODE") == code)
                return a.table().read(r);
        throw std::runtime_error("no order " + std::to_string(code));
    }
    std::string field(int code, const char* name) { return order(code).text(name); }

    // The master form now open, or null when there is none. Tests use the null to prove that an
    // action opened nothing.
    MasterForm* form() { return screens.masterForms().current(); }
    // Picks the form's current row with Enter, as the operator does; without one, the first row.
    [[nodiscard]] ::testing::AssertionResult pickWithEnter()
    {
        if (!form())
            return ::testing::AssertionFailure() << "no form is open to pick from";
        // Record number 0 means that the form stands on no row, as after opening without a search
        // text. A form that found its row keeps it, so the pick then takes the row that was found.
        if (form()->currentRecno() == 0)
            form()->grid()->setCurrentIndex(form()->grid()->model()->index(0, 0));
        QTest::keyClick(form()->grid(), Qt::Key_Return);
        settle();
        return ::testing::AssertionSuccess();
    }
    void closeForm()
    {
        if (form()) {
            form()->exitButton()->click();
            settle();
        }
    }
    std::vector<QString> texts()
    {
        std::vector<QString> out;
        for (const auto& s : messages.shown())
            out.push_back(s.text);
        return out;
    }

    // Members are built in this order and destroyed in reverse. The application must exist before
    // any widget, `day` before the workspace that takes its path, and everything the window refers
    // to before the window itself.
    GuardedApplication& app = testApplication();
    ShippingDay day;
    // A fixed time on the fixture's own day keeps the tests independent of the real date.
    SettableClock clock{QDateTime(day.day, QTime(9, 30, 5))};
    ScriptedMessages messages{Button::No};
    ErrorHandler handler{messages, [](int) {}};
    ProgramState state;
    tables::Workspace workspace{day.dir.path()};
    ProgramScreens screens{state, workspace, handler, messages, clock};
    ShippingWindow window{state, workspace, handler, messages, clock, screens};
    // Null until open() has found it. The helpers that use the grid do not check it, so a test has
    // to pass ASSERT_TRUE(open()) first.
    QTableView* grid = nullptr;
};

// Follows one new order from the key to the stored customer: Ins appends the record, moves to the
// customer cell and opens the customer form, and the pick writes code and name back into that
// record.
TEST_F(ScheduleScreen, InsAddsTheNextNumberAndTheCustomerPickFillsIt)
{
    ASSERT_TRUE(open());
    go(5, Col::No);
    key(Qt::Key_Insert);
    EXPECT_EQ(model()->record(grid->currentIndex().row()).number("CODE"), 7) << "6 plus 1, the deleted 3 counted";
    EXPECT_EQ(grid->currentIndex().column(), Col::Customer);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::Customers);
    // `head` tells how a form was opened: 0 from a cell, to pick for an order, and 10 from a
    // header or caption, for maintenance.
    EXPECT_EQ(state.head, 0);
    EXPECT_FALSE(state.isediting);
    EXPECT_TRUE(state.look_code.isEmpty());
    // `form_chk` refers to the window that opened the form. That window stays disabled until the
    // form is done, so a test must pick or close before it goes on in the grid.
    EXPECT_EQ(state.form_chk.data(), &window);
    EXPECT_FALSE(window.isEnabled());
    // `recpos` holds the record number of the current order, not its order number or its grid row.
    EXPECT_EQ(state.recpos, static_cast<int>(order(7).recno()));

    ASSERT_TRUE(pickWithEnter());
    EXPECT_EQ(field(7, "SCODE"), "100001");
    EXPECT_EQ(field(7, "SAHO"), "대한건설(주)");
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(grid->hasFocus()) << "the operator goes on in the schedule";
    EXPECT_EQ(model()->index(rowOfCode(7), Col::Customer).data().toString(), QStringLiteral("대한건설(주)"));
}

TEST_F(ScheduleScreen, InsInOtherCellsAndADoubleClickBelowTheRowsAddOrdersToo)
{
    ASSERT_TRUE(open());
    go(6, Col::Ordered);
    key(Qt::Key_Insert);
    // Leaves without a pick; order 7 stays in the schedule all the same, as the next line
    // requires.
    closeForm();
    ASSERT_EQ(rowOfCode(7), model()->rowCount() - 1);

    go(6, Col::Remark); // the remark cell takes Ins as text
    key(Qt::Key_Insert);
    EXPECT_EQ(rowOfCode(8), -1);
    EXPECT_EQ(form(), nullptr);

    // Order 7 is the last row, as asserted above, so a point 30 pixels under its bottom edge hits
    // the empty part of the viewport. That double click adds order 8.
    const QRect last = cellRect(7, Col::Ordered);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 30));
    settle();
    EXPECT_EQ(rowOfCode(8), model()->rowCount() - 1);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::Customers);
}

TEST_F(ScheduleScreen, DelInNoRefusesShippedOrdersAndAsksForTheOthers)
{
    ASSERT_TRUE(open());
    const QString total = window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text();
    go(1, Col::No);
    key(Qt::Key_Delete);
    // Exactly one message: a shipped order is refused outright, without the question first.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("출하량이 있는 것은 삭제가 안됩니다."));
    EXPECT_FALSE(order(1).deleted());

    go(5, Col::No);
    messages.setNextAnswer(Button::No);
    key(Qt::Key_Delete);
    EXPECT_FALSE(order(5).deleted());
    const auto& question = messages.last();
    EXPECT_EQ(question.title, QStringLiteral("아니오 예"));
    EXPECT_EQ(question.text, QStringLiteral("삭제 하시겠습니까?"));
    EXPECT_EQ(question.icon, MessageService::Icon::Question);
    EXPECT_EQ(question.defaultButton, Button::Yes);

    go(5, Col::No);
    messages.setNextAnswer(Button::Yes);
    key(Qt::Key_Delete);
    EXPECT_TRUE(order(5).deleted());
    EXPECT_EQ(rowOfCode(5), -1);
    // The deleted row was the current one, so the cursor goes to the first row, and `recpos`
    // follows to record 1.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(state.recpos, 1);
    EXPECT_NE(window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), total) << "the totals follow";
}

TEST_F(ScheduleScreen, ShippedOrdersKeepCustomerSiteAndMix)
{
    ASSERT_TRUE(open());
    // A copy of the whole record, so that a change in any field shows up and not only one in the
    // fields being clicked.
    const std::string before = order(1).bytes();
    struct Case {
        const char* what;
        int column;
        bool doubleClick;
    };
    const Case cases[] = {
        {"double-click customer", Col::Customer, true}, {"double-click site", Col::Site, true},
        {"double-click mix code", Col::MixCode, true},  {"double-click mix name", Col::MixName, true},
        {"Enter aggregate", Col::Aggregate, false},      {"Enter cement", Col::Cement, false},
        {"Enter mix code", Col::MixCode, false},         {"Enter mix name", Col::MixName, false},
        {"Del customer", Col::Customer, false},          {"Del site", Col::Site, false},
        {"Del mix name", Col::MixName, false},
    };
    // The label decides the key: one that begins with "Del" sends Delete, any other case without a
    // double click sends Enter. Renaming a label can therefore change what its case tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up over the cases, so each case compares with the count just before it and
        // expects exactly one more.
        const std::size_t shown = messages.shown().size();
        go(1, c.column);
        if (c.doubleClick)
            doubleClick(1, c.column);
        else
            key(QString::fromUtf8(c.what).startsWith(QLatin1String("Del")) ? Qt::Key_Delete : Qt::Key_Return);
        EXPECT_EQ(form(), nullptr);
        ASSERT_EQ(messages.shown().size(), shown + 1);
        EXPECT_EQ(messages.last().text, QString::fromUtf8(shippedText));
        EXPECT_EQ(order(1).bytes(), before);
    }

    // The aggregate and cement forms open on a double-click whatever was shipped.
    doubleClick(1, Col::Aggregate);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::Aggregates);
}

TEST_F(ScheduleScreen, ShippedOrdersCodeCellsAreSkippedInTheKeysDirection)
{
    ASSERT_TRUE(open());
    // Schedule-work mode shows the two code columns. Without it they are hidden and there would be
    // nothing to skip.
    window.findChild<QCheckBox*>(QStringLiteral("Check4"))->setChecked(true);
    go(1, Col::No);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().column(), Col::Customer);
    // The first Right goes from Customer over the site code to Site, the second on to Aggregate.
    // If the site code cell were entered, two presses would end on Site.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().column(), Col::Aggregate);
    // The same way back: to Site, then over the site code to Customer. A skip that always went
    // right could never get there.
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex().column(), Col::Customer);

    go(5, Col::No); // not shipped: the code cell is entered
    key(Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().column(), Col::CustomerCode);
}

TEST_F(ScheduleScreen, TypedCodesAreLookedUpOnLeavingTheCell)
{
    // Three customers that tell matching rules apart for the typed "12". 312000 contains it but
    // does not begin with it; 120007 and 123456 both begin with it, and the first is taken. 120007
    // comes first by record and by code alike, so the test does not settle which order counts.
    day.append(IM_GER, {{"GCODE", std::string("312000")}, {"GERAE", std::string("삼일이")}});
    day.append(IM_GER, {{"GCODE", std::string("120007")}, {"GERAE", std::string("일이공칠")}});
    day.append(IM_GER, {{"GCODE", std::string("123456")}, {"GERAE", std::string("일이삼")}});
    ASSERT_TRUE(open());
    window.findChild<QCheckBox*>(QStringLiteral("Check4"))->setChecked(true);

    go(6, Col::CustomerCode);
    ASSERT_TRUE(type(QStringLiteral("12")));
    EXPECT_EQ(field(6, "SCODE"), "120007");
    EXPECT_EQ(field(6, "SAHO"), "일이공칠");
    EXPECT_EQ(model()->index(rowOfCode(6), Col::CustomerCode).data().toString(), QStringLiteral("120007"));

    go(6, Col::SiteCode);
    // Left with Tab, not Enter: for customer and site codes, leaving the cell is enough to start
    // the lookup.
    ASSERT_TRUE(type(QStringLiteral("0003"), Qt::Key_Tab));
    EXPECT_EQ(field(6, "HCODE"), "0003");
    EXPECT_EQ(field(6, "HYUN"), "남부순환도로 확장공사");

    // Nothing found: the form opens with the typed text, the cell keeps what it held.
    go(6, Col::CustomerCode);
    ASSERT_TRUE(type(QStringLiteral("99")));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::Customers);
    EXPECT_EQ(state.look_code, QStringLiteral("99"));
    EXPECT_EQ(state.head, 0);
    // The failed search "99" is handed to the form in `look_code` only. The order still holds
    // 120007 from the first step.
    EXPECT_EQ(field(6, "SCODE"), "120007");
}

// A mix reaches an order by a typed code or by a pick in the form, and BHAP differs: "25-270-150"
// from typing, which is the design's TYPE, and "25-270-150고강도" from the form. HONHWA is filled
// only by the pick.
TEST_F(ScheduleScreen, TheTwoWaysToAMixGiveTheTwoNames)
{
    ASSERT_TRUE(open());
    go(6, Col::MixCode);
    // "1-27" is only the start of a code; the lookup completes it and stores 1-270.
    ASSERT_TRUE(type(QStringLiteral("1-27")));
    EXPECT_EQ(field(6, "BCODE"), "1-270");
    EXPECT_EQ(field(6, "BHAP"), "25-270-150");
    EXPECT_TRUE(field(6, "HONHWA").empty());
    tables::WorkArea& designs = workspace.area(IM_BAEHAP);
    // Finds the record number of design 1-270, to check later that the form opens on that very
    // row. It stays 0 when no design matches.
    std::uint32_t design = 0;
    for (std::uint32_t r = 1; r <= designs.table().refreshCount(); ++r)
        if (designs.table().read(r).text("BCODE") == "1-270")
            design = r;
    EXPECT_EQ(designs.table().read(design).text("TYPE"), "25-270-150");
    EXPECT_EQ(form(), nullptr);

    // The form's pick, opened by a double-click on the name with the stored code.
    doubleClick(6, Col::MixName);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::MixDesigns);
    EXPECT_EQ(state.look_code, QStringLiteral("1-270"));
    // The form already stands on the design, so pickWithEnter() takes this row and not the first
    // one. Without this check the pick below could prove the wrong design.
    ASSERT_EQ(form()->currentRecno(), design);
    ASSERT_TRUE(pickWithEnter());
    EXPECT_EQ(field(6, "BHAP"), "25-270-150고강도");
    EXPECT_FALSE(field(6, "HONHWA").empty());
    EXPECT_EQ(model()->index(rowOfCode(6), Col::MixName).data().toString(), QStringLiteral("25-270-150고강도"));

    // A code typed and left without Enter is dropped.
    go(6, Col::MixCode);
    ASSERT_TRUE(type(QStringLiteral("2-21"), Qt::Key_Tab));
    EXPECT_EQ(field(6, "BCODE"), "1-270");
    EXPECT_EQ(model()->index(rowOfCode(6), Col::MixCode).data().toString(), QStringLiteral("1-270"));

    // A code that matches nothing opens the form with it.
    go(6, Col::MixCode);
    ASSERT_TRUE(type(QStringLiteral("8-1")));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(state.look_code, QStringLiteral("8-1"));
}

TEST_F(ScheduleScreen, EnterAndDoubleClickOpenTheFormsWithTheirLookCodes)
{
    // Number and name differ for both materials, so `look_code` shows which of the two was handed
    // over: Enter passes the name ("쇄석 19mm"), a double click the number ("2").
    day.set(CHUL_YEJUNG, 6, {{"GNO", std::string("2")}, {"GOL", std::string("쇄석 19mm")}, {"SNO", std::string("3")},
                             {"SIMEN", std::string("고로슬래그 시멘트")}});
    ASSERT_TRUE(open());
    struct Case {
        const char* what;
        int column;
        bool doubleClick;
        MasterKind kind;
        const char* lookCode;
    };
    const Case cases[] = {
        {"Enter customer without code", Col::Customer, false, MasterKind::Customers, ""},
        {"Enter site without code", Col::Site, false, MasterKind::Sites, ""},
        {"Enter aggregate", Col::Aggregate, false, MasterKind::Aggregates, "쇄석 19mm"},
        {"double-click aggregate", Col::Aggregate, true, MasterKind::Aggregates, "2"},
        {"Enter cement", Col::Cement, false, MasterKind::Cements, "고로슬래그 시멘트"},
        {"double-click cement", Col::Cement, true, MasterKind::Cements, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        go(6, c.column);
        if (c.doubleClick)
            doubleClick(6, c.column);
        else
            key(Qt::Key_Return);
        ASSERT_NE(form(), nullptr);
        EXPECT_EQ(form()->traits().kind, c.kind);
        EXPECT_EQ(state.look_code, QString::fromUtf8(c.lookCode));
        EXPECT_EQ(state.head, 0);
        // The window is disabled while a form is open, so each case must close its form before the
        // next one can use the grid.
        closeForm();
    }

    // With a customer code Enter shows the customer in the status line.
    go(5, Col::Customer);
    key(Qt::Key_Return);
    EXPECT_EQ(form(), nullptr);
    // The status text is built from the order's name and code, SAHO(SCODE); with a code present,
    // Enter opens no form.
    EXPECT_EQ(window.statusText(), QStringLiteral("한빛종합건설(100002)"));

    // The site name becomes editable once the site form was opened from it.
    EXPECT_TRUE(model()->flags(model()->index(0, Col::Site)) & Qt::ItemIsEditable);

    // The remark's double-click goes to the status line.
    doubleClick(6, Col::Remark);
    EXPECT_EQ(window.statusText(), QStringLiteral("오후 2시 타설"));

    // A ticket correction under way: the forms stay shut.
    state.수정발행 = 1;
    go(6, Col::Aggregate);
    key(Qt::Key_Return);
    doubleClick(6, Col::MixName);
    EXPECT_EQ(form(), nullptr);
}

// Restore mode shows deleted orders with a mark and lets a click on the mark bring one back. The
// box and the display can part: a deletion in this mode hides deleted orders again while the box
// stays checked.
TEST_F(ScheduleScreen, RestoreModeShowsDeletedOrdersUntilAFurtherDeletion)
{
    ASSERT_TRUE(open());
    auto* check5 = window.findChild<QCheckBox*>(QStringLiteral("Check5"));
    check5->setChecked(true);
    EXPECT_EQ(window.statusText(), QStringLiteral("예정 복구 작업이 끝나면 예정복구를 다시눌러 주세요.(체크없어짐)"));
    EXPECT_TRUE(workspace.showDeleted());
    EXPECT_FALSE(grid->isColumnHidden(Col::DeletionMark));
    ASSERT_NE(rowOfCode(3), -1);
    EXPECT_EQ(model()->index(rowOfCode(3), Col::DeletionMark).data().toString(), QStringLiteral("*"));

    // The mark cell restores order 3.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(3, Col::DeletionMark).center());
    settle();
    EXPECT_FALSE(order(3).deleted());

    go(5, Col::No);
    messages.setNextAnswer(Button::Yes);
    key(Qt::Key_Delete);
    EXPECT_TRUE(order(5).deleted());
    EXPECT_TRUE(check5->isChecked());
    // Order 5 vanishes at once because deleted orders are no longer shown, although Check5 is
    // still on. Only unchecking it ends the mode and hides the mark column.
    EXPECT_FALSE(workspace.showDeleted());
    EXPECT_EQ(rowOfCode(5), -1);

    check5->setChecked(false);
    EXPECT_EQ(window.statusText(), QStringLiteral("예정 복구 작업이 끝났습니다."));
    EXPECT_TRUE(grid->isColumnHidden(Col::DeletionMark));
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(ScheduleScreen, ScheduleWorkModeShowsTheCodeColumns)
{
    ASSERT_TRUE(open());
    auto* check4 = window.findChild<QCheckBox*>(QStringLiteral("Check4"));
    // Taken before the switch: the customer name column has to give up width to make room for the
    // code columns.
    const int nameWidth = grid->columnWidth(Col::Customer);
    // Starts away from the first column so that the jump to No, checked below, is a real move.
    go(5, Col::Ordered);
    check4->setChecked(true);
    // The value runs against the check box: `work` is 0 while schedule work is on and 1 once it is
    // off.
    EXPECT_EQ(state.work, 0);
    EXPECT_EQ(window.statusText(), QStringLiteral("예정 작업이 끝나면 예정작업을 다시눌러 주세요.(체크없어짐)"));
    EXPECT_FALSE(grid->isColumnHidden(Col::CustomerCode));
    EXPECT_FALSE(grid->isColumnHidden(Col::SiteCode));
    EXPECT_LT(grid->columnWidth(Col::Customer), nameWidth);
    EXPECT_EQ(grid->currentIndex().column(), Col::No);
    EXPECT_TRUE(model()->flags(model()->index(0, Col::CustomerCode)) & Qt::ItemIsEditable);

    check4->setChecked(false);
    EXPECT_EQ(state.work, 1);
    EXPECT_EQ(window.statusText(), QStringLiteral("예정 작업이 끝났습니다."));
    EXPECT_TRUE(grid->isColumnHidden(Col::CustomerCode));
    EXPECT_FALSE(model()->flags(model()->index(0, Col::CustomerCode)) & Qt::ItemIsEditable);
}

TEST_F(ScheduleScreen, MoveButtonsRearrangeByPositionAndOrderNumberHeadersSortAgain)
{
    ASSERT_TRUE(open());
    // The order numbers as the grid shows them from top to bottom, without deleted orders.
    const auto codes = [&] {
        std::vector<int> out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out.push_back(static_cast<int>(model()->record(r).number("CODE")));
        return out;
    };
    const auto click = [&](const char* name) {
        window.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
        settle();
    };
    go(5, Col::Ordered);
    const int recpos = state.recpos; // record 5
    // One click takes the order to the top, not one row up. The records then hold 5, 1, 2, 3, 4,
    // 6, so the deleted order 3 slides from record 3 to record 4 and keeps its mark.
    click("moveUp");
    EXPECT_EQ(codes(), (std::vector<int>{5, 1, 2, 4, 6}));
    // `recpos` stays at record 5, where order 4 now lies. The cursor does not travel with the
    // moved order, which is why the test goes to order 5 again before moveDown.
    EXPECT_EQ(state.recpos, recpos);
    EXPECT_TRUE(order(3).deleted()) << "the deleted order moved with its mark";
    EXPECT_EQ(order(3).recno(), 4u);
    EXPECT_EQ(grid->currentIndex().column(), Col::No);

    go(5, Col::No);
    click("moveDown");
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 4, 6, 5}));

    model()->index(0, 0); // header "잔량": order-number order from the first row
    // Emits the header's signal directly, without a mouse press.
    // AClickedHeaderOpensItsFormAndLeavesTheCurrentOrder covers the real click.
    grid->horizontalHeader()->sectionClicked(Col::Remaining);
    settle();
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // In order-number order the moves no longer change what is shown.
    go(2, Col::No);
    // The move button may still rearrange, but the grid sorts by order number, so the row keeps
    // its place on screen.
    click("moveDown");
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 4, 5, 6}));
}

// Opened from a header, a form is for maintenance: `head` is 10 and `isediting` is true. The truck
// list caption also sets 10 but leaves `isediting` false.
TEST_F(ScheduleScreen, HeadersAndTheTruckListCaptionOpenTheFormsForMaintenance)
{
    ASSERT_TRUE(open());
    struct Case {
        int column;
        MasterKind kind;
    };
    const Case cases[] = {
        {Col::Customer, MasterKind::Customers}, {Col::Site, MasterKind::Sites},
        {Col::Aggregate, MasterKind::Aggregates}, {Col::Cement, MasterKind::Cements},
        {Col::MixCode, MasterKind::MixDesigns}, {Col::MixName, MasterKind::MixDesigns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        grid->horizontalHeader()->sectionClicked(c.column);
        settle();
        ASSERT_NE(form(), nullptr);
        EXPECT_EQ(form()->traits().kind, c.kind);
        EXPECT_EQ(state.head, 10);
        EXPECT_TRUE(state.isediting);
        closeForm();
    }

    auto* caption = window.findChild<QLabel*>(QStringLiteral("truckListCaption"));
    ASSERT_NE(caption, nullptr);
    QTest::mouseDClick(caption, Qt::LeftButton);
    settle();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::Trucks);
    EXPECT_EQ(state.head, 10);
    EXPECT_FALSE(state.isediting);
    EXPECT_EQ(state.form_chk.data(), &window);
}

// Typed into the aggregate or cement cell and Enter: the form searches what was typed, as the
// mix code does; the order keeps its own name until a pick.
TEST_F(ScheduleScreen, ATypedAggregateOrCementOpensItsFormOnTheTypedText)
{
    day.set(CHUL_YEJUNG, 6, {{"GNO", std::string("3")}, {"GOL", std::string("강자갈")}, {"SNO", std::string("1")},
                             {"SIMEN", std::string("보통 포틀랜드")}});
    ASSERT_TRUE(open());
    // Typing into a focused grid and the later Esc depend on keyboard focus, which Qt gives only
    // to widgets in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Unlike type(), this sends the text to the grid itself, so the first key has to open the
    // editor as it does for the operator.
    const auto typeAndEnter = [&](int column, const char* text) -> ::testing::AssertionResult {
        go(6, column);
        grid->setFocus();
        QTest::keyClicks(grid, QString::fromUtf8(text));
        settle();
        if (!editor())
            return ::testing::AssertionFailure() << "typing opened no editor";
        QTest::keyClick(editor(), Qt::Key_Return);
        settle();
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE(typeAndEnter(Col::Aggregate, "1"));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::Aggregates);
    EXPECT_EQ(state.look_code, QStringLiteral("1"));
    EXPECT_EQ(form()->currentRecno(), 1u) << "the form stands on 쇄석 25mm";
    EXPECT_EQ(field(6, "GOL"), "강자갈") << "the typed text is a search, not a name";
    ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    // Esc goes to whichever widget of the form has the focus, so the test does not depend on how
    // the form is laid out.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(form(), nullptr) << "Esc closes the form";
    EXPECT_EQ(field(6, "GOL"), "강자갈");
    EXPECT_EQ(field(6, "GNO"), "3");
    EXPECT_EQ(model()->index(rowOfCode(6), Col::Aggregate).data().toString(), QStringLiteral("강자갈"));

    ASSERT_TRUE(typeAndEnter(Col::Cement, "2"));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->traits().kind, MasterKind::Cements);
    EXPECT_EQ(state.look_code, QStringLiteral("2"));
    EXPECT_EQ(form()->currentRecno(), 2u);
    ASSERT_TRUE(pickWithEnter());
    EXPECT_EQ(field(6, "SNO"), "2");
    EXPECT_EQ(field(6, "SIMEN"), "플라이애시 시멘트");
    // Picking a cement fills FLY as well as the number and the name.
    EXPECT_EQ(order(6).number("FLY"), 15);
}

TEST_F(ScheduleScreen, TheNarrowNameColumnsShowTheWholeNameAsATooltip)
{
    day.set(CHUL_YEJUNG, 6, {{"GOL", std::string("쇄석 25mm 세척사")}, {"SIMEN", std::string("고로슬래그 시멘트2종")},
                             {"BHAP", std::string("25-240-150고강도")}});
    ASSERT_TRUE(open());
    // Sends the tooltip event by hand, so there is no wait for the mouse to rest. The cell is
    // found from the viewport position; the global one serves to place the tip.
    const auto tipAt = [&](int code, int column) {
        QToolTip::hideText();
        const QPoint at = cellRect(code, column).center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::text();
    };
    // Aggregate and cement show the full name on the first line and the hint below it, the mix
    // name shows only itself, and the mix code only the hint.
    const struct {
        int column;
        const char* tip;
    } cases[] = {
        {Col::Aggregate, "쇄석 25mm 세척사\n우측 마우스를 클릭하면 골재관리 화면이 표시됩니다!!!"},
        {Col::Cement, "고로슬래그 시멘트2종\n우측 마우스를 클릭하면 시멘트관리 화면이 표시됩니다!!!"},
        {Col::MixName, "25-240-150고강도"},
        {Col::MixCode, "우측 마우스를 클릭하면 배합관리 화면이 표시됩니다!!!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tipAt(6, c.column), QString::fromUtf8(c.tip)) << c.column;
    // No name: the hint alone.
    EXPECT_EQ(tipAt(5, Col::Aggregate), QString::fromUtf8("우측 마우스를 클릭하면 골재관리 화면이 표시됩니다!!!"));
    QToolTip::hideText();
}

// Enough orders for a vertical scroll bar: in each mode every column, the last one included, lies
// inside the grid.
TEST_F(ScheduleScreen, TheLastColumnIsWhollyShownInEveryMode)
{
    // Adds 34 orders to the five already shown. They must be in the table before open() loads the
    // window.
    for (int code = 7; code <= 40; ++code)
        day.append(CHUL_YEJUNG, {{"CODE", double(code)}});
    ASSERT_TRUE(open());
    QHeaderView* header = grid->horizontalHeader();
    const auto lastColumnFits = [&](const char* mode) {
        SCOPED_TRACE(mode);
        // The columns are laid out again after a mode switch; pending events have to run before
        // the sizes are measured.
        QCoreApplication::processEvents();
        // Guards the test itself: the vertical scroll bar takes width from the viewport, and
        // without it the tight case would not be tested.
        EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
        const int right = header->sectionViewportPosition(Col::Remark) + header->sectionSize(Col::Remark);
        EXPECT_LE(right, grid->viewport()->width());
        // Fitting is not enough, since a column squeezed to nothing would fit too. It must stay at
        // least as wide as this text in the header's font.
        EXPECT_GE(header->sectionSize(Col::Remark), header->fontMetrics().horizontalAdvance(QString::fromUtf8("차량현황")));
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    };
    lastColumnFits("normal");
    window.findChild<QCheckBox*>(QStringLiteral("Check4"))->setChecked(true);
    lastColumnFits("schedule work");
    window.findChild<QCheckBox*>(QStringLiteral("Check5"))->setChecked(true);
    lastColumnFits("schedule work and restore");
    window.findChild<QCheckBox*>(QStringLiteral("Check4"))->setChecked(false);
    lastColumnFits("restore");
}

// Korean arrives one character at a time through the input method, as from a Korean keyboard.
void typeKorean(QWidget* box, const QString& text)
{
    // One commit per character makes the editor apply its limit at each step, instead of once to a
    // finished text. The Korean syllables used here each take a single QChar.
    for (const QChar c : text) {
        QInputMethodEvent event;
        event.setCommitString(QString(c));
        QCoreApplication::sendEvent(box, &event);
    }
}

// Every editor takes what its field can hold: no more text than the field's bytes (the editor
// shows what will be stored), and a number that does not fit the column's format is refused with
// a status text, the stored value untouched.
TEST_F(ScheduleScreen, EditorsTakeWhatTheirFieldsHold)
{
    // Starting values other than zero, so that a refused entry, which must leave 30, 4 or 1,
    // cannot be mistaken for one stored as 0.
    day.set(CHUL_YEJUNG, 6, {{"YE", 30.0}, {"NUGE", 4.0}, {"PRT", 1.0}});
    ASSERT_TRUE(open());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString tooLong20 = QString::fromUtf8("이 칸에는 20바이트(한글 10자)까지만 들어갑니다.");
    const QString tooLong40 = QString::fromUtf8("이 칸에는 40바이트(한글 20자)까지만 들어갑니다.");

    struct TextCase {
        int column;
        const char* field;
        const char* typed;
        const char* stored;
        // A reference, so the two status texts must be declared before the table and outlive it.
        const QString& status;
    };
    // A Korean character takes two bytes. "쇄석 25mm 세척사 혼" comes to 19 bytes, and "합" would make
    // 21, over the 20 of GOL, so it is refused whole instead of being cut in half.
    const TextCase texts[] = {
        // 25 Korean characters into the 40-byte remark: the editor stops at 20.
        {Col::Remark, "REMK", "가나다라마바사아자차카타파하거너더러머버서어저처커", "가나다라마바사아자차카타파하거너더러머버",
         tooLong40},
        {Col::Aggregate, "GOL", "쇄석 25mm 세척사 혼합", "쇄석 25mm 세척사 혼", tooLong20},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.field);
        go(6, c.column);
        grid->edit(grid->currentIndex());
        settle();
        QLineEdit* box = editor();
        ASSERT_NE(box, nullptr);
        box->selectAll();
        box->del();
        typeKorean(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.stored)) << "the editor holds what the field holds";
        EXPECT_EQ(window.statusText(), c.status);
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(field(6, c.field), QString::fromUtf8(c.stored).trimmed().toStdString());
    }

    struct NumberCase {
        int column;
        const char* field;
        const char* typed;
        double stored;
        const char* status; // "" when the number fits
    };
    // Format 9999.99 allows four digits before the point and two after: 12345 and 12.345 fail,
    // 1234.5 fits, and 0012.50 is stored as 12.5. All cases use order 6 in turn, so the refused
    // ones stand before those that change the same field.
    const NumberCase numbers[] = {
        {Col::Ordered, "YE", "12345", 30, "12345: 이 칸의 숫자 형식 9999.99 에 맞지 않아 저장하지 않았습니다."},
        {Col::Ordered, "YE", "12.345", 30, "12.345: 이 칸의 숫자 형식 9999.99 에 맞지 않아 저장하지 않았습니다."},
        {Col::Ordered, "YE", "1234.5", 1234.5, ""},
        {Col::Ordered, "YE", "0012.50", 12.5, ""},
        {Col::Loads, "NUGE", "1000", 4, "1000: 이 칸의 숫자 형식 999 에 맞지 않아 저장하지 않았습니다."},
        {Col::Loads, "NUGE", "12", 12, ""},
        {Col::TicketForm, "PRT", "10", 1, "10: 이 칸의 숫자 형식 9 에 맞지 않아 저장하지 않았습니다."},
        {Col::TicketForm, "PRT", "0", 0, ""},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // Clears the text left by the case before, so that an empty status proves that nothing was
        // refused this time.
        window.setStatus(QString());
        go(6, c.column);
        ASSERT_TRUE(type(QString::fromUtf8(c.typed)));
        EXPECT_DOUBLE_EQ(order(6).number(c.field), c.stored);
        EXPECT_EQ(window.statusText(), QString::fromUtf8(c.status));
    }
}

// The master forms' editors have the same limit: a customer's name holds 40 bytes.
TEST_F(ScheduleScreen, AMasterFormsEditorTakesWhatItsFieldHolds)
{
    ASSERT_TRUE(open());
    grid->horizontalHeader()->sectionClicked(Col::Customer);
    settle();
    ASSERT_NE(form(), nullptr);
    // The header opens the form for maintenance; the test needs this state because it types into
    // the form's own cells.
    ASSERT_TRUE(state.isediting);
    QTableView* names = form()->grid();
    const QModelIndex first = names->model()->index(0, 1);
    const auto* customerModel = qobject_cast<const WorkAreaModel*>(names->model());
    ASSERT_NE(customerModel, nullptr);
    // The record number is noted before the edit, so that the check at the end reads the same
    // customer whatever row it is shown in by then.
    const std::uint32_t recno = customerModel->recnoAt(0);
    names->setCurrentIndex(first);
    names->edit(first);
    settle();
    QLineEdit* box = nullptr;
    // The fixture's editor() searches the schedule grid only, so the form's grid needs its own
    // search.
    for (auto* e : names->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            box = e;
    ASSERT_NE(box, nullptr);
    box->selectAll();
    box->del();
    typeKorean(box, QString::fromUtf8("가나다라마바사아자차카타파하거너더러머버서어저처커"));
    EXPECT_EQ(box->text(), QString::fromUtf8("가나다라마바사아자차카타파하거너더러머버"));
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    // Opens the customer table anew from its file, so the check sees what was written to disk and
    // not what the screen holds. Twenty Korean characters fill the 40 bytes exactly.
    dbf::Table customers = dbf::Table::open(tables::catalog::GER.path(day.dir.path()));
    EXPECT_EQ(customers.read(recno).text("GERAE"), "가나다라마바사아자차카타파하거너더러머버");
    closeForm();
}

// A click on a header as the mouse gives it: the press must not make the first order current.
TEST_F(ScheduleScreen, AClickedHeaderOpensItsFormAndLeavesTheCurrentOrder)
{
    day.set(CHUL_YEJUNG, 6, {{"GOL", std::string("쇄석 19mm")}});
    ASSERT_TRUE(open());
    const std::string firstBefore = order(1).bytes();
    QHeaderView* header = grid->horizontalHeader();
    // Presses the middle of the header section with a real mouse event. The other tests emit
    // sectionClicked() and so never go through the press.
    const auto clickHeader = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        settle();
    };
    for (const int column : {int(Col::Aggregate), int(Col::Site), int(Col::MixName)}) {
        SCOPED_TRACE(column);
        go(6, Col::Aggregate);
        const int recpos = state.recpos;
        clickHeader(column);
        ASSERT_NE(form(), nullptr);
        EXPECT_TRUE(state.isediting);
        if (column == Col::Aggregate) {
            // Only this order was given "쇄석 19mm", so finding it in `look_code` shows that the
            // form was opened for order 6 and not for the first row.
            EXPECT_EQ(state.look_code, QStringLiteral("쇄석 19mm")) << "the current order's cell, not the first's";
        }
        closeForm();
        EXPECT_EQ(grid->currentIndex().row(), rowOfCode(6));
        EXPECT_EQ(state.recpos, recpos);
    }
    // Becoming current can write to an order, as when a blank YE turns into 0.00 in the next test,
    // so an unchanged record supports that the press never selected it.
    EXPECT_EQ(order(1).bytes(), firstBefore) << "the first order was never made current";

    // "No" switches to order-number order and goes to the first order.
    go(6, Col::Ordered);
    clickHeader(Col::No);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(form(), nullptr);
}

TEST_F(ScheduleScreen, CellsOnFocusEditsAndColours)
{
    ASSERT_TRUE(open());
    // Tells a field that was never filled from one that holds 0, a difference that the numeric
    // value alone may not show.
    const auto blank = [&](int code, const char* f) {
        const dbf::Record r = order(code);
        return r.view().isBlank(r.schema().require(f));
    };
    ASSERT_TRUE(blank(6, "YE"));
    // Merely entering the row writes to the order: the blank YE becomes a stored zero, shown as
    // 0.00.
    go(6, Col::MixName);
    EXPECT_FALSE(blank(6, "YE"));
    EXPECT_EQ(model()->index(rowOfCode(6), Col::Ordered).data().toString(), QStringLiteral("0.00"));
    // Three backgrounds are told apart: the current cell, another cell of the current row, and a
    // cell of a row that is not current.
    EXPECT_EQ(model()->index(rowOfCode(6), Col::MixName).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(128, 0, 0));
    EXPECT_EQ(model()->index(rowOfCode(6), Col::Ordered).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(250, 128, 0));
    EXPECT_EQ(model()->index(rowOfCode(5), Col::MixName).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(144, 152, 160));

    go(6, Col::Ordered);
    ASSERT_TRUE(type(QStringLiteral("7.5")));
    EXPECT_EQ(order(6).number("YE"), 7.5);
    // Nothing has been shipped on order 6, so the remaining amount JAN equals the new ordered
    // amount.
    EXPECT_EQ(order(6).number("JAN"), 7.5);
    go(6, Col::Interval);
    ASSERT_TRUE(type(QStringLiteral("5")));
    // The interval is stored as text, set to the right in three places, so "5" becomes two blanks
    // and a 5. text() keeps those leading blanks.
    EXPECT_EQ(field(6, "SPC_TIME"), "  5");
}

} // namespace

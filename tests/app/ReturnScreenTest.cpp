// The return-trip and mortar boxes on the real shipping screen: Commandgroup1 beside the queue,
// F3 and F4, the boxes' entries, and the number cell's second editor that takes the order.

#include "ProgramScreens.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "ShippingDay.h"
#include "TestApplication.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"
#include "panel/SerialLink.h"
#include "print/PdfLayoutPrinter.h"
#include "day/Plant.h"
#include "shipping/QueueView.h"
#include "shipping/ReturnCommands.h"
#include "shipping/ShippingWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

using namespace mixyard;
using Q = QueueView::Column;

// Drives the real shipping window with keys and clicks and checks what reaches the screen,
// ProgramState and the tables. Two workspaces are open on the same folder: day.workspace prepares
// the data, and workspace is the one the program reads and writes. The constructor fills the day,
// shows the window and loads it, so a test starts with a ready queue. Boxes and fields are found
// by object name, and the box open at the moment is reached through state.mol_name. The return and
// mortar tests start from the number cell of row 1, whose focus brings up the buttons and the F3
// and F4 keys.
class ReturnScreen : public ::testing::Test {
protected:
    ReturnScreen()
    {
        fillDay(day);
        std::filesystem::create_directories(day.dir.path() / "printed");
        // The designs that came with the day are marked deleted, so the 1:3 mortar appended next
        // is the only one a ratio can find. Ratio 3 then gives 9-013 and ratio 7 gives nothing.
        for (std::uint32_t r = 1; r <= day.workspace.area(tables::area::IM_BAEHAP).table().refreshCount(); ++r)
            day.workspace.area(tables::area::IM_BAEHAP).setDeleted(r, true);
        day.append(tables::area::IM_BAEHAP,
                   {{"BCODE", std::string("9-013")}, {"BHCGD", std::string("1:3")}, {"TYPE", std::string("몰탈 1:3")}});
        state.settings.read = true;
        state.settings.bpan = QStringLiteral("1");
        state.settings.ch_tepo = QStringLiteral("CHUL");
        window.show();
        window.activateWindow();
        window.load();
        // Keyboard focus goes only to an active window, and these tests depend on focus. A
        // constructor cannot use the ASSERT macros, so it throws to fail the test.
        if (!QTest::qWaitForWindowActive(&window))
            throw std::runtime_error("the window did not become active");
    }

    // Throws when the name is missing, so callers can use the result without testing it for null.
    // Boxes that may rightly be absent are looked up with findChild() instead.
    template <class T = QWidget>
    T* find(QWidget* in, const char* name)
    {
        T* w = in->findChild<T*>(QString::fromUtf8(name));
        if (!w)
            throw std::runtime_error(std::string("no ") + name);
        return w;
    }

    QString status() { return find<QLineEdit>(&window, "text8")->text(); }
    QTableView* grid() { return find<QTableView>(&window, "Grid1"); }
    // Reads the queue of plant 1 from the table through the program's own workspace, so it shows
    // what was stored and not what the grid displays.
    dbf::Record row(int r) { return workspace.area(tables::area::CH_IP1).table().read(r); }

    // The number cell of row 1 takes the focus, as a click gives it.
    void focusNumberCell()
    {
        grid()->setFocus(Qt::MouseFocusReason);
        grid()->setCurrentIndex(grid()->model()->index(0, Q::No));
    }

    // Null when the current cell has no open editor, which is how the tests tell an editor from a
    // cell that is merely selected.
    QLineEdit* numberEditor() { return qobject_cast<QLineEdit*>(grid()->indexWidget(grid()->currentIndex())); }

    // Turns null once the box is gone; the tests wait for that instead of keeping a pointer to a
    // box that may be deleted.
    QWidget* openBox() { return state.mol_name.data(); }

    // F4 on row 1's number cell, `ratio` typed into the mortar box and the ratio left for its
    // confirm button; the box as it opened.
    QWidget* leaveMortarRatio(const QString& ratio)
    {
        focusNumberCell();
        QTest::keyClick(grid(), Qt::Key_F4);
        QWidget* mol = openBox();
        // Returned as null so that the test can stop with its own ASSERT.
        if (!mol)
            return nullptr;
        auto* entry = find<QLineEdit>(mol, "Text2");
        // The ratio field must have the focus first, because leaving it is what starts the design
        // lookup.
        entry->setFocus();
        entry->setText(ratio);
        // Moves the focus only. The button is not pressed, so whatever happens next comes from
        // leaving the ratio.
        find<QPushButton>(mol, "Command1")->setFocus();
        return mol;
    }

    // Declared first because widgets need the application object. The window comes last, so it is
    // destroyed before the state, tables and printer it refers to.
    GuardedApplication& app = testApplication();
    ShippingDay day;
    // Fixed at 09:30:05, which is where the issue time 0930 expected further down comes from.
    SettableClock clock{QDateTime(day.day, QTime(9, 30, 5))};
    // No is the standing answer; a test that needs a Yes scripts it just before the key.
    ScriptedMessages messages{MessageService::Button::No};
    ErrorHandler handler{messages, [](int) {}};
    ProgramState state;
    tables::Workspace workspace{day.dir.path()};
    print::PdfLayoutPrinter printer{print::LayoutStore(day.dir.path() / tables::catalog::PRINT),
                                    day.dir.path() / "printed"};
    ProgramScreens screens{state, workspace, handler, messages, clock};
    // The panel link is an in-memory one, so no serial port is needed.
    ShippingWindow window{state, workspace, handler, messages, clock, screens,
                          [] { return std::make_unique<panel::MemoryLink>(); }, &printer};
};

TEST_F(ReturnScreen, F3OpensTheReturnBoxAndTheSecondEditorTakesTheOrder)
{
    QWidget* group = find(&window, "Commandgroup1");
    EXPECT_FALSE(group->isVisible()) << "hidden when the screen opens";
    focusNumberCell();
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(find<QPushButton>(group, "Command3")->text(), "회 차");
    EXPECT_EQ(find<QPushButton>(group, "Command4")->text(), "몰탈추가");

    QTest::keyClick(grid(), Qt::Key_F3);
    QWidget* hoy = openBox();
    ASSERT_NE(hoy, nullptr);
    EXPECT_EQ(hoy->objectName(), "hoy");
    EXPECT_EQ(hoy->windowTitle(), "회차 생산");
    auto* volume = find<QLineEdit>(hoy, "Text1");
    EXPECT_EQ(volume->text(), "1.00");
    // Only the start is compared, since a Qt input mask may go on with a semicolon and a blank
    // character.
    EXPECT_TRUE(volume->inputMask().startsWith(QStringLiteral("9.99")));
    volume->setText(QStringLiteral("1.50"));
    QTest::mouseClick(find<QPushButton>(hoy, "Command1"), Qt::LeftButton);

    EXPECT_EQ(status(), " 예정(회차량 : 1.50)을 선택하세요.");
    // The return volume is stored in the row on confirmation, before an order has been chosen for
    // it.
    EXPECT_DOUBLE_EQ(row(1).number("MOLLUBE"), 1.50);
    // The box does not have to be gone when the click returns, so the event loop runs until it is,
    // for at most 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return openBox() == nullptr; }, 20000)) << "the box closes";
    EXPECT_FALSE(group->isVisible()) << "the second editor shows no buttons";
    QLineEdit* editor = numberEditor();
    ASSERT_NE(editor, nullptr) << "the number cell's editor has the focus";
    // The typed digit has to replace the old number and not be added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1"));
    // Tab leaves the editor, which commits the number and fills the row from order 1.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(row(1).number("CODE"), 1);
    EXPECT_DOUBLE_EQ(row(1).number("LUBE"), 4.50) << "order 1 has 6 m3 left: 6 less 1.50";
}

TEST_F(ReturnScreen, TheSecondEditorShowsNoButtonsWhenItMovesTheCursorBack)
{
    focusNumberCell();
    QTest::keyClick(grid(), Qt::Key_F3);
    QWidget* hoy = openBox();
    ASSERT_NE(hoy, nullptr);
    // The cursor moved meanwhile (a click in the queue while the box was open).
    grid()->setCurrentIndex(grid()->model()->index(0, Q::Volume));
    QTest::mouseClick(find<QPushButton>(hoy, "Command1"), Qt::LeftButton);
    // Confirming brings the cursor back from the volume column to the number cell, where the order
    // is to be typed.
    EXPECT_EQ(grid()->currentIndex().column(), Q::No);
    ASSERT_NE(numberEditor(), nullptr);
    // Reaching the number cell normally shows the buttons; here the move was made for the second
    // editor, so they must stay hidden.
    EXPECT_FALSE(find(&window, "Commandgroup1")->isVisible());
}

TEST_F(ReturnScreen, F4MortarBoxFindsTheRatiosDesignAndFillsTheMortarRow)
{
    focusNumberCell();
    QTest::keyClick(grid(), Qt::Key_F4);
    QWidget* mol = openBox();
    ASSERT_NE(mol, nullptr);
    EXPECT_EQ(mol->objectName(), "mol");
    EXPECT_EQ(mol->windowTitle(), "몰탈추가  생산 입력");
    // Set to 1 while the mortar box waits for its answer and back to 0 once it is confirmed or
    // cancelled.
    EXPECT_EQ(state.moltal1, 1);
    auto* ratio = find<QLineEdit>(mol, "Text2");
    EXPECT_EQ(ratio->text(), "5");
    EXPECT_EQ(find<QLineEdit>(mol, "Text1")->text(), "1.00");

    ratio->setFocus();
    EXPECT_EQ(state.form_chk.data(), mol) << "the mix design form's pick comes to the box";
    ratio->setText(QStringLiteral("3"));
    find<QLineEdit>(mol, "Text1")->setText(QStringLiteral("0.50"));
    // Leaving the ratio runs the lookup: 3 matches the design whose BHCGD is 1:3, and its name and
    // code fill Text3 and Text5.
    find<QPushButton>(mol, "Command1")->setFocus();
    EXPECT_EQ(find<QLineEdit>(mol, "Text3")->text(), "몰탈 1:3");
    EXPECT_EQ(find<QLineEdit>(mol, "Text5")->text(), "9-013");
    EXPECT_EQ(status(), "확인 -- 몰탈추가 취소하려면 몰탈비율을『0』로 하세요. --");

    QTest::mouseClick(find<QPushButton>(mol, "Command1"), Qt::LeftButton);
    EXPECT_EQ(state.moltal1, 0);
    EXPECT_EQ(status(), "1 호기입력중  예정(몰탈량 : 0.50(몰탈 1:3))을 선택하세요.");
    // The order's row keeps the ratio as text, while the mortar gets the row below it with the
    // design code.
    EXPECT_EQ(row(1).text("MOLTAL"), "3");
    EXPECT_EQ(row(2).text("BCODE"), "9-013");
    EXPECT_TRUE(state.sj1_prt[1]);
    ASSERT_NE(numberEditor(), nullptr);
}

TEST_F(ReturnScreen, MortarRatioZeroCancelsAndWritesNothing)
{
    // Leaving the field with 0 is enough to cancel; the confirm button is not pressed.
    ASSERT_NE(leaveMortarRatio(QStringLiteral("0")), nullptr);

    EXPECT_TRUE(QTest::qWaitFor([&] { return openBox() == nullptr; }, 20000));
    EXPECT_EQ(state.moltal1, 0);
    EXPECT_EQ(row(1).text("MOLTAL"), "");
    // Row 2, where a confirmed mortar would go, has stayed empty.
    EXPECT_EQ(row(2).number("CODE"), 0);
    EXPECT_EQ(grid()->currentIndex().column(), Q::No);
}

TEST_F(ReturnScreen, RatioWithoutADesignOpensTheMixDesignForm)
{
    // The only design left is 1:3, so ratio 7 has no match and the form for choosing or adding one
    // opens.
    ASSERT_NE(leaveMortarRatio(QStringLiteral("7")), nullptr);

    MasterForm* form = screens.masterForms().current();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "bhap");
    EXPECT_EQ(state.head, 1);
    form->close();
}

TEST_F(ReturnScreen, TheDriverHeaderSortsTheTruckListAndTheTruckMaster)
{
    // The names run against the truck numbers, so the two orders differ: by driver the list starts
    // with 2040, by number with 1021.
    const std::map<std::string, std::string> drivers{
        {"1021", "최동욱"}, {"1022", "김민수"}, {"1035", "박영호"}, {"2040", "강재원"}, {"3107", "이상철"}, {"2041", "정상훈"}};
    dbf::Table& tickets = workspace.area(tables::area::CHUL_SONG).table();
    // The names are written through the day's workspace and must show up in the program's. at()
    // throws for a truck missing from the map, so a changed test day fails here at once.
    for (std::uint32_t r = 1; r <= tickets.refreshCount(); ++r)
        day.set(tables::area::CHUL_SONG, r, {{"NAME", drivers.at(tickets.read(r).text("CNO"))}});
    auto* list = find<QTableView>(&window, "Grid2");
    // Reads the first column from top to bottom, which gives the truck numbers in the order shown.
    const auto numbers = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            out.push_back(list->model()->index(row, 0).data().toString().toStdString());
        return out;
    };
    // Mouse events of a header go to its viewport. The click lands 5 pixels inside the section, at
    // half the header's height, to stay off the border used for resizing.
    const auto clickHeader = [&](int section) {
        QHeaderView* header = list->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };

    clickHeader(1);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"2040", "1022", "1035", "3107", "1021"}));
    EXPECT_EQ(workspace.area(tables::area::IM_CAR).order(), "T_NAME") << "the truck form lists by driver";
    // Going back to the number column must also reset the index of the truck master.
    clickHeader(0);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1021", "1022", "1035", "2040", "3107"}));
    EXPECT_EQ(workspace.area(tables::area::IM_CAR).order(), "T_CODE");
}

// F2 on the ticket management screen: the list closes and the return-trip issue box opens over
// the ticket that was chosen there.
TEST_F(ReturnScreen, F2InTicketManagementOpensTheReturnTripIssueOfTheTicket)
{
    day.workspace.closeAll(); // the list takes the ticket work table alone
    QTest::mouseClick(find<QPushButton>(&window, "Command7"), Qt::LeftButton);
    QWidget* list = nullptr;
    // The list is a window of its own, so it is searched among the top-level widgets; hidden ones
    // of the same name are passed over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("sujung") && w->isVisible())
            list = w;
    }
    ASSERT_NE(list, nullptr);
    auto* tickets = find<QTableView>(list, "Grid1");
    tickets->setFocus();
    // F2 leads to a question, and the standing No would keep the issue box from opening.
    messages.setNextAnswer(MessageService::Button::Yes);
    QTest::keyClick(tickets, Qt::Key_F2);
    // Deferred deletions wait for an event loop that the test is not running, so they are
    // delivered by hand to finish the closing of the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* box = window.findChild<QWidget*>(QStringLiteral("hoycar"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // The box must show the order of the ticket that so_pos points to, which ties it to the row
    // chosen in the list.
    EXPECT_EQ(find<QLineEdit>(box, "Text1")->text().trimmed(),
              QString::number(workspace.area(tables::area::CHUL_SONG).table().read(state.so_pos).number("CODE")));
    // Record numbers start at 1, so 0 would mean that no ticket was chosen.
    EXPECT_GT(state.so_pos, 0u);
}

// hoycar over the day's first ticket (order 1, 6.00 m3, truck 1021, digit 1).
struct IssueBoxCase {
    // Becomes part of the test name, so it can hold letters and digits only and must be unique.
    const char* name;
    const char* target;
    bool issued;
};

// Adds the case parameter to the screen fixture, so both cases start with a freshly filled day and
// window.
class ReturnIssueScreen : public ReturnScreen, public ::testing::WithParamInterface<IssueBoxCase> {};

TEST_P(ReturnIssueScreen, EnterInTheDigitIssuesOrKeepsTheBoxOpen)
{
    const IssueBoxCase& c = GetParam();
    day.set(tables::area::CHUL_SONG, 1, {{"CODE", 1.0}, {"NAME", std::string("김철수")}, {"TIME", std::string("0900")}});
    // Stands in for choosing the ticket in the management list; it has to be set before the box is
    // opened.
    state.so_pos = 1;
    // Taken before the issue, so that one ticket more, or none, can be told afterwards.
    const auto tickets = workspace.area(tables::area::CHUL_SONG).table().refreshCount();
    window.returnCommands().openReturnIssue();
    QWidget* box = find(&window, "hoycar");
    EXPECT_EQ(box->windowTitle(), "회차발행");
    EXPECT_TRUE(window.rect().contains(box->geometry())) << "the whole box on the screen";
    EXPECT_EQ(find<QLineEdit>(box, "Text1")->text(), "1");
    EXPECT_EQ(find<QLineEdit>(box, "Text6")->text(), "6.00");
    EXPECT_EQ(find<QLineEdit>(box, "Text7")->text(), "1021");
    EXPECT_TRUE(find<QLineEdit>(box, "Text7")->isReadOnly());
    auto* target = find<QLineEdit>(box, "Text11");
    EXPECT_EQ(target->text().trimmed(), "1") << "starts with the ticket's order";
    // The dash asks for an automatic time. It is left as it is, so the new ticket takes the
    // clock's 0930.
    EXPECT_EQ(find<QLineEdit>(box, "Text12")->text().trimmed(), "-");
    EXPECT_EQ(find<QLineEdit>(box, "Text13")->text(), "1");
    EXPECT_EQ(status(), "회차할곳의 예정코드를 입력하세요");
    // Every box says what it holds; the three to type in name the target order, time and plant.
    std::map<QString, QString> labels;
    // A label belongs to the field set as its buddy, so the map leads from a field's name to its
    // caption.
    for (const QLabel* label : box->findChildren<QLabel*>())
        if (label->buddy())
            labels[label->buddy()->objectName()] = label->text();
    // A field without a label gives an empty text from the map, which fails the check for that
    // field by name.
    for (int n = 1; n <= 13; ++n)
        EXPECT_FALSE(labels[QStringLiteral("Text%1").arg(n)].isEmpty()) << "Text" << n;
    EXPECT_EQ(labels["Text11"], "회차할곳 예정No");
    EXPECT_EQ(labels["Text12"], "시간");
    EXPECT_EQ(labels["Text13"], "호기");

    target->selectAll();
    QTest::keyClicks(target, QString::fromLatin1(c.target));
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(status(), "시간을 입력하세요 -- 『-』는 자동");
    // Enter moves the focus on from the target to the time and then to the digit, so the key goes
    // to whichever field has it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(status(), "『Enter』확인");
    // The third Enter, in the digit field, does the issue; the target order is looked up only now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // Read after the last Enter, to see whether the original ticket was marked.
    const dbf::Record source = workspace.area(tables::area::CHUL_SONG).table().read(1);
    if (c.issued) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChild<QWidget*>(QStringLiteral("hoycar")) == nullptr; }, 20000));
        EXPECT_EQ(source.text("CHEK_CONT"), "회차");
        auto& table = workspace.area(tables::area::CHUL_SONG).table();
        // Stops the test here if no ticket was added, because the next lines read record tickets +
        // 1.
        ASSERT_EQ(table.refreshCount(), tickets + 1);
        EXPECT_EQ(table.read(tickets + 1).number("CODE"), 2);
        EXPECT_EQ(table.read(tickets + 1).text("TIME"), "0930") << "the clock at issue";
    } else {
        EXPECT_EQ(status(), "예정 번호를 찾을수 없습니다. !!!");
        EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("hoycar")), nullptr);
        // A refused target gets the focus back, so it can be corrected in the same box. The
        // original ticket stays unmarked and no ticket is added.
        EXPECT_EQ(QApplication::focusWidget(), target);
        EXPECT_EQ(source.number("CHEK"), 0);
        EXPECT_EQ(workspace.area(tables::area::CHUL_SONG).table().refreshCount(), tickets);
    }
}

// Order 2 is in the day's schedule and order 77 is not.
INSTANTIATE_TEST_SUITE_P(Targets, ReturnIssueScreen,
                         ::testing::Values(IssueBoxCase{"OrderTwo", "2", true}, IssueBoxCase{"NotInSchedule", "77", false}),
                         [](const auto& info) { return info.param.name; });

} // namespace

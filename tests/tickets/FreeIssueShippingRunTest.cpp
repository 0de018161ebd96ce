// The free issue screen from the real shipping screen: "임의발행" opens it over the shipping
// screen, and a day's ticket is deleted, restored and corrected on the ticket management screen
// by keyboard, printed to a PDF, and the shipping screen's totals follow.

#include "ProgramScreens.h"
#include "PdfText.h"
#include "app/ShippingDay.h"
#include "app/TestApplication.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "grid/WorkAreaModel.h"
#include "panel/SerialLink.h"
#include "print/PdfLayoutPrinter.h"
#include "shipping/ShippingWindow.h"
#include "tickets/FreeIssueScreen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace mixyard;
using Button = MessageService::Button;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;

// A ShippingWindow runs here on a day folder written afresh for each test, with scripted answers,
// a set clock and a printer that writes PDFs. The constructor seeds one order and its two tickets,
// then loads the window; the tests drive it through widgets looked up by object name. Each step is
// checked where it leaves its mark: the order's record, the list's model, the printed file or the
// boxes of the screen beneath. Screens stack, and the one below stays disabled until the one above
// has closed.
class FreeIssueShippingRun : public ::testing::Test {
protected:
    // Order 1: 12 m3 by 2 trucks; ticket 1 of plant 2 and ticket 2 of plant 1, 6 m3 each.
    FreeIssueShippingRun()
    {
        // The figures have to agree with the tickets below: CH 12 is two loads of 6, NUGE 2 their
        // count, and JAN 18 is YE 30 less CH 12. The later expectations count from them.
        day.set(CHUL_YEJUNG, 1,
                {{"CODE", 1.0},
                 {"YE", 30.0},
                 {"CH", 12.0},
                 {"NUGE", 2.0},
                 {"JAN", 18.0},
                 {"SCODE", std::string("100001")},
                 {"HCODE", std::string("0001")},
                 {"BCODE", std::string("1-240")}});
        // The file order is the reverse of the plant order, so sorting by plant has to move ticket
        // 2 to the top. Were they already in plant order, the header click would prove nothing.
        const std::pair<double, const char*> tickets[] = {{1, "2"}, {2, "1"}};
        for (const auto& [cono, bno] : tickets)
            day.append(CHUL_SONG, {{"CONO", cono},
                                   {"CODE", 1.0},
                                   {"LUBE", 6.0},
                                   {"BNO", std::string(bno)},
                                   {"SCODE", std::string("100001")},
                                   {"SAHO", std::string("대한건설(주)")},
                                   {"HCODE", std::string("0001")},
                                   {"HYUN", std::string("송도 아파트 신축현장")},
                                   {"BCODE", std::string("1-240")},
                                   {"CNO", std::string("1021")},
                                   {"NAME", std::string("김철수")},
                                   {"PRT", 0.0}});
        day.workspace.closeAll(); // the ticket management screen takes its work list alone
        std::filesystem::create_directories(day.dir.path() / "printed");
        state.settings.read = true;
        state.settings.bpan = QStringLiteral("1");
        state.settings.ch_tepo = QStringLiteral("CHUL");
        window.show();
        window.activateWindow();
        // The window is a member and so exists before this body runs. It loads only now, once the
        // records are written and the settings filled in.
        window.load();
        // Focus checks need an active window. A constructor cannot use ASSERT macros, so it
        // throws, which fails the test before its body starts.
        if (!QTest::qWaitForWindowActive(&window))
            throw std::runtime_error("the window did not become active");
    }
    ~FreeIssueShippingRun() override
    {
        // A test that stops at a failed ASSERT can leave screens open. They go here, while the
        // state and workspace they were given still exist; the window is a member and is destroyed
        // on its own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window)
                delete w;
        // Widgets handed to deleteLater wait for an event loop that may not run again in this
        // test, so their deletion is forced before the members go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class T = QWidget> T* find(QWidget* in, const char* name)
    {
        // The search covers all descendants, and a widget of that name but another class than T
        // counts as missing. Throwing lets callers use the result without a null check.
        T* w = in->findChild<T*>(QString::fromUtf8(name));
        if (!w)
            throw std::runtime_error(std::string("no ") + name);
        return w;
    }
    QWidget* topLevel(const char* name)
    {
        // A hidden screen counts as closed, so a null result serves the tests as the sign that a
        // screen has gone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    }
    QString total(const char* box) { return find<QLineEdit>(&window, box)->text().trimmed(); }
    // Read anew on each call, so an expectation sees the record as the step just before left it.
    dbf::Record order() { return workspace.area(CHUL_YEJUNG).table().read(1); }
    // Asks Yes to the function's question and presses its key in the list.
    void press(QTableView* list, Qt::Key key)
    {
        // The answer goes in first because keyClick delivers the key at once, and the question
        // comes up before that call returns.
        messages.setNextAnswer(Button::Yes);
        QTest::keyClick(list, key);
    }

    // Members are built in this order and destroyed in reverse, so it matters: the application
    // precedes any widget, the day supplies the clock's date and the folder paths, and the window
    // comes last because it uses the others.
    GuardedApplication& app = testApplication();
    ShippingDay day;
    SettableClock clock{QDateTime(day.day, QTime(9, 30, 5))};
    ScriptedMessages messages{Button::No};
    ErrorHandler handler{messages, [](int) {}};
    ProgramState state;
    tables::Workspace workspace{day.dir.path()};
    print::PdfLayoutPrinter printer{print::LayoutStore(day.dir.path() / tables::catalog::PRINT),
                                    day.dir.path() / "printed"};
    ProgramScreens screens{state, workspace, handler, messages, clock};
    ShippingWindow window{state, workspace, handler, messages, clock, screens
       , [] { return std::make_unique<panel::MemoryLink>(); }, &printer};
};

TEST_F(FreeIssueShippingRun, TheFreeIssueButtonOpensTheScreenOverTheShippingScreen)
{
    auto* button = find<QPushButton>(&window, "Command8");
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* screen = topLevel("tepo_song");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(state.lsong_name.data(), screen);
    EXPECT_EQ(state.임의발행, 1);
    EXPECT_FALSE(window.isEnabled());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    // The shipper's name typed there is the shipping screen's "출하자 확인" once it closes.
    auto* shipper = find<QLineEdit>(screen, "Text1");
    shipper->setFocus(Qt::MouseFocusReason);
    shipper->selectAll();
    // keyClicks sends Latin-1 characters only, so the Hangul name is committed as an input method
    // would do it. The selection made before lets it replace whatever the box held.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("이순신"));
    QCoreApplication::sendEvent(shipper, &typed);
    QTest::keyClick(shipper, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return topLevel("tepo_song") == nullptr; }, 20000));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(state.임의발행, 0);
    EXPECT_EQ(find<QLineEdit>(&window, "Text12")->text(), "이순신");
}

TEST_F(FreeIssueShippingRun, DeleteRestoreAndCorrectATicketByKeyboard)
{
    EXPECT_EQ(total("Text2"), "12.00");
    QTest::mouseClick(find<QPushButton>(&window, "Command7"), Qt::LeftButton);
    QWidget* sujung = topLevel("sujung");
    ASSERT_NE(sujung, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sujung));
    auto* list = find<QTableView>(sujung, "Grid1");
    auto* model = qobject_cast<WorkAreaModel*>(list->model());
    ASSERT_NE(model, nullptr);

    // "호기": plant 1's ticket 2 comes first, and the cursor goes to it.
    QHeaderView* header = list->horizontalHeader();
    // Mouse events for a header go to its viewport. The point lies 5 pixels inside the left edge
    // of section 14, at half height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(14) + 5, header->height() / 2));
    // The steps below act on row 0 as ticket 2, so the test stops here if the sort went otherwise.
    ASSERT_DOUBLE_EQ(model->record(0).number("CONO"), 2);
    ASSERT_EQ(list->currentIndex().row(), 0);
    list->setFocus();

    press(list, Qt::Key_Delete);
    // Deleting takes the ticket's load off its order: 12 - 6 = 6 m3 and 2 - 1 = 1 truck. Restoring
    // puts both back.
    EXPECT_DOUBLE_EQ(order().number("CH"), 6);
    EXPECT_DOUBLE_EQ(order().number("NUGE"), 1);
    press(list, Qt::Key_Insert);
    EXPECT_DOUBLE_EQ(order().number("CH"), 12);
    EXPECT_DOUBLE_EQ(order().number("NUGE"), 2);

    // F4: the free issue screen opens over the list in correction mode.
    press(list, Qt::Key_F4);
    QWidget* screen = topLevel("tepo_song");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(sujung->isEnabled());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    EXPECT_EQ(find<QLineEdit>(screen, "Text27")->text(), "2");
    // By Tab to the volume, past the codes the ticket holds.
    for (const char* box : {"Text20", "Text27", "Text2", "Text4", "Text6", "Text7", "Text9"}) {
        // Checked before each Tab, so a box that keeps the focus or a changed tab order is
        // reported by the name of the box where it went wrong.
        ASSERT_EQ(QApplication::focusWidget(), find(screen, box)) << box;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    auto* volume = find<QLineEdit>(screen, "Text10");
    ASSERT_EQ(QApplication::focusWidget(), volume);
    // Selecting everything makes the 5 replace the old volume instead of being added to its
    // digits.
    QTest::keyClick(volume, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(volume, QStringLiteral("5"));
    QTest::keyClick(volume, Qt::Key_Tab);
    messages.setNextAnswer(Button::Yes);
    QTest::mouseClick(find<QPushButton>(screen, "Command1"), Qt::LeftButton);

    EXPECT_TRUE(QTest::qWaitFor([&] { return topLevel("tepo_song") == nullptr; }, 20000));
    EXPECT_TRUE(sujung->isEnabled());
    // An ASSERT, since back() on an empty list would be undefined. One print is expected: deleting
    // and restoring print nothing.
    ASSERT_EQ(printer.printed().size(), 1u);
    EXPECT_EQ(printer.printed().back().layout, "SONG30");
    const QString pdf = pdfText(printer.printed().back().file);
    EXPECT_TRUE(pdf.contains(QStringLiteral("5.00"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("대한건설(주)"))) << pdf.toStdString();
    EXPECT_EQ(find<QLineEdit>(&window, "text8")->text(), "자사송장 인쇄완료");
    // The list row shows the corrected ticket.
    EXPECT_DOUBLE_EQ(model->record(0).number("LUBE"), 5);
    EXPECT_EQ(model->index(0, 8).data().toString().trimmed(), "5.00");
    EXPECT_EQ(model->index(0, 21).data().toString().trimmed(), "수정");
    // The correction books only the difference, 12 - 6 + 5 = 11 m3, and the truck count stays at 2
    // because the ticket is changed, not added.
    EXPECT_DOUBLE_EQ(order().number("CH"), 11);
    EXPECT_DOUBLE_EQ(order().number("NUGE"), 2);

    // The exit button of the list: the shipping screen's totals follow.
    QTest::mouseClick(find<QPushButton>(sujung, "Command1"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return topLevel("sujung") == nullptr; }, 20000));
    EXPECT_TRUE(window.isEnabled());
    // 11.00 is the corrected ticket's 5 m3 plus the 6 m3 of the untouched one.
    EXPECT_EQ(total("Text2"), "11.00");
    EXPECT_EQ(total("Text4"), "2");
    EXPECT_EQ(total("Text5"), "5.00");
    EXPECT_EQ(total("Text30"), "6.00");
}

// A pick from a master-data form opened on the free issue screen returns there.
TEST_F(FreeIssueShippingRun, APickReturnsToTheFreeIssueScreen)
{
    QTest::mouseClick(find<QPushButton>(&window, "Command8"), Qt::LeftButton);
    QWidget* screen = topLevel("tepo_song");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    auto* customer = find<QLineEdit>(screen, "Text2");
    customer->setFocus(Qt::MouseFocusReason);
    customer->selectAll();
    QTest::keyClicks(customer, QStringLiteral("9"));
    // Leaving the box with "9" in it is what brings up the form.
    QTest::keyClick(customer, Qt::Key_Tab);
    QWidget* form = topLevel("ger");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_FALSE(screen->isEnabled());
    auto* rows = find<QTableView>(form, "grid");
    // Rows count from 0, so this is the second one. A form that ignored the selection and returned
    // its first row would fail the code check below.
    rows->setCurrentIndex(rows->model()->index(1, 0));
    QTest::mouseClick(find(form, "exit"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return topLevel("ger") == nullptr; }, 20000));
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_EQ(customer->text(), "100002");
    EXPECT_EQ(find<QLineEdit>(screen, "Text3")->text(), "한빛종합건설");
    // The window system hands over activation in its own time after the form closes, hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == screen; }, 20000));
    EXPECT_FALSE(window.isEnabled()) << "the shipping screen waits for the free issue screen";
}

} // namespace

// The free issue screen on its real widgets: a free ticket typed by keyboard and printed, a
// correction that moves a ticket to another order, the code and mortar look-ups, the values a
// field cannot hold, the ways out and the layout upkeep walk.

#include "tickets/FreeIssueScreen.h"
#include "FunctionRig.h"
#include "ProgramScreens.h"
#include "PdfText.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"
#include "print/LayoutEditor.h"

#include <gtest/gtest.h>

#include "grid/WorkAreaModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using tables::area::HOCHING;
using tables::area::IM_BAEHAP;
using tables::area::IM_SONG;
using tables::area::SONG3_PRT;
using Button = MessageService::Button;
using Mode = FreeIssueScreen::Mode;

// Reads in binary mode, so no line-end translation hides a difference between two states of a
// file. A file that cannot be opened gives an empty string, not an error.
std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds the windows to the function rig: a caller widget that the screen disables, the program's
// look-up forms and the screen itself. What the screen reports through its callbacks is collected
// in statuses, redraws and menuBar for the tests to check.
struct FreeIssueRig : FunctionRig {
    FreeIssueRig()
    {
        state.settings.ch_tepo = QStringLiteral("CHUL");
        // The mix type texts that a pick composes; the sample designs have none yet.
        day.set(IM_BAEHAP, 3, {{"TYPE", std::string("25-240-150")}, {"HONHWA", std::string("AE감수제")}});
        // Record 6 is the mortar design that ratio 3 finds: the tests expect its text together
        // with the code 9-013.
        day.set(IM_BAEHAP, 6, {{"TYPE", std::string("몰탈 1:3")}});
        caller.show();
    }
    // No window may outlive the test: the application is torn down with the process.
    ~FreeIssueRig()
    {
        // Runs before any member is destroyed, so the screen goes while the state, forms and
        // printer it was given still exist. If the screen has already closed, the QPointer is null
        // and the delete does nothing.
        delete screen.data();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<print::LayoutEditor*>(w))
                delete w;
        // Objects released with deleteLater() wait for an event loop that no longer runs after the
        // test. This carries out their pending deletions now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the screen over the caller and waits until its window is active, because keyboard
    // focus depends on that. The result is null when the screen refuses to open, so the tests
    // assert on it. A window that does not become active is reported as a failure but does not
    // stop the test.
    FreeIssueScreen* open(Mode mode)
    {
        // The three callbacks capture the rig, so the screen must not outlive it; the destructor
        // sees to that.
        screen = FreeIssueScreen::open(&caller, mode,
                                       {day.workspace, state, errors, answers, printer, screens, clock,
                                        print::LayoutStore(day.dir.path() / tables::catalog::PRINT),
                                        [this](const QString& text) { statuses << text; }, [this] { ++redraws; },
                                        [this](bool shown) { menuBar.push_back(shown); }});
        if (screen && !QTest::qWaitForWindowActive(screen))
            ADD_FAILURE() << "the screen does not become active";
        return screen;
    }

    QLineEdit* box(const char* name) const { return screen->box(QString::fromLatin1(name)); }
    // The focus of the whole application, not of this screen: it is null when no window of the
    // program is active, and may lie in a look-up form.
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Types into the box that has the focus (it must be `name`) over what it holds, then Tab.
    void type(const char* name, const QString& text)
    {
        QLineEdit* b = box(name);
        // Typing in sequence thereby also checks the tab order. A failed ASSERT leaves only this
        // helper; the calling test goes on with its next line.
        ASSERT_EQ(focused(), b) << name;
        // Selects the old content so that the first character replaces it. With an empty text
        // nothing is typed over the selection, and the box keeps what it held.
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(b, ch.toLatin1());
            } else {
                // Hangul arrives from the input method as committed text.
                QInputMethodEvent committed;
                // One event for each character, so a name of three syllables arrives as three
                // commits, as it would from a Korean keyboard.
                committed.setCommitString(QString(ch));
                QApplication::sendEvent(b, &committed);
            }
        }
        // Tab takes the focus out of the box, and leaving it is what stores the value and starts a
        // look-up. The next box then has the focus, unless a look-up form has opened.
        QTest::keyClick(b, Qt::Key_Tab);
    }
    // Puts the focus into `name` and types there.
    void typeAt(const char* name, const QString& text)
    {
        // Jumps straight to the box, outside the tab order. The box being left still loses the
        // focus in the ordinary way, with whatever storing or look-up that brings.
        box(name)->setFocus(Qt::MouseFocusReason);
        type(name, text);
    }

    // The buffer is the single record 1 of its table. It is read again on each call, so a test
    // sees what the screen has written up to that moment.
    dbf::Record buffer() { return table(SONG3_PRT).read(1); }
    QString bufferText(const char* field) { return QString::fromStdString(buffer().text(field)); }

    QWidget caller;
    // Built from the state, workspace and messages of the base class, which exist before the
    // members of this struct.
    ProgramScreens screens{state, day.workspace, errors, answers, clock};
    // Refers into `screens` and therefore has to be declared after it.
    MasterForms& forms = screens.masterForms();
    // A QPointer turns null once the screen has been destroyed; the tests wait for that to learn
    // that it has closed.
    QPointer<FreeIssueScreen> screen;
    QStringList statuses;
    int redraws = 0;
    std::vector<bool> menuBar;
};

TEST(FreeIssueScreen, AFreeTicketTypedByKeyboardPrintsAndLeavesTheDayUntouched)
{
    FreeIssueRig rig;
    // With ticket printing on, the output goes to the printer. The correction test sets 0 and gets
    // a preview.
    rig.state.송장인쇄 = 1;
    // Taken before the screen opens and compared at the end, byte for byte, so even a rewritten
    // header or a mark in either file would show.
    const std::string tickets = bytesOf(rig.day.files.tickets), schedule = bytesOf(rig.day.files.schedule);
    ASSERT_TRUE(rig.open(Mode::Free));
    EXPECT_EQ(rig.state.임의발행, 1);
    EXPECT_EQ(rig.state.수정발행, 0);
    EXPECT_FALSE(rig.caller.isEnabled());
    EXPECT_EQ(rig.screen->windowTitle(), QStringLiteral("송장관리"));
    // The first field has the focus: the title names the mode.
    EXPECT_EQ(rig.focused(), rig.box("Text20"));
    EXPECT_EQ(rig.screen->title()->text(), QStringLiteral("임의발행"));

    // The order of these calls is the tab order. The boxes that only show a name, such as Text3
    // and Text5, are skipped by Tab and do not appear here.
    rig.type("Text20", QStringLiteral("20240611"));
    EXPECT_EQ(rig.state.form_chk, rig.screen.data());
    rig.type("Text27", QStringLiteral("345"));
    // Several entries are deliberately incomplete: customer 1 finds 100001, truck 204 finds 2040,
    // and mix 1240 finds 1-240. The table below lists what each box shows after its look-up.
    rig.type("Text2", QStringLiteral("1"));
    rig.type("Text4", QStringLiteral("0003"));
    rig.type("Text6", QStringLiteral("1430"));
    rig.type("Text7", QStringLiteral("204"));
    rig.type("Text9", QStringLiteral("4"));
    rig.type("Text10", QStringLiteral("5.5"));
    rig.type("Text11", QStringLiteral("23.5"));
    rig.type("Text12", QStringLiteral("2"));
    rig.type("Text22", QStringLiteral("2"));
    rig.type("Text14", QStringLiteral("1240"));
    rig.type("Text19", QStringLiteral("1"));
    // 5 is no ticket form; the screen turns it into 1, so Text16 shows 1, PRT holds 1 and the
    // layout printed is SONG31.
    rig.type("Text16", QStringLiteral("5"));
    rig.type("Text18", QStringLiteral("3"));
    rig.type("Text26", QStringLiteral("0.5"));
    rig.type("Text1", QStringLiteral("홍길동"));
    // An unknown code opens a look-up form, which would disable the screen and take the focus.
    // Stopping here keeps one failed look-up from spoiling all the checks that follow.
    ASSERT_FALSE(rig.forms.current()) << "every code was found";

    // What the screen shows after each look-up.
    const std::pair<const char*, const char*> shown[] = {
        {"Text2", "100001"},
        {"Text3", "대한건설(주)"},
        {"Text5", "남부순환도로 확장공사"},
        {"Text7", "2040"},
        {"Text8", "최동욱"},
        {"Text13", "쇄석 19mm"},
        {"Text21", "플라이애시 시멘트"},
        {"Text14", "1-240"},
        {"Text15", "25-240-150"},
        {"Text16", "1"},
        {"Text17", "타사송장"},
        {"Text23", "몰탈 1:3"},
        {"Text25", "9-013"},
        {"Text24", "1"},
        {"Text10", "5.50"},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(rig.box(name)->text(), QString::fromUtf8(text)) << name;

    // "송장 인쇄" by keyboard: the focus is on it after the last box.
    auto* print = rig.screen->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_EQ(rig.focused(), print);
    EXPECT_EQ(print->text(), QStringLiteral("송장 인쇄"));
    // The answer is queued before the key press, because the question comes up and is answered
    // while the key is being handled.
    rig.answers.setNextAnswer(Button::Yes);
    QTest::keyClick(print, Qt::Key_Space);

    EXPECT_EQ(rig.answers.last().title, QStringLiteral("종료 확인"));
    ASSERT_EQ(rig.pdf.printed().size(), 1u);
    // The ticket form chooses the layout: 1 prints SONG31, 0 prints SONG30.
    EXPECT_EQ(rig.pdf.printed().back().layout, QStringLiteral("SONG31"));
    EXPECT_EQ(rig.pdf.printed().back().kind, print::Output::Kind::Printer);
    EXPECT_EQ(rig.statuses.back(), QStringLiteral("타사송장 인쇄완료"));
    // The text is taken from the finished document, so this checks the layout's formatting as
    // well: the volume 5.5 appears as 5.50 and the date as 2024.06.11.
    const QString pdf = pdfText(rig.pdf.printed().back().file);
    for (const char* expected :
         {"345", "2024.06.11", "대한건설(주)", "남부순환도로 확장공사", "25-240-150", "쇄석 19mm", "플라이애시 시멘트",
          "1430", "2040", "최동욱", "5.50", "23.50", "몰탈 1:3", "홍길동"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n" << pdf.toStdString();

    // The buffer holds the ticket, field by field; the shipper went into the settings.
    const dbf::Record one = rig.buffer();
    EXPECT_EQ(one.date("DATE"), (dbf::Date{2024, 6, 11}));
    // FLY was never typed. Its 15 came with cement 2, in the same look-up that filled in the
    // cement's name.
    const std::pair<const char*, double> numbers[] = {{"CONO", 345}, {"NUGE1", 4}, {"LUBE", 5.5},   {"NUGE2", 23.5},
                                                      {"FLY", 15},   {"PRT", 1},   {"MOLLUBE", 0.5}};
    for (const auto& [field, value] : numbers)
        EXPECT_DOUBLE_EQ(one.number(field), value) << field;
    const std::pair<const char*, const char*> texts[] = {
        {"SCODE", "100001"}, {"SAHO", "대한건설(주)"}, {"HCODE", "0003"},      {"TIME", "1430"},
        {"CNO", "2040"},     {"NAME", "최동욱"},       {"GNO", "2"},           {"GOL", "쇄석 19mm"},
        {"SNO", "2"},        {"BCODE", "1-240"},       {"BHAP", "25-240-150"}, {"BNO", "1"},
        {"MOLTAL", "3"},     {"M_BCODE", "9-013"},     {"M_BHAP", "몰탈 1:3"},
    };
    for (const auto& [field, value] : texts)
        EXPECT_EQ(one.text(field), value) << field;
    // The name typed last is looked for in the settings table, not in the ticket buffer.
    EXPECT_EQ(rig.table(HOCHING).read(1).text("출하자"), "홍길동");

    // A free ticket is printed only; the screen stays open for the next one.
    EXPECT_EQ(bytesOf(rig.day.files.tickets), tickets);
    EXPECT_EQ(bytesOf(rig.day.files.schedule), schedule);
    EXPECT_TRUE(rig.screen);
    EXPECT_TRUE(rig.screen->isVisible());
    EXPECT_EQ(rig.state.임의발행, 1);
}

TEST(FreeIssueScreen, NoToThePrintQuestionPrintsNothing)
{
    FreeIssueRig rig;
    ASSERT_TRUE(rig.open(Mode::Free));
    // typeAt ends with Tab, so the volume is already in the buffer before the question appears. No
    // stops the printing and does not take the edit back.
    rig.typeAt("Text10", QStringLiteral("3"));
    rig.answers.setNextAnswer(Button::No);
    rig.screen->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(rig.answers.last().text, QStringLiteral("송장 인쇄 하시겠습니까?"));
    // Neither a document nor a status text: the completion message belongs to a ticket that was
    // really printed.
    EXPECT_TRUE(rig.pdf.printed().empty());
    EXPECT_TRUE(rig.statuses.isEmpty());
    EXPECT_DOUBLE_EQ(rig.buffer().number("LUBE"), 3) << "the edit is kept all the same";
}

// Order 1 (record 1): customer 100001, site 0001, mix 1-240, 12 m3 by 2 trucks, the tickets 1 and
// 2 of 6 m3. Order 2 (record 2): the same customer and mix at site 0002, 6 m3 by 1 truck.
void fillDay(FreeIssueRig& rig)
{
    auto& day = rig.day;
    // Both orders share customer, mix and YE and differ in code, volume, trucks and site. The site
    // alone thus decides which of them a corrected ticket belongs to.
    const auto order = [](double code, double ch, double nuge, const char* site) {
        return Fields{{"CODE", code},
                      {"YE", 30.0},
                      {"CH", ch},
                      {"NUGE", nuge},
                      {"SCODE", std::string("100001")},
                      {"HCODE", std::string(site)},
                      {"BCODE", std::string("1-240")}};
    };
    day.set(CHUL_YEJUNG, 1, order(1, 12, 2, "0001"));
    day.append(CHUL_YEJUNG, order(2, 6, 1, "0002"));
    // Two tickets of 6 m3 add up to the 12 m3 and 2 trucks of order 1, so taking one away must
    // leave 6 and 1. PRT 0 makes the correction print on SONG30.
    for (int n = 1; n <= 2; ++n)
        day.append(CHUL_SONG, {{"CONO", double(n)},
                               {"CODE", 1.0},
                               {"LUBE", 6.0},
                               {"BNO", std::string("1")},
                               {"SCODE", std::string("100001")},
                               {"SAHO", std::string("대한건설(주)")},
                               {"HCODE", std::string("0001")},
                               {"HYUN", std::string("송도 아파트 신축현장")},
                               {"BCODE", std::string("1-240")},
                               {"PRT", 0.0}});
    rig.openList();
}

// Filled by position in the cases below. ye, ch and nuge describe the order the ticket ends up in;
// what is left of order 1 is the same in every case and is checked with fixed numbers.
struct MoveCase {
    const char* name;
    const char* site;
    const char* siteName;
    std::uint32_t order;  // the record the ticket belongs to afterwards
    double code;          // its order code
    double ye, ch, nuge;  // that order
    std::uint32_t orders; // records in the schedule
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreeIssueCorrection : public testing::TestWithParam<MoveCase> {};

TEST_P(FreeIssueCorrection, MovesTheTicketToTheOrderOfItsNewSiteAndCloses)
{
    const MoveCase& c = GetParam();
    FreeIssueRig rig;
    fillDay(rig);
    rig.state.송장인쇄 = 0;
    // F4 has to come before the opening: it sets the correction flag, marks ticket 2 and fills the
    // buffer that the screen then shows.
    rig.press(2, Qt::Key_F4);
    ASSERT_EQ(rig.state.수정발행, 1);
    ASSERT_TRUE(rig.open(Mode::Correction));
    EXPECT_EQ(rig.screen->title()->text(), QStringLiteral("수정발행"));
    // The screen shows the chosen ticket.
    EXPECT_EQ(rig.box("Text27")->text(), QStringLiteral("2"));
    EXPECT_EQ(rig.box("Text5")->text(), QStringLiteral("송도 아파트 신축현장"));

    // Only the site code is typed. The look-up supplies the site name, and both must reach the two
    // ticket files.
    rig.typeAt("Text4", QString::fromLatin1(c.site));
    EXPECT_EQ(rig.box("Text5")->text(), QString::fromUtf8(c.siteName));
    // The volume drops from 6 to 5. The old order must lose the 6 m3 it had counted, and the
    // target must gain the new 5 m3.
    rig.typeAt("Text10", QStringLiteral("5"));
    rig.answers.setNextAnswer(Button::Yes);
    rig.screen->findChild<QPushButton*>(QStringLiteral("Command1"))->click();

    // Written back before the print: both files hold the corrected ticket in its new order.
    for (const int a : {CHUL_SONG, IM_SONG}) {
        // Record 2 in both files: a correction overwrites the ticket where it stands and appends
        // none.
        const dbf::Record ticket = rig.table(a).read(2);
        EXPECT_EQ(ticket.text("HCODE"), c.site) << a;
        EXPECT_EQ(ticket.text("HYUN"), c.siteName) << a;
        EXPECT_DOUBLE_EQ(ticket.number("LUBE"), 5) << a;
        EXPECT_DOUBLE_EQ(ticket.number("CODE"), c.code) << a;
        EXPECT_DOUBLE_EQ(ticket.number("CHEK"), 3) << a;
        EXPECT_EQ(ticket.text("CHEK_CONT"), "수정") << a;
    }
    EXPECT_DOUBLE_EQ(rig.table(CHUL_SONG).read(1).number("CODE"), 1) << "the other ticket stays";
    ASSERT_EQ(rig.count(CHUL_YEJUNG), c.orders);
    const dbf::Record old = rig.table(CHUL_YEJUNG).read(1);
    // 12 - 6 = 6 m3 and 2 - 1 = 1 truck, whichever order the ticket moves to.
    EXPECT_DOUBLE_EQ(old.number("CH"), 6);
    EXPECT_DOUBLE_EQ(old.number("NUGE"), 1);
    const dbf::Record target = rig.table(CHUL_YEJUNG).read(c.order);
    EXPECT_DOUBLE_EQ(target.number("CODE"), c.code);
    EXPECT_DOUBLE_EQ(target.number("YE"), c.ye);
    EXPECT_DOUBLE_EQ(target.number("CH"), c.ch);
    EXPECT_DOUBLE_EQ(target.number("NUGE"), c.nuge);
    EXPECT_EQ(rig.state.recpos, static_cast<int>(c.order));

    // Printed as a preview (ticket printing is off), then the screen closes.
    ASSERT_EQ(rig.pdf.printed().size(), 1u);
    EXPECT_EQ(rig.pdf.printed().back().layout, QStringLiteral("SONG30"));
    EXPECT_EQ(rig.pdf.printed().back().kind, print::Output::Kind::Preview);
    EXPECT_TRUE(pdfText(rig.pdf.printed().back().file).contains(QString::fromUtf8(c.siteName)));
    EXPECT_EQ(rig.statuses.back(), QStringLiteral("자사송장 인쇄완료"));
    // The caller is asked once to redraw, since its list now shows a changed ticket and changed
    // orders.
    EXPECT_EQ(rig.redraws, 1);
    // The screen is not destroyed within the click itself, so the test lets events run until the
    // pointer turns null. The caller and the flags are checked only after that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.screen.isNull(); }, 20000));
    EXPECT_TRUE(rig.caller.isEnabled());
    EXPECT_EQ(rig.state.수정발행, 0);
    EXPECT_EQ(rig.state.임의발행, 0);
    EXPECT_FALSE(rig.state.lsong_name);
}

// Site 0002 has order 2, which grows to 6 + 5 = 11 m3 and 1 + 1 = 2 trucks and keeps its YE of 30.
// Site 0004 has no order, so record 3 is appended with code 3, YE and CH of 5 and one truck.
INSTANTIATE_TEST_SUITE_P(Sites, FreeIssueCorrection,
                         testing::Values(MoveCase{"SiteWithAnOrder", "0002", "중앙로 상가 신축", 2, 2, 30, 11, 2, 2},
                                         MoveCase{"SiteWithoutAnOrder", "0004", "시립도서관 증축", 3, 3, 5, 5, 1, 3}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(FreeIssueScreen, ExitInCorrectionModeLeavesTheTicketMarkedButUnchanged)
{
    FreeIssueRig rig;
    fillDay(rig);
    rig.press(2, Qt::Key_F4);
    // Taken after F4, which has already written the correction mark. From here on the files may
    // not change.
    const std::string tickets = bytesOf(rig.day.files.tickets), schedule = bytesOf(rig.day.files.schedule);
    ASSERT_TRUE(rig.open(Mode::Correction));
    rig.box("Text10")->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(rig.box("Text10"), Qt::Key_A, Qt::ControlModifier);
    // No Tab follows. The 4 is stored when the focus moves on to the truck box, which is why the
    // next opening finds it in the buffer.
    QTest::keyClicks(rig.box("Text10"), QStringLiteral("4"));
    // Clicked from within the empty truck box: no look-up opens the truck form on the way out.
    rig.box("Text7")->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(rig.box("Text7")->text().isEmpty());
    auto* exit = rig.screen->findChild<QPushButton*>(QStringLiteral("Command2"));
    EXPECT_EQ(exit->toolTip(), QStringLiteral("임의 발행 종료"));
    // A real mouse click rather than click(), so that the focus and mouse handling on the way out
    // of the truck box takes part in the test.
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.screen.isNull(); }, 20000));
    EXPECT_FALSE(rig.forms.current());
    EXPECT_EQ(bytesOf(rig.day.files.tickets), tickets);
    EXPECT_EQ(bytesOf(rig.day.files.schedule), schedule);
    // The mark from F4 stays on the ticket although the correction was abandoned; the byte
    // comparison above shows that nothing else was altered.
    EXPECT_EQ(rig.table(CHUL_SONG).read(2).text("CHEK_CONT"), "수정");
    EXPECT_TRUE(rig.caller.isEnabled());
    EXPECT_EQ(rig.state.수정발행, 0);
    // The buffer keeps what was typed; the next opening starts from it.
    ASSERT_TRUE(rig.open(Mode::Free));
    // The buffer outlives the screen. A free issue therefore starts with ticket 2 and the 4 typed
    // during the abandoned correction, shown with two decimals.
    EXPECT_EQ(rig.box("Text10")->text(), QStringLiteral("4.00"));
    EXPECT_EQ(rig.box("Text27")->text(), QStringLiteral("2"));
}

TEST(FreeIssueScreen, AfterAReissueItShowsThatTicketAndPrintsACopyOnly)
{
    FreeIssueRig rig;
    fillDay(rig);
    // Gives the second ticket a number unlike its record number, so a 12 on the screen can only be
    // the ticket's own CONO.
    rig.day.set(CHUL_SONG, 2, {{"CONO", 12.0}});
    rig.openList();
    rig.state.송장인쇄 = 0; // the re-issue prints nothing
    rig.press(2, Qt::Key_F3);
    ASSERT_TRUE(rig.pdf.printed().empty());
    // Taken after the re-issue, so that only what the screen itself writes would count as a
    // difference.
    const std::string tickets = bytesOf(rig.day.files.tickets), schedule = bytesOf(rig.day.files.schedule);
    ASSERT_TRUE(rig.open(Mode::Free));
    EXPECT_EQ(rig.box("Text27")->text(), QStringLiteral("12"));
    EXPECT_EQ(rig.box("Text3")->text(), QStringLiteral("대한건설(주)"));
    // The re-issue mark travels into the buffer together with the rest of the ticket.
    EXPECT_EQ(rig.bufferText("CHEK_CONT"), QStringLiteral("재발"));
    rig.answers.setNextAnswer(Button::Yes);
    rig.screen->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    ASSERT_EQ(rig.pdf.printed().size(), 1u);
    EXPECT_EQ(rig.pdf.printed().back().kind, print::Output::Kind::Preview);
    EXPECT_TRUE(pdfText(rig.pdf.printed().back().file).contains(QStringLiteral("12")));
    EXPECT_EQ(bytesOf(rig.day.files.tickets), tickets);
    EXPECT_EQ(bytesOf(rig.day.files.schedule), schedule);
    EXPECT_EQ(rig.box("Text27")->text(), QStringLiteral("12")) << "open for the next ticket";
}

TEST(FreeIssueScreen, EscClosesAFreeIssueAndEnablesTheCaller)
{
    FreeIssueRig rig;
    ASSERT_TRUE(rig.open(Mode::Free));
    // While one screen is open, a second opening returns null. The empty callbacks are enough here
    // because no second screen comes into being.
    EXPECT_FALSE(FreeIssueScreen::open(&rig.caller, Mode::Free,
                                       {rig.day.workspace,
                                        rig.state,
                                        rig.errors,
                                        rig.answers,
                                        rig.printer,
                                        rig.screens,
                                        rig.clock,
                                        print::LayoutStore(rig.day.dir.path()),
                                        {},
                                        {},
                                        {}}))
        << "one screen at a time";
    // Esc in an empty code box closes; it does not leave the box for the customer form.
    rig.box("Text2")->setFocus(Qt::MouseFocusReason);
    // An empty customer code would open the customer form if the box were left by Tab. Esc must
    // bypass that look-up, which the missing form confirms below.
    QTest::keyClick(rig.box("Text2"), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.screen.isNull(); }, 20000));
    EXPECT_FALSE(rig.forms.current());
    EXPECT_TRUE(rig.caller.isEnabled());
    EXPECT_EQ(rig.state.임의발행, 0);
    EXPECT_FALSE(rig.state.form_chk);
}

// One code box with the name box beside it, and the two buffer fields they are stored in. The
// expected texts are used when a code is found; `form` is used when shownCode is null.
struct LookupCase {
    const char* name;
    const char* box;
    const char* typed;
    const char* shownCode; // nullptr: nothing found, the form opens
    const char* nameBox;
    const char* shownName;
    const char* codeField;
    const char* nameField;
    MasterKind form;
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreeIssueLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(FreeIssueLookup, LeavingACodeTakesTheFirstCodeBeginningWithItOrOpensTheForm)
{
    const LookupCase& c = GetParam();
    FreeIssueRig rig;
    ASSERT_TRUE(rig.open(Mode::Free));
    rig.typeAt(c.box, QString::fromLatin1(c.typed));
    // Nothing begins with the typed text: the form opens in pick mode and the rest of this branch
    // chooses a row from it. The checks after the branch are for codes that were found.
    if (!c.shownCode) {
        MasterForm* form = rig.forms.current();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->traits().kind, c.form);
        // The form receives what was typed, without surrounding blanks, as the text to search for.
        EXPECT_EQ(rig.state.look_code, QString::fromLatin1(c.typed).trimmed());
        EXPECT_EQ(rig.state.head, 1);
        // The form blocks the screen as the screen blocks its caller, so a pick has to finish
        // before more can be typed.
        EXPECT_FALSE(rig.screen->isEnabled());
        // The pick from the form's first row lands in the buffer and in the screen's boxes.
        form->grid()->setCurrentIndex(form->model()->index(0, 0));
        // A view row is not a record number. The expected code is therefore read through the
        // form's current record, and before the form closes and takes that record with it.
        const std::uint32_t picked = form->currentRecno();
        ASSERT_NE(picked, 0u);
        const dbf::Record row = rig.table(form->traits().table->area).read(picked);
        const std::string code = row.text(form->traits().codeField.toStdString());
        // Leaving the form by its exit button is what delivers the chosen row to the screen.
        form->exitButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.forms.current(); }, 20000));
        EXPECT_TRUE(rig.screen->isEnabled());
        EXPECT_EQ(rig.box(c.box)->text().toStdString(), code);
        EXPECT_EQ(rig.bufferText(c.codeField).toStdString(), code);
        EXPECT_FALSE(rig.box(c.nameBox)->text().isEmpty());
        // Box and buffer must agree on the name too, so the pick is not merely displayed.
        EXPECT_EQ(rig.bufferText(c.nameField), rig.box(c.nameBox)->text());
        return;
    }
    EXPECT_FALSE(rig.forms.current());
    EXPECT_EQ(rig.box(c.box)->text(), QString::fromLatin1(c.shownCode));
    EXPECT_EQ(rig.box(c.nameBox)->text(), QString::fromUtf8(c.shownName));
    EXPECT_EQ(rig.bufferText(c.codeField), QString::fromLatin1(c.shownCode));
    EXPECT_EQ(rig.bufferText(c.nameField), QString::fromUtf8(c.shownName));
}

// 000 fits several sites and yields the first, 0001; 10 yields truck 1021. The mix code is typed
// without its hyphen and found as 1-240. An empty box counts as not found and opens the form, just
// as 9 and 99 do.
INSTANTIATE_TEST_SUITE_P(
    Codes, FreeIssueLookup,
    testing::Values(
        LookupCase{"CustomerPrefix", "Text2", "2", "200001", "Text3", "우리레미콘(관납)", "SCODE", "SAHO",
                   MasterKind::Customers},
        LookupCase{"SitePrefix", "Text4", "000", "0001", "Text5", "송도 아파트 신축현장", "HCODE", "HYUN",
                   MasterKind::Sites},
        LookupCase{"TruckPrefix", "Text7", "10", "1021", "Text8", "김철수", "CNO", "NAME", MasterKind::Trucks},
        LookupCase{"Aggregate", "Text12", "3", "3", "Text13", "강자갈", "GNO", "GOL", MasterKind::Aggregates},
        LookupCase{"Cement", "Text22", "3", "3", "Text21", "고로슬래그 시멘트", "SNO", "SIMEN", MasterKind::Cements},
        LookupCase{"MixCode", "Text14", "1240", "1-240", "Text15", "25-240-150", "BCODE", "BHAP",
                   MasterKind::MixDesigns},
        LookupCase{"UnknownCustomer", "Text2", "9", nullptr, "Text3", nullptr, "SCODE", "SAHO", MasterKind::Customers},
        LookupCase{"EmptySite", "Text4", "", nullptr, "Text5", nullptr, "HCODE", "HYUN", MasterKind::Sites},
        LookupCase{"UnknownTruck", "Text7", "99", nullptr, "Text8", nullptr, "CNO", "NAME", MasterKind::Trucks}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// What the ticket prints beside the name: the cement's fly-ash share, the mix's admixture.
TEST(FreeIssueScreen, TypedCementAndMixBringTheirOtherTicketFields)
{
    FreeIssueRig rig;
    // Starts with the values of another cement and mix, so both fields must really be replaced:
    // the share goes from 15 to 20 with cement 3, and the admixture becomes the one the rig gave
    // to mix 1-240.
    rig.day.set(SONG3_PRT, 1, {{"FLY", 15.0}, {"HONHWA", std::string("이전 혼화제")}});
    ASSERT_TRUE(rig.open(Mode::Free));
    rig.typeAt("Text22", QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(rig.buffer().number("FLY"), 20);
    rig.typeAt("Text14", QStringLiteral("1240"));
    EXPECT_EQ(rig.bufferText("HONHWA"), QStringLiteral("AE감수제"));
}

// When formOpens is set, mix, code and volume are not looked at, because the test ends at the open
// form.
struct MortarCase {
    const char* name;
    const char* ratio;
    const char* mix;  // Text23
    const char* code; // Text25
    const char* volume;
    bool formOpens;
};

void PrintTo(const MortarCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreeIssueMortar : public testing::TestWithParam<MortarCase> {};

TEST_P(FreeIssueMortar, TheRatioDigitChoosesTheMortarMix)
{
    const MortarCase& c = GetParam();
    FreeIssueRig rig;
    // The buffer begins with an older mortar mix. That tells the outcomes apart: ratio 0 clears
    // all three values, ratio 3 replaces mix and code but keeps the volume of 1.50, and ratio 9
    // leaves everything alone.
    rig.day.set(SONG3_PRT, 1,
                {{"M_BHAP", std::string("이전 몰탈")}, {"M_BCODE", std::string("9-099")}, {"MOLLUBE", 1.5}});
    ASSERT_TRUE(rig.open(Mode::Free));
    rig.box("Text18")->setFocus(Qt::MouseFocusReason);
    // The flag is set as soon as the box gets the focus, before a digit is typed, so a look-up
    // started on leaving it already runs as a mortar pick.
    EXPECT_EQ(rig.state.moltal1, 1) << "entering the ratio";
    rig.type("Text18", QString::fromLatin1(c.ratio));
    EXPECT_EQ(rig.bufferText("MOLTAL"), QString::fromLatin1(c.ratio));
    if (c.formOpens) {
        ASSERT_TRUE(rig.forms.current());
        EXPECT_EQ(rig.forms.current()->traits().kind, MasterKind::MixDesigns);
        // Still set while the form is open: the pick under way is for the mortar and not for the
        // ticket's main mix, although both use the mix design form.
        EXPECT_EQ(rig.state.moltal1, 1);
        EXPECT_EQ(rig.state.head, 1);
        return;
    }
    EXPECT_FALSE(rig.forms.current());
    EXPECT_EQ(rig.box("Text23")->text(), QString::fromUtf8(c.mix));
    EXPECT_EQ(rig.box("Text25")->text(), QString::fromLatin1(c.code));
    EXPECT_EQ(rig.box("Text26")->text(), QString::fromLatin1(c.volume));
    EXPECT_EQ(rig.bufferText("M_BHAP"), QString::fromUtf8(c.mix));
    EXPECT_EQ(rig.bufferText("M_BCODE"), QString::fromLatin1(c.code));
    EXPECT_EQ(rig.box("Text26")->text(), QString::fromLatin1(c.volume));
    // Ratio 0 means no mortar, so nothing remains to be picked and the flag must be down again.
    if (QString::fromLatin1(c.ratio) == QLatin1String("0")) {
        EXPECT_EQ(rig.state.moltal1, 0);
    }
}

// Ratio 7 has no mortar mix among the designs and opens the form. Ratio 9 asks for no look-up at
// all, so the mix already in the buffer is kept.
INSTANTIATE_TEST_SUITE_P(Ratios, FreeIssueMortar,
                         testing::Values(MortarCase{"NoMortar", "0", "", "", "0.00", false},
                                         MortarCase{"RatioWithAMix", "3", "몰탈 1:3", "9-013", "1.50", false},
                                         MortarCase{"PickedDirectly", "9", "이전 몰탈", "9-099", "1.50", false},
                                         MortarCase{"RatioWithoutAMix", "7", "", "", "", true}),
                         [](const testing::TestParamInfo<MortarCase>& info) { return std::string(info.param.name); });

TEST(FreeIssueScreen, EnteringTheMortarVolumeEndsTheMortarPick)
{
    FreeIssueRig rig;
    // A mix picked directly: leaving the ratio looks nothing up.
    rig.day.set(SONG3_PRT, 1, {{"MOLTAL", std::string("9")}});
    ASSERT_TRUE(rig.open(Mode::Free));
    rig.box("Text18")->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(rig.state.moltal1, 1);
    // Moving on to the volume box is enough to clear the flag. Left standing, it would make a
    // later mix look-up count as a mortar pick.
    rig.box("Text26")->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(rig.state.moltal1, 0);
}

struct RefusedCase {
    const char* name;
    const char* box;
    const char* typed;
    const char* field;
    const char* status;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreeIssueRefused : public testing::TestWithParam<RefusedCase> {};

// The patterns are wider than some fields: what the field cannot hold is refused whole, with a
// status text, and the box shows the stored value again.
TEST_P(FreeIssueRefused, AValueItsFieldCannotHoldIsNotStored)
{
    const RefusedCase& c = GetParam();
    FreeIssueRig rig;
    // Known values in the fields under test, so that a refused entry has something to fall back
    // to.
    rig.day.set(SONG3_PRT, 1, {{"LUBE", 6.0}, {"CONO", 12.0}});
    // The whole record is kept, not just the one field, so a refused entry that touched a
    // neighbouring field would be noticed.
    const std::string before = rig.table(SONG3_PRT).read(1).bytes();
    ASSERT_TRUE(rig.open(Mode::Free));
    // Read from the box before typing, because the screen shows the stored value in its own
    // format.
    const QString shown = rig.box(c.box)->text();
    rig.typeAt(c.box, QString::fromLatin1(c.typed));
    EXPECT_EQ(rig.table(SONG3_PRT).read(1).bytes(), before);
    EXPECT_EQ(rig.box(c.box)->text(), shown);
    ASSERT_FALSE(rig.statuses.isEmpty());
    EXPECT_EQ(rig.statuses.back(), QString::fromUtf8(c.status));
    // Also on this window, which covers the shipping screen's status line.
    EXPECT_EQ(rig.screen->findChild<QLineEdit*>(QStringLiteral("statusLine"))->text(), QString::fromUtf8(c.status));
}

// Each entry passes the box but not the field: 123.5 needs three digits before the point where
// 99.99 has two, 123456 is longer than 9999, and 2024.13.45 names a thirteenth month. The status
// text quotes the entry and, for numbers, the field's format.
INSTANTIATE_TEST_SUITE_P(
    Values, FreeIssueRefused,
    testing::Values(RefusedCase{"VolumeOverItsField", "Text10", "123.5", "LUBE",
                                "123.5: 이 칸의 숫자 형식 99.99 에 맞지 않아 저장하지 않았습니다."},
                    RefusedCase{"TicketNumberOverItsField", "Text27", "123456", "CONO",
                                "123456: 이 칸의 숫자 형식 9999 에 맞지 않아 저장하지 않았습니다."},
                    RefusedCase{"NoCalendarDay", "Text20", "20241345", "DATE",
                                "2024.13.45: 날짜가 올바르지 않아 저장하지 않았습니다."}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(FreeIssueScreen, TicketFormAndTimeOfDay)
{
    FreeIssueRig rig;
    // 7 is no ticket form. Like the 5 typed in the first test it becomes 1, here without anyone
    // entering the box.
    rig.day.set(SONG3_PRT, 1, {{"PRT", 7.0}});
    ASSERT_TRUE(rig.open(Mode::Free));
    // Normalised on opening.
    EXPECT_EQ(rig.box("Text16")->text(), QStringLiteral("1"));
    EXPECT_EQ(rig.box("Text17")->text(), QStringLiteral("타사송장"));
    rig.typeAt("Text16", QStringLiteral("0"));
    EXPECT_EQ(rig.box("Text17")->text(), QStringLiteral("자사송장"));
    EXPECT_DOUBLE_EQ(rig.buffer().number("PRT"), 0);
    EXPECT_EQ(rig.box("Text16")->toolTip(), QStringLiteral("(자사 송장 : 0      타사송장 : 1)"));
    EXPECT_EQ(rig.box("Text19")->toolTip(), QStringLiteral("1: 일반송장        3:몰탈송장 "));

    // The double-click takes the time from the rig's fixed clock and stores it at once; the buffer
    // is checked without leaving the box.
    QTest::mouseDClick(rig.box("Text6"), Qt::LeftButton);
    EXPECT_EQ(rig.box("Text6")->text(), QStringLiteral("1015"));
    EXPECT_EQ(rig.bufferText("TIME"), QStringLiteral("1015"));
}

// The walk answers by case: the five questions in order, and which layouts are then copied and
// edited.
struct WalkCase {
    // `edited` lists the layouts in the order their editors must open. The two copy lists name the
    // files that must equal a source afterwards; a target in neither list must be unchanged.
    const char* name;
    std::vector<Button> answers;
    std::vector<const char*> edited;
    std::vector<const char*> copiesOf30; // equal to SONG30 afterwards
    std::vector<const char*> copiesOf31; // equal to the original SONG31 afterwards
};

void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreeIssueLayoutWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(FreeIssueLayoutWalk, TheRightClickWalksThroughTheTicketLayouts)
{
    const WalkCase& c = GetParam();
    FreeIssueRig rig;
    const print::LayoutStore store(rig.day.dir.path() / tables::catalog::PRINT);
    // Every copy target starts unlike both sources.
    for (const char* target : {"SONG10", "SONG20", "SONG11", "SONG21"})
        store.copy(QStringLiteral("ger_SONG"), QString::fromLatin1(target));
    // The originals are kept in memory, because the walk may overwrite SONG31 before it serves as
    // the source for SONG11 and SONG21.
    const std::string song30 = bytesOf(store.path(QStringLiteral("SONG30")));
    const std::string song31 = bytesOf(store.path(QStringLiteral("SONG31")));
    const std::string other = bytesOf(store.path(QStringLiteral("ger_SONG")));
    // If the two sources were equal, the comparisons at the end could not tell which one a target
    // was copied from.
    ASSERT_NE(song30, song31);
    ASSERT_TRUE(rig.open(Mode::Free));
    for (const Button b : c.answers)
        rig.answers.setNextAnswer(b);

    auto* print = rig.screen->findChild<QPushButton*>(QStringLiteral("Command1"));
    // The event is built by hand and sent straight to the button. It needs the position twice,
    // relative to the button and on the screen.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), print->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(print, &click);
    // The walk deletes itself when it is done, and the QPointer turning null is how the loop below
    // recognises the end.
    QPointer<LayoutUpkeepWalk> walk = rig.screen->walk();
    ASSERT_TRUE(walk);
    // Looks for an editor that is visible, since one just closed can still be among the top-level
    // widgets until its deletion is carried out.
    const auto openEditor = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<print::LayoutEditor*>(w); e && e->isVisible())
                return e;
        return static_cast<print::LayoutEditor*>(nullptr);
    };
    QStringList edited;
    while (true) {
        // Each round waits for one of two things: the next editor has opened, or the walk is over.
        // Questions in between are answered from the queue without any help from the loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return walk.isNull() || openEditor(); }, 20000));
        print::LayoutEditor* editor = openEditor();
        if (!editor)
            break;
        // At most six editors are expected, so ten means the walk is going round in circles and
        // the test stops instead of hanging.
        ASSERT_LT(edited.size(), 10) << "the walk does not end";
        edited << editor->windowTitle();
        // Closing the editor is what moves the walk on to its next question.
        editor->close();
    }
    ASSERT_EQ(edited.size(), static_cast<qsizetype>(c.edited.size()))
        << edited.join(QStringLiteral(", ")).toStdString();
    for (std::size_t i = 0; i < c.edited.size(); ++i)
        EXPECT_TRUE(edited[static_cast<qsizetype>(i)].contains(QString::fromLatin1(c.edited[i])))
            << i << ": " << edited[static_cast<qsizetype>(i)].toStdString();

    // The questions, as asked.
    std::vector<ScriptedMessages::Shown> asked;
    for (const auto& shown : rig.answers.shown())
        asked.push_back(shown);
    // Every queued answer was used and no further question was asked. This also keeps the index
    // into the five expected questions below within range.
    ASSERT_EQ(asked.size(), c.answers.size());
    // The third question offers two buttons and the others three: the step from SONG30 to SONG31
    // has no Cancel.
    const std::tuple<const char*, const char*, std::size_t> questions[] = {
        {"인쇄 위치 수정(30->10 COPY)", "1호기 송장 인쇄 위치 수정\n\n", 3},
        {"인쇄 위치 수정(30->20 COPY)", "2호기 송장 인쇄 위치 수정\n\n", 3},
        {"인쇄 위치 수정(30->31 COPY)", "자사송장 --> 타사송장 \n\n", 2},
        {"인쇄 위치 수정(31->11 COPY)", "1호기 송장 인쇄 위치 수정\n\n", 3},
        {"인쇄 위치 수정(31->21 COPY)", "2호기 송장 인쇄 위치 수정\n\n", 3},
    };
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const auto& [title, text, buttons] = questions[i];
        EXPECT_EQ(asked[i].title, QString::fromUtf8(title)) << i;
        EXPECT_EQ(asked[i].text, QString::fromUtf8(text)) << i;
        EXPECT_EQ(asked[i].icon, MessageService::Icon::Critical) << i;
        EXPECT_EQ(asked[i].buttons.size(), buttons) << i;
    }

    // Compares the names as strings; comparing the pointers would depend on where the compiler
    // places the literals.
    const auto isCopy = [](const std::vector<const char*>& list, const char* name) {
        return std::find_if(list.begin(), list.end(), [&](const char* n) { return std::string(n) == name; }) !=
               list.end();
    };
    // SONG31 is both a target and a source. Left alone it must equal its own original, while the
    // other targets must still hold the content given to them at the start.
    for (const char* target : {"SONG10", "SONG20", "SONG31", "SONG11", "SONG21"}) {
        const std::string now = bytesOf(store.path(QString::fromLatin1(target)));
        if (isCopy(c.copiesOf30, target))
            EXPECT_EQ(now, song30) << target;
        else if (isCopy(c.copiesOf31, target))
            EXPECT_EQ(now, song31) << target;
        else
            EXPECT_EQ(now, std::string(target) == "SONG31" ? song31 : other) << target << " is left as it was";
    }
    // Two reports in all, true and then false, however many editors were opened in between.
    EXPECT_EQ(rig.menuBar, (std::vector<bool>{true, false}));
}

// A layout missing on the way goes to the error handler, and the walk goes on to its end.
TEST(FreeIssueScreen, TheLayoutWalkGoesOnPastAMissingLayout)
{
    FreeIssueRig rig;
    const print::LayoutStore store(rig.day.dir.path() / tables::catalog::PRINT);
    // Removed before the walk starts. Opening SONG31 for editing then fails in the middle, after
    // the answer No has skipped the copy that would have created the file again.
    std::filesystem::remove(store.path(QStringLiteral("SONG31")));
    ASSERT_TRUE(rig.open(Mode::Free));
    // 30->10, 30->20: Cancel; 30->31: No; the error box: go on; 31->11, 31->21: Cancel.
    for (const Button b : {Button::Cancel, Button::Cancel, Button::No, Button::Yes, Button::Cancel, Button::Cancel})
        rig.answers.setNextAnswer(b);
    rig.screen->startLayoutWalk();
    QPointer<LayoutUpkeepWalk> walk = rig.screen->walk();
    ASSERT_TRUE(walk);
    // The first editor, for SONG30, is there as soon as the walk starts; no question comes before
    // it.
    ASSERT_TRUE(walk->editor());
    EXPECT_TRUE(walk->editor()->windowTitle().contains(QStringLiteral("SONG30")));
    walk->editor()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return walk.isNull(); }, 20000)) << "the walk ends";
    ASSERT_EQ(rig.errorTexts().size(), 1);
    EXPECT_TRUE(rig.errorTexts().front().contains(QStringLiteral("SONG31"))) << rig.errorTexts().front().toStdString();
    // Five questions and one error box.
    EXPECT_EQ(rig.answers.shown().size(), 6u);
    EXPECT_EQ(rig.menuBar, (std::vector<bool>{true, false}));
    // Going on after the error must not end the program.
    EXPECT_EQ(rig.terminated, 0);
}

// With all Yes, SONG31 is overwritten by SONG30 first, so SONG11 and SONG21 also end up equal to
// SONG30. In the second case Cancel skips a layout altogether, No edits it without copying, and
// the last Yes copies SONG31 while it is still the original.
INSTANTIATE_TEST_SUITE_P(Answers, FreeIssueLayoutWalk,
                         testing::Values(WalkCase{"AllYes",
                                                  {Button::Yes, Button::Yes, Button::Yes, Button::Yes, Button::Yes},
                                                  {"SONG30", "SONG10", "SONG20", "SONG31", "SONG11", "SONG21"},
                                                  {"SONG10", "SONG20", "SONG31", "SONG11", "SONG21"},
                                                  {}},
                                         WalkCase{"CancelNoNoCancelYes",
                                                  {Button::Cancel, Button::No, Button::No, Button::Cancel, Button::Yes},
                                                  {"SONG30", "SONG20", "SONG31", "SONG21"},
                                                  {},
                                                  {"SONG21"}}),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

} // namespace

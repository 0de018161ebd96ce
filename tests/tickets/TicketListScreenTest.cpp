// The ticket management screen: the work list built at each opening, its sort orders and marks,
// the cursor kept in the first column, the keys to the ticket functions and the two ways out.

#include "FunctionRig.h"
#include "grid/WorkAreaModel.h"
#include "tickets/TicketListScreen.h"
#include "tickets/TicketListTexts.h"
#include "tickets/TicketTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

using namespace mixyard;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using tables::area::IM_SONG;

// A day with one order and five tickets, and a screen opened over them from a plain widget as
// caller. The screen's callbacks write into `calls`, so tests can ask what was requested from
// outside it. Tests set up the day first, then call open(), then act on the grid and compare the
// list, the work file's cursor and the day's files.
struct ScreenRig : FunctionRig {
    ScreenRig()
    {
        // The order agrees with the tickets below: five loads of 6 m3 make CH 30 and NUGE 5.
        // Deleting one ticket must therefore bring CH to 24.
        day.set(CHUL_YEJUNG, 1, {{"CODE", 1.0}, {"YE", 30.0}, {"CH", 30.0}, {"NUGE", 5.0}});
        // Tickets 1 to 5 stored out of number order, also within the plant digit 1.
        const std::pair<double, const char*> tickets[] = {{3, "2"}, {1, "1"}, {5, "2"}, {4, "1"}, {2, "1"}};
        // Records 1 to 5 hold tickets 3, 1, 5, 4 and 2. Only ticket 4 has the same record number
        // as ticket number, and many expectations below rest on this layout.
        for (const auto& [cono, bno] : tickets)
            day.append(CHUL_SONG, {{"CONO", cono}, {"CODE", 1.0}, {"LUBE", 6.0}, {"BNO", std::string(bno)}});
    }

    TicketListScreen* open()
    {
        // The result may be null, when the work list can't be had. The null is kept in `opened` as
        // well, which does no harm since deleting null does nothing.
        screen = TicketListScreen::open(&caller, {day.workspace, state, errors, answers,
                                                  {printer, [this](const QString& text) { calls << "status " + text; },
                                                   [this] { calls << QStringLiteral("totals"); },
                                                   [this] { calls << QStringLiteral("redraw"); }, {}, {}}});
        opened.emplace_back(screen);
        return screen;
    }
    // No window may outlive the test: the application is torn down with the process.
    ~ScreenRig()
    {
        // A QPointer turns null once its window is destroyed, so a window that is already gone
        // isn't deleted twice. The members are still alive at this point, so a window can use the
        // workspace and the callbacks while it goes.
        for (const QPointer<TicketListScreen>& s : opened)
            delete s.data();
    }

    // The ticket numbers down the list.
    std::vector<int> numbers()
    {
        // Read by model row, so the result follows the sort order in force and not the order of
        // the records.
        std::vector<int> out;
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            out.push_back(static_cast<int>(screen->model()->record(row).number("CONO")));
        return out;
    }
    // Takes the record the work area stands on, not the row selected in the grid, so a test
    // notices when the two drift apart.
    int cursorTicket() { return static_cast<int>(table(IM_SONG).read(day.workspace.area(IM_SONG).recno()).number("CONO")); }

    QWidget caller;
    TicketListScreen* screen = nullptr;
    QStringList calls;
    std::vector<QPointer<TicketListScreen>> opened;
};

TEST(TicketListScreen, ListsTheTicketsInNumberOrderWithTheCursorOnTheFirst)
{
    ScreenRig rig;
    ASSERT_NE(rig.open(), nullptr);
    // The caller is locked while the screen is open and must be free again after each way out.
    EXPECT_FALSE(rig.caller.isEnabled());
    EXPECT_EQ(rig.state.수정발행, 1);
    EXPECT_EQ(rig.screen->windowTitle(), QStringLiteral("송장관리"));
    EXPECT_EQ(rig.numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rig.cursorTicket(), 1);
    // Ticket 1 is first in the list but lies in record 2, and it is the record number that is kept
    // here.
    EXPECT_EQ(rig.state.now_recno, 2);
    // Record n of the list is record n of the day's file.
    for (std::uint32_t n = 1; n <= 5; ++n)
        EXPECT_EQ(rig.table(IM_SONG).read(n).bytes(), rig.table(CHUL_SONG).read(n).bytes());
    ASSERT_EQ(rig.screen->model()->columnCount(), 22);
    EXPECT_EQ(rig.screen->model()->headerData(14, Qt::Horizontal).toString(), QStringLiteral("호기"));
    EXPECT_EQ(rig.screen->model()->headerData(21, Qt::Horizontal).toString(), QStringLiteral("구 분"));
    // The cursor's row and the other rows have different backgrounds; column 3 is one where no
    // sort mark gets in the way.
    const QModelIndex first = rig.screen->model()->index(0, 3);
    EXPECT_EQ(first.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(240, 208, 48));
    EXPECT_EQ(rig.screen->model()->index(1, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(40, 148, 255));
    for (const char* index : {"A_IDX", "B_IDX", "C_IDX", "D_IDX", "E_IDX", "F_IDX", "O_IDX", "P_IDX", "G_IDX", "H_IDX",
                              "I_IDX", "T_IDX"})
        EXPECT_TRUE(std::filesystem::exists(rig.day.dir.path() / tables::catalog::SODBF / (std::string(index) + ".NDX")))
            << index;
    rig.screen->close();
    EXPECT_TRUE(rig.caller.isEnabled());
}

TEST(TicketListScreen, PlantDigitOrderThenTicketNumberKeepsTheTicket)
{
    ScreenRig rig;
    ASSERT_NE(rig.open(), nullptr);
    // Emits the header's signal directly, which tests the sorting without depending on where the
    // column lies on the screen.
    rig.screen->grid()->horizontalHeader()->sectionClicked(14);
    // Tickets 1, 2 and 4 belong to plant 1, and 3 and 5 to plant 2; within a plant the ticket
    // number decides.
    EXPECT_EQ(rig.numbers(), (std::vector<int>{1, 2, 4, 3, 5}));
    EXPECT_EQ(rig.cursorTicket(), 1);
    EXPECT_EQ(rig.screen->model()->headerData(14, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    // The column sorted by is marked twice, by a red header and by yellow cells. Row 2 is used
    // because the cursor's row has a colour of its own.
    EXPECT_EQ(rig.screen->model()->index(2, 14).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    // To ticket 3 (fourth row), then back to number order: the cursor stays on ticket 3.
    rig.screen->grid()->setCurrentIndex(rig.screen->model()->index(3, 0));
    rig.screen->grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(rig.numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rig.cursorTicket(), 3);
    // The mark must leave the old column when the sort order changes.
    EXPECT_EQ(rig.screen->model()->headerData(14, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::black));
    // A column that doesn't sort changes nothing.
    rig.screen->grid()->horizontalHeader()->sectionClicked(8);
    EXPECT_EQ(rig.cursorTicket(), 3);
    rig.screen->close();
}

TEST(TicketListScreen, ClickInTheVolumeColumnThenDelDeletesThatRowsTicket)
{
    ScreenRig rig;
    ASSERT_NE(rig.open(), nullptr);
    QTableView* grid = rig.screen->grid();
    grid->setCurrentIndex(rig.screen->model()->index(3, 8));
    // The current cell jumps back to column 0 but keeps its row, so the key that follows acts on
    // the row that was chosen.
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    // Set before the key is sent, because the question is asked and answered before keyClick
    // returns.
    rig.answers.setNextAnswer(MessageService::Button::Yes);
    QTest::keyClick(grid, Qt::Key_Delete);
    ASSERT_EQ(rig.answers.shown().size(), 1u);
    EXPECT_EQ(rig.answers.last().text, QStringLiteral("삭제 하시겠습니까?"));
    // Ticket 4 is record 4.
    EXPECT_EQ(rig.table(CHUL_SONG).read(4).number("CHEK"), 1);
    // One load of 6 m3 is taken off the 30 shipped.
    EXPECT_DOUBLE_EQ(rig.table(CHUL_YEJUNG).read(1).number("CH"), 24);
    // The mark shows in the open list without reopening it.
    EXPECT_EQ(rig.screen->model()->index(3, 21).data().toString(), QStringLiteral("삭제"));
    // Keys that name no function do nothing.
    QTest::keyClick(grid, Qt::Key_F7);
    // Still the one question from the deletion: F7 asked nothing.
    EXPECT_EQ(rig.answers.shown().size(), 1u);
    rig.screen->close();
}

// The screen covers the shipping screen: a refused function says why on the screen itself.
TEST(TicketListScreen, RefusalsShowOnTheScreensOwnStatusLine)
{
    const struct {
        double chek;
        int key;
        const char* text;
    } cases[] = {
        {1, Qt::Key_F3, texts::ticketFunctions::isDeleted},
        {5, Qt::Key_F4, texts::ticketFunctions::isReturned},
        {0, Qt::Key_Insert, texts::ticketFunctions::notDeleted},
    };
    for (const auto& c : cases) {
        ScreenRig rig;
        // Record 2 is ticket 1, on which the cursor stands after opening, so the key meets it
        // without any move. The value must be set before open(), as the list is a copy made then.
        rig.day.set(CHUL_SONG, 2, {{"CHEK", c.chek}});
        ASSERT_NE(rig.open(), nullptr);
        auto* line = rig.screen->findChild<QLineEdit*>(QStringLiteral("statusLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->text().isEmpty());
        QTest::keyClick(rig.screen->grid(), static_cast<Qt::Key>(c.key));
        EXPECT_EQ(line->text(), QString::fromUtf8(c.text)) << c.key;
        // The text goes to the caller's status callback as well as to the screen's own line.
        EXPECT_TRUE(rig.calls.contains(QStringLiteral("status ") + QString::fromUtf8(c.text)));
        rig.screen->close();
    }
}

// Header clicks as the mouse makes them, on a list wider than the window.
TEST(TicketListScreen, MouseClicksOnHeadersSortAndKeepTheTicket)
{
    ScreenRig rig;
    // Truck numbers fall from 8999 to 8995 as the record number rises, while the names rise with
    // it. The two sorts thus give opposite orders, and neither matches the ticket numbers.
    for (std::uint32_t n = 1; n <= 5; ++n)
        rig.day.set(CHUL_SONG, n, {{"CNO", std::to_string(9000 - n)}, {"NAME", std::string("기사") + std::to_string(n)}});
    ASSERT_NE(rig.open(), nullptr);
    // Positions in the header can be relied on only after the window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.screen));
    QTableView* grid = rig.screen->grid();
    QHeaderView* header = grid->horizontalHeader();
    // Brings the column into sight first, then lets the events run so the header has moved before
    // its position is read. The assertions leave only this lambda, not the test, when they fail.
    const auto clickHeader = [&](int column) {
        grid->scrollTo(rig.screen->model()->index(grid->currentIndex().row(), column));
        QCoreApplication::processEvents();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        ASSERT_GE(x, 0);
        ASSERT_LT(x, header->viewport()->width()) << "column " << column << " is in sight";
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCoreApplication::processEvents();
    };

    // To ticket 3, then "차번": truck 8995 (record 5, ticket 2) first.
    grid->setCurrentIndex(rig.screen->model()->index(2, 0));
    ASSERT_EQ(rig.cursorTicket(), 3);
    clickHeader(11);
    EXPECT_EQ(rig.numbers(), (std::vector<int>{2, 4, 5, 1, 3}));
    // After the truck sort the cursor is on the first row, ticket 2, although it stood on ticket
    // 3. The sort by ticket number at the end keeps the ticket instead.
    EXPECT_EQ(rig.cursorTicket(), 2);
    EXPECT_EQ(rig.screen->model()->headerData(11, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    clickHeader(12); // "기사명": 기사1 ... 기사5 by record
    // Records 1 to 5 in turn, which hold tickets 3, 1, 5, 4 and 2.
    EXPECT_EQ(rig.numbers(), (std::vector<int>{3, 1, 5, 4, 2}));
    clickHeader(14); // "호기"
    EXPECT_EQ(rig.numbers(), (std::vector<int>{1, 2, 4, 3, 5}));

    // On ticket 4 (third row), "송장No" keeps the cursor on ticket 4.
    grid->setCurrentIndex(rig.screen->model()->index(2, 0));
    ASSERT_EQ(rig.cursorTicket(), 4);
    clickHeader(0);
    EXPECT_EQ(rig.numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rig.cursorTicket(), 4);
    // Ticket 4 moves from the third to the fourth row, and the grid's selection has to follow it
    // there.
    EXPECT_EQ(grid->currentIndex().row(), 3);
    rig.screen->close();
}

// Every header can be read in full, and a long site name stays on one line.
TEST(TicketListScreen, HeadersFitTheirColumnsAndNamesDoNotWrap)
{
    ScreenRig rig;
    rig.day.set(CHUL_SONG, 2, {{"HYUN", std::string("송도 국제도시 아파트 신축 현장 2공구")}}); // ticket 1
    // A desk with a large screen font: the headers are wider than a default column.
    struct LargeFont {
        // Changes the font for the whole application, so the destructor puts the old one back even
        // when an assertion leaves the test early. It has to be in place before open() for the
        // screen to be built with it.
        QFont before = QApplication::font();
        LargeFont()
        {
            QFont large = before;
            large.setPointSize(30);
            QApplication::setFont(large);
        }
        ~LargeFont() { QApplication::setFont(before); }
    } largeFont;
    ASSERT_NE(rig.open(), nullptr);
    QTableView* grid = rig.screen->grid();
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < rig.screen->model()->columnCount(); ++c) {
        if (c == 2 || c == 4)
            continue; // the customer and site codes, kept out of sight
        const QString text = rig.screen->model()->headerData(c, Qt::Horizontal).toString();
        // The size hint is the width the header asks for with its text and font, so a narrower
        // section would cut the text off.
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << text.toStdString();
    }
    EXPECT_FALSE(grid->wordWrap());
    const int site = 5;
    const QString name = rig.screen->model()->index(0, site).data().toString();
    ASSERT_FALSE(name.isEmpty());
    // Row 0 is ticket 1, whose record 2 was given the long name above. With wrapping off, the
    // column itself has to be wide enough.
    EXPECT_GE(grid->columnWidth(site), grid->fontMetrics().horizontalAdvance(name)) << name.toStdString();
    rig.screen->close();
}

TEST(TicketListScreen, ExitWithTheOrderDeletedLeavesTheScheduleAndRecomputes)
{
    ScreenRig rig;
    rig.day.append(CHUL_YEJUNG, {{"CODE", 2.0}});
    rig.state.recpos = 2;
    ASSERT_NE(rig.open(), nullptr);
    // Order 1, to which all five tickets belong, is marked deleted while the screen is open, so
    // the exit has no order to go to.
    rig.day.workspace.area(CHUL_YEJUNG).setDeleted(1, true);
    rig.day.append(CHUL_YEJUNG, {{"CODE", 3.0}});
    // Moves the schedule away to record 3, so that finding it on record 2 afterwards proves the
    // exit put it back to the place in `recpos`.
    rig.day.workspace.area(CHUL_YEJUNG).goTo(3);
    rig.screen->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(rig.state.recpos, 2);
    EXPECT_EQ(rig.day.workspace.area(CHUL_YEJUNG).recno(), 2u);
    EXPECT_TRUE(rig.calls.contains(QStringLiteral("totals")));
    EXPECT_EQ(rig.state.수정발행, 0);
    EXPECT_TRUE(rig.caller.isEnabled());
}

TEST(TicketListScreen, ExitPutsTheScheduleOnTheTicketsOrder)
{
    ScreenRig rig;
    rig.day.append(CHUL_YEJUNG, {{"CODE", 2.0}});
    rig.state.recpos = 2;
    ASSERT_NE(rig.open(), nullptr);
    rig.screen->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    // The ticket under the cursor belongs to order 1, which still exists, so both `recpos` and the
    // schedule move from 2 to 1.
    EXPECT_EQ(rig.state.recpos, 1);
    EXPECT_EQ(rig.day.workspace.area(CHUL_YEJUNG).recno(), 1u);
}

TEST(TicketListScreen, EscClosesWithoutRecomputing)
{
    ScreenRig rig;
    ASSERT_NE(rig.open(), nullptr);
    // Set by hand so that its return to 0 can be seen; Esc must clear this flag too.
    rig.state.임의발행 = 1;
    QTest::keyClick(rig.screen->grid(), Qt::Key_Escape);
    EXPECT_EQ(rig.state.수정발행, 0);
    EXPECT_EQ(rig.state.임의발행, 0);
    EXPECT_FALSE(rig.calls.contains(QStringLiteral("totals")));
    EXPECT_TRUE(rig.caller.isEnabled());
}

TEST(TicketListScreen, ATicketIssuedMeanwhileShowsAfterReopening)
{
    ScreenRig rig;
    ASSERT_NE(rig.open(), nullptr);
    rig.day.append(CHUL_SONG, {{"CONO", 6.0}, {"CODE", 1.0}, {"LUBE", 6.0}, {"BNO", std::string("1")}});
    // Reloading reads the work list again, not the day's file, so the ticket added since opening
    // is still absent. A new opening builds the list afresh.
    rig.screen->model()->reload();
    EXPECT_EQ(rig.numbers().size(), 5u);
    rig.screen->close();
    ASSERT_NE(rig.open(), nullptr);
    EXPECT_EQ(rig.numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    rig.screen->close();
}

TEST(TicketListScreen, CtrlPWritesTheColumnWidths)
{
    ScreenRig rig;
    ASSERT_NE(rig.open(), nullptr);
    rig.screen->grid()->setColumnWidth(0, 57);
    QTest::keyClick(rig.screen->grid(), Qt::Key_P, Qt::ControlModifier);
    // Opened in binary mode so that line ends are counted as they were written.
    std::ifstream in(rig.day.dir.path() / "REPORT1.DOC", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // One entry of 10 bytes for each of 21 columns, 210 in all. The first holds column 0 counted
    // as 1, and the width 57 right-aligned before the carriage return.
    ASSERT_EQ(text.str().size(), 21u * 10);
    EXPECT_EQ(text.str().substr(0, 10), " 1 :   57\r");
    EXPECT_EQ(rig.answers.last().text.size(), 210);
    rig.screen->close();
}

TEST(TicketListScreen, ListHeldByAnotherWorkstationIsReportedAndNothingOpens)
{
    ScreenRig rig;
    // A second workspace on the same folder plays the other workstation; it holds the work list
    // from open() until close().
    tables::Workspace other(rig.day.dir.path());
    other.open(tables::catalog::IM_SONG);
    EXPECT_EQ(rig.open(), nullptr);
    ASSERT_EQ(rig.errorTexts().size(), 1);
    EXPECT_TRUE(rig.errorTexts().front().contains(QStringLiteral("다른 작업장에서 사용 중"))) << rig.errorTexts().front().toStdString();
    EXPECT_TRUE(rig.caller.isEnabled());
    // A failed opening must leave no trace: no flag set, the caller still usable and the program
    // running.
    EXPECT_FALSE(rig.state.sujung_name);
    EXPECT_EQ(rig.terminated, 0);
    // Once the other workstation lets go, the screen opens with the whole list.
    other.close(IM_SONG);
    ASSERT_NE(rig.open(), nullptr);
    EXPECT_EQ(rig.numbers().size(), 5u);
    rig.screen->close();
}

} // namespace

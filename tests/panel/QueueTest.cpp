/*
 * Drives the loading queue through a PanelRig and checks what each operation leaves in the queue
 * rows, the operator's messages, the issued tickets and the bytes written to the panel ports. Most
 * behaviour is laid out as tables of cases that run through one parameterised body, with plain
 * tests for the sequences that do not fit a table. Every test builds its own rig, so no rows or
 * flags carry over from one case to the next. Inside a test the order matters: rows and state
 * first, then the answer for the coming question, then the call, because the question is asked and
 * answered inside that call.
 */
#include "PanelRig.h"

#include "panel/PanelFrame.h"
#include "day/QueueTexts.h"
#include "tables/Catalog.h"

#include <QProcess>
#include <QtTest/QTest>

using namespace mixyard;
using tables::area::CHUL_YEJUNG;
using Button = MessageService::Button;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Order 1 of the day with `jan` remaining; it is the schedule's current record.
void setOrder(PanelRig& rig, double jan, int code = 1)
{
    rig.day.set(CHUL_YEJUNG, 1,
                {{"CODE", double(code)}, {"SAHO", std::string("대한건설(주)")}, {"HYUN", std::string("송도 아파트 신축현장")},
                 {"BCODE", std::string("1-240")}, {"BHAP", std::string("25-240-150")}, {"HONHWA", std::string("AE감수제 표준형")},
                 {"YE", 100.0}, {"JAN", jan}});
    // chul_ip() is called without an order, so the record the area stands on decides which one is
    // queued.
    rig.day.workspace.area(CHUL_YEJUNG).goTo(1);
}

// One order put into plant 1's queue. The cases fit one sum: the smaller of jan and 6, less the
// mollube already on the row. With jan 10 and mollube 1.5 that is 6 - 1.5 = 4.5; with jan 0 and
// mollube 1.0 it is -1.00, which is stored as it stands once the operator has said yes.
struct PutCase {
    const char* name;
    double jan;
    double mollube;       // already on the row that takes the order
    int filledBefore;     // rows 1 .. filledBefore hold loads
    Button answer;        // to the over-schedule question, if it comes
    int expectedRow;      // 0: nothing changes
    double expectedLube;
    bool asked;
};

class PutOrder : public testing::TestWithParam<PutCase> {};

TEST_P(PutOrder, FirstFreeRowAndVolume)
{
    const PutCase& c = GetParam();
    PanelRig rig;
    setOrder(rig, c.jan);
    // The filler rows carry codes 51, 52 and so on, none of them the order's code 1, so the loop
    // at the end can tell an untouched row from one that was overwritten.
    for (int r = 1; r <= c.filledBefore; ++r)
        rig.loadRow(1, r, 50 + r, "1-180", 6.0, "1021");
    const int target = c.filledBefore + 1;
    // The volume goes onto a row that has no CODE yet. Such a row still counts as free, and its
    // MOLLUBE is taken off the new load.
    if (target <= 5)
        rig.setRow(1, target, {{"MOLLUBE", c.mollube}});
    // Set for every case, also where no question is expected; the count of shown messages below is
    // what proves whether it was needed.
    rig.answers.setNextAnswer(c.answer);

    const bool put = rig.queue.chul_ip();

    EXPECT_EQ(put, c.expectedRow != 0);
    EXPECT_EQ(rig.answers.shown().size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(rig.answers.last().title, u(texts::queue::questionTitle));
        EXPECT_EQ(rig.answers.last().text, u(texts::queue::overSchedule));
        EXPECT_EQ(rig.answers.last().icon, MessageService::Icon::Question);
    }
    // All five rows are looked at, not just the target, so an order written to a second row or
    // over a filler also fails the test.
    for (int r = 1; r <= 5; ++r) {
        const dbf::Record row = rig.row(1, r);
        if (r == c.expectedRow) {
            EXPECT_EQ(row.number("CODE"), 1);
            EXPECT_DOUBLE_EQ(row.number("LUBE"), c.expectedLube);
            EXPECT_EQ(row.text("SAHO"), "대한건설(주)");
            EXPECT_EQ(row.text("BCODE"), "1-240");
            EXPECT_EQ(row.number("CHK"), 0);
        } else {
            EXPECT_EQ(row.number("CODE"), r <= c.filledBefore ? 50 + r : 0) << "row " << r;
        }
    }
}

// The last two cases mark the end of the queue: with three rows filled the order goes into row 4,
// but with four filled it is refused although row 5 is empty. The refusal comes without a
// question, unlike the one for an order with nothing remaining.
INSTANTIATE_TEST_SUITE_P(
    Orders, PutOrder,
    testing::Values(PutCase{"Remaining2_5", 2.5, 0, 0, Button::Yes, 1, 2.50, false},
                    PutCase{"Remaining10GivesFullLoad", 10, 0, 0, Button::Yes, 1, 6.00, false},
                    PutCase{"ReturnVolumeOnRow", 10, 1.5, 1, Button::Yes, 2, 4.50, false},
                    PutCase{"ShippedOrderYes", 0, 1.0, 0, Button::Yes, 1, -1.00, true},
                    PutCase{"ShippedOrderNo", -3, 0, 0, Button::No, 0, 0, true},
                    PutCase{"FourthRowStillTaken", 10, 0, 3, Button::Yes, 4, 6.00, false},
                    PutCase{"RowsOneToFourTaken", 10, 0, 4, Button::Yes, 0, 0, false}),
    [](const auto& info) { return info.param.name; });

// The queue tables are shared: a row another desk queued for the order is written here by a
// second process, as that desk's program writes it.
struct WaitingRow {
    // mollube has two meanings, told apart by moltal: with a blank moltal it is returned concrete,
    // with "3" it is mortar that also has a row of its own. The sums over the waiting loads depend
    // on that difference.
    int plant;
    int row;
    int code;
    double lube;
    double mollube;
    const char* moltal;
};

// What can still be queued is jan less the order's waiting loads in both plants, and a load takes
// at most 6 of it. When nothing is left the question comes, and a yes queues the order with a
// volume of 0.
struct WaitingCase {
    const char* name;
    double jan;
    std::vector<WaitingRow> rows;
    bool issuedHere; // this desk has issued the ticket of plant 1's row 1
    Button answer;
    bool asked;
    int expectedRow; // in plant 1; 0: nothing changes
    double expectedLube;
};

class LoadsWaiting : public testing::TestWithParam<WaitingCase> {};

TEST_P(LoadsWaiting, CountAgainstWhatIsLeft)
{
    const WaitingCase& c = GetParam();
    // Two plants are needed because some cases put the waiting row into plant 2's queue.
    PanelRig rig(panelSettings("2", 0));
    setOrder(rig, c.jan);
    for (const WaitingRow& w : c.rows) {
        // The path is taken from the table the rig itself uses, so the second process changes the
        // very file that chul_ip() has to count from.
        const std::filesystem::path file = rig.queue.queue(plant(w.plant)).table().path();
        // QProcess::execute waits for the writer to end and returns its exit code, so the row is
        // on file before the next step. A writer that fails or cannot start gives a code other
        // than 0 and ends the test here, before a missing row could look like a wrong sum.
        const int code = QProcess::execute(
            QStringLiteral(MIXYARD_TABLE_WRITER),
            {QString::fromStdString(file.string()), QStringLiteral("set"), QString::number(w.row),
             QStringLiteral("CODE=%1").arg(w.code), QStringLiteral("LUBE=%1").arg(w.lube),
             QStringLiteral("MOLLUBE=%1").arg(w.mollube), QStringLiteral("MOLTAL=%1").arg(QString::fromLatin1(w.moltal)),
             QStringLiteral("CNO=2040")});
        ASSERT_EQ(code, 0);
    }
    // The flags count from 0, the rows from 1: element 0 belongs to row 1.
    rig.state.sj1_prt[0] = c.issuedHere;
    // The order must go to plant 1 whichever plant holds the waiting rows, since expectedRow is a
    // row of plant 1.
    selectPlant(rig.state, 1);
    rig.answers.setNextAnswer(c.answer);

    const bool put = rig.queue.chul_ip();

    EXPECT_EQ(put, c.expectedRow != 0);
    ASSERT_EQ(rig.answers.shown().size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(rig.answers.last().text, u(texts::queue::overSchedule));
    }
    if (c.expectedRow != 0) {
        EXPECT_EQ(rig.row(1, c.expectedRow).number("CODE"), 1);
        EXPECT_DOUBLE_EQ(rig.row(1, c.expectedRow).number("LUBE"), c.expectedLube);
    } else {
        // This holds only while a case that expects no change keeps its waiting rows in plant 2; a
        // waiting row in plant 1 would have a CODE of its own and fail here.
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(rig.row(1, r).number("CODE"), 0) << "row " << r;
    }
}

// Traced through: 10 - 6 leaves 4; 14 - 6 - 6 leaves 2; the return trip counts 4.5 + 1.5 = 6, so 8
// leaves 2. The mortar ticket fills two rows but counts 6 in all, so 10 leaves 4 and the order
// lands in row 3. An issued row and a row of order 2 take nothing off, and the full 6 is queued.
INSTANTIATE_TEST_SUITE_P(
    Orders, LoadsWaiting,
    testing::Values(
        // Another desk queued the last 6 m3 at plant 2: the question comes.
        WaitingCase{"OtherDeskHasTheLastLoadNo", 6, {{2, 1, 1, 6, 0, ""}}, false, Button::No, true, 0, 0},
        WaitingCase{"OtherDeskHasTheLastLoadYes", 6, {{2, 1, 1, 6, 0, ""}}, false, Button::Yes, true, 1, 0},
        WaitingCase{"WhatIsLeftAfterTheWaitingLoad", 10, {{2, 1, 1, 6, 0, ""}}, false, Button::Yes, false, 1, 4},
        WaitingCase{"BothPlantsQueues", 14, {{2, 1, 1, 6, 0, ""}, {1, 1, 1, 6, 0, ""}}, false, Button::Yes, false, 2, 2},
        // A waiting return trip ships its returned concrete with it.
        WaitingCase{"ReturnedVolumeCounts", 8, {{1, 1, 1, 4.5, 1.5, ""}}, false, Button::Yes, false, 2, 2},
        // Concrete and mortar of one ticket count once: 5.5 + 0.5.
        WaitingCase{"MortarRowCountsOnce", 10, {{1, 1, 1, 5.5, 0.5, "3"}, {1, 2, 1, 0.5, 0, ""}}, false, Button::Yes,
                    false, 3, 4},
        // A load whose ticket was issued here is in the shipped volume already.
        WaitingCase{"IssuedRowIsShipped", 6, {{1, 1, 1, 6, 0, ""}}, true, Button::Yes, false, 2, 6},
        WaitingCase{"OtherOrdersDoNotCount", 6, {{2, 1, 2, 6, 0, ""}}, false, Button::Yes, false, 1, 6}),
    [](const auto& info) { return info.param.name; });

// TYPE holds the mix name filled up to 20 bytes and the admixture after it, which leaves 10 bytes.
// In the last case "AE" and three double-byte characters take 8 and the space a ninth; the next
// character needs two bytes where one is left, so it is dropped whole. As a plain TEST this runs
// as PutOrder, while the table's cases run as Orders/PutOrder, so a filter has to name both.
TEST(PutOrder, TypeIsTheStoredMixNameAndNineCharactersOfAdmixture)
{
    const struct {
        const char* admixture;
        const char* type;
    } cases[] = {
        {"ABCDEFGHIJK", "ABCDEFGHI"},
        {"AE", "AE"},
        // Nine characters are 15 bytes here; the field's 30 bytes end before the tenth byte,
        // and a double-byte character is never cut.
        {"AE감수제 표준형", "AE감수제"},
    };
    for (const auto& c : cases) {
        PanelRig rig;
        setOrder(rig, 10);
        rig.day.set(CHUL_YEJUNG, 1, {{"HONHWA", std::string(c.admixture)}});
        ASSERT_TRUE(rig.queue.chul_ip());
        EXPECT_EQ(rig.row(1, 1).text("TYPE"), std::string("25-240-150") + std::string(10, ' ') + c.type) << c.admixture;
    }
}

// Row 2 has mortar prepared but no CODE, so it is the first free row. The concrete gets 6 - 0.5 =
// 5.5 and the mortar a row of its own right behind it, with mix number and type from M_BCODE and
// M_BHAP. The site name gives up its last character before the suffix that marks the mortar.
TEST(PutOrder, PreparedMortarFillsTheNextRow)
{
    PanelRig rig;
    setOrder(rig, 10);
    rig.loadRow(1, 1, 7, "1-180", 6.0, "1021");
    rig.setRow(1, 2, {{"MOLTAL", std::string("3")}, {"MOLLUBE", 0.5}, {"M_BCODE", std::string("9-013")},
                      {"M_BHAP", std::string("몰탈 1:3")}});

    ASSERT_TRUE(rig.queue.chul_ip());

    EXPECT_DOUBLE_EQ(rig.row(1, 2).number("LUBE"), 5.5);
    const dbf::Record mortar = rig.row(1, 3);
    EXPECT_EQ(mortar.number("CODE"), 1);
    EXPECT_EQ(mortar.text("HYUN"), "송도 아파트 신축현(몰탈추가)");
    EXPECT_EQ(mortar.text("BCODE"), "9-013");
    EXPECT_EQ(mortar.text("TYPE"), "몰탈 1:3");
    EXPECT_EQ(mortar.number("CHK"), 0);
}

// A typed number looks the order up in the schedule and fills the row from it, then returns to the
// record that was current before. An unknown number empties the row's CODE and leaves the current
// row where it was, so the operator can type again.
TEST(TypedOrderNumber, FindsTheOrderOrResetsTheCell)
{
    PanelRig rig;
    setOrder(rig, 10);
    rig.day.append(CHUL_YEJUNG, {{"CODE", 2.0}, {"SAHO", std::string("한빛종합건설")}, {"JAN", 3.0}});
    // Order 1 has to be current again after the append, because the check further down expects the
    // search for order 2 to come back to record 1.
    rig.day.workspace.area(CHUL_YEJUNG).goTo(1);
    rig.state.ip_pos = 2;
    rig.loadRow(1, 2, 9, "1-180", 1.0, "1021");
    // Row 2 starts with another order and CHK at 1, so the zero expected later can only come from
    // the call.
    rig.setRow(1, 2, {{"CHK", 1.0}});

    EXPECT_TRUE(rig.queue.takeTypedOrderNumber(2));
    EXPECT_EQ(rig.row(1, 2).number("CODE"), 2);
    EXPECT_EQ(rig.row(1, 2).text("SAHO"), "한빛종합건설");
    EXPECT_DOUBLE_EQ(rig.row(1, 2).number("LUBE"), 3.0);
    EXPECT_EQ(rig.row(1, 2).number("CHK"), 0);
    EXPECT_EQ(rig.day.workspace.area(CHUL_YEJUNG).recno(), 1u) << "back on the remembered order";

    // The row holds order 2 at this point, so a CODE of 0 afterwards shows that a failed search
    // clears the cell and does not keep the last good order.
    EXPECT_FALSE(rig.queue.takeTypedOrderNumber(77));
    EXPECT_EQ(rig.row(1, 2).number("CODE"), 0);
    EXPECT_EQ(rig.screen.lastStatus(), u(texts::queue::orderNotFound));
    EXPECT_EQ(rig.state.ip_pos, 2);
}

// Order 1 exists in the schedule, so the false result comes from the lock on row 1 and not from a
// failed search. Unlike an unknown number, a refusal by the lock leaves CODE and volume as they
// were.
TEST(TypedOrderNumber, BatchingRowOneKeepsItsOrder)
{
    PanelRig rig;
    setOrder(rig, 10);
    rig.loadRow(1, 1, 9, "1-180", 4.0, "1021");
    rig.state.ip_pos = 1;
    rig.state.batch_count1 = 1;
    EXPECT_FALSE(rig.queue.takeTypedOrderNumber(1));
    EXPECT_EQ(rig.row(1, 1).number("CODE"), 9);
    EXPECT_DOUBLE_EQ(rig.row(1, 1).number("LUBE"), 4.0);
}

// The focus text reads plant/row = order number, so "edit 1/2 = 1" is recpos 1 offered in row 2 of
// plant 1. This way in stops after three filled rows, while chul_ip() still takes row 4; the two
// limits differ and each has its own test.
TEST(QueueEntryButton, NumberIntoFirstEmptyRowOrFullText)
{
    PanelRig rig;
    rig.state.recpos = 1;
    rig.loadRow(1, 1, 9, "1-180", 4.0, "1021");
    rig.queue.enterFromSchedule(plant(1));
    EXPECT_EQ(rig.screen.focus.back(), "edit 1/2 = 1");
    EXPECT_EQ(rig.state.ip_pos, 2);

    rig.loadRow(1, 2, 9, "1-180", 4.0, "1021");
    rig.loadRow(1, 3, 9, "1-180", 4.0, "1021");
    rig.queue.enterFromSchedule(plant(1));
    EXPECT_EQ(rig.screen.lastStatus(), u("1 호기 더이상 입력이 안됨니다. 생산이 끝날때까지 기다리세요."));
    EXPECT_EQ(rig.state.ip_pos, 1);
}

struct TruckCase {
    const char* name;
    const char* typed;
    const char* cno;
    const char* driver;
    LoadingQueue::TruckLookup result;
};

class TruckLookup : public testing::TestWithParam<TruckCase> {};

TEST_P(TruckLookup, FirstTruckWhoseNumberEndsWithTheText)
{
    const TruckCase& c = GetParam();
    PanelRig rig;
    // The row starts with a truck number that none of the cases expects, so both a match and the
    // blanking after a failed match show as a change.
    rig.loadRow(1, 2, 9, "1-180", 4.0, "9999");
    EXPECT_EQ(rig.queue.takeTruck(plant(1), 2, QString::fromUtf8(c.typed)), c.result);
    EXPECT_EQ(rig.row(1, 2).text("CNO"), c.cno);
    EXPECT_EQ(rig.row(1, 2).text("NAME"), c.driver);
    // Compared in both directions: the pick list must open for PickOpened and must stay closed
    // when a truck was simply taken.
    EXPECT_EQ(rig.screen.focus.contains("truck pick 1/2"), c.result == LoadingQueue::TruckLookup::PickOpened);
}

// The typed text is trimmed and compared with the end of each number. Blank input becomes an empty
// text, which every number ends with, so the first truck is filled in and the pick list still
// opens. With no match the number and the driver are blanked before the list opens.
INSTANTIATE_TEST_SUITE_P(Trucks, TruckLookup,
                         testing::Values(TruckCase{"TwoDigits", "40", "2040", "최동욱", LoadingQueue::TruckLookup::Taken},
                                         TruckCase{"Trimmed", " 7 ", "3107", "강재원", LoadingQueue::TruckLookup::Taken},
                                         TruckCase{"WholeNumber", "2041", "2041", "정상훈", LoadingQueue::TruckLookup::Taken},
                                         TruckCase{"BlankTakesFirstAndPicks", "  ", "1021", "김철수", LoadingQueue::TruckLookup::PickOpened},
                                         TruckCase{"NoMatchBlanksAndPicks", "99", "", "", LoadingQueue::TruckLookup::PickOpened}),
                         [](const auto& info) { return info.param.name; });

// "40" would find truck 2040, so the unchanged 9999 shows that the lock is tested before anything
// is written. The status is read before the second call so that it belongs to the issued row and
// not to the empty one.
TEST(TruckLookup, LockedRowsSayAlreadyIssued)
{
    PanelRig rig;
    rig.loadRow(1, 1, 9, "1-180", 4.0, "9999");
    rig.state.batch_count1 = 2;
    EXPECT_EQ(rig.queue.takeTruck(plant(1), 1, "40"), LoadingQueue::TruckLookup::Locked);
    EXPECT_EQ(rig.row(1, 1).text("CNO"), "9999");
    EXPECT_EQ(rig.screen.lastStatus(), u("1 호기 이미 발행된 송장임니다.   !!!!!!!!!!"));
    EXPECT_EQ(rig.queue.takeTruck(plant(1), 4, "40"), LoadingQueue::TruckLookup::Locked) << "an empty row";
}

// An empty time is shown as a dash and three spaces, as wide as a typed time of four digits.
// Typing a time also selects the plant. takeTime() returns nothing, so the refusal on an empty row
// shows only in the unchanged TIME.
TEST(TimeCell, ShowsDashForEmptyAndTakesTheTypedText)
{
    PanelRig rig;
    rig.loadRow(2, 2, 9, "1-180", 4.0, "1021");
    EXPECT_EQ(rig.queue.timeShown(plant(2), 2), "-   ");
    rig.queue.takeTime(plant(2), 2, "0930");
    EXPECT_EQ(rig.queue.timeShown(plant(2), 2), "0930");
    EXPECT_EQ(rig.state.bp2_sele, 1);
    rig.queue.takeTime(plant(2), 3, "1111"); // empty row: locked
    EXPECT_EQ(rig.row(2, 3).text("TIME"), "");
}

// One key in the "확인" column of row 2.
struct ConfirmCase {
    // Each plant has its own pair of digits in BNO: 1 and 3 for plant 1, 2 and 4 for plant 2, the
    // higher one standing for added mortar. Key 0 takes the confirmation back by storing the
    // plant's lower digit, not a 0.
    const char* name;
    int plant;
    bool linked;
    int key;
    const char* bnoBefore;
    bool truck;
    double lube;
    double mollube;
    Button answer;
    const char* bnoAfter;
    int frames;          // sent to the panel
    int issued;          // tickets issued
    bool shifted;        // the row left the queue
    const char* status;  // last status, nullptr: none
    const char* focus;
};

class ConfirmKey : public testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmKey, DoesWhatTheDigitSays)
{
    const ConfirmCase& c = GetParam();
    PanelRig rig(panelSettings("2", 0));
    rig.openPorts();
    const Plant& p = plant(c.plant);
    // Member access binds tighter than the pointer to member, so this reads as state.*(p.linked):
    // the plant names which link flag of the shared state is its own.
    rig.state.*p.linked = c.linked ? 1 : 0;
    rig.loadRow(c.plant, 1, 5, "1-180", 6.0, "1021");
    rig.setRow(c.plant, 2, {{"CODE", 8.0}, {"BCODE", std::string("1-240")}, {"LUBE", c.lube}, {"MOLLUBE", c.mollube},
                            {"CNO", std::string(c.truck ? "2040" : "")}, {"BNO", std::string(c.bnoBefore)}});
    // The loaded neighbour makes a shift visible: if row 2 leaves the queue, code 11 moves up into
    // its place. Row 1 lies ahead of it and is not touched by a shift from row 2.
    rig.loadRow(c.plant, 3, 11, "1-210", 3.0, "3107");
    rig.answers.setNextAnswer(c.answer);

    rig.queue.confirmKey(p, 2, c.key);

    const int port = c.plant;
    // Ports are numbered like the plants. The frames are counted by length, so a partly written
    // frame fails as well.
    EXPECT_EQ(rig.memory(port).written().size(), c.frames * panel::frameSize);
    EXPECT_EQ(rig.tickets.issued(c.plant), c.issued);
    EXPECT_EQ(rig.row(c.plant, 2).number("CODE"), c.shifted ? 11 : 8);
    // After a shift row 2 holds the next load, whose BNO says nothing about the key, so bnoAfter
    // counts only while the row stays.
    if (!c.shifted) {
        EXPECT_EQ(rig.row(c.plant, 2).text("BNO"), c.bnoAfter);
    }
    // A null status or focus leaves that check out; it does not demand that nothing was shown.
    if (c.status) {
        EXPECT_EQ(rig.screen.lastStatus(), u(c.status));
    }
    if (c.focus) {
        EXPECT_EQ(rig.screen.focus.back(), c.focus);
    }
    EXPECT_TRUE(rig.errorTexts().isEmpty()) << rig.errorTexts().join("\n").toStdString();
}

// With a link, a complete row is sent and its ticket is not issued yet; without a truck it is only
// stored. A row with added volume alone has nothing to batch, so its ticket is issued at once and
// no frame goes out. Without a link the operator is asked, and a yes issues and shifts. The plants
// differ in detail: the text after printing ends in an exclamation mark for plant 2 only, and
// unlinked plant 2 keeps its old digit when 4 is typed.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfirmKey,
    testing::Values(
        ConfirmCase{"LinkedCompleteRowIsSent", 1, true, Qt::Key_1, "1", true, 4.0, 0, Button::Yes, "1", 1, 0, false,
                    "1호기 자료 전송 성공!", "input 1"},
        ConfirmCase{"LinkedWithoutTruckStoresOnly", 1, true, Qt::Key_1, "1", false, 4.0, 0, Button::Yes, "1", 0, 0, false,
                    nullptr, "input 1"},
        ConfirmCase{"LinkedAddedVolumeOnlyIssuesAtOnce", 1, true, Qt::Key_3, "1", true, 0, 1.5, Button::Yes, "3", 0, 1, true,
                    "1 호기 송장인쇄", "input 1"},
        ConfirmCase{"UnlinkedYesIssuesAndShifts", 1, false, Qt::Key_1, "1", true, 4.0, 0, Button::Yes, "1", 0, 1, true,
                    "1 호기 송장인쇄", "input 1"},
        ConfirmCase{"UnlinkedNo", 1, false, Qt::Key_1, "1", true, 4.0, 0, Button::No, "1", 0, 0, false,
                    "1 호기 송장인쇄안함!", "input 1"},
        ConfirmCase{"Plant2UnlinkedKeepsItsDigit", 2, false, Qt::Key_4, "2", true, 4.0, 0, Button::No, "2", 0, 0, false,
                    "2 호기 송장인쇄안함!", "input 2"},
        ConfirmCase{"Plant2UnlinkedYes", 2, false, Qt::Key_2, "2", true, 4.0, 0, Button::Yes, "2", 0, 1, true,
                    "2 호기 송장인쇄!", "input 2"},
        ConfirmCase{"Plant2LinkedStoresAndSends", 2, true, Qt::Key_4, "2", true, 4.0, 0, Button::Yes, "4", 1, 0, false,
                    "2호기 자료 전송 성공!", "input 2"},
        ConfirmCase{"EnterCountsAsStoredDigit", 1, true, Qt::Key_Return, "3", true, 4.0, 0, Button::Yes, "3", 1, 0, false,
                    nullptr, "input 1"},
        ConfirmCase{"EnterOnBlankDigitActsAsZero", 1, true, Qt::Key_Enter, " ", true, 4.0, 0, Button::Yes, "1", 0, 0, false,
                    nullptr, "number 1/2"},
        ConfirmCase{"ZeroUnconfirms", 2, true, Qt::Key_0, "4", true, 4.0, 0, Button::Yes, "2", 0, 0, false, nullptr,
                    "number 2/2"},
        ConfirmCase{"BlankCancels", 1, true, Qt::Key_Space, "3", true, 4.0, 0, Button::Yes, "3", 0, 0, false, nullptr, nullptr},
        ConfirmCase{"LetterCancels", 1, true, Qt::Key_A, "3", true, 4.0, 0, Button::Yes, "3", 0, 0, false, nullptr, nullptr}),
    [](const auto& info) { return info.param.name; });

// The keys run one after another on the same row, so each starts from what the one before left.
// The answer is no every time, because a yes without a link would issue the ticket and shift the
// row under test out of place 2.
TEST(ConfirmKey, NoKeyEverLeavesAnythingButADigit)
{
    PanelRig rig;
    rig.openPorts();
    rig.state.bp1_on = 0;
    const int keys[] = {Qt::Key_Space, Qt::Key_A, Qt::Key_Minus, Qt::Key_Period, Qt::Key_Return, Qt::Key_9,
                        Qt::Key_Enter, Qt::Key_Backspace, Qt::Key_0, Qt::Key_Return, Qt::Key_F2, Qt::Key_5};
    for (const char* before : {" ", "x", "-", "7", ""}) {
        rig.setRow(1, 2, {{"CODE", 8.0}, {"BNO", std::string(before)}, {"CNO", std::string("1021")}, {"LUBE", 1.0}});
        for (const int key : keys) {
            rig.answers.setNextAnswer(Button::No);
            rig.queue.confirmKey(plant(1), 2, key);
            const std::string bno = rig.row(1, 2).text("BNO");
            // The stored text is compared with the starting value, trimmed because a lone space
            // reads back as an empty text. Once a digit is stored, a cancelling key leaves that
            // digit, which passes the checks below.
            if (bno == QString::fromLatin1(before).trimmed().toStdString())
                continue; // untouched by a cancelling key
            ASSERT_EQ(bno.size(), 1u) << "before '" << before << "', key " << key;
            // The cast is needed because isdigit is undefined for a negative char, which a byte
            // outside ASCII may be.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(bno[0]))) << "before '" << before << "', key " << key;
        }
        EXPECT_EQ(rig.row(1, 2).text("BNO"), "5") << "the last key was 5";
    }
}

// Row 3 carries the same order number and follows a row with MOLTAL set, so it is the mortar of
// that load and goes with it. Clearing is not shifting: row 4 stays where it is, unlike a deletion
// by selector. BNO falls back to plant 1's digit.
TEST(ConfirmKey, DeleteClearsInPlaceWithTheMortarRow)
{
    PanelRig rig;
    rig.loadRow(1, 2, 8, "1-240", 4.0, "2040");
    rig.setRow(1, 2, {{"MOLTAL", std::string("3")}, {"MOLLUBE", 0.5}, {"TIME", std::string("0930")}, {"BNO", std::string("3")}});
    rig.loadRow(1, 3, 8, "9-013", 0.0, "");
    rig.loadRow(1, 4, 12, "1-180", 6.0, "1035");

    rig.queue.confirmKey(plant(1), 2, Qt::Key_Delete);

    const dbf::Record row = rig.row(1, 2);
    EXPECT_EQ(row.number("CODE"), 0);
    EXPECT_EQ(row.text("BNO"), "1");
    EXPECT_EQ(row.text("CNO"), "");
    EXPECT_EQ(row.text("MOLTAL"), "");
    EXPECT_DOUBLE_EQ(row.number("LUBE"), 0);
    EXPECT_DOUBLE_EQ(row.number("MOLLUBE"), 0.5) << "the added volume stays";
    EXPECT_EQ(row.text("TIME"), "0930");
    EXPECT_EQ(rig.row(1, 3).number("CODE"), 0);
    EXPECT_EQ(rig.row(1, 3).text("BCODE"), "");
    EXPECT_EQ(rig.row(1, 4).number("CODE"), 12) << "the queue does not move";
    EXPECT_EQ(rig.screen.focus.back(), "input 1");
}

TEST(Shift, FromRowTwoWithTheFlags)
{
    PanelRig rig;
    for (int r = 1; r <= 4; ++r)
        rig.loadRow(1, r, 10 + r, "1-180", r, "1021");
    // Alternating flags make a shift by one place show in every position that moves.
    rig.state.sj1_prt = {true, false, true, false, true, true};

    rig.queue.up_data(plant(1), 2);

    const int codes[] = {11, 13, 14, 0, 0};
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(rig.row(1, r).number("CODE"), codes[r - 1]) << "row " << r;
    EXPECT_DOUBLE_EQ(rig.row(1, 2).number("LUBE"), 3.0);
    EXPECT_EQ(rig.row(1, 5).text("BNO"), "1");
    // From row 2 on, each flag takes its successor's value: elements 2, 3 and 4 move to 1, 2 and
    // 3, and element 4 becomes false with the emptied row 5. Element 5 stays true and does not
    // move down, or element 4 would be true as well.
    EXPECT_EQ(rig.state.sj1_prt, (std::array<bool, 6>{true, true, false, true, false, true}));
    EXPECT_EQ(rig.state.ip_pos, 2);
}

// Both rows of one load move up together, to 3 and 4. The last row has no successor to copy, so it
// must be emptied, or the mortar would stand in rows 4 and 5 at once. Its BNO gets plant 2's
// digit.
TEST(Shift, AMortarRowInRowFiveIsNotLeftBehindTwice)
{
    PanelRig rig;
    rig.loadRow(2, 4, 20, "1-180", 5.0, "1021");
    rig.loadRow(2, 5, 20, "9-013", 0.0, "1021");
    rig.queue.up_data(plant(2), 1);
    EXPECT_EQ(rig.row(2, 3).number("CODE"), 20);
    EXPECT_EQ(rig.row(2, 4).number("CODE"), 20);
    EXPECT_EQ(rig.row(2, 5).number("CODE"), 0);
    EXPECT_EQ(rig.row(2, 5).text("BNO"), "2");
}

// With two plants the digits run on from plant 1's three rows into plant 2: 5 is row 5 - 3 = 2 and
// 6 is row 3, while 7 names nothing. With one plant 3 is still row 3, but 5 is already out of
// range.
struct SelectorCase {
    const char* name;
    const char* bpan;
    int digit;
    int plant; // 0: nothing
    int row;
};

class Selector : public testing::TestWithParam<SelectorCase> {};

TEST_P(Selector, NamesPlantAndRow)
{
    const SelectorCase& c = GetParam();
    PanelRig rig(panelSettings(c.bpan, 1));
    const auto target = rig.queue.selectorTarget(c.digit);
    ASSERT_EQ(target.has_value(), c.plant != 0);
    if (target) {
        EXPECT_EQ(target->plant->number, c.plant);
        EXPECT_EQ(target->row, c.row);
    }
}

INSTANTIATE_TEST_SUITE_P(Digits, Selector,
                         testing::Values(SelectorCase{"Zero", "2", 0, 0, 0}, SelectorCase{"OnePlantRow3", "1", 3, 1, 3},
                                         SelectorCase{"OnePlantFive", "1", 5, 0, 0},
                                         SelectorCase{"TwoPlantsFive", "2", 5, 2, 2},
                                         SelectorCase{"TwoPlantsSix", "2", 6, 2, 3},
                                         SelectorCase{"TwoPlantsSeven", "2", 7, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// Digit 5 means row 2 of plant 2. The deletion shifts code 33 into that row, selects plant 2 and
// sends one frame, and only on plant 2's port; the check on port 1 guards against a mix-up of the
// two.
TEST(Selector, DeleteAsksWithThePlantAndRowThenShiftsAndSends)
{
    PanelRig rig(panelSettings("2", 0));
    rig.openPorts();
    for (int r = 1; r <= 3; ++r)
        rig.loadRow(2, r, 30 + r, "1-180", 2.0, "1021");
    rig.answers.setNextAnswer(Button::Yes);

    rig.queue.deleteBySelector(5);

    EXPECT_EQ(rig.answers.last().title, u("생산입력 자료 삭제"));
    EXPECT_EQ(rig.answers.last().text, u("2호기2 번 생산 자료를 삭제합니까?"));
    EXPECT_EQ(rig.answers.last().icon, MessageService::Icon::Critical);
    EXPECT_EQ(rig.row(2, 2).number("CODE"), 33);
    EXPECT_EQ(rig.state.bp2_sele, 1);
    EXPECT_EQ(rig.memory(2).written().size(), panel::frameSize);
    EXPECT_EQ(rig.memory(1).written().size(), 0);
    EXPECT_EQ(rig.screen.lastStatus(), u("2 호기 삭제성공"));
}

// Without a link the printed row leaves the queue and code 43 moves up; with a link the row stays
// and a frame is sent. A linked row can therefore be asked for twice, and the second request must
// be refused with a message held for two seconds and no second ticket.
TEST(Selector, IssueByNumberRemovesTheRowOnlyWithoutALink)
{
    for (const bool linked : {false, true}) {
        PanelRig rig;
        rig.openPorts();
        rig.state.bp1_on = linked ? 1 : 0;
        for (int r = 1; r <= 3; ++r)
            rig.loadRow(1, r, 40 + r, "1-180", 2.0, "1021");
        rig.answers.setNextAnswer(Button::Yes);

        rig.queue.issueBySelector(2);

        EXPECT_EQ(rig.answers.last().text, u("1호기2 번 생산 자료를 인쇄합니까?"));
        EXPECT_EQ(rig.tickets.issued(1), 1);
        EXPECT_EQ(rig.row(1, 2).number("CODE"), linked ? 42 : 43) << "linked " << linked;
        EXPECT_EQ(rig.memory(1).written().size(), linked ? panel::frameSize : 0);
        EXPECT_EQ(rig.screen.totals, 1);
        EXPECT_TRUE(rig.screen.statuses.contains(u("1 호기 송장인쇄")));

        // The row now in place 2 (linked: the same row) asked again.
        const bool againIssued = linked;
        rig.answers.setNextAnswer(Button::Yes);
        rig.queue.issueBySelector(2);
        if (againIssued) {
            EXPECT_EQ(rig.screen.lastStatus(), u("1 호기 이미 인쇄 하였슴"));
            ASSERT_EQ(rig.screen.holds.size(), 1u);
            EXPECT_EQ(rig.screen.holds[0], std::chrono::seconds(2));
            EXPECT_EQ(rig.tickets.issued(1), 1);
        }
    }
}

// Deleting and issuing by number never act, and never wait, while a panel message of either
// plant is being handled.
struct BusyCase {
    // The flag is a pointer to member, so one body can mark either plant as busy, and the command
    // is stored as a function because the operations differ in name and arguments.
    const char* name;
    bool ProgramState::*flag;
    std::function<void(LoadingQueue&)> command;
};

class WhilePanelBusy : public testing::TestWithParam<BusyCase> {};

TEST_P(WhilePanelBusy, CommandIsRefused)
{
    const BusyCase& c = GetParam();
    PanelRig rig(panelSettings("2", 0));
    rig.openPorts();
    for (int r = 1; r <= 3; ++r)
        rig.loadRow(1, r, 60 + r, "1-180", 2.0, "1021");
    // deleteRow() takes no row number; it works on the operator's current row.
    rig.state.ip_pos = 2;
    rig.state.*c.flag = true;
    rig.answers.setNextAnswer(Button::Yes);

    c.command(rig.queue);

    // The question comes before the refusal, so a yes alone does not prove that the command may
    // still run; the busy flags have the last word.
    EXPECT_EQ(rig.answers.shown().size(), 1u) << "the question is still asked";
    EXPECT_EQ(rig.row(1, 2).number("CODE"), 62);
    EXPECT_EQ(rig.tickets.issued(1), 0);
    EXPECT_TRUE(rig.memory(1).written().isEmpty());
    // The refusal is said, naming the plant whose message is being handled.
    const QString busyPlant = c.flag == &ProgramState::pbsangsan ? QStringLiteral("1") : QStringLiteral("2");
    EXPECT_EQ(rig.screen.lastStatus(), busyPlant + u(texts::queue::panelBusy));
}

// Two cases set plant 2's flag for a command on plant 1's row 2: a message of either plant blocks
// both queues.
INSTANTIATE_TEST_SUITE_P(
    Commands, WhilePanelBusy,
    testing::Values(BusyCase{"DeleteRowPlant1Busy", &ProgramState::pbsangsan, [](LoadingQueue& q) { q.deleteRow(); }},
                    BusyCase{"DeleteRowPlant2Busy", &ProgramState::pbsangsan2, [](LoadingQueue& q) { q.deleteRow(); }},
                    BusyCase{"SelectorDelete", &ProgramState::pbsangsan2, [](LoadingQueue& q) { q.deleteBySelector(2); }},
                    BusyCase{"SelectorIssue", &ProgramState::pbsangsan, [](LoadingQueue& q) { q.issueBySelector(2); }}),
    [](const auto& info) { return info.param.name; });

// The operator works on one plant's row while either panel's letters arrive: after each message
// the selected plant and both current rows are what the operator chose.
TEST(PanelMessages, LeaveTheOperatorsChoiceAsItWas)
{
    // The letters are what the panel sends: N shifts the plant's queue and B issues the ticket of
    // its row 1. The cases cross the sending panel with the selected plant, because handling a
    // message uses the same selection and row fields that the operator's typing does.
    const struct {
        int panel;
        const char* letters;
        int selected;
        int row1;
        int row2;
    } cases[] = {
        {1, "B", 2, 3, 2},  // the ticket of plant 1's row 1 while plant 2's row 2 is typed in
        {1, "N", 1, 2, 0},  // plant 1 shifted under the operator's row 2
        {2, "NB", 1, 3, 1}, // plant 2 shifted, sent and issued while plant 1 is chosen
        {2, "E", 2, 0, 3},
    };
    for (const auto& c : cases) {
        PanelRig rig(panelSettings("2", 0));
        rig.openPorts();
        for (int p = 1; p <= 2; ++p)
            for (int r = 1; r <= 3; ++r)
                rig.loadRow(p, r, 10 * p + r, "1-180", 6.0, "1021");
        selectPlant(rig.state, c.selected);
        rig.state.ip_pos = c.row1;
        rig.state.ip_pos2 = c.row2;
        // No row or order here has the number 7, so a message that left its own value in recpos
        // would be noticed.
        rig.state.recpos = 7;

        rig.receive(c.panel, c.letters);

        // Names the case in the output of each check that fails in the rest of the loop body.
        SCOPED_TRACE(std::string("panel ") + std::to_string(c.panel) + " " + c.letters);
        EXPECT_EQ(rig.state.bp1_sele, c.selected == 1 ? 1 : 0);
        EXPECT_EQ(rig.state.bp2_sele, c.selected == 2 ? 1 : 0);
        EXPECT_EQ(rig.state.ip_pos, c.row1);
        EXPECT_EQ(rig.state.ip_pos2, c.row2);
        EXPECT_EQ(rig.state.recpos, 7);
    }
    // The letters did their work all the same: the B issued plant 1's row 1.
    PanelRig rig;
    rig.openPorts();
    rig.loadRow(1, 1, 5, "1-180", 6.0, "1021");
    // The operator stands on row 3 while the message concerns row 1, so the flag that gets set
    // shows which of the two the ticket was issued for.
    rig.state.ip_pos = 3;
    rig.receive(1, "B");
    EXPECT_EQ(rig.tickets.issued(1), 1);
    EXPECT_TRUE(rig.state.sj1_prt[0]) << "row 1's ticket, not the operator's row 3";
    EXPECT_FALSE(rig.state.sj1_prt[2]);
    EXPECT_EQ(rig.state.ip_pos, 3);
}

TEST(WhilePanelBusy, DeleteDuringTheTicketOfABIsRefused)
{
    PanelRig rig;
    rig.openPorts();
    for (int r = 1; r <= 3; ++r)
        rig.loadRow(1, r, 70 + r, "1-180", 2.0, "1021");
    rig.state.ip_pos = 2;
    // The callback runs inside receive(), in the middle of issuing, and so stands for an operator
    // who confirms a deletion before the message is done. It refers to the rig by reference and is
    // taken out again before the second deletion.
    rig.tickets.duringIssue = [&] {
        rig.answers.setNextAnswer(Button::Yes);
        rig.queue.deleteRow();
    };
    rig.receive(1, "B");
    EXPECT_EQ(rig.tickets.issued(1), 1);
    EXPECT_EQ(rig.row(1, 2).number("CODE"), 72);
    EXPECT_FALSE(rig.state.pbsangsan) << "cleared after the message";
    rig.tickets.duringIssue = nullptr;
    rig.answers.setNextAnswer(Button::Yes);
    rig.state.ip_pos = 2;
    rig.queue.deleteRow();
    // The same deletion that was refused during the message now goes through, and code 73 moves
    // up. This depends on the busy flag having been cleared at the end of the message.
    EXPECT_EQ(rig.row(1, 2).number("CODE"), 73);
}

TEST(FocusTexts, CellsOfBothPlants)
{
    PanelRig rig;
    rig.loadRow(2, 2, 8, "1-240", 4.0, "2040");
    rig.setRow(2, 2, {{"MOLLUBE", 1.5}});
    rig.queue.focusCell(plant(2), 2, QueueColumn::Volume);
    EXPECT_EQ(rig.screen.lastStatus(), u("2 호기 회차량(1.50)있음 생산량을 입력하세요."));
    // The volume stays at 1.50; MOLTAL alone changes the wording from returned concrete to added
    // mortar.
    rig.setRow(2, 2, {{"MOLTAL", std::string("4")}});
    rig.queue.focusCell(plant(2), 2, QueueColumn::Volume);
    EXPECT_EQ(rig.screen.lastStatus(), u("2 호기 몰탈(1.50)추가임 생산량을 입력하세요."));
    rig.queue.focusCell(plant(2), 2, QueueColumn::Confirm);
    EXPECT_EQ(rig.screen.lastStatus(), u("『0』수정 『2』확인 『4』몰탈추가  『 』취소 "));
    rig.queue.focusCell(plant(2), 2, QueueColumn::PrintVolume);
    EXPECT_EQ(rig.screen.lastStatus(), u(" 2 호기 송장에 인쇄할량을 입력하세요."));
    // Entering the print volume cell fills in a proposal, the batched volume plus the added one:
    // 4.0 + 1.5 = 5.5.
    EXPECT_DOUBLE_EQ(rig.row(2, 2).number("S_LUBE"), 5.5);
    EXPECT_EQ(rig.state.ip_pos2, 2);
    EXPECT_EQ(rig.state.bp2_sele, 1);

    // An empty row has nothing to confirm, so the focus is sent to its number cell, where an order
    // can be entered.
    rig.queue.focusCell(plant(1), 3, QueueColumn::Confirm); // empty row: locked
    EXPECT_EQ(rig.screen.focus.back(), "number 1/3");
    rig.queue.focusCell(plant(1), 3, QueueColumn::Number);
    EXPECT_EQ(rig.screen.lastStatus(), u("1호기『회차(F3)』『몰탈(F4)』『예정』 중 택일"));
    EXPECT_EQ(rig.state.bp1_sele, 1);
}

} // namespace

/*
 * Drives the panel link from received letters to tickets, queue rows, status lines and outgoing
 * frames. The first part uses in-memory links and a clock the tests set, so the receive wait can
 * be checked to the millisecond; the second mostly runs Qt serial links on pseudo-terminals, with
 * the test playing the panel at the other end. Ports are opened first, then a letter arrives or
 * data_send is called, and the test looks at the bytes written and the state left in the rig.
 */
#include "PanelRig.h"
#include "Pty.h"

#include "panel/PanelFrame.h"
#include "panel/PanelTexts.h"

using namespace mixyard;
using Button = MessageService::Button;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Spells out the expected 70 bytes without frameOf, so a wrong layout there cannot also change the
// expectation. The second and third rows default to the zeros of an empty row.
QByteArray frame(const char* row1, const char* row2 = "00000000000", const char* row3 = "00000000000")
{
    return QByteArray("\x02") + row1 + "00000000000" + row2 + row3 + QByteArray(24, ' ') + "\x03";
}

// ---- Messages through the receive path, on in-memory links and a settable clock ----

TEST(PanelMessages, TwoBsForOneLoadIssueOnceAndCountTwice)
{
    PanelRig rig;
    rig.openPorts();
    rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");

    rig.receive(1, "B");
    EXPECT_EQ(rig.screen.lastStatus(), u("1호기 1배치 계량중!"));
    // The load already has its ticket, so this B only adds to the batch count. The E below reports
    // that count of 2.
    rig.receive(1, "B");
    EXPECT_EQ(rig.screen.lastStatus(), u("1호기 2배치 계량중!"));

    EXPECT_EQ(rig.tickets.issued(1), 1);
    EXPECT_TRUE(rig.state.sj1_prt[0]);
    EXPECT_EQ(rig.state.batch_count1, 2);
    EXPECT_TRUE(rig.queue.isLocked(plant(1), 1));

    rig.receive(1, "e");
    EXPECT_EQ(rig.screen.lastStatus(), u("1호기 2 배치 생산완료!"));
}

TEST(PanelMessages, NThenBShiftsSendsAndIssuesTheNewFirstRow)
{
    PanelRig rig;
    rig.openPorts();
    rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    rig.loadRow(1, 2, 6, "2-210", 0.5, "12");
    // State left by the old row 1: its ticket is issued and three batches are counted. If the
    // shift kept the flag, the B would issue nothing; if it kept the count, the result would be 4,
    // not 1.
    rig.state.sj1_prt[0] = true;
    rig.state.batch_count1 = 3;

    rig.receive(1, "NB");

    EXPECT_EQ(rig.row(1, 1).number("CODE"), 6);
    // One frame for two letters: N sends, B does not. 2-210, 0.5 and 12 become 2210, 050 and 0012.
    EXPECT_EQ(rig.memory(1).written(), frame("22100500012"));
    EXPECT_EQ(rig.tickets.issued(1), 1) << "the ticket of the new row 1";
    EXPECT_TRUE(rig.state.sj1_prt[0]);
    EXPECT_EQ(rig.state.batch_count1, 1);
    EXPECT_TRUE(rig.screen.statuses.contains(u("1호기 다음차 생산가능!")));
    EXPECT_FALSE(rig.state.pbsangsan);
}

TEST(PanelMessages, NWithAnEmptyNewFirstRowSendsNothing)
{
    PanelRig rig;
    rig.openPorts();
    rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    rig.receive(1, "N");
    EXPECT_EQ(rig.row(1, 1).number("CODE"), 0);
    EXPECT_TRUE(rig.memory(1).written().isEmpty());
}

struct QuietCase {
    const char* name;
    QByteArray text;
    // Whether the text draws the status line about strange content: true for empty or blank text,
    // false for unknown characters.
    bool strange;
};

class QuietMessage : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietMessage, ChangesNothing)
{
    const QuietCase& c = GetParam();
    PanelRig rig;
    rig.openPorts();
    rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    rig.loadRow(1, 2, 6, "2-210", 2.0, "12");

    rig.messages.bp_comm(plant(1), c.text);

    EXPECT_EQ(rig.screen.statuses.front(), QString::fromLatin1(c.text)) << "plant 1 shows what came";
    EXPECT_EQ(rig.screen.lastStatus() == u("1 호기 판넬에서 이상한 내용이 왔습니다."), c.strange);
    EXPECT_EQ(rig.state.batch_count1, 0);
    EXPECT_EQ(rig.tickets.issued(1), 0);
    EXPECT_EQ(rig.row(1, 1).number("CODE"), 5);
    EXPECT_TRUE(rig.memory(1).written().isEmpty());
    EXPECT_FALSE(rig.state.pbsangsan);
}

// The E changes nothing because no batch has been counted; the B in the fourth case is the
// eleventh character and is ignored.
INSTANTIATE_TEST_SUITE_P(Messages, QuietMessage,
                         testing::Values(QuietCase{"Empty", "", true}, QuietCase{"AllBlank", "    ", true},
                                         QuietCase{"Garbage", "xyz?\x7f", false},
                                         QuietCase{"LetterAsEleventh", "0123456789B", false},
                                         QuietCase{"EndWithoutBatch", "E", false}),
                         [](const auto& info) { return info.param.name; });

TEST(PanelMessages, UnlinkedPlantOnlyShowsTheText)
{
    PanelRig rig(panelSettings("2", 0));
    rig.openPorts();
    // With bp2_on at 0 the letters B and N, which would otherwise issue a ticket and shift the
    // queue, leave only their text in the status.
    rig.state.bp2_on = 0;
    rig.loadRow(2, 1, 5, "1-234", 6.0, "1234");
    rig.receive(2, "BN");
    EXPECT_EQ(rig.screen.statuses, QStringList{"BN"});
    EXPECT_EQ(rig.row(2, 1).number("CODE"), 5);
    EXPECT_EQ(rig.state.batch_count2, 0);
}

TEST(PanelMessages, LetterTestKeysActAsReceivedLetters)
{
    PanelRig rig(panelSettings("2", 0));
    rig.openPorts();
    rig.loadRow(2, 1, 5, "1-234", 6.0, "1234");
    rig.loadRow(2, 2, 6, "1-234", 6.0, "1235");
    // Key 4 acts as B and key 6 as N for plant 2: the first issues its ticket, the second moves
    // row 2 up and sends one frame.
    EXPECT_TRUE(rig.messages.letterTest(Qt::Key_4));
    EXPECT_EQ(rig.tickets.issued(2), 1);
    EXPECT_TRUE(rig.messages.letterTest(Qt::Key_6));
    EXPECT_EQ(rig.row(2, 1).number("CODE"), 6);
    EXPECT_EQ(rig.memory(2).written().size(), panel::frameSize);
    EXPECT_FALSE(rig.messages.letterTest(Qt::Key_7));
    EXPECT_FALSE(rig.messages.letterTest(Qt::Key_0));
    EXPECT_EQ(rig.tickets.issued(1), 0);
}

TEST(ReceiveWait, ReadsHalfASecondAfterTheFirstCharacterWhateverTheTimeOfDay)
{
    PanelRig rig;
    rig.openPorts();
    rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    rig.settableClock.set(QDateTime(QDate(2024, 6, 11), QTime(23, 59, 59, 900)));

    rig.memory(1).deliver("N");
    rig.settableClock.advance(std::chrono::milliseconds(200));
    rig.memory(1).deliver("B"); // the rest of the message, within the wait
    // From 23:59:59.900 to here is 500 ms by the time of day, but set does not count as elapsed
    // time; only the 200 ms advanced above do. A wait measured by the time of day would end now.
    rig.settableClock.set(QDateTime(QDate(2024, 6, 12), QTime(0, 0, 0, 400))); // midnight passed
    rig.ports.readWaitingPorts();
    EXPECT_TRUE(rig.received.empty()) << "the time of day does not end the wait";
    // 200 + 299 = 499 ms since the N, one short of the wait; the next step reaches 500. Had the B
    // restarted the wait, the read would come only at 700.
    rig.settableClock.advance(std::chrono::milliseconds(299));
    rig.ports.readWaitingPorts();
    EXPECT_TRUE(rig.received.empty());
    rig.settableClock.advance(std::chrono::milliseconds(1));
    rig.ports.readWaitingPorts();
    ASSERT_EQ(rig.received.size(), 1u);
    EXPECT_EQ(rig.received[0], std::make_pair(1, QByteArray("NB")));
    EXPECT_FALSE(rig.ports.waiting(1));
}

// ---- Ports and frames over real ptys ----

std::unique_ptr<panel::SerialLink> qtLink() { return std::make_unique<panel::QtSerialLink>(); }

struct PtyRig {
    explicit PtyRig(Settings settings) : rig(std::move(settings), qtLink, &clock) {}
    // Declared before rig because rig's constructor takes its address: members are built in this
    // order and destroyed in reverse, so the clock outlives the rig.
    SystemClock clock;
    PanelRig rig;
    // Given to RawEnd::read so that Qt events are handled while the test waits for bytes, in
    // rounds of about 5 ms.
    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
};

TEST(PanelPty, FramesByteForByte)
{
    PtyPair pty;
    PtyRig p(panelSettings("1", 1));
    p.rig.openPorts(pty.programEnd(), "unused");
    ASSERT_TRUE(p.rig.ports.isOpen(1));
    ASSERT_FALSE(p.rig.ports.isOpen(2));
    RawEnd panelEnd(pty.panelEnd());

    p.rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    ASSERT_TRUE(p.rig.sender.data_send(plant(1)));
    EXPECT_EQ(panelEnd.read(70, PtyRig::pump), frame("12346001234"));
    EXPECT_EQ(p.rig.screen.lastStatus(), u("1호기 자료 전송 성공!"));
    EXPECT_EQ(p.rig.state.panno, "1");
    EXPECT_EQ(p.rig.state.bpdata1[0], "12346001234");

    p.rig.loadRow(1, 2, 6, "2-210", 0.5, "12");
    ASSERT_TRUE(p.rig.sender.data_send(plant(1)));
    EXPECT_EQ(panelEnd.read(70, PtyRig::pump), frame("12346001234", "22100500012"));
}

TEST(PanelPty, VolumeThatDoesNotFitIsRefusedAndNothingIsWritten)
{
    PtyPair pty;
    PtyRig p(panelSettings("1", 1));
    p.rig.openPorts(pty.programEnd(), "unused");
    RawEnd panelEnd(pty.panelEnd());

    p.rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    p.rig.loadRow(1, 3, 7, "1-234", 10.0, "1235");
    // Only row 3 is at fault, 10.0 needing four digits of hundredths, yet the good row 1 is held
    // back too: a frame goes out whole or not at all.
    EXPECT_FALSE(p.rig.sender.data_send(plant(1)));
    EXPECT_EQ(p.rig.screen.lastStatus(), u("1 호기 3 번 생산량이 0 ~ 9.99 m3 를 벗어나 판넬로 전송하지 않았습니다."));

    // The next good frame is the first bytes the panel sees.
    p.rig.setRow(1, 3, {{"LUBE", 9.99}});
    ASSERT_TRUE(p.rig.sender.data_send(plant(1)));
    EXPECT_EQ(panelEnd.read(70, PtyRig::pump), frame("12346001234", "00000000000", "12349991235"));
}

TEST(PanelPty, OnePlantOnPortTwo)
{
    PtyPair pty;
    PtyRig p(panelSettings("1", 2));
    // Port 1 gets a device that does not exist; the empty errorTexts at the end shows that opening
    // it was not tried.
    p.rig.openPorts("/dev/mixyard-no-such-port", pty.programEnd());
    ASSERT_FALSE(p.rig.ports.isOpen(1));
    ASSERT_TRUE(p.rig.ports.isOpen(2));
    RawEnd panelEnd(pty.panelEnd());

    p.rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    ASSERT_TRUE(p.rig.sender.data_send(plant(1)));
    EXPECT_EQ(panelEnd.read(70, PtyRig::pump), frame("12346001234"));

    panelEnd.write("B");
    ASSERT_TRUE(waitFor([&] { return !p.rig.received.empty(); }));
    // The 1 is the plant, not the port: with these settings, what arrives on port 2 belongs to
    // plant 1.
    EXPECT_EQ(p.rig.received[0], std::make_pair(1, QByteArray("B")));
    EXPECT_EQ(p.rig.tickets.issued(1), 1);
    EXPECT_TRUE(p.rig.errorTexts().isEmpty());
}

TEST(PanelPty, NOfPlantOneGoesOutOnPortOneWhilePlantTwoIsSelected)
{
    PtyPair pty1;
    PtyPair pty2;
    PtyRig p(panelSettings("2", 0));
    p.rig.openPorts(pty1.programEnd(), pty2.programEnd());
    RawEnd panel1(pty1.panelEnd());
    RawEnd panel2(pty2.panelEnd());
    // Selecting plant 2 exposes a send that follows the operator's selection instead of the plant
    // whose letter came.
    selectPlant(p.rig.state, 2);
    p.rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    p.rig.loadRow(1, 2, 6, "1-180", 3.0, "2040");
    p.rig.loadRow(1, 3, 7, "1-180", 4.0, "3107");
    p.rig.loadRow(2, 1, 8, "2-210", 6.0, "1022");

    panel1.write("N");
    EXPECT_EQ(panel1.read(70, PtyRig::pump), frame("11803002040", "11804003107"));
    EXPECT_EQ(p.rig.state.bp2_sele, 1) << "the operator's selection stays";
    // The frame for plant 1 was written within the handling of its N; nothing went to port 2.
    EXPECT_TRUE(panel2.readNow().isEmpty());
}

TEST(PanelPty, MessageSplitAcrossTwoWritesWithinTheWait)
{
    PtyPair pty;
    PtyRig p(panelSettings("1", 1));
    p.rig.openPorts(pty.programEnd(), "unused");
    RawEnd panelEnd(pty.panelEnd());
    p.rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    p.rig.loadRow(1, 2, 6, "1-180", 3.0, "2040");

    panelEnd.write("N");
    // Waiting until the N is noticed makes the B a second arrival; written at once, the two could
    // be read as one piece.
    ASSERT_TRUE(waitFor([&] { return p.rig.ports.waiting(1); }));
    panelEnd.write("B"); // well inside the half second, even on a loaded machine the wait began just now
    ASSERT_TRUE(waitFor([&] { return !p.rig.received.empty(); }));
    ASSERT_EQ(p.rig.received.size(), 1u);
    EXPECT_EQ(p.rig.received[0].second, "NB");
    EXPECT_EQ(p.rig.tickets.issued(1), 1);
}

TEST(PanelPortErrors, PortThatCannotBeOpenedIsReportedWithItsDevice)
{
    PtyRig p(panelSettings("1", 1));
    p.rig.openPorts("/dev/mixyard-no-such-port", "unused");
    ASSERT_EQ(p.rig.errorTexts().size(), 1);
    EXPECT_TRUE(p.rig.errorTexts()[0].contains("/dev/mixyard-no-such-port")) << p.rig.errorTexts()[0].toStdString();
    EXPECT_FALSE(p.rig.ports.isOpen(1));
    EXPECT_EQ(p.rig.terminated, 0);

    // A frame for the port that did not open: another error; the queue keeps its rows.
    p.rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    EXPECT_FALSE(p.rig.sender.data_send(plant(1)));
    ASSERT_EQ(p.rig.errorTexts().size(), 2);
    EXPECT_TRUE(p.rig.errorTexts()[1].contains("/dev/mixyard-no-such-port"));
    EXPECT_EQ(p.rig.row(1, 1).number("CODE"), 5);
}

TEST(PanelPortErrors, FrameAddressedToAClosedPort)
{
    // With 3 as the second setting neither port is opened, so the closed port shows only at the
    // send, whose error names the device of the first port.
    PanelRig rig(panelSettings("1", 3));
    rig.openPorts("/dev/ttyS0", "/dev/ttyS1");
    EXPECT_TRUE(rig.errorTexts().isEmpty()) << "no port is to be opened";
    rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    EXPECT_FALSE(rig.sender.data_send(plant(1)));
    ASSERT_EQ(rig.errorTexts().size(), 1);
    EXPECT_TRUE(rig.errorTexts()[0].contains("/dev/ttyS0")) << rig.errorTexts()[0].toStdString();
    EXPECT_NE(rig.screen.lastStatus(), u("1호기 자료 전송 성공!"));
}

TEST(PanelPortErrors, PortDisappearingWhileOpenIsClosedAndReported)
{
    auto pty = std::make_unique<PtyPair>();
    PtyRig p(panelSettings("1", 1));
    const QString device = pty->programEnd();
    p.rig.openPorts(device, "unused");
    ASSERT_TRUE(p.rig.ports.isOpen(1));
    p.rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");

    pty->stop(); // the adapter is pulled

    ASSERT_TRUE(waitFor([&] { return !p.rig.ports.isOpen(1); }));
    ASSERT_EQ(p.rig.errorTexts().size(), 1);
    EXPECT_TRUE(p.rig.errorTexts()[0].contains(device)) << p.rig.errorTexts()[0].toStdString();
    // Closed, the port raises no more errors however long the loop runs.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(p.rig.errorTexts().size(), 1);
    // A send on the closed port adds its own error and leaves row 1 in the queue.
    EXPECT_FALSE(p.rig.sender.data_send(plant(1)));
    EXPECT_EQ(p.rig.errorTexts().size(), 2);
    EXPECT_EQ(p.rig.row(1, 1).number("CODE"), 5);
}

} // namespace

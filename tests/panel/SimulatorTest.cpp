/*
 * Tests the simulator's batch arithmetic directly, then runs the simulator program over a pty
 * against the program's own serial link. Both pty tests open the rig's port on one end, start the
 * simulator on the other and wait for its printed text before going on, because the two processes
 * run side by side. Results are read from both: the answers and tickets at the rig, and the rows
 * the simulator prints.
 */
#include "PanelRig.h"
#include "Pty.h"
#include "SimulatorProcess.h"

#include "PanelSimulator.h"

#include <QProcess>

using namespace mixyard;

namespace {

// Joins the answers in order of arrival and drops the plant number, so it suits a rig with one
// plant in use.
QString letters(const std::vector<std::pair<int, QByteArray>>& received)
{
    QString out;
    for (const auto& [plant, text] : received)
        out += QString::fromLatin1(text);
    return out;
}

// The load is in hundredths of a m3 and the batch size in m3, and a part batch counts as a whole
// one: 450 is 4.50, and 4.50 / 2.0 = 2.25 gives 3. A batch size of 0 gives one batch.
TEST(PanelSimulator, BatchesOfALoad)
{
    EXPECT_EQ(panelsim::PanelSimulator::batchesFor(600, 2.0), 3);
    EXPECT_EQ(panelsim::PanelSimulator::batchesFor(450, 2.0), 3);
    EXPECT_EQ(panelsim::PanelSimulator::batchesFor(400, 2.0), 2);
    EXPECT_EQ(panelsim::PanelSimulator::batchesFor(50, 2.0), 1);
    EXPECT_EQ(panelsim::PanelSimulator::batchesFor(600, 0.0), 1);
}

// The link sends the queue to the simulator over a pty; the simulator weighs the loads and
// answers B, E and N by itself; the queue moves up and the second load goes out after the
// first one's N.
TEST(PanelSimulator, TwoLoadsThroughTheLinkAndTheSimulator)
{
    PtyPair pty;
    SystemClock clock;
    PanelRig rig(panelSettings("1", 1), [] { return std::make_unique<panel::QtSerialLink>(); }, &clock);
    rig.openPorts(pty.programEnd(), "unused");
    ASSERT_TRUE(rig.ports.isOpen(1));
    // Declared after the pty, so the process is stopped before the pty is destroyed.
    Simulator sim(pty.panelEnd(), {"--batch-size", "2", "--first-batch", "300", "--next-batch", "800", "--end", "800",
                                   "--next", "800"});
    ASSERT_TRUE(waitFor([&] { return sim.output().contains("panelsim on"); }));

    rig.setRow(1, 1, {{"CODE", 1.0}, {"BCODE", std::string("1-240")}, {"LUBE", 4.0}, {"CNO", std::string("2040")}});
    rig.setRow(1, 2, {{"CODE", 1.0}, {"BCODE", std::string("1-240")}, {"LUBE", 1.5}, {"CNO", std::string("1035")}});
    rig.queue.confirmKey(plant(1), 1, Qt::Key_1);
    rig.queue.confirmKey(plant(1), 2, Qt::Key_1);

    // Load 1: two batches, then E and N; the simulator sees the new first row.
    ASSERT_TRUE(waitFor([&] { return sim.output().contains("load of truck 1035"); }, 60000))
        << sim.output().toStdString();
    // Both conditions are needed: the letters already end in N after the first load, and the
    // ticket count does not show that the second N has come.
    ASSERT_TRUE(waitFor([&] { return rig.tickets.issued(1) == 2 && letters(rig.received).endsWith("N"); }, 60000))
        << letters(rig.received).toStdString() << "\n" << sim.output().toStdString();

    // 4.0 m3 in batches of 2 gives B, B, E, N; 1.5 m3 gives B, E, N.
    EXPECT_EQ(letters(rig.received), "BBENBEN");
    EXPECT_EQ(rig.row(1, 1).number("CODE"), 0) << "both loads have left the queue";
    EXPECT_EQ(rig.state.batch_count1, 0);
    const QString out = sim.output();
    EXPECT_TRUE(out.contains("| row 1: mix 1-240, 4.00 m3, truck 2040 | row 2: mix 1-240, 1.50 m3, truck 1035 | row 3: empty"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("| row 1: mix 1-240, 1.50 m3, truck 1035 | row 2: empty | row 3: empty")) << out.toStdString();
    EXPECT_TRUE(out.contains("load of truck 2040: 2 batch(es)"));
    EXPECT_TRUE(out.contains("load of truck 1035: 1 batch(es)"));
    EXPECT_TRUE(rig.errorTexts().isEmpty()) << rig.errorTexts().join("\n").toStdString();
}

TEST(PanelSimulator, AnswersTheKeysTypedAtIt)
{
    PtyPair pty;
    SystemClock clock;
    PanelRig rig(panelSettings("1", 1), [] { return std::make_unique<panel::QtSerialLink>(); }, &clock);
    rig.openPorts(pty.programEnd(), "unused");
    Simulator sim(pty.panelEnd(), {"--manual"});
    ASSERT_TRUE(waitFor([&] { return sim.output().contains("manual"); }));
    rig.loadRow(1, 1, 5, "1-234", 6.0, "1234");
    ASSERT_TRUE(rig.sender.data_send(plant(1)));
    ASSERT_TRUE(waitFor([&] { return sim.output().contains("truck 1234 |"); })) << sim.output().toStdString();
    EXPECT_FALSE(sim.output().contains("load of")) << "manual: no answer of its own";

    // One typed b is one batch: it brings the ticket and a batch count of 1.
    sim.type("b\n");
    ASSERT_TRUE(waitFor([&] { return rig.tickets.issued(1) == 1; })) << sim.output().toStdString();
    EXPECT_EQ(rig.state.batch_count1, 1);
}

} // namespace

// The whole road of two loads: the program as it starts on the demo's day (config.chu, ports.chu,
// the serial port through QSerialPort) with the panel simulator on a pty, driven through the
// shipping screen.

#include "../panel/Pty.h"
#include "../panel/SimulatorProcess.h"
#include "program/Clock.h"
#include "program/MessageService.h"
#include "Program.h"
#include "TestApplication.h"
#include "day/Plant.h"
#include "shipping/QueueView.h"
#include "shipping/ScheduleGrid.h"
#include "shipping/ShippingQueues.h"
#include "shipping/ShippingWindow.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QDate>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using namespace mixyard;
using Q = QueueView::Column;

// Rows are counted from 1 as in the queue, so row 1 is model row 0. The text is stored by leaving
// the editor with Tab. A missing editor throws instead of asserting, because the caller is a timer
// callback whose catch block keeps the message and then still ends the program's run.
void typeInto(QTableView* view, int row, int column, const QString& text)
{
    view->setFocus(Qt::MouseFocusReason);
    const QModelIndex index = view->model()->index(row - 1, column);
    view->setCurrentIndex(index);
    view->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    if (!editor)
        throw std::runtime_error("no editor");
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
}

TEST(QueueEndToEnd, TwoLoadsConfirmedTheSimulatorsLettersMoveTheQueueAndSendTheSecondLoad)
{
    testApplication();
    PtyPair pty;
    TempDir dir;
    // The folder is installed first: config.chu is opened below for reading and writing, a mode
    // that does not create a missing file.
    tables::installWorkingFolder(dir.path(), {.demo = true});
    {
        // Plant 1's panel on port 1, which ports.chu puts on the pty.
        std::fstream config(dir.path() / "config.chu", std::ios::in | std::ios::out | std::ios::binary);
        // One byte at offset 8 is overwritten in place; the open mode has no truncation, so the
        // rest of the file stays as installed.
        config.seekp(8);
        config.put('1');
        // Opening with a plain ofstream empties ports.chu, so port 1 on the pty is its single
        // entry.
        std::ofstream ports(dir.path() / "ports.chu");
        ports << "1=" << pty.programEnd().toStdString() << "\n";
    }
    // The demo's day: its order 1 is 60 m3 of mix 1-240.
    const QDate today = QDate::currentDate();
    // The day is laid for today's date because the program below gets the system clock, not a
    // settable one.
    tables::layDemoDay(dir.path(), std::chrono::year_month_day{std::chrono::year(today.year()),
                                                               std::chrono::month(today.month()),
                                                               std::chrono::day(today.day())});
    Simulator sim(pty.panelEnd(), {"--batch-size", "6", "--first-batch", "300", "--next-batch", "300", "--end", "300",
                                   "--next", "600"});
    // The simulator must have reported itself before the program starts, so that it is there when
    // the first frame is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.output().contains("panelsim on"); }, 20000));

    ScriptedMessages messages(MessageService::Button::No);
    SystemClock clock;
    Program program(ProgramOptions{dir.path()}, messages, clock);

    bool driven = false;
    QString failure;
    int issued = 0;
    QString row1Truck;
    double row1Code = -1;
    // run() blocks in the event loop, so the driving is queued beforehand and starts when that
    // loop does. The waits inside it keep processing events, and the locals captured by reference
    // outlive run().
    QTimer::singleShot(0, [&] {
        try {
            if (!QTest::qWaitFor([&] { return program.window() && program.window()->queueModel(1); }, 60000))
                throw std::runtime_error("the day did not open");
            ShippingWindow& w = *program.window();

            // The tickets are issued, not printed: this machine has no default printer.
            for (auto* option : w.findChild<QWidget*>(QStringLiteral("Optiongroup3"))->findChildren<QRadioButton*>())
                if (option->text() == QStringLiteral("인쇄안함"))
                    QTest::mouseClick(option, Qt::LeftButton);
            auto* grid3 = w.findChild<QTableView*>(QStringLiteral("Grid3"));
            auto* grid1 = w.findChild<QTableView*>(QStringLiteral("Grid1"));
            // Both passes take the first schedule row, order 1. Row 1 is still occupied in the
            // second pass, so the order lands in row 2; trucks 1021 and 1022 tell the loads apart
            // afterwards.
            for (int load = 1; load <= 2; ++load) {
                grid3->setFocus();
                grid3->setCurrentIndex(grid3->model()->index(0, 0));
                QTest::keyClick(grid3, Qt::Key_Return);
                typeInto(grid1, load, Q::Truck, load == 1 ? QStringLiteral("1021") : QStringLiteral("1022"));
            }
            for (int load = 1; load <= 2; ++load) {
                grid1->setFocus();
                grid1->setCurrentIndex(grid1->model()->index(load - 1, Q::Confirm));
                QTest::keyClick(grid1, Qt::Key_1);
            }
            // This frame can come about only after the first load has left: truck 1022 is in row 1
            // and nothing follows it. Waiting for it therefore covers both the shift and the
            // resend.
            const QString secondFrame = QStringLiteral("| row 1: mix 1-240, 6.00 m3, truck 1022 | row 2: empty | row 3: empty");
            if (!QTest::qWaitFor([&] { return sim.output().contains(secondFrame); }, 60000))
                throw std::runtime_error("the second load's frame did not arrive:\n" + sim.output().toStdString());
            // The tickets are counted in the file itself, through a table opened on the path the
            // program state names, while the program is still running.
            issued = static_cast<int>(
                dbf::Table::open(std::filesystem::path(program.state().lcsjfname.toStdString())).refreshCount());
            const dbf::Record row1 = w.queues().queue().row(plant(1), 1);
            row1Truck = QString::fromStdString(row1.text("CNO"));
            row1Code = row1.number("CODE");
            // Set last, so an exception anywhere above leaves it false and the assertion after
            // run() prints the failure text.
            driven = true;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The run is ended after success and failure alike, otherwise run() would keep the test
        // waiting.
        if (program.window())
            program.window()->endRun();
        else
            QCoreApplication::exit(1);
    });
    EXPECT_EQ(program.run(), 0);
    ASSERT_TRUE(driven) << failure.toStdString();

    const QString out = sim.output();
    EXPECT_TRUE(out.contains("| row 1: mix 1-240, 6.00 m3, truck 1021 | row 2: mix 1-240, 6.00 m3, truck 1022 | row 3: empty"))
        << out.toStdString();
    // A lower bound, since the simulator goes on while the test reads and may already have caused
    // the second load's ticket.
    EXPECT_GE(issued, 1) << "the first B issued the first load's ticket";
    EXPECT_EQ(row1Truck, "1022") << "N moved the second load up";
    EXPECT_EQ(row1Code, 1.0);
    for (const auto& box : messages.shown())
        ADD_FAILURE() << "a box was shown: " << box.text.toStdString();
}

} // namespace

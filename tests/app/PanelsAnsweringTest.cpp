// The desk linked to both panels: the program as it starts (config.chu, ports.chu, the serial
// ports through QSerialPort) with a panel simulator on each of two ptys, both batching load after
// load, while the operator works in the schedule. Every key is typed into whatever has the focus,
// as the operator's keyboard would, each one after a panel message has been handled.

#include "../panel/Pty.h"
#include "../panel/SimulatorProcess.h"
#include "program/Clock.h"
#include "program/MessageService.h"
#include "Program.h"
#include "TestApplication.h"
#include "TwoPlantFolder.h"
#include "day/LoadingQueue.h"
#include "day/Plant.h"
#include "day/BatchSender.h"
#include "shipping/ScheduleGrid.h"
#include "shipping/ShippingQueues.h"
#include "shipping/ShippingWindow.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using namespace mixyard;

constexpr int scheduleNo = ScheduleGrid::No;

// The status texts shown so far, to wait for the next panel message.
struct StatusLog {
    // Filled by the textChanged connection made in the test, in the order the texts were shown.
    QStringList texts;
    // Index of the first text not yet looked at. It only moves forward, so one text can satisfy at
    // most one wait.
    int seen = 0;

    // Waits for a new status text that holds `part` (and begins with `prefix`).
    bool next(const QString& part, const QString& prefix = {})
    {
        // qWaitFor keeps the event loop turning between its checks, and that is when the panel
        // messages are handled and new texts arrive. Texts that do not match are passed over for
        // good. After 20 seconds without a match the result is false.
        return QTest::qWaitFor(
            [&] {
                for (; seen < texts.size(); ++seen)
                    if (texts[seen].contains(part) && texts[seen].startsWith(prefix)) {
                        // The return skips the loop's own increment, so the match is stepped over
                        // here: found at index 4, the next wait starts at 5. Without this the same
                        // text would answer twice.
                        ++seen;
                        return true;
                    }
                return false;
            },
            20000);
    }
};

// The rows of a plant's queue that hold order `code`.
int rowsOf(ShippingWindow& w, int plantNumber, int code)
{
    // Queue rows are numbered from 1, and CODE comes back as a floating-point number, hence the
    // rounding before the comparison.
    int rows = 0;
    for (int r = 1; r <= LoadingQueue::rows; ++r)
        if (std::lround(w.queues().queue().row(plant(plantNumber), r).number("CODE")) == code)
            ++rows;
    return rows;
}

// Throws when no widget has the focus, because a key that went nowhere would make the later queue
// counts meaningless. The catch in the timer's function turns this into a failure.
void typeKey(int key)
{
    // Asked anew for each key, since the key before it or a panel message may have moved the
    // focus. A remembered widget would hide exactly that.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        throw std::runtime_error("nothing has the focus");
    QTest::keyClick(focus, static_cast<Qt::Key>(key));
}

TEST(PanelsAnswering, KeysTypedBetweenPanelMessagesActOnWhatTheOperatorChose)
{
    testApplication();
    // Declared ahead of the simulators and the program, so the ptys are destroyed after both of
    // them.
    PtyPair pty1;
    PtyPair pty2;
    TempDir dir;
    layTwoPlantFolder(dir.path(), pty1.programEnd().toStdString(), pty2.programEnd().toStdString());
    const QStringList quick{"--batch-size", "6", "--first-batch", "120", "--next-batch", "120", "--end", "120",
                            "--next", "200"};
    Simulator sim1(pty1.panelEnd(), quick);
    Simulator sim2(pty2.panelEnd(), quick);
    // Both simulators must have reported themselves before the program starts, so that a slow
    // process start is not mistaken for a silent panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim1.output().contains("panelsim on") && sim2.output().contains("panelsim on"); },
                                20000));

    ScriptedMessages messages(MessageService::Button::No);
    SystemClock clock;
    Program program(ProgramOptions{dir.path()}, messages, clock);

    // Collected while the event loop runs and reported once run() has returned.
    QStringList failures;
    // Set only at the end of the script, so a run that stops early with exit code 0 still fails.
    bool driven = false;
    // Queued before run() is called, because run() does not return until the program ends. The
    // whole operator script runs inside this one call and lets the program work through the nested
    // loops of qWaitFor.
    QTimer::singleShot(0, [&] {
        try {
            if (!QTest::qWaitFor([&] { return program.window() && program.window()->queueModel(2); }, 60000))
                throw std::runtime_error("the day did not open");
            ShippingWindow& w = *program.window();
            StatusLog status;
            auto* text8 = w.findChild<QLineEdit*>(QStringLiteral("text8"));
            QObject::connect(text8, &QLineEdit::textChanged, [&](const QString& t) { status.texts.push_back(t); });

            // Orders 1 to 4 of 300 m3 each.
            tables::WorkArea& orders = w.schedule()->schedule().orders();
            for (int code = 1; code <= 4; ++code) {
                // Order 1 takes over record 1 and the others are appended, which keeps the orders
                // in code order: the order with code n is n - 1 rows below the first.
                dbf::Record order = code == 1 ? orders.table().read(1) : orders.table().blank();
                order.setNumber("CODE", code);
                order.setText("SAHO", "대한건설(주)");
                order.setNumber("YE", 300);
                order.setNumber("JAN", 300);
                order.setText("BCODE", "1-240");
                if (code == 1)
                    orders.write(order);
                else
                    orders.table().append(order);
            }
            // The records were changed in the table underneath the grid, so the grid has to read
            // them again before the arrow keys walk over them.
            w.schedule()->reload();
            // The button is found by its caption, which says not to print.
            for (auto* option : w.findChild<QWidget*>(QStringLiteral("Optiongroup3"))->findChildren<QRadioButton*>())
                if (option->text() == QStringLiteral("인쇄안함"))
                    QTest::mouseClick(option, Qt::LeftButton);

            // Both panels busy: three confirmed loads waiting at each plant.
            for (int p = 1; p <= 2; ++p) {
                tables::WorkArea& queue = w.queues().queue().queue(plant(p));
                for (int r = 1; r <= 3; ++r) {
                    dbf::Record row = queue.table().read(static_cast<std::uint32_t>(r));
                    // Order 4 is never chosen by the script, which enters only orders 1 to 3, so
                    // these waiting loads do not disturb the counts of rowsOf.
                    row.setNumber("CODE", 4);
                    row.setText("BCODE", "1-240");
                    row.setNumber("LUBE", 6);
                    row.setText("CNO", "1021");
                    row.setText("BNO", p == 1 ? "1" : "2");
                    row.setNumber("CHK", p);
                    queue.write(row);
                }
                // Called once all three rows of the plant are stored.
                w.queues().sender().data_send(plant(p));
            }

            auto* grid3 = w.findChild<QTableView*>(QStringLiteral("Grid3"));
            // The four rounds are order 1 to plant 2, order 2 to plant 1, order 3 to plant 2 and
            // order 1 to plant 1.
            for (int load = 0; load < 4; ++load) {
                const int p = load % 2 == 0 ? 2 : 1;
                const int down = load % 3; // orders 1, 2, 3, 1
                // The operator goes to order 1's number and moves down with the arrow keys, a
                // panel message between any two keys.
                grid3->setFocus(Qt::MouseFocusReason);
                grid3->setCurrentIndex(grid3->model()->index(0, scheduleNo));
                if (!status.next(QStringLiteral("배치 계량중")))
                    throw std::runtime_error("no batch reported");
                for (int d = 0; d < down; ++d) {
                    typeKey(Qt::Key_Down);
                    if (!status.next(QStringLiteral("호기")))
                        throw std::runtime_error("the panels fell silent");
                }
                // F11 chooses plant 1 and F12 plant 2. The key goes to the focused widget, like
                // the arrows before it.
                typeKey(p == 1 ? Qt::Key_F11 : Qt::Key_F12);
                // The plant has room again.
                if (!status.next(QStringLiteral("다음차 생산가능"), QString::number(p)))
                    throw std::runtime_error("no next truck reported");
                const int code = down + 1;
                // Counted after the last wait, right before Return, because rows may leave the
                // queues while panel messages are handled. The check is therefore for one row more
                // than now, not for a fixed number.
                const int before = rowsOf(w, p, code);
                const int otherBefore = rowsOf(w, 3 - p, code);
                typeKey(Qt::Key_Return);
                if (rowsOf(w, p, code) != before + 1) {
                    // Order codes of both queues, plant 1's rows first, so that a failure shows
                    // where the load went instead.
                    QString rows;
                    for (int q = 1; q <= 2; ++q)
                        for (int r = 1; r <= LoadingQueue::rows; ++r)
                            rows += QString::number(w.queues().queue().row(plant(q), r).number("CODE")) + QLatin1Char(' ');
                    failures.push_back(QStringLiteral("load %1: order %2 is not in plant %3's queue; status \"%4\"; schedule row %5; queues %6")
                                           .arg(load)
                                           .arg(code)
                                           .arg(p)
                                           .arg(text8->text())
                                           .arg(grid3->currentIndex().row())
                                           .arg(rows));
                }
                // 3 - p is the other plant: 1 gives 2 and 2 gives 1.
                if (rowsOf(w, 3 - p, code) != otherBefore)
                    failures.push_back(QStringLiteral("load %1: order %2 went to the other plant").arg(load).arg(code));
            }
            driven = true;
        } catch (const std::exception& e) {
            // Caught here because an exception must not travel through Qt's event loop.
            failures.push_back(QString::fromUtf8(e.what()));
        }
        // Needed after success and failure alike, or run() would not return. Without a window the
        // exit code 1 fails the check below.
        if (program.window())
            program.window()->endRun();
        else
            QCoreApplication::exit(1);
    });
    EXPECT_EQ(program.run(), 0);
    EXPECT_TRUE(driven);
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    for (const auto& box : messages.shown())
        ADD_FAILURE() << "a box was shown: " << box.text.toStdString();
}

} // namespace

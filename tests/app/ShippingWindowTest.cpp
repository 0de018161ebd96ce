// The shipping window's frame: its size and name, and the opening of the day through the error
// handler, on a working folder laid out by the installer.

#include "ProgramScreens.h"
#include "shipping/ShippingWindow.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "QtPrinting.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace mixyard;
using Button = MessageService::Button;

namespace {

namespace fs = std::filesystem;

// Runs the shipping window's opening of the day against a real working folder and checks what it
// announces, what it leaves in the shared program state and which table areas end up open. The
// fixture wires window, screens, error handler and workspace together, with a settable clock and
// scripted message answers in place of the real ones. Each test prepares the folder or state
// first, then calls load(), then reads the recorded signals, messages and exit codes.
class ShippingWindowOpening : public ::testing::Test {
protected:
    // Members are built before this body runs, so workspace and window exist before the tables are
    // installed; the files need only be there by load().
    ShippingWindowOpening()
    {
        tables::installWorkingFolder(dir.path(), tables::InstallOptions{});
    }

    // Removes a table file of the installation (and its memo and production index).
    [[nodiscard]] ::testing::AssertionResult removeTable(const std::string& folder, const std::string& name)
    {
        bool removed = false;
        for (const auto& entry : fs::directory_iterator(dir / folder))
            if (entry.path().stem().string() == name)
                removed |= fs::remove(entry.path());
        // A misspelt name fails here instead of letting the test run on a complete installation.
        if (!removed)
            return ::testing::AssertionFailure() << folder << "/" << name << " is not installed";
        return ::testing::AssertionSuccess();
    }

    // Runs the opening; returns the names of the steps as the window announced them, and the
    // window's caption while each one ran.
    std::vector<QString> load()
    {
        std::vector<QString> names;
        // The caption is read inside the signal because later steps may change it. Call load()
        // once per test: the connections outlive the call, but the captured names does not.
        QObject::connect(&window, &ShippingWindow::stepStarted, [&](const QString& name) {
            names.push_back(name);
            captions.push_back(window.windowTitle());
        });
        QObject::connect(&window, &ShippingWindow::dayOpened, [&] { ++opened; });
        window.load();
        return names;
    }

    std::vector<tables::OpeningStep> expectedSteps()
    {
        // A second workspace keeps the one under test untouched. Only names and captions of the
        // result are used, as other and files end with this call.
        tables::Workspace other(dir.path());
        tables::DayFiles files;
        return tables::dayOpeningSteps(other, dir.path(), toYearMonthDay(day), files);
    }

    // Members are built in declaration order and Qt needs the application before any widget, so
    // keep the window below everything it is handed.
    GuardedApplication& app = testApplication(); // before the window
    TempDir dir;
    const QDate day{2024, 6, 11};
    SettableClock clock{QDateTime(day, QTime(23, 59, 30))};
    ScriptedMessages messages{Button::Yes};
    std::vector<int> terminated;
    // Recording the code instead of exiting lets the test go on after a termination.
    ErrorHandler handler{messages, [this](int code) { terminated.push_back(code); }};
    ProgramState state;
    tables::Workspace workspace{dir.path()};
    ProgramScreens screens{state, workspace, handler, messages, clock};
    ShippingWindow window{state, workspace, handler, messages, clock, screens};
    int opened = 0;
    std::vector<QString> captions;
};

TEST_F(ShippingWindowOpening, IsTheFixedMixyardWindowAndOpensTheDayOfItsClock)
{
    EXPECT_EQ(window.objectName(), "mixyard");
    EXPECT_EQ(window.minimumSize(), QSize(1020, 768));
    EXPECT_EQ(window.maximumSize(), QSize(1020, 768));
    EXPECT_TRUE(window.menuBar()->isHidden());

    // Each value is the opposite of, or differs from, the one expected after the opening, so a
    // field left unwritten shows up: batch_count1 must go from 3 to 0.
    state.bp1_sele = 0;
    state.bp2_sele = 1;
    state.송장인쇄 = 0;
    state.batch_count1 = 3;
    const std::vector<QString> names = load();

    EXPECT_TRUE(messages.shown().empty()) << messages.last().text.toStdString();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window.windowTitle(), "레미콘 출하관리 시스템");
    const std::vector<tables::OpeningStep> steps = expectedSteps();
    // Stops on a mismatch, since the loop indexes names and captions by step.
    ASSERT_EQ(names.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(names[i], QString::fromStdString(steps[i].name));
        // A step without a caption has no title of its own to compare.
        if (!steps[i].caption.empty()) {
            EXPECT_EQ(captions[i], QString::fromStdString(steps[i].caption)) << steps[i].name;
        }
    }
    // Pins one literal caption, as the loop would also pass if the step list had none.
    EXPECT_NE(std::find(captions.begin(), captions.end(), QStringLiteral("1호기입력 초기화 작업중")), captions.end());
    EXPECT_EQ(window.statusText(), "메세지");

    EXPECT_EQ(state.bp1_sele, 1);
    EXPECT_EQ(state.bp2_sele, 0);
    EXPECT_EQ(state.송장인쇄, 1);
    EXPECT_EQ(state.batch_count1, 0);

    const tables::DayFiles files = tables::DayFiles::forDate(dir.path(), toYearMonthDay(day));
    EXPECT_EQ(state.lcyjfname.toStdString(), files.schedule.string());
    EXPECT_EQ(state.lcsjfname.toStdString(), files.tickets.string());
    EXPECT_TRUE(fs::exists(files.schedule));
    EXPECT_TRUE(fs::exists(files.tickets));
    // Areas 3, 13, 15 and 16 are not checked here.
    for (int area : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 17, 18})
        EXPECT_TRUE(workspace.isOpen(area)) << "area " << area;
}

TEST_F(ShippingWindowOpening, AMissingTableGivesTheErrorBoxAndYesOpensTheRest)
{
    ASSERT_TRUE(removeTable("MADBF", "CH_IP2"));
    load();

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, "에러 발생");
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("CH_IP2"))) << messages.last().text.toStdString();
    EXPECT_TRUE(terminated.empty());
    EXPECT_EQ(opened, 1);
    // Only the area of the removed table stays closed; later ones still open.
    EXPECT_FALSE(workspace.isOpen(2));
    for (int area : {1, 4, 10, 18})
        EXPECT_TRUE(workspace.isOpen(area)) << "area " << area;
}

TEST_F(ShippingWindowOpening, NoInTheErrorBoxEndsTheOpeningAtOnce)
{
    ASSERT_TRUE(removeTable("MADBF", "CH_IP2"));
    // Replaces the fixture's Yes for the error box.
    messages.setNextAnswer(Button::No);
    load();

    EXPECT_EQ(terminated, std::vector<int>{ErrorHandler::terminateExitCode});
    EXPECT_EQ(opened, 0);
    // Area 1 was opened before the failure and stays open, while 10 and 18 are never reached.
    EXPECT_TRUE(workspace.isOpen(1));
    EXPECT_FALSE(workspace.isOpen(10));
    EXPECT_FALSE(workspace.isOpen(18));
}

} // namespace

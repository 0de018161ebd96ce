// Two desks on one working folder: config.chu names the plants' ports for every desk, and each
// desk's own ports.chu (outside the folder) says which of them it has. The office desk has none.

#include "program/Clock.h"
#include "program/MessageService.h"
#include "program/PortNames.h"
#include "Program.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "TwoPlantFolder.h"
#include "panel/PanelTexts.h"
#include "day/BatchSender.h"
#include "day/LoadingQueue.h"
#include "day/Plant.h"
#include "shipping/ShippingQueues.h"
#include "shipping/ShippingWindow.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace mixyard;

// The user's configuration folder of this test, a temporary one.
class DeskConfig {
public:
    DeskConfig() : wasSet_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), before_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.path().string()));
        std::filesystem::create_directories(dir_ / "mixyard");
    }
    ~DeskConfig()
    {
        if (wasSet_)
            qputenv("XDG_CONFIG_HOME", before_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    void write(const char* lines) { std::ofstream(dir_ / "mixyard" / PortNames::fileName) << lines; }

private:
    TempDir dir_;
    bool wasSet_;
    QByteArray before_;
};

struct DeskCase {
    const char* name;
    const char* deskFile; // nullptr: the desk has none
    bool errorBoxes;
};

class DeskPorts : public ::testing::TestWithParam<DeskCase> {};

// The folder's ports.chu names devices that this machine lacks, as the plant desk's adapters are
// missing on the office desk.
TEST_P(DeskPorts, TheOfficeDeskStartsWithoutErrorBoxes)
{
    const DeskCase& c = GetParam();
    testApplication();
    DeskConfig desk;
    if (c.deskFile)
        desk.write(c.deskFile);
    TempDir dir;
    layTwoPlantFolder(dir.path(), "/nonexistent/plant-desk-adapter-1", "/nonexistent/plant-desk-adapter-2");
    ScriptedMessages messages(MessageService::Button::Yes);
    SystemClock clock;
    Program program(ProgramOptions{dir.path()}, messages, clock);
    QString status;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitFor([&] { return program.window() && program.window()->queueModel(2); }, 60000)) {
            opened = true;
            ShippingWindow& w = *program.window();
            // A confirmed load at plant 1: this desk sends nothing and says so.
            tables::WorkArea& queue = w.queues().queue().queue(plant(1));
            dbf::Record row = queue.table().read(1);
            row.setNumber("CODE", 1);
            row.setText("BCODE", "1-240");
            row.setNumber("LUBE", 6);
            row.setText("CNO", "1021");
            queue.write(row);
            w.queues().sender().data_send(plant(1));
            status = w.findChild<QLineEdit*>(QStringLiteral("text8"))->text();
        }
        if (program.window())
            program.window()->endRun();
        else
            QCoreApplication::exit(1);
    });
    EXPECT_EQ(program.run(), 0);
    ASSERT_TRUE(opened);
    if (c.errorBoxes) {
        EXPECT_FALSE(messages.shown().empty()) << "the missing devices are reported";
        return;
    }
    for (const auto& box : messages.shown())
        ADD_FAILURE() << "a box was shown: " << box.text.toStdString();
    EXPECT_EQ(status, QStringLiteral("1") + QString::fromUtf8(texts::panel::notAtThisDesk));
}

INSTANTIATE_TEST_SUITE_P(Desks, DeskPorts,
                         testing::Values(DeskCase{"NoPortsHere", "# the office desk\n1=-\n2=-\n", false},
                                         DeskCase{"WithoutADeskFile", nullptr, true}),
                         [](const auto& info) { return info.param.name; });

} // namespace

// The reload as the shipping screen runs it: the question, a refused copy, a table another
// workstation holds, and the end of the program; and the office's folder commands as processes.

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "QtPrinting.h"
#include "program/ReloadCommand.h"
#include "TableHolder.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace mixyard;
using Button = MessageService::Button;
namespace fs = std::filesystem;
namespace catalog = tables::catalog;

// Runs the reload in two ways: inside the test through ReloadCommand::run() with scripted answers,
// and as the mixyard program started with folder commands. New tables are laid in MADBF/IMSI, the
// command runs, and the bytes of the live tables are compared with a copy read beforehand. A
// TableHolder plays the other workstation whose open table prevents the exclusive access a
// replacement needs. The process tests also check exit codes and the split between standard output
// and standard error.
std::string readAll(const fs::path& p)
{
    // Binary mode keeps the bytes as they are on disk, so two results are equal only when the
    // contents are.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Lays a one-customer GER.DBF in the import folder. The caller chooses the fields, which is how a
// test makes either a good copy or one with the wrong structure.
void putCustomers(const fs::path& dir, const std::vector<dbf::FieldDef>& fields, const char* name)
{
    const auto p = dir / "MADBF" / "IMSI" / "GER.DBF";
    dbf::Table::create(p, fields);
    dbf::Table t = dbf::Table::open(p);
    dbf::Record r = t.blank();
    r.setText("GCODE", "500001");
    // A copy built without GERAE has no place for the name; find() gives a negative index then and
    // the name is skipped.
    if (t.schema().find("GERAE") >= 0)
        r.setText("GERAE", name);
    t.append(r);
}

// Members are built in the order they are declared: ws needs the path of dir, and errors needs
// messages, so those come first.
class ReloadCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        // The tables have to exist in the folder before openDay() can open them.
        tables::installWorkingFolder(dir.path(), {.demo = true});
        openDay();
    }

    // Opens the day's tables as the program does at its start. It is separate from SetUp() because
    // one test closes everything and opens it again.
    void openDay()
    {
        tables::DayFiles files;
        // The steps run in order, and the file names are taken from files only after the last one.
        for (auto& step : tables::dayOpeningSteps(ws, dir.path(), toYearMonthDay(clock.today()), files))
            step.run();
        state.lcyjfname = QString::fromStdString(files.schedule.string());
        state.lcsjfname = QString::fromStdString(files.tickets.string());
    }

    // released records whether the reload called its last argument, which tells a reload that ends
    // the program from one that leaves it running.
    bool run() { return ReloadCommand::run(ws, state, messages, errors, clock, [this] { released = true; }); }

    TempDir dir;
    SettableClock clock{QDateTime(QDate(2026, 12, 22), QTime(10, 15, 0))};
    tables::Workspace ws{dir.path()};
    ProgramState state;
    // Yes is the standing answer, so a test that declines has to script its No.
    ScriptedMessages messages{Button::Yes};
    std::vector<int> terminated;
    // The exit code is recorded instead of ending the test process.
    ErrorHandler errors{messages, [this](int code) { terminated.push_back(code); }};
    bool released = false;
};

TEST_F(ReloadCommandTest, AnsweringNoChangesNothingAndKeepsTheProgramRunning)
{
    // A good copy is waiting, so unchanged customers can only come from the answer No.
    putCustomers(dir.path(), catalog::GER.fields, "새 거래처");
    const std::string customers = readAll(catalog::GER.path(dir.path()));
    messages.setNextAnswer(Button::No);
    EXPECT_FALSE(run());
    ASSERT_EQ(messages.shown().size(), 1u);
    const auto& box = messages.last();
    EXPECT_EQ(box.title.toStdString(), "자료 읽기");
    EXPECT_EQ(box.text.toStdString(), "자료를 읽어올까요.\n주의 꼭 확인 하세요.");
    EXPECT_EQ(box.icon, MessageService::Icon::Critical);
    EXPECT_EQ(box.defaultButton, Button::Yes);
    EXPECT_EQ(readAll(catalog::GER.path(dir.path())), customers);
    EXPECT_TRUE(ws.isOpen(tables::area::IM_GER));
    EXPECT_FALSE(released);
    // Declining comes before the backup too: not even its folder is made.
    EXPECT_FALSE(fs::exists(dir / "BACKUP"));
}

TEST_F(ReloadCommandTest, AFaultyCopyIsNamedAndNothingChanges)
{
    // GERAE is 30 characters wide here where the catalog asks for 40, and the message must name
    // both widths.
    putCustomers(dir.path(), {{"GCODE", dbf::FieldType::Character, 6, 0}, {"GERAE", dbf::FieldType::Character, 30, 0}},
                 "새 거래처");
    const std::string customers = readAll(catalog::GER.path(dir.path()));
    EXPECT_FALSE(run());
    // The question is the first message and the refusal the second.
    ASSERT_EQ(messages.shown().size(), 2u);
    const std::string text = messages.last().text.toStdString();
    // rfind() from position 0 matches only at the start, so this tests the beginning of the text.
    EXPECT_EQ(text.rfind("옮겨 올 자료에 이상이 있어 아무것도 바꾸지 않았습니다.\nMADBF/IMSI/GER.DBF: ", 0), 0u) << text;
    EXPECT_NE(text.find("GERAE 필드가 C(40)이어야 하는데 C(30)입니다"), std::string::npos) << text;
    EXPECT_EQ(readAll(catalog::GER.path(dir.path())), customers);
    EXPECT_TRUE(ws.isOpen(tables::area::IM_GER));
    EXPECT_FALSE(released);
}

// Another workstation holds the customers: the reload names them and replaces nothing, not even
// the tables it could have taken; the program ends with every table closed.
TEST_F(ReloadCommandTest, ATableHeldElsewhereIsNamedAndNothingIsReplaced)
{
    putCustomers(dir.path(), catalog::GER.fields, "새 거래처");
    const auto sites = dir / "MADBF" / "IMSI" / "HYUN.DBF";
    // The sites have a good copy and nobody holds them, so they could be replaced if the reload
    // went table by table.
    dbf::Table::create(sites, catalog::HYUN.fields);
    {
        dbf::Table t = dbf::Table::open(sites);
        dbf::Record r = t.blank();
        r.setText("HYUNJANG", "새 현장");
        t.append(r);
    }
    const std::string customers = readAll(catalog::GER.path(dir.path()));
    const std::string oldSites = readAll(catalog::HYUN.path(dir.path()));
    // The holder is forked with no table open here: a child keeps the locks of the files it inherits.
    ws.closeAll();
    // Shared access is enough to block the reload, and it still lets openDay() open the same table
    // below.
    TableHolder holder(catalog::GER.path(dir.path()), dbf::Access::Shared);
    ASSERT_TRUE(holder.holding());
    openDay();

    // True although nothing was replaced: unlike the two refusals above, this one comes after the
    // tables were given up, so the program has to end.
    EXPECT_TRUE(run());
    EXPECT_TRUE(released);
    ASSERT_EQ(messages.shown().size(), 2u);
    const std::string text = messages.last().text.toStdString();
    EXPECT_EQ(text, "바꿀 테이블을 모두 단독으로 열 수 없어 아무것도 바꾸지 않았습니다.\n"
                    "MADBF/GER.DBF: 다른 프로그램이 열어 두고 있어 단독으로 열 수 없습니다");
    // The end goes through the release callback and not through the error handler.
    EXPECT_TRUE(terminated.empty());
    EXPECT_EQ(readAll(catalog::GER.path(dir.path())), customers);
    EXPECT_EQ(readAll(catalog::HYUN.path(dir.path())), oldSites);
    EXPECT_FALSE(ws.isOpen(tables::area::IM_HYUN));
    EXPECT_FALSE(ws.isOpen(tables::area::CHUL_SONG));
    EXPECT_FALSE(fs::exists(dir / "BACKUP"));
}

// --- the folder commands as processes -------------------------------------------------------

struct Ran {
    // Stays outside the exit codes 0, 1 and 2 that the commands give.
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the built program to its end and collects its output. A crash or a kill gives -1, because
// exitCode() means something only after a normal exit.
Ran mixyard(const QStringList& arguments)
{
    QProcess p;
    p.start(QString::fromStdString((fs::path(MIXYARD_TEST_BIN) / "mixyard").string()), arguments);
    // Also false when the program could not be started, so a missing binary fails here as well.
    if (!p.waitForFinished(120'000)) {
        p.kill();
        // Waits for the killed process to be gone before its output is read and the QProcess is
        // destroyed.
        p.waitForFinished();
        ADD_FAILURE() << "mixyard did not end";
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Only installs the folder and opens no table, since a table open in this process could stand in
// the way of the commands.
class FolderCommandProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        tables::installWorkingFolder(dir.path(), {.demo = true});
    }
    TempDir dir;
};

TEST_F(FolderCommandProcess, CheckExitsZeroOneOrTwo)
{
    const Ran clean = mixyard({QStringLiteral("--check"), q(dir.path())});
    EXPECT_EQ(clean.code, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");

    { // a torn record after the last one
        // The temporary stream closes at the end of the statement, so the 4 bytes are on disk
        // before the check starts.
        std::ofstream(catalog::CARNO.path(dir.path()), std::ios::binary | std::ios::app) << "  12";
    }
    const Ran found = mixyard({QStringLiteral("--check"), q(dir.path())});
    EXPECT_EQ(found.code, 1) << found.err;
    EXPECT_EQ(found.out, "MADBF/CARNO.DBF: 끝 표시 뒤에 4바이트가 더 있습니다\n");

    // Exit code 1 means findings in a folder; 2 means the command could not do its work, with the
    // reason on standard error.
    const Ran nowhere = mixyard({QStringLiteral("--check"), q(dir / "nowhere")});
    EXPECT_EQ(nowhere.code, 2);
    EXPECT_NE(nowhere.err.find("작업 폴더가 아닙니다"), std::string::npos) << nowhere.err;
}

TEST_F(FolderCommandProcess, RepairMendsAndRefusesWhileTheFolderIsHeld)
{
    { std::ofstream(catalog::CARNO.path(dir.path()), std::ios::binary | std::ios::app) << "  12"; }
    { std::ofstream(dir / "CHUL.$$$"); }
    {
        TableHolder holder(catalog::GER.path(dir.path()), dbf::Access::Shared);
        ASSERT_TRUE(holder.holding());
        const Ran refused = mixyard({QStringLiteral("--repair"), q(dir.path())});
        EXPECT_EQ(refused.code, 2);
        // The refusal lists both the marker file and the held table.
        EXPECT_NE(refused.err.find("CHUL.$$$, MADBF/GER.DBF"), std::string::npos) << refused.err;
        // Checking still works while the folder is held, and its 1 shows that the refused repair
        // left the torn bytes in place.
        EXPECT_EQ(mixyard({QStringLiteral("--check"), q(dir.path())}).code, 1);
    }
    // The holder is gone but the marker was not removed by the test: a marker left alone does not
    // stop the repair.
    const Ran mended = mixyard({QStringLiteral("--repair"), q(dir.path())});
    EXPECT_EQ(mended.code, 0) << mended.out << mended.err;
    // The repair counts from the last record, so the end mark adds one to the 4 bytes the check
    // reports: 1 + 4 = 5.
    EXPECT_NE(mended.out.find("MADBF/CARNO.DBF: 마지막 레코드 뒤의 5바이트를 MADBF/CARNO.DBF.tail에 옮겨 두고 잘라 냈습니다"),
              std::string::npos)
        << mended.out;
    EXPECT_EQ(mixyard({QStringLiteral("--check"), q(dir.path())}).code, 0);
}

TEST_F(FolderCommandProcess, ReloadReportsEachStepAndExitsNonZeroOnRefusal)
{
    putCustomers(dir.path(), catalog::GER.fields, "새 거래처");
    const Ran done = mixyard({QStringLiteral("--reload"), q(dir.path())});
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_NE(done.out.find("] replace MADBF\\GER\n"), std::string::npos) << done.out;
    EXPECT_NE(done.out.find("바꾸기 전의 자료: "), std::string::npos) << done.out;
    EXPECT_EQ(done.err, "");

    putCustomers(dir.path(), {{"GCODE", dbf::FieldType::Character, 6, 0}}, "");
    // Read after the successful reload, so this is the replaced table that the next two refusals
    // must keep.
    const std::string customers = readAll(catalog::GER.path(dir.path()));
    const Ran refused = mixyard({QStringLiteral("--reload"), q(dir.path())});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("MADBF/IMSI/GER.DBF: 필드 구성이 다릅니다: GERAE 필드가 없습니다"), std::string::npos)
        << refused.err;
    EXPECT_EQ(readAll(catalog::GER.path(dir.path())), customers);

    // With the program running (its marker and a table it holds) nothing is replaced either,
    // not even HONHWA, which the program never opens.
    fs::remove(dir / "MADBF" / "IMSI" / "GER.DBF");
    putCustomers(dir.path(), catalog::GER.fields, "다른 거래처");
    fs::copy_file(catalog::HONHWA.path(dir.path()), dir / "MADBF" / "IMSI" / "HONHWA.DBF");
    // The extra record makes the copy differ from the live table, so a replacement would show in
    // the bytes.
    dbf::Table::open(dir / "MADBF" / "IMSI" / "HONHWA.DBF").appendBlank();
    { std::ofstream(dir / "CHUL.$$$"); }
    const std::string admixtures = readAll(catalog::HONHWA.path(dir.path()));
    TableHolder holder(catalog::GER.path(dir.path()), dbf::Access::Shared);
    ASSERT_TRUE(holder.holding());
    const Ran held = mixyard({QStringLiteral("--reload"), q(dir.path())});
    EXPECT_EQ(held.code, 2);
    // With the marker present the message blames the program itself and names CHUL.$$$, not some
    // other program.
    EXPECT_EQ(held.err, "바꿀 테이블을 모두 단독으로 열 수 없어 아무것도 바꾸지 않았습니다.\n"
                        "MADBF/GER.DBF: 프로그램이 이 폴더를 쓰고 있어 (CHUL.$$$) 단독으로 열 수 없습니다\n");
    // No step is reported, because the refusal comes before the first replacement.
    EXPECT_EQ(held.out, "");
    EXPECT_EQ(readAll(catalog::GER.path(dir.path())), customers);
    EXPECT_EQ(readAll(catalog::HONHWA.path(dir.path())), admixtures);
}

} // namespace

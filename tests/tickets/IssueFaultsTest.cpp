// A ticket issue that fails or dies books no load without its ticket. Each write call of an issue
// fails in turn as on a full disk; a workstation issuing tickets is killed at random moments,
// many times over. Every order's totals never exceed its tickets, what the operator is told is
// what the files hold, and the next ticket's load number and running total are right.

#include "IssueRig.h"
#include "tables/DayCheck.h"
#include "tables/FolderCheck.h"
#include "tables/FolderRepair.h"
#include "dbf/File.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <signal.h>

namespace {

using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
namespace fs = std::filesystem;

std::string mismatches(dbf::Table& schedule, dbf::Table& tickets)
{
    std::string out;
    for (const auto& m : tables::orderMismatches(schedule, tickets))
        out += "order " + std::to_string(m.code) + ": CH " + std::to_string(m.ch) + " NUGE " + std::to_string(m.nuge) +
               ", tickets " + std::to_string(m.shipped.volume) + " / " + std::to_string(m.shipped.loads) + "\n";
    return out;
}

// The repair as the office runs it with the program closed: it leaves nothing to mend.
void repair(const fs::path& dir, const tables::DayFiles& files)
{
    for (const auto& f : tables::FolderRepair(tables::FolderCheck(dir, files)).run().left)
        ADD_FAILURE() << f.line(dir);
}

// Order 1 of the day, 60 m3, nothing shipped; row 1 of plant 1's queue carries 6 m3 of it.
void loadOrderOne(ShippingDay& day)
{
    day.set(CHUL_YEJUNG, 1, {{"SAHO", std::string("한빛토건(주)")}, {"YE", 60.0}, {"JAN", 60.0}});
    day.set(mixyard::plant(1).queueArea, 1,
            {{"CODE", 1.0}, {"LUBE", 6.0}, {"TIME", std::string("0930")}, {"CNO", std::string("1021")},
             {"BNO", std::string("1")}});
}

// Every ticket of the file counts its order's loads and volume as they stood with it: NUGE1 is
// the ticket's place among its order's tickets, NUGE2 the volume up to it.
std::string loadNumbers(dbf::Table& tickets)
{
    std::string out;
    std::map<int, std::pair<int, double>> running;
    tickets.scan([&](const dbf::RecordView& t) {
        auto& [loads, volume] = running[static_cast<int>(std::lround(t.number("CODE")))];
        ++loads;
        volume += t.number("LUBE");
        if (std::lround(t.number("NUGE1")) != loads || std::fabs(t.number("NUGE2") - volume) > 0.005)
            out += "ticket " + std::to_string(std::lround(t.number("CONO"))) + ": NUGE1 " +
                   std::to_string(t.number("NUGE1")) + " NUGE2 " + std::to_string(t.number("NUGE2")) + ", should be " +
                   std::to_string(loads) + " / " + std::to_string(volume) + "\n";
        return true;
    });
    return out;
}

class FailedIssue : public testing::TestWithParam<dbf::WriteFault::Kind> {};

// The second ticket of the order meets the fault at each of its write calls in turn.
TEST_P(FailedIssue, WritesTicketAndBookingOrNeitherAndSaysWhich)
{
    int failures = 0;
    int kept = 0; // failures that left a ticket and its booking out of step
    for (int at = 1;; ++at) {
        SCOPED_TRACE("write call " + std::to_string(at));
        IssueRig rig;
        rig.state.송장인쇄 = 0;
        loadOrderOne(rig.day);
        bool& issued = (rig.state.*rig.plant(1).issued)[0];
        rig.issue(1, 1);
        issued = false;
        dbf::Table& tickets = rig.table(CHUL_SONG);
        dbf::Table& schedule = rig.table(CHUL_YEJUNG);
        bool fired = false;
        {
            dbf::WriteFault fault(at, GetParam());
            rig.errors.runStep(QStringLiteral("B"), [&] { rig.issue(1, 1); });
            fired = fault.fired();
        }
        const std::uint32_t written = tickets.refreshCount();
        ASSERT_TRUE(written == 1 || written == 2) << written;
        const std::string unbooked = mismatches(schedule, tickets);
        EXPECT_EQ(issued, written == 2);
        const QStringList errors = rig.errorTexts();
        if (!fired) {
            EXPECT_EQ(unbooked, "");
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
            break;
        }
        ++failures;
        ASSERT_EQ(errors.size(), 1);
        const std::string box = errors[0].toStdString();
        const bool booked = schedule.read(1).number("NUGE") == 2;
        EXPECT_EQ(unbooked.empty(), booked == (written == 2)) << unbooked;
        if (box.find("인쇄 버퍼에 쓰지 못해") != std::string::npos) {
            EXPECT_TRUE(written == 2 && booked);
            EXPECT_NE(box.find("1 호기 송장 2번은 기록하고 주문 1에 더했지만 인쇄 버퍼에 쓰지 못해 인쇄하지 않았습니다"),
                      std::string::npos)
                << box;
        } else {
            const std::string said = std::string("1 호기 송장 발행 중 쓰기가 실패해 인쇄하지 않았습니다: ") +
                                     (written == 2 ? "송장 2번은 기록했고 " : "송장은 기록하지 않았고 ") +
                                     (booked ? "주문 1에 출하량과 대수를 더했습니다." : "주문 1의 출하량과 대수는 그대로입니다.");
            EXPECT_NE(box.find(said), std::string::npos) << box;
        }
        if (!unbooked.empty()) {
            // Only a disk that stays full keeps one without the other: taking the write back
            // fails too. The office is told to repair, which books the orders from the tickets.
            EXPECT_EQ(GetParam(), dbf::WriteFault::Kind::Full);
            EXPECT_NE(box.find("프로그램을 마친 뒤 --repair로 주문 합계를 송장대로 고치십시오."), std::string::npos) << box;
            ++kept;
            rig.day.workspace.closeAll();
            repair(rig.day.dir.path(), rig.day.files);
            rig.day.open(rig.day.workspace);
            EXPECT_EQ(mismatches(rig.table(CHUL_YEJUNG), rig.table(CHUL_SONG)), "");
        }
        EXPECT_NE(box.find("디스크나 공유 폴더가 가득 차서 쓰지 못했습니다"), std::string::npos) << box;

        issued = false;
        rig.issue(1, 1);
        EXPECT_EQ(rig.table(CHUL_SONG).refreshCount(), written + 1);
        EXPECT_EQ(loadNumbers(rig.table(CHUL_SONG)), "");
        EXPECT_EQ(mismatches(rig.table(CHUL_YEJUNG), rig.table(CHUL_SONG)), "");
    }
    EXPECT_GT(failures, 2);
    if (GetParam() == dbf::WriteFault::Kind::Full) {
        EXPECT_GT(kept, 0);
    }
    RecordProperty("failures", failures);
}

INSTANTIATE_TEST_SUITE_P(FullDisk, FailedIssue,
                         testing::Values(dbf::WriteFault::Kind::Fail, dbf::WriteFault::Kind::Short,
                                         dbf::WriteFault::Kind::Full),
                         [](const auto& info) {
                             switch (info.param) {
                             case dbf::WriteFault::Kind::Fail:
                                 return std::string("NothingWritten");
                             case dbf::WriteFault::Kind::Short:
                                 return std::string("HalfWritten");
                             default:
                                 return std::string("StaysFull");
                             }
                         });

#ifdef __SANITIZE_ADDRESS__
constexpr int rounds = 15;
#else
constexpr int rounds = 60;
#endif

// One workstation issues tickets of order 1 through the program's ticket issue until it is
// killed; after each kill the check and, where it finds something, the repair run as the office
// would run them before opening the day again.
TEST(KilledIssue, LeavesNoLoadWithoutItsTicketAndTheRepairBooksWhatWasLeft)
{
    ShippingDay day;
    loadOrderOne(day);
    day.set(CHUL_YEJUNG, 1, {{"YE", 9000.0}, {"JAN", 9000.0}});
    // Loads of 1 m3: the order's running volume on each ticket (NUGE2, seven places) then holds
    // every ticket that sixty rounds let through (beside other tests, up to 2,348 were seen).
    day.set(mixyard::plant(1).queueArea, 1, {{"LUBE", 1.0}});
    day.workspace.closeAll();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    std::set<long> reported;
    int rebooked = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess issuer;
        issuer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        issuer.start(QStringLiteral(MIXYARD_TICKET_STORM), {QString::fromStdString(day.dir.path().string()),
                                                            day.day.toString(Qt::ISODate), QStringLiteral("1"),
                                                            QStringLiteral("1"), QStringLiteral("100000")});
        ASSERT_TRUE(issuer.waitForStarted(60000));
        while (!issuer.canReadLine() && issuer.state() == QProcess::Running)
            issuer.waitForReadyRead(1000);
        ASSERT_EQ(issuer.readLine().trimmed(), QByteArray("ready"));
        issuer.write("g");
        ASSERT_TRUE(issuer.waitForBytesWritten(60000));
        // Mostly while tickets are being written; now and then before the first one.
        if (std::uniform_int_distribution<int>(0, 9)(random) != 0) {
            while (issuer.bytesAvailable() < 10 && issuer.state() == QProcess::Running)
                issuer.waitForReadyRead(1000);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        // A process that has ended has no id any more (0), and kill(0) would end this test's
        // whole process group, ctest with it.
        const auto pid = static_cast<pid_t>(issuer.processId());
        ASSERT_GT(pid, 0) << "the issuer ended before it was killed, with status " << issuer.exitCode();
        ::kill(pid, SIGKILL);
        ASSERT_TRUE(issuer.waitForFinished(60000));
        for (const QByteArray& line : issuer.readAllStandardOutput().split('\n')) {
            bool number = false;
            const long n = line.trimmed().toLong(&number);
            if (number)
                reported.insert(n);
        }

        {
            dbf::Table schedule = dbf::Table::open(day.files.schedule);
            dbf::Table tickets = dbf::Table::open(day.files.tickets);
            std::set<long> present;
            tickets.scan([&](const dbf::RecordView& t) {
                present.insert(std::lround(t.number("CONO")));
                return true;
            });
            for (const long n : reported)
                ASSERT_TRUE(present.count(n)) << "reported ticket " << n << " is not in the file";
            // The kill may leave a ticket whose load is not booked yet, never the other way round.
            for (const auto& m : tables::orderMismatches(schedule, tickets)) {
                EXPECT_LE(m.nuge, m.shipped.loads) << "order " << m.code;
                EXPECT_LE(m.ch, m.shipped.volume + 0.005) << "order " << m.code;
            }
            ASSERT_EQ(loadNumbers(tickets), "");
        }

        const auto findings = tables::FolderCheck(day.dir.path(), day.files).run();
        for (const auto& f : findings)
            ASSERT_TRUE(tables::repairable(f.kind)) << f.line(day.dir.path());
        if (!findings.empty()) {
            rebooked += std::any_of(findings.begin(), findings.end(),
                                    [](const auto& f) { return f.kind == tables::FindingKind::OrderTotals; });
            repair(day.dir.path(), day.files);
        }
        dbf::Table schedule = dbf::Table::open(day.files.schedule);
        dbf::Table tickets = dbf::Table::open(day.files.tickets);
        ASSERT_EQ(mismatches(schedule, tickets), "");
    }
    const std::string summary = "kills " + std::to_string(rounds) + ", tickets reported " +
                                std::to_string(reported.size()) + ", rounds with a ticket left unbooked " +
                                std::to_string(rebooked);
    RecordProperty("summary", summary);
    std::printf("%s\n", summary.c_str());
    EXPECT_GT(reported.size(), static_cast<std::size_t>(rounds));
}

} // namespace

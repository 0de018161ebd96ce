// Proof by killing: two processes issue tickets into the day's file, as two workstations would,
// and are killed with SIGKILL at random moments, many times over. After every kill each ticket a
// process reported as written is in the file, the numbers are unique, the check is clean or the
// repair makes it clean without losing a reported ticket, and independent readers open the file.
#include "FolderFixture.h"
#include "tables/FolderCheck.h"
#include "tables/FolderRepair.h"
#include "dbf/Shape.h"

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace folder;
namespace fs = std::filesystem;

// Two kills a round. A sanitizer build starts each process many times slower; there the same
// path runs fewer rounds, the count that proves it being the plain build's.
#ifdef __SANITIZE_ADDRESS__
constexpr int rounds = 25;
#else
constexpr int rounds = 120;
#endif
constexpr int pollTimeoutMs = 30'000;

// One ticket issuer: a child process fed with requests on stdin, reporting on stdout.
class Issuer {
public:
    Issuer(const tables::DayFiles& files, int order)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            const std::string code = std::to_string(order);
            ::execl(MIXYARD_TICKET_ISSUER, MIXYARD_TICKET_ISSUER, files.schedule.c_str(), files.tickets.c_str(),
                    code.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        requests_ = in[1];
        reports_ = out[0];
    }
    Issuer(const Issuer&) = delete;
    Issuer& operator=(const Issuer&) = delete;
    ~Issuer()
    {
        kill();
        ::close(requests_);
        ::close(reports_);
    }

    void ask(int tickets)
    {
        const std::string bytes(static_cast<std::size_t>(tickets), 't');
        (void)!::write(requests_, bytes.data(), bytes.size());
    }

    // Waits (with a generous time-out) until the first ticket is reported.
    bool waitForFirst()
    {
        pollfd p{reports_, POLLIN, 0};
        return ::poll(&p, 1, pollTimeoutMs) == 1;
    }

    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Every ticket number the process reported before it died.
    std::vector<int> reported()
    {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(reports_, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        std::vector<int> out;
        std::istringstream lines(text);
        for (int n; lines >> n;)
            out.push_back(n);
        return out;
    }

private:
    pid_t pid_ = -1;
    int requests_ = -1;
    int reports_ = -1;
};

std::vector<int> ticketNumbers(const fs::path& tickets)
{
    std::vector<int> out;
    dbf::Table t = dbf::Table::open(tickets);
    t.scan([&](const dbf::RecordView& r) {
        if (!r.deleted())
            out.push_back(static_cast<int>(std::lround(r.number("CONO"))));
        return true;
    });
    return out;
}

const char* kindName(tables::FindingKind kind)
{
    using K = tables::FindingKind;
    switch (kind) {
    case K::RecordsAfterCount:
        return "records after the count";
    case K::TornRecord:
        return "torn record";
    case K::NoEndMark:
        return "no end mark";
    case K::CountBeyondRecords:
        return "count beyond the records";
    case K::OrderTotals:
        return "order totals";
    default:
        return "other";
    }
}

std::string lines(const std::vector<tables::Finding>& findings, const fs::path& dir)
{
    std::string out;
    for (const auto& f : findings)
        out += f.line(dir) + "\n";
    return out;
}

TEST_F(FolderTest, ReportedTicketsSurviveKillsAtRandomMoments)
{
    ASSERT_TRUE(fs::exists(MIXYARD_TICKET_ISSUER));
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const fs::path snapshots = dir / "snapshots";
    fs::create_directories(snapshots);
    std::vector<std::string> snapshotFiles;

    std::set<int> reported;
    std::map<std::string, int> found; // findings after the kills, by kind
    int kills = 0;
    int mended = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            std::array<std::unique_ptr<Issuer>, 2> issuers{std::make_unique<Issuer>(files, 1),
                                                          std::make_unique<Issuer>(files, 2)};
            for (auto& issuer : issuers)
                issuer->ask(std::uniform_int_distribution<int>(1, 8)(random));
            for (auto& issuer : issuers) {
                // Mostly while tickets are being written; now and then before the first one.
                if (std::uniform_int_distribution<int>(0, 9)(random) != 0) {
                    ASSERT_TRUE(issuer->waitForFirst());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random)));
                issuer->kill();
                ++kills;
                for (int n : issuer->reported())
                    EXPECT_TRUE(reported.insert(n).second) << "ticket " << n << " reported twice";
            }
        }

        const std::string snapshot = (snapshots / ("kill" + std::to_string(round) + ".DBF")).string();
        fs::copy_file(files.tickets, snapshot);
        snapshotFiles.push_back(snapshot);

        // Every reported ticket is in the file as the kill left it.
        const std::vector<int> numbers = ticketNumbers(files.tickets);
        const std::set<int> present(numbers.begin(), numbers.end());
        for (int n : reported)
            ASSERT_TRUE(present.count(n)) << "reported ticket " << n << " is not in the file";

        const auto findings = tables::FolderCheck(dir.path(), files).run();
        for (const auto& f : findings)
            ++found[kindName(f.kind)];
        for (const auto& f : findings)
            ASSERT_TRUE(tables::repairable(f.kind)) << f.line(dir.path());
        if (!findings.empty()) {
            ++mended;
            const auto outcome = tables::FolderRepair(tables::FolderCheck(dir.path(), files)).run();
            ASSERT_EQ(lines(outcome.left, dir.path()), "") << lines(findings, dir.path());
        }
        const std::vector<int> after = ticketNumbers(files.tickets);
        const std::set<int> kept(after.begin(), after.end());
        EXPECT_EQ(kept.size(), after.size()) << "ticket numbers repeat";
        for (int n : reported)
            ASSERT_TRUE(kept.count(n)) << "the repair lost reported ticket " << n;
    }
    snapshotFiles.push_back(files.tickets.string());

    // The independent readers open the file as every kill left it, and as it is now.
    std::string command = "/usr/bin/python3 " +
                          (fs::path(MIXYARD_SOURCE_DIR) / "tests" / "tables" / "crash" / "open_all.py").string();
    for (const auto& s : snapshotFiles)
        command += " " + s;
    FILE* readers = ::popen(command.c_str(), "r");
    ASSERT_NE(readers, nullptr);
    int opened = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, readers)) {
        const std::string l(line);
        EXPECT_NE(l.find(" ok "), std::string::npos) << l;
        ++opened;
    }
    EXPECT_EQ(::pclose(readers), 0);
    EXPECT_EQ(opened, 2 * static_cast<int>(snapshotFiles.size()));

    std::string summary = "kills " + std::to_string(kills) + ", tickets reported " + std::to_string(reported.size()) +
                          ", rounds mended " + std::to_string(mended);
    for (const auto& [kind, n] : found)
        summary += ", " + kind + " " + std::to_string(n);
    RecordProperty("summary", summary);
    std::printf("%s\n", summary.c_str());
    EXPECT_GT(reported.size(), static_cast<std::size_t>(rounds));
}

} // namespace

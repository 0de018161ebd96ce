// Another workstation on the shared folder, for the share tests (or a program on the server's
// own disk).
//
//   share_worker create TABLE
//       makes an empty table of ShareWorker.h
//   share_worker create-indexed TABLE COUNT
//       makes a table of IndexWorker.h with COUNT records and its index files
//   share_worker append TABLE COUNT WHO [PAUSE_US]
//       appends COUNT records of writer WHO, one open for all of them
//   share_worker hold TABLE WHO READY RELEASE
//       keeps the table open, appending a record of writer WHO every few milliseconds; makes
//       the file READY once the first is written and stops once the file RELEASE exists
//   share_worker server TABLE COUNT WHO DONE OTHER
//       on the server's disk: waits for TABLE, appends COUNT records of writer WHO slowly,
//       waits for the file DONE (the client's appends are over), then checks that every
//       record of WHO and of writer OTHER (COUNT each) is there exactly once
//
// Exit status 0, or 1 with the reason on standard error.

#include "ShareWorker.h"
#include "worker/IndexWorker.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

void appendOne(dbf::Table& table, int who, int seq)
{
    dbf::Record r = table.blank();
    r.setNumber("WHO", who);
    r.setNumber("SEQ", seq);
    table.append(r);
}

bool waitFor(const fs::path& file, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int createIndexed(const fs::path& file, int count)
{
    dbf::Table::create(file, indexworker::fields);
    dbf::Table table = dbf::Table::open(file);
    indexworker::attachIndexes(table);
    for (int i = 0; i < count; ++i) {
        dbf::Record r = table.blank();
        r.setText("SAHO", indexworker::names[i % std::size(indexworker::names)] + std::to_string(i));
        r.setNumber("CONO", i);
        table.append(r);
    }
    return 0;
}

int append(const fs::path& file, int count, int who, int pauseUs)
{
    dbf::Table table = dbf::Table::open(file, shareworker::shared);
    for (int i = 1; i <= count; ++i) {
        appendOne(table, who, i);
        if (pauseUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
    }
    return 0;
}

int hold(const fs::path& file, int who, const fs::path& ready, const fs::path& release)
{
    dbf::Table table = dbf::Table::open(file, shareworker::shared);
    int seq = 0;
    appendOne(table, who, ++seq);
    std::ofstream(ready) << "open\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!fs::exists(release)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fputs("share_worker: never released\n", stderr);
            return 1;
        }
        appendOne(table, who, ++seq);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    appendOne(table, who, ++seq);
    return 0;
}

int server(const fs::path& file, int count, int who, const fs::path& done, int other)
{
    if (!waitFor(file, std::chrono::minutes(5))) {
        std::fputs("share_worker: the table never appeared\n", stderr);
        return 1;
    }
    append(file, count, who, 2000);
    if (!waitFor(done, std::chrono::minutes(10))) {
        std::fputs("share_worker: the client never finished\n", stderr);
        return 1;
    }
    dbf::Table table = dbf::Table::open(file, shareworker::shared);
    std::map<std::pair<int, int>, int> seen;
    table.scan([&](const dbf::RecordView& r) {
        ++seen[{static_cast<int>(r.number("WHO")), static_cast<int>(r.number("SEQ"))}];
        return true;
    });
    int missing[2] = {0, 0}, doubled = 0;
    for (int w = 0; w < 2; ++w) {
        for (int seq = 1; seq <= count; ++seq) {
            const auto it = seen.find({w == 0 ? who : other, seq});
            if (it == seen.end())
                ++missing[w];
            else if (it->second > 1)
                ++doubled;
        }
    }
    std::printf("records %u, missing from the server's writer %d, from the client %d, doubled %d\n",
                table.knownCount(), missing[0], missing[1], doubled);
    return missing[0] + missing[1] + doubled == 0 && table.knownCount() == 2u * count ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string op = argc > 1 ? argv[1] : "";
        if (op == "create" && argc == 3) {
            dbf::Table::create(argv[2], shareworker::fields);
            return 0;
        }
        if (op == "create-indexed" && argc == 4)
            return createIndexed(argv[2], std::stoi(argv[3]));
        if (op == "append" && (argc == 5 || argc == 6))
            return append(argv[2], std::stoi(argv[3]), std::stoi(argv[4]), argc == 6 ? std::stoi(argv[5]) : 0);
        if (op == "hold" && argc == 6)
            return hold(argv[2], std::stoi(argv[3]), argv[4], argv[5]);
        if (op == "server" && argc == 7)
            return server(argv[2], std::stoi(argv[3]), std::stoi(argv[4]), argv[5], std::stoi(argv[6]));
    } catch (const dbf::LockError& e) {
        // What the system knew of the file's locks when the retries ran out, for whoever reads
        // the failure: a lock left behind shows here with its holder.
        std::fprintf(stderr, "share_worker: %s\n", e.what());
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            std::fprintf(stderr, "  /proc/locks: %s\n", line.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "share_worker: %s\n", e.what());
        return 1;
    }
    std::fputs("usage: see ShareWorker.cpp\n", stderr);
    return 2;
}

// One workstation on a shared table with index files, built for Linux and for Windows, so that
// desks of both kinds can work the same folder at once (tests/desks/test-desks.sh).
//
//   desk_worker TABLE create ROWS             makes the table with ROWS records and its indexes
//   desk_worker TABLE storm TAG COUNT SEED [STOP]
//                                             appends COUNT records named TAG-0 ... and, after
//                                             each, overwrites the number of a random record;
//                                             every few steps opens the table once more,
//                                             shared, and reads it through; prints "TAG i"
//                                             once record TAG-i is written; with STOP, the
//                                             process ends at its STOP-th write call as if
//                                             killed there
//   desk_worker TABLE check ROWS TAG:COUNT... the table holds the ROWS first records and every
//                                             TAG-i once, its count, size and end mark agree,
//                                             and every index file equals a rebuild; TAG:COUNT+
//                                             lets TAG-COUNT be there too (a writer killed
//                                             after writing it, before saying so)
//   desk_worker TABLE mend                    opens the table as a desk does, and when it
//                                             is not sound (an append stopped before its
//                                             count, a torn tail) repairs it as --repair
//                                             does; prints what it found
//
// On Windows a byte-range lock is mandatory: no other desk can read the bytes it covers. The
// storm therefore asks, before each of its reads, for a shared lock over every byte the table
// file holds; that is refused exactly when some desk has a lock on data bytes (wine does not
// refuse the read itself, so the question stands in for it, on both systems).
// Exit status: 0 done, 1 an error of the store, 3 a lock lay on data bytes, 4 a check failed.

#include "../dbf/worker/IndexWorker.h"

#include "dbf/File.h"
#include "dbf/Header.h"
#include "dbf/IndexFile.h"
#include "dbf/Shape.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const dbf::OpenOptions shared{.locks = {.attempts = 100000, .pause = std::chrono::microseconds(200)}};

struct LockOnData : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct CheckFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

dbf::Table openIndexed(const std::string& file, const dbf::OpenOptions& options = shared)
{
    dbf::Table table = dbf::Table::open(file, options);
    indexworker::attachIndexes(table);
    return table;
}

std::string nameOf(const std::string& tag, long i) { return tag + "-" + std::to_string(i); }

// Refused when another desk holds a lock on any byte the file holds now.
void expectDataUnlocked(const std::string& file)
{
    dbf::File probe = dbf::File::open(file);
    const std::uint64_t size = probe.size();
    if (!probe.tryLock(0, size, dbf::File::LockKind::Read))
        throw LockOnData("another desk holds a lock on the data bytes of " + file);
    probe.unlock(0, size);
}

void create(const std::string& file, long rows)
{
    const std::vector<dbf::FieldDef> fields = indexworker::fields;
    dbf::Table::create(file, fields);
    dbf::Table table = openIndexed(file);
    for (long i = 0; i < rows; ++i) {
        dbf::Record r = table.blank();
        r.setText("SAHO", nameOf("R", i));
        r.setNumber("CONO", static_cast<double>(i));
        table.append(r);
    }
}

void storm(const std::string& file, const std::string& tag, long count, unsigned seed)
{
    dbf::Table table = openIndexed(file);
    std::mt19937 random(seed);
    for (long i = 0; i < count; ++i) {
        dbf::Record r = table.blank();
        r.setText("SAHO", nameOf(tag, i));
        r.setNumber("CONO", static_cast<double>(random() % 10000));
        table.append(r);
        std::printf("%s %ld\n", tag.c_str(), i);
        std::fflush(stdout);

        expectDataUnlocked(file);
        const std::uint32_t n = table.refreshCount();
        dbf::Record other = table.read(1 + static_cast<std::uint32_t>(random() % n));
        other.setNumber("CONO", static_cast<double>(random() % 10000));
        table.write(other);

        if (i % 8 == 7) {
            // A second shared open while the other desk appends is never refused.
            expectDataUnlocked(file);
            dbf::Table reader = openIndexed(file);
            std::uint32_t seen = 0;
            reader.scan([&](const dbf::RecordView&) {
                ++seen;
                return true;
            });
            if (seen < reader.knownCount())
                throw CheckFailed("a shared reader saw " + std::to_string(seen) + " of " +
                                  std::to_string(reader.knownCount()) + " records");
        }
    }
}

std::string bytesOf(const std::string& file)
{
    dbf::File f = dbf::File::open(file);
    std::string bytes(f.size(), '\0');
    bytes.resize(f.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

struct Expected {
    long count = 0;
    bool oneMore = false; // TAG-count may be there as well
};

void check(const std::string& file, long rows, const std::map<std::string, Expected>& counts)
{
    std::vector<std::string> faults;
    const std::string bytes = bytesOf(file);
    const dbf::Header header = dbf::parseHeader(bytes, file);
    long expected = rows;
    std::map<std::string, int> seen;
    dbf::Table table = dbf::Table::open(file, shared);
    table.scan([&](const dbf::RecordView& r) {
        ++seen[r.text(1)];
        return true;
    });
    for (const auto& [tag, e] : counts)
        expected += e.count + (e.oneMore && seen.count(nameOf(tag, e.count)) ? 1 : 0);
    const std::uint64_t size = header.headerLength + std::uint64_t(header.recordCount) * header.recordLength + 1;
    if (header.recordCount != static_cast<std::uint32_t>(expected))
        faults.push_back("count " + std::to_string(header.recordCount) + ", expected " + std::to_string(expected));
    if (bytes.size() != size)
        faults.push_back("size " + std::to_string(bytes.size()) + ", expected " + std::to_string(size));
    if (bytes.empty() || bytes.back() != dbf::endOfFile)
        faults.push_back("no end-of-file mark at the end");

    auto expectOnce = [&](const std::string& name) {
        const auto it = seen.find(name);
        const int times = it == seen.end() ? 0 : it->second;
        if (times != 1)
            faults.push_back(name + " is there " + std::to_string(times) + " times");
        if (it != seen.end())
            seen.erase(it);
    };
    for (long i = 0; i < rows; ++i)
        expectOnce(nameOf("R", i));
    for (const auto& [tag, e] : counts) {
        for (long i = 0; i < e.count; ++i)
            expectOnce(nameOf(tag, i));
        if (e.oneMore && seen.count(nameOf(tag, e.count)))
            expectOnce(nameOf(tag, e.count));
    }
    for (const auto& [name, times] : seen)
        faults.push_back("a record nobody wrote: '" + name + "' (" + std::to_string(times) + " times)");

    // Every index file carries the table's stamp and the keys a rebuild gives.
    std::vector<dbf::IndexTag> tags;
    try {
        tags = dbf::readMdx(table.productionIndexPath());
    } catch (const dbf::Error& e) {
        faults.push_back(e.what());
    }
    const std::uint64_t stamp = header.changeStamp;
    for (const auto& def : indexworker::indexes) {
        std::optional<dbf::IndexImage> image;
        try {
            if (def.ndx)
                image = dbf::readNdx(indexworker::ndxFile(table, def));
        } catch (const dbf::Error& e) {
            faults.push_back(e.what());
        }
        for (auto& t : tags) {
            if (!def.ndx && t.name == def.name)
                image = t.image;
        }
        auto fresh = indexworker::makeIndex(table, def);
        fresh->rebuild(table);
        const auto& want = fresh->entries();
        if (!image) {
            faults.push_back(std::string(def.name) + ": no index");
            continue;
        }
        if (image->tableStamp != stamp)
            faults.push_back(std::string(def.name) + ": the index file does not carry the table's stamp");
        bool same = image->entries.size() == want.size();
        for (std::size_t k = 0; same && k < want.size(); ++k) {
            const auto& a = image->entries[k];
            same = a.text == want[k].text && a.number == want[k].number && a.recno == want[k].recno;
        }
        if (!same)
            faults.push_back(std::string(def.name) + ": the index file differs from a rebuild");
    }
    for (const auto& f : faults)
        std::fprintf(stderr, "desk_worker check: %s\n", f.c_str());
    if (!faults.empty())
        throw CheckFailed(std::to_string(faults.size()) + " faults in " + file);
}

void mend(const std::string& file)
{
    const dbf::Shape shape = dbf::measure(file);
    if (!shape.damaged())
        openIndexed(file); // a desk opens it as it is
    if (shape.sound()) {
        std::puts("sound");
        return;
    }
    openIndexed(file, {.access = dbf::Access::Exclusive, .repair = true});
    std::printf("mended (%s)\n", shape.damaged() ? shape.damage().c_str() : "an append stopped before its count");
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv, argv + argc);
    try {
        if (a.size() == 4 && a[2] == "create") {
            create(a[1], std::stol(a[3]));
        } else if ((a.size() == 6 || a.size() == 7) && a[2] == "storm") {
            std::optional<dbf::WriteFault> stop;
            if (a.size() == 7)
                stop.emplace(std::stoi(a[6]), dbf::WriteFault::Kind::Stop);
            storm(a[1], a[3], std::stol(a[4]), static_cast<unsigned>(std::stoul(a[5])));
        } else if (a.size() >= 4 && a[2] == "check") {
            std::map<std::string, Expected> counts;
            for (std::size_t k = 4; k < a.size(); ++k) {
                const auto colon = a[k].find(':');
                counts[a[k].substr(0, colon)] = {std::stol(a[k].substr(colon + 1)), a[k].back() == '+'};
            }
            check(a[1], std::stol(a[3]), counts);
        } else if (a.size() == 3 && a[2] == "mend") {
            mend(a[1]);
        } else {
            std::fputs("usage: desk_worker TABLE create ROWS | storm TAG COUNT SEED [STOP] | check ROWS TAG:COUNT... | "
                       "mend\n",
                       stderr);
            return 2;
        }
    } catch (const LockOnData& e) {
        std::fprintf(stderr, "desk_worker: %s\n", e.what());
        return 3;
    } catch (const CheckFailed& e) {
        std::fprintf(stderr, "desk_worker: %s\n", e.what());
        return 4;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desk_worker: %s\n", e.what());
        return 1;
    }
    return 0;
}

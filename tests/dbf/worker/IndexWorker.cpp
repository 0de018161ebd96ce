// Another workstation on a table with index files, for the process tests of the table store.
//
//   index_worker TABLE write COUNT SEED   changes names and numbers of random records and
//                                         appends now and then; COUNT 0: until killed
//   index_worker TABLE rewrite COUNT SEED changes names and numbers of random records only
//   index_worker TABLE read COUNT         follows the name order as a screen does, reopening
//                                         the table now and then
//
// The table keeps the indexes of IndexWorker.h.

#include "IndexWorker.h"

#include "dbf/Index.h"

#include <cstdio>
#include <exception>
#include <random>
#include <string>

namespace {

// Long lock waits: eight processes take turns at one header, and the tests count errors only
// where keys go wrong.
const dbf::OpenOptions shared{.locks = {.attempts = 120000, .pause = std::chrono::microseconds(500)}};

dbf::Table openIndexed(const std::string& file)
{
    dbf::Table table = dbf::Table::open(file, shared);
    indexworker::attachIndexes(table);
    return table;
}

void write(const std::string& file, long count, unsigned seed, bool appends)
{
    dbf::Table table = openIndexed(file);
    std::mt19937 random(seed);
    for (long i = 0; count == 0 || i < count; ++i) {
        const std::string name = indexworker::names[random() % std::size(indexworker::names)] +
                                 std::to_string(random() % 100);
        const int number = static_cast<int>(random() % 10000);
        if (appends && random() % 4 == 0) {
            dbf::Record r = table.blank();
            r.setText("SAHO", name);
            r.setNumber("CONO", number);
            table.append(r);
            continue;
        }
        const std::uint32_t n = table.refreshCount();
        dbf::Record r = table.read(1 + static_cast<std::uint32_t>(random() % n));
        if (random() % 2)
            r.setText("SAHO", name);
        else
            r.setNumber("CONO", number);
        table.write(r);
    }
}

void read(const std::string& file, long count)
{
    dbf::Table table = openIndexed(file);
    for (long i = 0; i < count; ++i) {
        if (i % 50 == 49)
            table = openIndexed(file);
        table.syncIndexes();
        const auto& entries = table.index("SAHO")->entries();
        for (std::size_t k = 0; k < entries.size() && k < 5; ++k)
            table.read(entries[k].recno);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: index_worker TABLE write|rewrite COUNT SEED | TABLE read COUNT\n", stderr);
        return 2;
    }
    try {
        const std::string op = argv[2];
        const long count = std::stol(argv[3]);
        if ((op == "write" || op == "rewrite") && argc == 5)
            write(argv[1], count, static_cast<unsigned>(std::stoul(argv[4])), op == "write");
        else if (op == "read")
            read(argv[1], count);
        else
            return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "index_worker: %s\n", e.what());
        return 1;
    }
    return 0;
}

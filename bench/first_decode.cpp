// Started by bench_dbf as a fresh process: opens a table and reads one field of its first record,
// as raw bytes ("raw") or decoded to UTF-8 ("text"). The two differ by what the process pays for
// its first decode.
//
//   first_decode TABLE FIELD raw|text

#include "dbf/Table.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    try {
        dbf::Table table = dbf::Table::open(argv[1]);
        const dbf::Record record = table.read(1);
        const int field = table.schema().require(argv[2]);
        const bool decode = std::strcmp(argv[3], "text") == 0;
        const std::size_t size = decode ? record.text(field).size() : record.view().raw(field).size();
        return size > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "first_decode: %s\n", e.what());
        return 3;
    }
}

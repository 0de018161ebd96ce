// Started by bench_dbf as a fresh process: opens a table and decodes one field of its first record
// to UTF-8; without arguments it ends at once. The two differ by what the process pays for its
// first decode (the table's open and one read with it).
//
//   first_decode [TABLE FIELD]

#include "dbf/Table.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc == 1)
        return 0;
    if (argc != 3)
        return 2;
    try {
        dbf::Table table = dbf::Table::open(argv[1]);
        const dbf::Record record = table.read(1);
        const int field = table.schema().require(argv[2]);
        return record.text(field).empty() ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "first_decode: %s\n", e.what());
        return 3;
    }
}

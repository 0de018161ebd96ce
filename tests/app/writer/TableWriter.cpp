// A second workstation for the tests: writes one table the way another copy of the program
// would, from its own process.
//
//   table_writer FILE append FIELD=VALUE ...       append a record
//   table_writer FILE set RECNO FIELD=VALUE ...    change fields of a record
//   table_writer FILE delete RECNO                 mark a record deleted
//   table_writer FILE move FROM TO                 move record FROM to position TO as the
//                                                  schedule's order moves do: the records
//                                                  between shift by one, carrying their
//                                                  deletion marks; the moved one is unmarked
//
// Values are UTF-8; a numeric field takes the value as a number.

#include "dbf/Table.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

void assign(dbf::Record& record, const std::string& pair)
{
    const auto eq = pair.find('=');
    if (eq == std::string::npos)
        throw std::runtime_error("expected FIELD=VALUE, got " + pair);
    const std::string name = pair.substr(0, eq);
    const std::string value = pair.substr(eq + 1);
    const int field = record.schema().require(name);
    if (record.schema().field(field).type == dbf::FieldType::Numeric)
        record.setNumber(field, std::stod(value));
    else
        record.setText(field, value);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: table_writer FILE append|set|delete|move ...\n", stderr);
        return 2;
    }
    try {
        dbf::Table table = dbf::Table::open(argv[1]);
        const std::string op = argv[2];
        if (op == "append") {
            dbf::Record record = table.blank();
            for (int i = 3; i < argc; ++i)
                assign(record, argv[i]);
            table.append(record);
        } else if (op == "set" && argc >= 4) {
            dbf::Record record = table.read(static_cast<std::uint32_t>(std::stoul(argv[3])));
            for (int i = 4; i < argc; ++i)
                assign(record, argv[i]);
            table.write(record);
        } else if (op == "move" && argc == 5) {
            const auto from = static_cast<std::uint32_t>(std::stoul(argv[3]));
            const auto to = static_cast<std::uint32_t>(std::stoul(argv[4]));
            dbf::Record taken = table.read(from);
            const int step = to > from ? 1 : -1;
            for (std::uint32_t at = from; at != to; at += step) {
                dbf::Record next = table.read(at + step);
                next.setRecno(at);
                table.write(next);
            }
            taken.setRecno(to);
            taken.setDeleted(false);
            table.write(taken);
        } else if (op == "delete" && argc == 4) {
            table.setDeleted(static_cast<std::uint32_t>(std::stoul(argv[3])), true);
        } else {
            std::fprintf(stderr, "table_writer: unknown operation %s\n", op.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "table_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}

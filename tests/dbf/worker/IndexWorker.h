#pragma once

// The table and the indexes that index_worker and the tests that run it share: two NDX files
// and two tags of the production MDX file beside the table.

#include "dbf/Index.h"
#include "dbf/Table.h"

#include <string>
#include <vector>

namespace indexworker {

inline const std::vector<dbf::FieldDef> fields = {
    {"CONO", dbf::FieldType::Numeric, 4, 0},
    {"SAHO", dbf::FieldType::Character, 20, 0},
};

inline const std::string names[] = {"SK건설", "대한건설", "한빛종합", "ABC산업", "가나개발", "Zeta"};

struct IndexDef {
    bool ndx;
    const char* name; // the NDX file's stem or the tag
    const char* expression;
};

inline const IndexDef indexes[] = {
    {true, "SAHO", "SAHO"},
    {true, "KEY", "SAHO+STR(CONO,4)"},
    {false, "T_CONO", "CONO"},
    {false, "T_SAHO", "SAHO"},
};

inline std::filesystem::path ndxFile(const dbf::Table& table, const IndexDef& def)
{
    return table.path().parent_path() / (std::string(def.name) + ".NDX");
}

inline std::shared_ptr<dbf::Index> makeIndex(const dbf::Table& table, const IndexDef& def)
{
    return def.ndx ? dbf::Index::ndx(ndxFile(table, def), def.expression) : dbf::Index::tag(def.name, def.expression);
}

inline void attachIndexes(dbf::Table& table)
{
    for (const auto& def : indexes)
        table.attach(makeIndex(table, def));
}

} // namespace indexworker

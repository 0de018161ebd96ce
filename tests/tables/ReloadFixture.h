#pragma once

// Transfer copies in the IMSI folders of an opened day.

#include "FolderFixture.h"

namespace folder {

// A copy of a master table in MADBF\IMSI with the given codes and names (first two fields).
inline std::filesystem::path putMasterCopy(const std::filesystem::path& dir, const tables::TableDef& def,
                                           const std::vector<std::pair<std::string, std::string>>& rows)
{
    const auto p = dir / tables::catalog::MADBF / tables::catalog::IMSI / (def.file + ".DBF");
    dbf::Table::create(p, def.fields);
    dbf::Table t = dbf::Table::open(p);
    for (const auto& [code, name] : rows) {
        dbf::Record r = t.blank();
        r.setText(0, code);
        r.setText(1, name);
        t.append(r);
    }
    return p;
}

// A copy of a day file beside it in its folder's IMSI, filled by `fill`.
inline std::filesystem::path putDayCopy(const std::filesystem::path& dayFile, const std::vector<dbf::FieldDef>& fields,
                                        const std::function<void(dbf::Table&)>& fill)
{
    const auto p = dayFile.parent_path() / tables::catalog::IMSI / dayFile.filename();
    dbf::Table::create(p, fields);
    dbf::Table t = dbf::Table::open(p);
    fill(t);
    return p;
}

inline std::vector<std::string> column(const std::filesystem::path& table, const char* field)
{
    std::vector<std::string> out;
    dbf::Table t = dbf::Table::open(table);
    t.scan([&](const dbf::RecordView& r) {
        out.push_back(r.text(field));
        return true;
    });
    return out;
}

} // namespace folder

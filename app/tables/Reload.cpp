#include "Reload.h"

#include "CaselessName.h"
#include "FolderCheck.h"
#include "TableFileCheck.h"
#include "dbf/Index.h"
#include "dbf/Table.h"

#include <algorithm>

namespace tables {
namespace fs = std::filesystem;

namespace {

fs::path transferCopy(const fs::path& workdir, const char* folder, const std::string& file)
{
    const fs::path imsi = findCaseless(workdir / folder, catalog::IMSI);
    return imsi.empty() ? fs::path() : findCaseless(imsi, file);
}

// The table file and the memo and production index files beside it.
std::vector<fs::path> tableFiles(const fs::path& table)
{
    std::vector<fs::path> out{table};
    for (const char* ext : {".DBT", ".MDX", ".dbt", ".mdx"}) {
        fs::path p = table;
        p.replace_extension(ext);
        if (fs::exists(p) && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    }
    return out;
}

} // namespace

Reload::Reload(fs::path workdir, DayFiles today, std::string stamp)
    : workdir_(std::move(workdir)), today_(std::move(today))
{
    backup_ = workdir_ / catalog::BACKUP / stamp;
    for (int n = 2; fs::exists(backup_); ++n)
        backup_ = workdir_ / catalog::BACKUP / (stamp + "-" + std::to_string(n));
    for (const TableDef* def : {&catalog::BAEHAP, &catalog::CARNO, &catalog::GER, &catalog::GOLJAE, &catalog::HOCHING,
                                &catalog::HONHWA, &catalog::HYUN, &catalog::SIMENT}) {
        items_.push_back({def->folder + "\\" + def->file, def->path(workdir_),
                          transferCopy(workdir_, catalog::MADBF, def->file + ".DBF"), def->fields, def->tags, nullptr});
    }
    items_.push_back({std::string(catalog::YEDBF) + "\\" + today_.schedule.stem().string(), today_.schedule,
                      transferCopy(workdir_, catalog::YEDBF, today_.schedule.filename().string()),
                      catalog::scheduleFields(), reloadScheduleTags(), &catalog::YEJUNG});
    items_.push_back({std::string(catalog::SODBF) + "\\" + today_.tickets.stem().string(), today_.tickets,
                      transferCopy(workdir_, catalog::SODBF, today_.tickets.filename().string()),
                      catalog::ticketFields(), {}, &catalog::SONGJANG});
}

std::vector<Finding> Reload::verify() const
{
    std::vector<Finding> out;
    for (const auto& item : items_) {
        if (item.copy.empty())
            continue;
        std::vector<dbf::FieldDef> layout = item.layout;
        if (fs::exists(item.target)) {
            try {
                layout = fieldsOf(item.target);
            } catch (const dbf::Error&) {
                // A damaged table is replaced by a sound copy of the catalogue's layout.
            }
        }
        auto found = checkTableFile(item.copy, layout);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::vector<ReloadStep> Reload::steps() const
{
    std::vector<ReloadStep> out;
    for (const auto& item : items_) {
        if (&item == &items_.back())
            out.push_back({"make " + item.name + " from SODBF\\SONGJANG", [this, &item] {
                               if (!fs::exists(item.target))
                                   createFromTemplate(item.templ->path(workdir_), item.target, false);
                           }});
        if (!item.copy.empty())
            out.push_back({"replace " + item.name, [this, &item] { replace(item); }});
    }
    return out;
}

void Reload::replace(const ReloadItem& item) const
{
    // A reload before the day's first start finds no schedule yet: it is made as the day's
    // opening would make it, and then replaced.
    if (item.templ && !fs::exists(item.target))
        createFromTemplate(item.templ->path(workdir_), item.target, false);
    dbf::Table target = dbf::Table::open(item.target, {.access = dbf::Access::Exclusive});
    backUp(item.target);
    dbf::Table copy = dbf::Table::open(item.copy);
    for (const auto& tag : item.tags)
        target.attach(dbf::Index::tag(tag.name, tag.expression));
    target.zap();
    target.appendFrom(copy);
}

void Reload::backUp(const fs::path& target) const
{
    const fs::path folder = backup_ / target.parent_path().filename();
    fs::create_directories(folder);
    for (const auto& file : tableFiles(target))
        fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
}

} // namespace tables

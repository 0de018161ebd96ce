/*
 * Replaces the master tables and today's schedule and tickets with the copies lying in the
 * transfer folders. The constructor settles the list of tables and the backup folder; verify and
 * checkTargets report problems without changing a table, and run carries out the steps in order.
 * Each replacement backs up its table before emptying it and notes itself in the lists of replaced
 * and made files. When a step throws, restore works from those lists and the backup to bring the
 * folder back.
 */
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

// An empty path means there is no copy to take, and the table is then left out of the checks and
// gets no replace step.
fs::path transferCopy(const fs::path& workdir, const char* folder, const std::string& file)
{
    const fs::path imsi = findCaseless(workdir / folder, catalog::IMSI);
    return imsi.empty() ? fs::path() : findCaseless(imsi, file);
}

// The table file and the memo and production index files that may lie beside it.
std::vector<fs::path> tableFiles(const fs::path& table)
{
    // Both spellings are listed for file systems that tell case apart. Where they do not, the same
    // file comes up twice, which the copying and removing below tolerate.
    std::vector<fs::path> out{table};
    for (const char* ext : {".DBT", ".MDX", ".dbt", ".mdx"}) {
        fs::path p = table;
        p.replace_extension(ext);
        if (std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    }
    return out;
}

// Goes by the address of the template: the tickets have another one, and the master tables have
// none.
bool isSchedule(const ReloadItem& item) { return item.templ == &catalog::YEJUNG; }

} // namespace

// Fixes the order of the items: eight master tables, then the schedule, then the tickets. Copies
// are looked up once, here, so one that arrives later is not seen.
Reload::Reload(fs::path workdir, DayFiles today, std::string stamp)
    : workdir_(std::move(workdir)), today_(std::move(today))
{
    backup_ = workdir_ / catalog::BACKUP / stamp;
    // Never reuses an earlier backup: if the folder for the stamp and the one ending in -2 both
    // exist, this run takes -3. The folder itself is made by the first backup.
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
    // Must stay the last item, since steps() recognises the tickets by their position.
    items_.push_back({std::string(catalog::SODBF) + "\\" + today_.tickets.stem().string(), today_.tickets,
                      transferCopy(workdir_, catalog::SODBF, today_.tickets.filename().string()),
                      catalog::ticketFields(), {}, &catalog::SONGJANG});
}

// Checks each copy against the layout of the table it will replace, as that table stands on disk.
// The catalogue's layout serves when the table is absent or cannot be read.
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

std::vector<Finding> Reload::checkTargets() const
{
    std::vector<Finding> out;
    const bool marker = fs::exists(workdir_ / catalog::programMarker);
    for (const auto& item : items_) {
        if (item.copy.empty() || !fs::exists(item.target))
            continue;
        try {
            // The table is closed again at the end of this statement, so this only tells whether
            // it could be had just now; replace() has to open it exclusively once more.
            dbf::Table::open(item.target, {.access = dbf::Access::Exclusive});
        } catch (const dbf::InUseError&) {
            out.push_back({FindingKind::MissingTable, item.target, 0,
                           marker ? std::string("프로그램이 이 폴더를 쓰고 있어 (") + catalog::programMarker +
                                        ") 단독으로 열 수 없습니다"
                                  : "다른 프로그램이 열어 두고 있어 단독으로 열 수 없습니다"});
        } catch (const dbf::Error& e) {
            out.push_back({FindingKind::UnreadableHeader, item.target, 0,
                           std::string("바꿀 테이블을 열 수 없습니다 (") + e.what() + ")"});
        }
    }
    return out;
}

// The steps refer to this object and its items, so they must not outlive it. With all ten copies
// present there are eleven steps, the extra one making the day's ticket file.
std::vector<ReloadStep> Reload::steps() const
{
    std::vector<ReloadStep> out;
    for (const auto& item : items_) {
        // Offered even when there is no copy of the tickets, so that today's ticket file exists
        // after the reload. It comes before the replacement, which then finds its target.
        if (&item == &items_.back())
            out.push_back({"make " + item.name + " from SODBF\\SONGJANG", [this, &item] {
                               if (!fs::exists(item.target)) {
                                   createFromTemplate(item.templ->path(workdir_), item.target, false);
                                   made_.push_back(item.target);
                               }
                           }});
        if (!item.copy.empty())
            out.push_back({"replace " + item.name, [this, &item] { replace(item); }});
    }
    return out;
}

// The callback gets a step number counted from 1. It is called inside the try block, so an
// exception from it undoes the reload just as a failed step does.
void Reload::run(const std::function<void(std::size_t, std::size_t, const ReloadStep&)>& before) const
{
    const auto all = steps();
    try {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (before)
                before(i + 1, all.size(), all[i]);
            all[i].run();
        }
    } catch (...) {
        // The tables the failed step had open are closed by now, as the exception has left
        // replace(). If restoring fails, its own error goes out instead of the first one.
        restore();
        throw;
    }
}

void Reload::replace(const ReloadItem& item) const
{
    // A reload before the day's first start finds no schedule yet: it is made as the day's
    // opening would make it, and then replaced.
    if (item.templ && !fs::exists(item.target)) {
        createFromTemplate(item.templ->path(workdir_), item.target, false);
        made_.push_back(item.target);
    }
    // Held from before the backup until the last record is in, so no other program can change the
    // table between being copied and being emptied.
    dbf::Table target = dbf::Table::open(item.target, {.access = dbf::Access::Exclusive});
    backUp(item);
    // Noted only once the backup is complete. Restoring removes files the backup lacks, so a table
    // whose backup broke off must not be on this list; it has not been altered yet either.
    replaced_.push_back(&item);
    dbf::Table copy = dbf::Table::open(item.copy);
    // Attached before the table is emptied and filled, so the indexes follow both.
    for (const auto& tag : item.tags)
        target.attach(dbf::Index::tag(tag.name, tag.expression));
    // The schedule's index files are those of the schedule replaced: they follow the new one.
    if (isSchedule(item)) {
        fs::create_directories(workdir_ / catalog::IDX);
        for (const auto& i : scheduleIndexes())
            target.attach(dbf::Index::ndx(workdir_ / catalog::IDX / (std::string(i.file) + ".NDX"), i.expression));
    }
    target.zap();
    target.appendFrom(copy, dbf::TextBytes::AsStored);
}

// Backup and restore both go by this list. A file the replacement touches but this leaves out
// would not be put back.
std::vector<fs::path> Reload::keptFiles(const ReloadItem& item) const
{
    std::vector<fs::path> out = tableFiles(item.target);
    if (isSchedule(item)) {
        for (const auto& i : scheduleIndexes())
            out.push_back(workdir_ / catalog::IDX / (std::string(i.file) + ".NDX"));
    }
    return out;
}

void Reload::backUp(const ReloadItem& item) const
{
    for (const auto& file : keptFiles(item)) {
        // Its absence from the backup later tells restore() that the reload made it.
        if (!fs::exists(file))
            continue;
        // Keeps the name of the data folder, so that files of the same name from different folders
        // do not overwrite each other.
        const fs::path folder = backup_ / file.parent_path().filename();
        fs::create_directories(folder);
        fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
    }
}

// Puts back the bytes of every file of the tables replaced so far, byte for byte (the change
// stamps with them, so their index files are current again), and removes what the reload made
// that the backup lacks. What cannot be put back is named in the error: the backup still has it.
void Reload::restore() const
{
    std::string failed;
    for (const ReloadItem* item : replaced_) {
        for (const auto& file : keptFiles(*item)) {
            const fs::path kept = backup_ / file.parent_path().filename() / file.filename();
            std::error_code ec;
            if (fs::exists(kept))
                fs::copy_file(kept, file, fs::copy_options::overwrite_existing, ec);
            else
                fs::remove(file, ec); // made by the reload: the backup has every file there was
            // Goes on with the remaining files, so that one locked file does not keep the others
            // from being put back.
            if (ec)
                failed += (failed.empty() ? "" : ", ") + file.filename().string();
        }
    }
    // Comes after the loop above, which puts a newly made table back as it was before its
    // replacement; here it goes altogether.
    for (const auto& file : made_) {
        for (const auto& f : tableFiles(file)) {
            std::error_code ec;
            fs::remove(f, ec);
        }
    }
    // Cleared before the error is thrown, so a later run does not restore these tables again.
    replaced_.clear();
    made_.clear();
    if (!failed.empty())
        throw dbf::Error(backup_.string(), "되돌리지 못한 파일이 있습니다 (" + failed + "); 바꾸기 전의 자료는 이 폴더에 있습니다");
}

} // namespace tables

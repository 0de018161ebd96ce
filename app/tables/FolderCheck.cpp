/*
 * Checks a working folder in passes that build on each other: each table file against its layout,
 * then the indexes of the tables that can be opened, then the day files and queues against one
 * another. All passes append to one list of findings, and that list is also the gate: a file with
 * a finding that rules out opening it is skipped by the later passes. The file checks therefore
 * have to come before the rest. The folder is scanned anew whenever the day files are asked for,
 * so nothing but the folder and today's file names is kept between calls.
 */
#include "FolderCheck.h"

#include "DayCheck.h"
#include "IndexCheck.h"
#include "TableFileCheck.h"
#include "dbf/IndexFile.h"
#include "dbf/Table.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <regex>

namespace tables {
namespace fs = std::filesystem;

namespace {

// Day files: "YE" or "SO" followed by six digits, any case.
std::map<std::string, fs::path> dayFiles(const fs::path& folder, const char* prefix)
{
    // Keyed by the six digits, so YE261210.DBF is filed under 261210 and the days come out in
    // stamp order. Two names that differ only in case share a key, and the one scanned last stays.
    std::map<std::string, fs::path> out;
    const std::regex name(std::string(prefix) + "([0-9]{6})\\.DBF", std::regex::icase);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && std::regex_match(file, m, name))
            out[m[1].str()] = entry.path();
    }
    return out;
}

// Paths are compared as spelled, so the findings must carry the same path the caller asks about.
// Other kinds, such as a torn record, do not keep a table from being opened.
bool openable(const std::vector<Finding>& findings, const fs::path& file)
{
    return std::none_of(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.file == file && (f.kind == FindingKind::MissingTable || f.kind == FindingKind::UnreadableHeader ||
                                  f.kind == FindingKind::CountBeyondRecords);
    });
}

// Opens a table shared for reading; nothing when it cannot be opened (held exclusively by its
// screen, or damaged, which the file check has already said).
std::optional<dbf::Table> openShared(const fs::path& file)
{
    try {
        return dbf::Table::open(file);
    } catch (const dbf::Error&) {
        return std::nullopt;
    }
}

} // namespace

const std::vector<TagDef>& reloadScheduleTags()
{
    static const std::vector<TagDef> tags = {{"J", "JAN"}, {"K", "CODE"}};
    return tags;
}

FolderCheck::FolderCheck(fs::path workdir, DayFiles today) : workdir_(std::move(workdir)), today_(std::move(today)) {}

// The catalogue's tables come first, then each day's schedule and tickets. A schedule is listed
// with the reload's tags and the flag that asks for them only once it has an index; a ticket file
// has no tags.
std::vector<CheckedTable> FolderCheck::tables() const
{
    std::vector<CheckedTable> out;
    for (const TableDef* def : catalog::all())
        out.push_back({def->path(workdir_), def->fields, def->tags});
    for (const auto& day : days()) {
        if (!day.schedule.empty())
            out.push_back({day.schedule, catalog::scheduleFields(), reloadScheduleTags(), true});
        if (!day.tickets.empty())
            out.push_back({day.tickets, catalog::ticketFields(), {}});
    }
    return out;
}

// Joins the two folders by stamp. A day with only one of its files is still listed, the other path
// left empty, and callers test for that.
std::vector<DayPair> FolderCheck::days() const
{
    std::map<std::string, DayPair> pairs;
    for (const auto& [stamp, file] : dayFiles(workdir_ / catalog::YEDBF, "YE"))
        pairs[stamp].schedule = file;
    for (const auto& [stamp, file] : dayFiles(workdir_ / catalog::SODBF, "SO"))
        pairs[stamp].tickets = file;
    std::vector<DayPair> out;
    for (auto& [stamp, pair] : pairs) {
        pair.stamp = stamp;
        out.push_back(pair);
    }
    return out;
}

// Throws FolderUnreadable before any check when the folder or its MADBF is not there, so a wrong
// path is not reported as a long list of missing tables.
std::vector<Finding> FolderCheck::run() const
{
    std::error_code ec;
    if (!fs::is_directory(workdir_, ec) || !fs::is_directory(workdir_ / catalog::MADBF, ec))
        throw FolderUnreadable(workdir_.string() + ": 작업 폴더가 아닙니다 (MADBF 폴더가 없습니다)");
    std::vector<Finding> out;
    for (const auto& table : tables()) {
        auto found = checkTableFile(table.file, table.layout);
        out.insert(out.end(), found.begin(), found.end());
        if (openable(found, table.file))
            checkIndexesOf(table, out);
    }
    checkDays(out);
    return out;
}

// Returns the indexes whose keys are to be compared with the table, and puts into `faults` what is
// wrong with the production index itself.
std::vector<StoredIndex> FolderCheck::keptIndexes(const CheckedTable& table, dbf::Table& t,
                                                  std::vector<Finding>& faults) const
{
    std::vector<StoredIndex> stored;
    const fs::path mdx = t.productionIndexPath();
    auto fault = [&](const std::string& what) { faults.push_back({FindingKind::StaleIndex, mdx, 0, what}); };
    // Either sign counts: the table saying it has an index, or the index file lying there. With
    // neither, a table flagged tagsOnceIndexed is left alone, while any other table with tags gets
    // the fault for a missing file.
    const bool indexed = t.hasProductionIndex() || fs::exists(mdx);
    if (!table.tags.empty() && (indexed || !table.tagsOnceIndexed)) {
        // Expected tags are listed before the file is looked at, so they may name tags it lacks;
        // checkIndexesOf() sorts those out by the faults.
        for (const auto& tag : table.tags)
            stored.push_back({mdx, tag.name, tag.expression});
        if (!fs::exists(mdx)) {
            fault("인덱스 파일이 없습니다");
        } else {
            try {
                const auto inFile = productionTags(t);
                for (const auto& tag : table.tags) {
                    const auto it = std::find_if(inFile.begin(), inFile.end(),
                                                 [&](const StoredIndex& s) { return s.tag == tag.name; });
                    if (it == inFile.end())
                        fault("태그 " + tag.name + "(" + tag.expression + ")가 없습니다");
                    else if (it->expression != tag.expression)
                        fault("태그 " + tag.name + "의 키 식이 " + tag.expression + "이어야 하는데 " + it->expression +
                              "입니다");
                }
                // The reverse direction: a tag in the file that the table's definition does not
                // name is a fault too.
                for (const auto& s : inFile) {
                    if (std::none_of(table.tags.begin(), table.tags.end(), [&](const TagDef& d) { return d.name == s.tag; }))
                        fault("태그 " + s.tag + "(" + s.expression + ")는 이 테이블의 태그가 아닙니다");
                }
            } catch (const dbf::Error& e) {
                fault(std::string("인덱스 파일을 읽을 수 없습니다 (") + e.what() + ")");
            }
        }
    } else if (fs::exists(mdx)) {
        // No tags are expected here, yet an index file exists: its own tags are taken as they are,
        // so their keys still get compared.
        try {
            stored = productionTags(t);
        } catch (const dbf::Error& e) {
            fault(std::string("인덱스 파일을 읽을 수 없습니다 (") + e.what() + ")");
        }
    }
    // The schedule's index files in idx\ belong to the day the shipping screen opened last;
    // they are checked against today's schedule.
    if (table.file == today_.schedule) {
        for (const auto& i : scheduleIndexes()) {
            const fs::path ndx = workdir_ / catalog::IDX / (std::string(i.file) + ".NDX");
            // A missing index file is passed over without a finding, since every opening of the
            // day rebuilds them.
            if (fs::exists(ndx))
                stored.push_back({ndx, "", i.expression});
        }
    }
    return stored;
}

void FolderCheck::checkIndexesOf(const CheckedTable& table, std::vector<Finding>& out) const
{
    auto t = openShared(table.file);
    if (!t)
        return;
    std::vector<Finding> faults;
    const auto stored = keptIndexes(table, *t, faults);
    out.insert(out.end(), faults.begin(), faults.end());
    // A tag the file lacks is not compared: the fault above names it.
    std::vector<StoredIndex> present;
    for (const auto& s : stored) {
        // Matched by file, not by tag: one fault in the production index leaves out all its tags.
        // If K is missing, J is not compared either. The .NDX files get no faults in keptIndexes()
        // and stay in.
        const bool missing = std::any_of(faults.begin(), faults.end(), [&](const Finding& f) { return f.file == s.file; });
        if (!missing)
            present.push_back(s);
    }
    auto found = checkIndexes(*t, present);
    out.insert(out.end(), found.begin(), found.end());
}

// Relies on `out` already holding the file checks of all day files, since openable() finds nothing
// against a file that was not checked.
void FolderCheck::checkDays(std::vector<Finding>& out) const
{
    auto add = [&out](std::vector<Finding> found) { out.insert(out.end(), found.begin(), found.end()); };
    for (const auto& day : days()) {
        auto tickets = day.tickets.empty() || !openable(out, day.tickets) ? std::nullopt : openShared(day.tickets);
        auto schedule = day.schedule.empty() || !openable(out, day.schedule) ? std::nullopt : openShared(day.schedule);
        // The try is inside the loop, so an unreadable value ends the checks of that day only and
        // the next day is still taken. Order totals need both files; ticket numbers need just the
        // tickets.
        try {
            if (tickets)
                add(checkTicketNumbers(*tickets));
            if (tickets && schedule)
                add(checkOrderTotals(*schedule, *tickets));
        } catch (const dbf::Error&) {
            // An unreadable number: the file check has named it.
        }
    }
    // The queues are compared with today's schedule alone; without one that can be opened there is
    // nothing to hold them against.
    if (!fs::exists(today_.schedule) || !openable(out, today_.schedule))
        return;
    auto schedule = openShared(today_.schedule);
    if (!schedule)
        return;
    try {
        const std::set<int> orders = orderNumbers(*schedule);
        for (const TableDef* queue : {&catalog::CH_IP1, &catalog::CH_IP2}) {
            if (!openable(out, queue->path(workdir_)))
                continue;
            if (auto q = openShared(queue->path(workdir_)))
                add(checkQueueRows(*q, orders));
        }
    } catch (const dbf::Error&) {
        // An unreadable order number: the file check has named it.
    }
}

} // namespace tables

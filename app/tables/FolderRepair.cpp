/*
 * Repairs a working folder while holding its tables exclusively, and reports each change as a line
 * of text. The run first lets the check refuse a wrong folder, then opens the tables through
 * HeldTables, which mends torn file ends only after no table has turned out to be in use. The held
 * tables then pass through the index rebuild and the rebooking of order totals, in that order,
 * because the rebooking writes through the indexes the rebuild attached. All steps append to the
 * same list of changes. The tables are let go before the check runs once more to collect what is
 * left.
 */
#include "FolderRepair.h"

#include "DayCheck.h"
#include "IndexCheck.h"
#include "dbf/File.h"
#include "dbf/Index.h"
#include "dbf/Table.h"

#include <cstdio>
#include <map>
#include <set>
#include <optional>

namespace tables {
namespace fs = std::filesystem;

namespace {

// Thrown out of the beforeMending callback to stop an open before it alters the file. It derives
// from nothing, so the handlers for dbf errors cannot take it for a failed open.
struct NeedsMending {};

// The path as the messages show it: relative to the base with forward slashes, or the full path
// when no relative one can be formed. The error code keeps a path problem from throwing in the
// middle of a repair.
std::string shown(const fs::path& file, const fs::path& base)
{
    std::error_code ec;
    const fs::path rel = fs::relative(file, base, ec);
    return (ec || rel.empty() ? file : rel).generic_string();
}

// Two decimals, so that 7.5 reads 7.50 in the messages.
std::string volume(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Every table of the folder, held exclusively for the whole repair.
class HeldTables {
public:
    // Works in two passes. The first opens each table but breaks off where mending would begin, so
    // a refusal leaves the files as they were; the second mends the tables set aside, and is
    // reached only when none was in use. The list of changes is kept by reference and must outlive
    // this object.
    HeldTables(const FolderCheck& check, std::vector<std::string>& changes) : base_(check.workdir()), changes_(changes)
    {
        std::vector<fs::path> mend;
        std::vector<std::string> inUse;
        for (const auto& t : check.tables()) {
            if (!fs::exists(t.file))
                continue;
            try {
                tables_.emplace(t.file, dbf::Table::open(t.file, {.access = dbf::Access::Exclusive, .repair = true,
                                                                  .beforeMending = [](const dbf::Mending&) {
                                                                      throw NeedsMending{};
                                                                  }}));
                checked_[t.file] = t;
            } catch (const NeedsMending&) {
                mend.push_back(t.file);
                // Recorded although the table is not open yet: after mendEnd has opened it, the
                // index rebuild looks up its tags here.
                checked_[t.file] = t;
            } catch (const dbf::InUseError&) {
                inUse.push_back(shown(t.file, base_));
            } catch (const dbf::Error&) {
                // Not a table this repair can open (an unreadable header): the check says so.
            }
        }
        if (!inUse.empty()) {
            // Releases the tables already held before the refusal is put together.
            tables_.clear();
            std::string names;
            for (const auto& n : inUse)
                names += (names.empty() ? "" : ", ") + n;
            const bool marker = fs::exists(base_ / catalog::programMarker);
            throw RepairRefused(std::string(marker ? "프로그램이 이 폴더를 쓰고 있어 (" : "다른 프로그램이 테이블을 열어 두고 있어 (") +
                                (marker ? std::string(catalog::programMarker) + ", " : std::string()) + names +
                                ") 아무것도 고치지 않았습니다");
        }
        for (const auto& file : mend)
            mendEnd(file);
    }

    // Null for a table that is not held: a day file that is missing, could not be opened, or was
    // taken by another program before its mending.
    dbf::Table* find(const fs::path& file)
    {
        const auto it = tables_.find(file);
        return it == tables_.end() ? nullptr : &it->second;
    }
    // Expects a key of all(); any other path would add an empty entry.
    const CheckedTable& checked(const fs::path& file) { return checked_[file]; }
    std::map<fs::path, dbf::Table>& all() { return tables_; }

private:
    // Opens the table again, this time letting the mending go ahead. The callback runs before the
    // mending and notes what is about to change.
    void mendEnd(const fs::path& file)
    {
        const std::string name = shown(file, base_);
        auto keep = [&](const dbf::Mending& m) {
            if (m.countedAgain > 0)
                changes_.push_back(name + ": 헤더가 세지 않던 온전한 레코드 " + std::to_string(m.countedAgain) +
                                   "개를 그대로 두고 세어 레코드 수를 " + std::to_string(m.countBefore) + "에서 " +
                                   std::to_string(m.countAfter) + "(으)로 고쳤습니다");
            else if (m.countBefore != m.countAfter)
                changes_.push_back(name + ": 레코드 수를 " + std::to_string(m.countBefore) + "에서 " +
                                   std::to_string(m.countAfter) + "(으)로 고쳤습니다");
            if (!m.cut.empty())
                changes_.push_back(name + ": 마지막 레코드 뒤의 " + std::to_string(m.cut.size()) + "바이트를 " +
                                   shown(m.keptIn, base_) + "에 옮겨 두고 잘라 냈습니다");
            // Nothing cut and the same count before and after leaves only the end mark as the
            // reason for mending.
            if (m.cut.empty() && m.countBefore == m.countAfter)
                changes_.push_back(name + ": 끝 표시(0x1A)를 다시 썼습니다");
        };
        try {
            // The first pass let go of this table when it broke off, so another program may have
            // opened it since. That is noted as a line and the repair goes on with the other
            // tables.
            tables_.emplace(file, dbf::Table::open(file, {.access = dbf::Access::Exclusive, .repair = true,
                                                          .beforeMending = keep}));
        } catch (const dbf::InUseError&) {
            changes_.push_back(name + ": 그 사이에 다른 프로그램이 열어 고치지 못했습니다");
        }
    }

    fs::path base_;
    std::vector<std::string>& changes_;
    std::map<fs::path, dbf::Table> tables_;
    std::map<fs::path, CheckedTable> checked_;
};

// Rebuilds the indexes of each held table that disagree with it or with the catalogue, from the
// catalogue's expressions (never from a damaged file's): the file is removed and every index it
// held is attached again, which builds it from the records. Every index a held table keeps stays
// attached, so that the rebooking below keeps them current. An index whose expression the table
// cannot take is left as it is, before anything is removed.
void rebuildIndexes(HeldTables& held, const FolderCheck& check, std::vector<std::string>& changes)
{
    for (auto& [file, table] : held.all()) {
        std::vector<Finding> faults;
        const auto kept = check.keptIndexes(held.checked(file), table, faults);
        // Both sets hold files, not tags: a production index with three tags of which one is stale
        // is removed whole, and all three tags are built again, with one line of change each.
        std::set<fs::path> redo, unusable;
        for (const auto& f : faults)
            redo.insert(f.file);
        for (const auto& f : checkIndexes(table, kept))
            redo.insert(f.file);
        std::vector<std::pair<StoredIndex, std::shared_ptr<dbf::Index>>> indexes;
        for (const auto& s : kept) {
            auto index = s.tag.empty() ? dbf::Index::ndx(s.file, s.expression) : dbf::Index::tag(s.tag, s.expression);
            try {
                // Binding tests the expression against the table's fields while the old file still
                // exists.
                index->bind(table.schema());
                indexes.emplace_back(s, std::move(index));
            } catch (const dbf::Error&) {
                // One expression that does not fit rules out its whole file, since removing the
                // file would lose that index for good.
                unusable.insert(s.file);
            }
        }
        for (const auto& f : unusable)
            redo.erase(f);
        // Comes after every expression has been tried. A missing index file is no error here, so
        // it is built by the same path as a stale one.
        for (const auto& f : redo)
            fs::remove(f);
        for (const auto& [s, index] : indexes) {
            if (unusable.count(s.file))
                continue;
            // Sound indexes are attached too, without a line of change, so that later writes to
            // the table reach them.
            table.attach(index);
            if (redo.count(s.file))
                changes.push_back(shown(s.file, check.workdir()) + ": " + (s.tag.empty() ? "" : "태그 " + s.tag) + "(" +
                                  s.expression + ")를 레코드로 다시 만들었습니다");
        }
    }
}

// Sets the totals of each mismatched order to what its tickets add up to. Must run after
// rebuildIndexes, whose attached indexes follow the records written here.
void rebookOrders(HeldTables& held, const FolderCheck& check, std::vector<std::string>& changes)
{
    for (const auto& day : check.days()) {
        dbf::Table* schedule = held.find(day.schedule);
        dbf::Table* tickets = held.find(day.tickets);
        // The totals can only be compared when both files of the day are held.
        if (!schedule || !tickets)
            continue;
        try {
            for (const auto& m : orderMismatches(*schedule, *tickets)) {
                dbf::Record r = schedule->read(m.recno);
                r.setNumber("CH", m.shipped.volume);
                r.setNumber("NUGE", m.shipped.loads);
                // The remainder follows from the ordered volume: with YE 60 and 18 shipped, CH
                // becomes 18 and JAN 42.
                r.setNumber("JAN", r.number("YE") - m.shipped.volume);
                schedule->write(r);
                changes.push_back(shown(day.schedule, check.workdir()) + ": 레코드 " + std::to_string(m.recno) +
                                  ": 주문 " + std::to_string(m.code) + "의 CH / NUGE를 " + volume(m.ch) + " / " +
                                  std::to_string(m.nuge) + "에서 송장대로 " + volume(m.shipped.volume) + " / " +
                                  std::to_string(m.shipped.loads) + "(으)로 고쳤습니다");
            }
        } catch (const dbf::Error& e) {
            // Orders of this day written before the error stay corrected and keep their lines; the
            // next day is still tried.
            changes.push_back(shown(day.schedule, check.workdir()) + ": 주문 합계를 고치지 못했습니다 (" + e.what() + ")");
        }
    }
}

} // namespace

RepairOutcome FolderRepair::run()
{
    // The findings are dropped here; only the exception matters.
    check_.run(); // refuses a folder that is no working folder
    RepairOutcome outcome;
    {
        // A marker without any table held open is left by a run that did not end normally.
        HeldTables held(check_, outcome.changes);
        if (fs::exists(check_.workdir() / catalog::programMarker))
            outcome.changes.push_back(std::string(catalog::programMarker) +
                                      ": 열린 테이블이 없어 정상으로 끝나지 않은 실행이 남긴 것으로 보고 고쳤습니다");
        rebuildIndexes(held, check_, outcome.changes);
        rebookOrders(held, check_, outcome.changes);
    }
    // Runs after the block above has closed the tables, so the check opens them afresh and sees
    // the files as the repair left them.
    outcome.left = check_.run();
    return outcome;
}

} // namespace tables

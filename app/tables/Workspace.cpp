/*
 * Keeps tables open in numbered work areas, each with its own record pointer and active order.
 * Workspace owns the areas and opens, finds and closes them; WorkArea moves the pointer and passes
 * reads and writes on to its table. Moves first bring the record count or the indexes up to date,
 * then look for the next record that may be shown. Whether deleted records count is decided by one
 * switch in Workspace that every area reads through a pointer, so an area must not outlive its
 * workspace. Record number 0 stands for no record throughout.
 */
#include "Workspace.h"

#include "Catalog.h"
#include "dbf/Index.h"
#include "dbf/TextCodec.h"

#include <algorithm>
#include <cctype>

namespace tables {

// The switch is kept as a pointer, not copied, so setShowDeleted takes effect in areas already
// open. The count and file time taken here are what the first refresh() compares against.
WorkArea::WorkArea(int number, std::string alias, dbf::Table table, const bool& showDeleted)
    : number_(number), alias_(std::move(alias)), table_(std::move(table)), showDeleted_(&showDeleted)
{
    seenCount_ = table_.knownCount();
    seen_ = table_.modified();
    if (seenCount_ > 0)
        goTop();
}

bool WorkArea::visible(const dbf::RecordView& record) const
{
    return *showDeleted_ || !record.deleted();
}

// The name is checked before it is stored, so a failed call leaves the old order in force. The
// record pointer does not move.
void WorkArea::setOrder(std::string_view indexName)
{
    if (!indexName.empty() && !table_.index(indexName))
        throw dbf::Error(table_.path().string(), std::string(indexName) + " 인덱스가 없습니다");
    order_ = std::string(indexName);
}

// The header is read again only when the number lies beyond the known count, which finds records
// appended elsewhere meanwhile. A number still too high leaves the pointer at 0. The record itself
// is not looked at, so its deletion mark plays no part.
void WorkArea::goTo(std::uint32_t recno)
{
    if (recno > table_.knownCount())
        table_.refreshCount();
    recno_ = recno <= table_.knownCount() ? recno : 0;
}

// Steps through the active order from position `at` in direction `step` (+1 or -1) and returns
// the first visible record, or 0 when the order ends first.
namespace {

template <typename RecnoAt>
std::uint32_t firstVisible(dbf::Table& table, std::ptrdiff_t at, std::ptrdiff_t end, int step, bool showDeleted,
                           RecnoAt recnoAt)
{
    // Positions are signed so that walking back can reach -1 and end the loop. A start already
    // outside the order gives 0 at once. With deleted records shown, nothing is read from the
    // table here.
    for (std::ptrdiff_t i = at; step > 0 ? i < end : i >= 0; i += step) {
        const std::uint32_t recno = recnoAt(i);
        if (showDeleted || !table.read(recno).deleted())
            return recno;
    }
    return 0;
}

} // namespace

// In record order, position i stands for record i + 1; in an index order it is the i-th entry. The
// indexes are synchronised before their entries are used. When no record is visible the pointer
// becomes 0.
void WorkArea::goTop()
{
    const std::uint32_t n = table_.refreshCount();
    if (order_.empty()) {
        recno_ = firstVisible(table_, 0, n, 1, *showDeleted_, [](std::ptrdiff_t i) { return static_cast<std::uint32_t>(i + 1); });
        return;
    }
    table_.syncIndexes();
    const auto& entries = table_.index(order_)->entries();
    recno_ = firstVisible(table_, 0, static_cast<std::ptrdiff_t>(entries.size()), 1, *showDeleted_,
                          [&](std::ptrdiff_t i) { return entries[static_cast<std::size_t>(i)].recno; });
}

void WorkArea::goBottom()
{
    const std::uint32_t n = table_.refreshCount();
    if (order_.empty()) {
        recno_ = firstVisible(table_, static_cast<std::ptrdiff_t>(n) - 1, n, -1, *showDeleted_,
                              [](std::ptrdiff_t i) { return static_cast<std::uint32_t>(i + 1); });
        return;
    }
    table_.syncIndexes();
    const auto& entries = table_.index(order_)->entries();
    recno_ = firstVisible(table_, static_cast<std::ptrdiff_t>(entries.size()) - 1,
                          static_cast<std::ptrdiff_t>(entries.size()), -1, *showDeleted_,
                          [&](std::ptrdiff_t i) { return entries[static_cast<std::size_t>(i)].recno; });
}

void WorkArea::skip(int count)
{
    // From the end there is no position to step from, so even a move back does nothing; goBottom()
    // is the way back.
    if (recno_ == 0)
        return;
    const int step = count >= 0 ? 1 : -1;
    // Counts visible records, one per pass. From record 2 of a table without deleted records,
    // skip(-3) moves to record 1 and stays there, while a move past the last record sets the
    // pointer to 0 and ends the loop. A count of 0 never enters it.
    for (int moved = 0; moved != count && recno_ != 0; moved += step) {
        std::uint32_t next = 0;
        if (order_.empty()) {
            const std::uint32_t n = table_.refreshCount();
            // Position is record number minus 1, plus the step: from record 5 going forward the
            // search starts at position 5, which is record 6.
            next = firstVisible(table_, static_cast<std::ptrdiff_t>(recno_) - 1 + step, n, step, *showDeleted_,
                                [](std::ptrdiff_t i) { return static_cast<std::uint32_t>(i + 1); });
        } else {
            table_.syncIndexes();
            const auto index = table_.index(order_);
            const auto& entries = index->entries();
            // The pointer holds a record number, not a place in the index, so the place is looked
            // up from the current record on each pass, after the indexes have been synchronised.
            const auto at = static_cast<std::ptrdiff_t>(index->positionOf(table_.read(recno_).view()));
            next = firstVisible(table_, at + step, static_cast<std::ptrdiff_t>(entries.size()), step, *showDeleted_,
                                [&](std::ptrdiff_t i) { return entries[static_cast<std::size_t>(i)].recno; });
        }
        // Moving back past the first record stays on it; moving on past the last ends the table.
        if (next == 0 && step < 0)
            return;
        recno_ = next;
    }
}

// Needs an active index order and throws without one. The pointer is set to 0 before the result of
// the search is known, so a failed search does not keep the old record.
bool WorkArea::seek(std::string_view prefix)
{
    if (order_.empty())
        throw dbf::Error(table_.path().string(), "인덱스 순서가 정해지지 않아 찾을 수 없습니다");
    table_.syncIndexes();
    const auto index = table_.index(order_);
    // Character keys are compared as bytes in the table's own code page, so the UTF-8 prefix is
    // encoded first; other keys go to the index as given.
    const std::string key = index->keyType() == dbf::KeyType::Character ? table_.schema().codec().encode(prefix)
                                                                         : std::string(prefix);
    const auto at = index->seek(key);
    recno_ = 0;
    if (!at)
        return false;
    const auto& entries = index->entries();
    // The first match may be deleted and hidden, so the search goes on while the key still
    // matches. For the prefix "AB" with entries AB1 (deleted), AB2 and AC1, it stops on AB2; were
    // AB2 hidden too, AC1 would end it with false. Keys that are not text must equal the number
    // first found.
    for (std::size_t i = *at; i < entries.size(); ++i) {
        if (index->keyType() == dbf::KeyType::Character && entries[i].text.compare(0, key.size(), key) != 0)
            break;
        if (index->keyType() != dbf::KeyType::Character && entries[i].number != entries[*at].number)
            break;
        if (visible(table_.read(entries[i].recno).view())) {
            recno_ = entries[i].recno;
            return true;
        }
    }
    return false;
}

std::vector<std::uint32_t> WorkArea::visibleRecords()
{
    // Slot 0 is a filler so that a record number can serve as the index. Visibility is gathered in
    // one scan, and the index then only supplies the order, with no second read of each record.
    std::vector<bool> shown(1, false);
    table_.scan([&](const dbf::RecordView& r) {
        shown.push_back(visible(r));
        return true;
    });
    std::vector<std::uint32_t> out;
    if (order_.empty()) {
        for (std::uint32_t i = 1; i < shown.size(); ++i) {
            if (shown[i])
                out.push_back(i);
        }
        return out;
    }
    table_.syncIndexes();
    for (const auto& e : table_.index(order_)->entries()) {
        // The indexes are synchronised after the scan, so an entry may name a record the scan did
        // not reach; the bounds test leaves it out.
        if (e.recno < shown.size() && shown[e.recno])
            out.push_back(e.recno);
    }
    return out;
}

std::uint32_t WorkArea::visibleCount()
{
    std::uint32_t n = 0;
    table_.scan([&](const dbf::RecordView& r) {
        n += visible(r) ? 1 : 0;
        return true;
    });
    return n;
}

dbf::Record WorkArea::current()
{
    if (recno_ == 0)
        throw dbf::Error(table_.path().string(), alias_ + ": 현재 레코드가 없습니다");
    return table_.read(recno_);
}

void WorkArea::write(const dbf::Record& record) { table_.write(record); }

// The pointer moves to the new record whatever the active order is.
std::uint32_t WorkArea::append(const dbf::Record& record)
{
    recno_ = table_.append(record);
    return recno_;
}

std::uint32_t WorkArea::appendBlank() { return append(table_.blank()); }

void WorkArea::setDeleted(std::uint32_t recno, bool deleted) { table_.setDeleted(recno, deleted); }

// The count alone would miss a record changed in place, so the file time is compared as well. Both
// are stored again, so the same change is reported once. The record pointer stays where it is.
bool WorkArea::refresh()
{
    const std::uint32_t n = table_.refreshCount();
    const auto at = table_.modified();
    const bool changed = n != seenCount_ || at != seen_;
    seenCount_ = n;
    seen_ = at;
    return changed;
}

Workspace::Workspace(std::filesystem::path workdir) : workdir_(std::move(workdir)) {}
Workspace::~Workspace() = default;

WorkArea& Workspace::open(const TableDef& def)
{
    const dbf::Access access = def.access;
    // Checked before anything is closed, so this error leaves the open areas untouched.
    if (def.area == 0)
        throw dbf::Error(def.path(workdir_).string(), "작업 영역이 정해지지 않은 테이블입니다");
    // The area's table is closed first: it may be this very table, whose open-mode lock would
    // refuse the new opening as if another workstation held it.
    close(def.area);
    dbf::Table table = dbf::Table::open(def.path(workdir_), {.access = access});
    table.attachProductionIndex();
    for (const auto& tag : def.tags)
        table.attach(dbf::Index::tag(tag.name, tag.expression));
    // The map entry is made only after the table is open and its tags attached. Made earlier, a
    // failed opening would leave an empty entry that isOpen() reports as open and area()
    // dereferences.
    auto& slot = areas_[def.area];
    slot = std::make_unique<WorkArea>(def.area, def.alias, std::move(table), showDeleted_);
    return *slot;
}

// Works like the opening by definition, but attaches no tags beyond the production index.
WorkArea& Workspace::open(int number, std::string alias, const std::filesystem::path& file, dbf::Access access)
{
    close(number);
    dbf::Table table = dbf::Table::open(file, {.access = access});
    table.attachProductionIndex();
    auto& slot = areas_[number];
    slot = std::make_unique<WorkArea>(number, std::move(alias), std::move(table), showDeleted_);
    return *slot;
}

// Destroys the area, so references to it from open() or area() are no longer valid. A number that
// is not open is ignored.
void Workspace::close(int number) { areas_.erase(number); }
void Workspace::closeAll() { areas_.clear(); }
bool Workspace::isOpen(int number) const { return areas_.count(number) != 0; }

WorkArea& Workspace::area(int number)
{
    const auto it = areas_.find(number);
    if (it == areas_.end())
        throw dbf::Error("", "작업 영역 " + std::to_string(number) + "번에 열린 테이블이 없습니다");
    return *it->second;
}

// Areas are tried in ascending number, so when two share an alias the lower one is returned.
// Lengths are compared first because std::equal would otherwise read past a shorter alias.
WorkArea& Workspace::area(std::string_view alias)
{
    for (auto& [number, a] : areas_) {
        const auto& name = a->alias();
        if (name.size() == alias.size() &&
            std::equal(name.begin(), name.end(), alias.begin(),
                       [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y)); }))
            return *a;
    }
    throw dbf::Error("", std::string(alias) + "(이)라는 별칭으로 열린 작업 영역이 없습니다");
}

std::vector<int> Workspace::refreshShared()
{
    std::vector<int> changed;
    for (auto& [number, a] : areas_) {
        // The access test comes first, so tables opened exclusively are not refreshed at all.
        if (a->table().access() == dbf::Access::Shared && a->refresh())
            changed.push_back(number);
    }
    return changed;
}

} // namespace tables

#pragma once

#include "dbf/Table.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tables {

struct TableDef;

// One numbered work area: an open table, its record pointer and its active order.
class WorkArea {
public:
    WorkArea(int number, std::string alias, dbf::Table table, const bool& showDeleted);

    int number() const { return number_; }
    const std::string& alias() const { return alias_; }
    dbf::Table& table() { return table_; }
    const dbf::Schema& schema() const { return table_.schema(); }

    // The active order by index name; an empty name selects record order.
    void setOrder(std::string_view indexName);
    const std::string& order() const { return order_; }

    // Record pointer. 0 means "no record" (an empty table or past the end). Moves skip
    // deleted records unless the workspace shows them.
    std::uint32_t recno() const { return recno_; }
    bool eof() const { return recno_ == 0; }
    void goTo(std::uint32_t recno);
    void goTop();
    void goBottom();
    void skip(int count = 1);
    // Moves to the first visible record of the active order whose key begins with `prefix`
    // (UTF-8); returns false and leaves the pointer at the end when there is none.
    bool seek(std::string_view prefix);

    // Record numbers of the visible records in the active order.
    std::vector<std::uint32_t> visibleRecords();
    std::uint32_t visibleCount();

    dbf::Record current();
    void write(const dbf::Record& record);
    std::uint32_t append(const dbf::Record& record);
    std::uint32_t appendBlank();
    void setDeleted(std::uint32_t recno, bool deleted);

    // Re-reads the header of a shared table; true when another workstation changed it.
    bool refresh();

private:
    bool visible(const dbf::RecordView& record) const;

    int number_;
    std::string alias_;
    dbf::Table table_;
    std::string order_;
    std::uint32_t recno_ = 0;
    const bool* showDeleted_;
    std::filesystem::file_time_type seen_{};
    std::uint32_t seenCount_ = 0;
};

// The open tables of the program, by work-area number and by alias.
class Workspace {
public:
    explicit Workspace(std::filesystem::path workdir);
    ~Workspace();

    const std::filesystem::path& workdir() const { return workdir_; }

    // Opens a table of the catalogue in its work area, shared or exclusive as the table is
    // declared, with its index tags. The area's previous table is closed first, and stays closed
    // when the new one cannot be opened. Every table is opened with the tags of its production
    // index, which each write then keeps current.
    WorkArea& open(const TableDef& def);
    // Opens a table file that is not in the catalogue under its own path (the day's files).
    WorkArea& open(int area, std::string alias, const std::filesystem::path& file,
                   dbf::Access access = dbf::Access::Shared);
    void close(int area);
    void closeAll();

    bool isOpen(int area) const;
    WorkArea& area(int number);
    WorkArea& area(std::string_view alias);

    // The program-wide switch that shows records carrying the deletion mark.
    bool showDeleted() const { return showDeleted_; }
    void setShowDeleted(bool show) { showDeleted_ = show; }

    // Refreshes every open shared table; returns the areas whose tables changed on disk.
    std::vector<int> refreshShared();

private:
    std::filesystem::path workdir_;
    bool showDeleted_ = false;
    std::map<int, std::unique_ptr<WorkArea>> areas_;
};

} // namespace tables

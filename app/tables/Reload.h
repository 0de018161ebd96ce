#pragma once

#include "Catalog.h"
#include "DayOpening.h"
#include "Finding.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tables {

// One table the reload replaces, and where its copy lies.
struct ReloadItem {
    std::string name;                // "MADBF\\BAEHAP", for the terminal and the error box
    std::filesystem::path target;    // the table replaced
    std::filesystem::path copy;      // its copy in the transfer folder; empty when there is none
    std::vector<dbf::FieldDef> layout; // the fields a missing target would have
    std::vector<TagDef> tags;        // the index tags the target keeps current
    const TableDef* templ = nullptr; // a day file: the template it is made from when missing
};

// One step of the reload, run on its own so that a failing step is reported and the next one
// still taken.
struct ReloadStep {
    std::string name;
    std::function<void()> run;
};

// The reload from the transfer folders (MADBF\IMSI, YEDBF\IMSI, SODBF\IMSI): the master tables,
// today's schedule and today's tickets are replaced by their copies, in this order:
//   BAEHAP, CARNO, GER, GOLJAE, HOCHING, HONHWA, HYUN, SIMENT, today's schedule (given the tags
//   J on JAN and K on CODE, its index files in idx\ rebuilt), today's tickets (the file is made
//   from SONGJANG when missing).
// A table without a copy stays as it is. All or nothing: before anything is replaced every copy
// is read and checked (verify) and every table to be replaced is opened for exclusive use
// (checkTargets); each table replaced is first copied into BACKUP\yyyymmdd-hhmmss\ below the
// working folder, and when a step fails every table already replaced is put back from there.
// The copies' text is taken byte for byte: the folder's text is code page 949, whatever code
// page a copy's header names.
class Reload {
public:
    // `stamp` names the backup folder: yyyymmdd-hhmmss.
    Reload(std::filesystem::path workdir, DayFiles today, std::string stamp);

    const std::vector<ReloadItem>& items() const { return items_; }
    const std::filesystem::path& backupFolder() const { return backup_; }

    // Reads every copy present: its header against its size, every record, the end mark and the
    // fields against the table it replaces. Empty when every copy is sound.
    std::vector<Finding> verify() const;

    // Opens every table that has a copy for exclusive use and closes it again. Empty when each
    // can be replaced now; otherwise one finding for each that is held elsewhere or unreadable.
    std::vector<Finding> checkTargets() const;

    // The steps in order: one for each copy present, and the making of today's ticket file
    // when it is missing. The tables must be closed everywhere (each is opened exclusively).
    std::vector<ReloadStep> steps() const;

    // Runs the steps in order, `before` called with each. When a step fails, every table it
    // and the steps before it replaced is put back from the backup and every day file they made
    // is removed before the step's error is thrown on: the folder is all old or all new.
    void run(const std::function<void(std::size_t number, std::size_t count, const ReloadStep&)>& before = {}) const;

private:
    void replace(const ReloadItem& item) const;
    void backUp(const ReloadItem& item) const;
    void restore() const;
    // The files of a table that a backup keeps and a failed reload puts back.
    std::vector<std::filesystem::path> keptFiles(const ReloadItem& item) const;

    std::filesystem::path workdir_;
    std::filesystem::path backup_;
    DayFiles today_;
    std::vector<ReloadItem> items_;
    // What the steps run so far changed: the tables backed up before replacing them, and the
    // day files made because they were missing.
    mutable std::vector<const ReloadItem*> replaced_;
    mutable std::vector<std::filesystem::path> made_;
};

} // namespace tables

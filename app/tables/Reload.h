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
//   J on JAN and K on CODE), today's tickets (the file is made from SONGJANG when missing).
// A table without a copy stays as it is. Before anything is replaced every copy is read and
// checked (verify); each table replaced is first copied into BACKUP\yyyymmdd-hhmmss\ below the
// working folder, so nothing replaced is lost even when a later step fails.
class Reload {
public:
    // `stamp` names the backup folder: yyyymmdd-hhmmss.
    Reload(std::filesystem::path workdir, DayFiles today, std::string stamp);

    const std::vector<ReloadItem>& items() const { return items_; }
    const std::filesystem::path& backupFolder() const { return backup_; }

    // Reads every copy present: its header against its size, every record, the end mark and the
    // fields against the table it replaces. Empty when every copy is sound.
    std::vector<Finding> verify() const;

    // The steps in order: one for each copy present, and the making of today's ticket file
    // when it is missing. The tables must be closed everywhere (each is opened exclusively).
    std::vector<ReloadStep> steps() const;

private:
    void replace(const ReloadItem& item) const;
    void backUp(const std::filesystem::path& target) const;

    std::filesystem::path workdir_;
    std::filesystem::path backup_;
    DayFiles today_;
    std::vector<ReloadItem> items_;
};

} // namespace tables

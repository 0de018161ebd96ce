#pragma once

#include "dbf/Field.h"
#include "dbf/Table.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

// Work-area numbers. Programs shared by several screens select tables by these numbers.
namespace area {
constexpr int CH_IP1 = 1;
constexpr int CH_IP2 = 2;
constexpr int CHUL_SONG = 4;
constexpr int IM_CAR = 5;
constexpr int IM_BAEHAP = 6;
constexpr int IM_GER = 7;
constexpr int IM_HYUN = 8;
constexpr int HOCHING = 9;
constexpr int CHUL_YEJUNG = 10;
constexpr int GOL = 11;
constexpr int SIMENT = 12;
constexpr int IM_SONG = 13;
constexpr int SONG_PRT = 14;
constexpr int IM_YEJUNG = 16;
constexpr int SONG2_PRT = 17;
constexpr int SONG3_PRT = 18;
constexpr int TEPO_GR = 20;
constexpr int TEPO_GR1 = 21;
constexpr int TEPO_GR2 = 23;
constexpr int CHUL_SEO = 40;
constexpr int PAST_TICKETS = 60;
} // namespace area

// An index tag kept in a table's production index.
struct TagDef {
    std::string name;
    std::string expression;
};

// One table of the system: where it lives, under which work area and alias it is opened, and
// its fields. The day's files have no fixed file; they take the layout of their template.
struct TableDef {
    int area = 0;           // 0: not opened in a fixed work area
    std::string alias;      // empty when opened without an alias
    std::string folder;     // below the working folder
    std::string file;       // without extension
    std::vector<dbf::FieldDef> fields;
    std::vector<TagDef> tags;
    dbf::Access access = dbf::Access::Shared;

    std::filesystem::path path(const std::filesystem::path& workdir) const;
};

namespace catalog {

// Data folders below the working folder.
inline constexpr const char* MADBF = "MADBF";
inline constexpr const char* YEDBF = "YEDBF";
inline constexpr const char* SODBF = "SODBF";
inline constexpr const char* SEDBF = "SEDBF";
inline constexpr const char* GRDBF = "GRDBF";
inline constexpr const char* TDBF = "TDBF";
inline constexpr const char* IDX = "idx";
inline constexpr const char* PRINT = "PRINT";
inline constexpr const char* IMSI = "IMSI";
inline constexpr const char* BACKUP = "BACKUP"; // what the reload replaced, by date and time

// The marker file the running program leaves in the working folder.
inline constexpr const char* programMarker = "CHUL.$$$";
// A printed layout is the file PRINT/<layout name> with this extension.
inline constexpr const char* layoutExtension = ".json";

// Record layouts shared by several tables.
const std::vector<dbf::FieldDef>& queueFields();    // CH_IP1, CH_IP2
const std::vector<dbf::FieldDef>& scheduleFields(); // YEJUNG, the day's schedule, IM_YEJUNG
const std::vector<dbf::FieldDef>& ticketFields();   // SONGJANG, the day's tickets, IM_SONG, SONG_PRT, SONG2_PRT

extern const TableDef CH_IP1, CH_IP2, CARNO, BAEHAP, GER, HYUN, HOCHING, GOLJAE, SIMENT;
extern const TableDef SONG_PRT, SONG2_PRT, SONG3_PRT, IM_SONG, IM_SONG_CLEAN, IM_YEJUNG;
extern const TableDef YEJUNG, SONGJANG, HONHWA, SEO, GRAPH, GRAPH1, GRAPH2;

// Every table with a fixed file, the templates included.
const std::vector<const TableDef*>& all();
const TableDef* byAlias(std::string_view alias);

// The tables the shipping screen opens when it opens the day, after the queues and the day's
// files, in the order it opens them.
const std::vector<const TableDef*>& shippingTables();

} // namespace catalog
} // namespace tables

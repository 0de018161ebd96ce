/*
 * Defines the tables of the system as constant data: work area, alias, folder, file, fields and
 * index tags. Layouts that several tables share come from functions, so those tables cannot drift
 * apart. The definitions are global objects, and the lists at the end hold pointers to them, not
 * copies. A lookup by alias walks the full list, so a table left out of it cannot be found by
 * alias.
 */
#include "Catalog.h"

#include <cctype>

namespace tables {

using dbf::FieldDef;
using dbf::FieldType;

namespace {

// Widths are stored in one byte, so they must stay at or below 255; 300 would become 44.
FieldDef C(const char* name, int width) { return {name, FieldType::Character, static_cast<std::uint8_t>(width), 0}; }
// In a DBF file the width counts the decimal point and the sign: 5 with 2 decimals holds 99.99 at
// most and -9.99 at least.
FieldDef N(const char* name, int width, int decimals = 0)
{
    return {name, FieldType::Numeric, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(decimals)};
}
// A DBF date is stored as eight digits, year first.
FieldDef D(const char* name) { return {name, FieldType::Date, 8, 0}; }
// The record itself holds only a ten-character block number; the text lies in the memo file beside
// the table.
FieldDef M(const char* name) { return {name, FieldType::Memo, 10, 0}; }

// The list is taken by value, so the two codes are added to a copy and the shared ticket layout
// stays as it is.
std::vector<FieldDef> withCodes(std::vector<FieldDef> fields)
{
    fields.push_back(C("GNO", 1));
    fields.push_back(C("SNO", 1));
    return fields;
}

bool sameAlias(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because toupper is undefined for negative char values. Aliases
        // match in either case: "im_car" equals "IM_CAR".
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path TableDef::path(const std::filesystem::path& workdir) const
{
    // The path uses the file name, not the alias: the table with alias IM_CAR is MADBF/CARNO.DBF
    // below the working folder.
    return workdir / folder / (file + ".DBF");
}

namespace catalog {

// Widths: codes as the forms show them; names wide enough for 20 Korean characters; order and
// ticket numbers with room for a busy day; volumes with room for a negative remainder.
const std::vector<FieldDef>& queueFields()
{
    // A local static is built at the first call, so the layout is ready when the global table
    // definitions below ask for it during start-up.
    static const std::vector<FieldDef> f = {
        N("CODE", 4), C("SAHO", 40), C("HYUN", 40), C("BCODE", 5), C("TYPE", 30), N("LUBE", 5, 2),
        N("S_LUBE", 5, 2), C("CNO", 4), C("NAME", 10), C("TIME", 4), C("BNO", 1), N("CHK", 1),
        C("MOLTAL", 1), N("MOLLUBE", 4, 2), C("M_BCODE", 5), C("M_BHAP", 20), C("SLMP", 3),
    };
    return f;
}

const std::vector<FieldDef>& scheduleFields()
{
    // The volumes YE, CH and JAN, 8 wide with 2 decimals, range from -9999.99 to 99999.99.
    static const std::vector<FieldDef> f = {
        N("CODE", 4),    C("SCODE", 6),   C("SAHO", 40),   C("HCODE", 4),   C("HYUN", 40),   C("GNO", 1),
        C("GOL", 20),    C("SNO", 1),     C("SIMEN", 20),  N("FLY", 5, 1),  C("BCODE", 5),   C("BHAP", 20),
        C("HONHWA", 40), N("YE", 8, 2),   N("CH", 8, 2),   N("JAN", 8, 2),  N("NUGE", 4),    C("F_TIME", 4),
        C("REMK", 40),   N("PRT", 1),     C("SPC_TIME", 3), N("MG", 5, 1),
    };
    return f;
}

const std::vector<FieldDef>& ticketFields()
{
    // The truck lists and views look up CODE, CNO, NAME, TIME and CHEK by name in the day's
    // tickets, which take this layout; a renamed field has to be changed there as well.
    static const std::vector<FieldDef> fields = {
        N("CONO", 4),     N("CODE", 4),      C("SCODE", 6),    C("SAHO", 40),    C("HCODE", 4),
        C("HYUN", 40),    C("BCODE", 5),     C("BHAP", 20),    C("HONHWA", 40),  D("DATE"),
        C("TIME", 4),     C("CNO", 4),       C("NAME", 10),    N("LUBE", 5, 2),  N("NUGE1", 4),
        N("NUGE2", 7, 2), C("BNO", 1),       C("GOL", 20),     C("SIMEN", 20),   N("FLY", 5, 1),
        C("MOLTAL", 1),   C("M_BCODE", 5),   C("M_BHAP", 20),  N("MOLLUBE", 4, 2), N("PRT", 1),
        N("CHEK", 1),     C("CHEK_CONT", 4),
    };
    return fields;
}

const TableDef CH_IP1{area::CH_IP1, "CH_IP1", MADBF, "CH_IP1", queueFields(), {}};
const TableDef CH_IP2{area::CH_IP2, "CH_IP2", MADBF, "CH_IP2", queueFields(), {}};

// CNO and NAME are as wide here as in the tickets. The tags T_CODE and T_NAME are the orders that
// orderTruckMaster selects by name.
const TableDef CARNO{area::IM_CAR, "IM_CAR", MADBF, "CARNO", {C("CNO", 4), C("NAME", 10)},
                     {{"T_CODE", "CNO"}, {"T_NAME", "NAME"}}};
const TableDef BAEHAP{area::IM_BAEHAP, "IM_BAEHAP", MADBF, "BAEHAP",
                      {C("BCODE", 5), C("BGMAX", 2), C("BHCGD", 3), C("BSLMP", 3), C("REMK", 10), C("HONH", 20),
                       C("TYPE", 20), C("HONHWA", 40)},
                      {{"T_CODE", "BCODE"}, {"T_SAHO", "TYPE"}}};
const TableDef GER{area::IM_GER, "IM_GER", MADBF, "GER", {C("GCODE", 6), C("GERAE", 40)},
                   {{"T_CODE", "GCODE"}, {"T_SAHO", "GERAE"}}};
const TableDef HYUN{area::IM_HYUN, "IM_HYUN", MADBF, "HYUN", {C("HCODE", 4), C("HYUNJANG", 40)},
                    {{"T_HCODE", "HCODE"}, {"T_HSAHO", "HYUNJANG"}}};
const TableDef HOCHING{area::HOCHING, "HOCHING", MADBF, "HOCHING",
                       {N("air1", 3, 1), N("air2", 3, 1), C("yum", 10), C("출하자", 20), C("표특", 10),
                        C("모래", 20), C("비고1", 40), N("배치수1", 4, 1), N("배치수2", 4, 1)},
                       {}};
const TableDef GOLJAE{area::GOL, "GOL", MADBF, "GOLJAE", {C("GNO", 1), C("GOL", 20)},
                      {{"T_CODE", "GNO"}, {"T_SAHO", "GOL"}}};
const TableDef SIMENT{area::SIMENT, "SIMENT", MADBF, "SIMENT", {C("SNO", 1), C("SIMENT", 20), C("FLY", 5)},
                      {{"T_CODE", "SNO"}, {"T_SAHO", "SIMENT"}}};
// HCODE is 2 wide here but 4 wide in HYUN and in the ticket layout, so the shared field name does
// not mean the same key.
const TableDef HONHWA{0, "", MADBF, "HONHWA", {C("HCODE", 2), C("HONHWA", 20)}, {}};

const TableDef SONG_PRT{area::SONG_PRT, "SONG_PRT", SODBF, "SONG_PRT", ticketFields(), {}};
const TableDef SONG2_PRT{area::SONG2_PRT, "SONG2_PRT", SODBF, "SONG2_PRT", ticketFields(), {}};
// The ticket layout with GNO and SNO at the end, so the positions of the ticket fields are the
// same as in the other two tables.
const TableDef SONG3_PRT{area::SONG3_PRT, "SONG3_PRT", SODBF, "SONG3_PRT", withCodes(ticketFields()), {}};
// Opened exclusively, so no other program can have it open at the same time.
const TableDef IM_SONG{area::IM_SONG, "IM_SONG", SODBF, "IM_SONG", ticketFields(), {}, dbf::Access::Exclusive};
// Same file name and layout as IM_SONG but in another folder. Without an alias it stays out of the
// alias lookup, which therefore gives the table above for "IM_SONG".
const TableDef IM_SONG_CLEAN{0, "", SEDBF, "IM_SONG", ticketFields(), {}};
const TableDef IM_YEJUNG{area::IM_YEJUNG, "IM_YEJUNG", YEDBF, "IM_YEJUNG", scheduleFields(), {},
                         dbf::Access::Exclusive};

// The templates have neither work area nor alias; code reaches them by these names or through
// all().
const TableDef YEJUNG{0, "", YEDBF, "YEJUNG", scheduleFields(), {}};
const TableDef SONGJANG{0, "", SODBF, "SONGJANG", ticketFields(), {}};

const TableDef SEO{area::CHUL_SEO, "CHUL_SEO", TDBF, "SEO",
                   {C("seo", 20), N("no1", 2), C("man1", 10), C("man2", 10), C("man3", 10), C("man4", 10),
                    C("man5", 10)},
                   {}};
const TableDef GRAPH{area::TEPO_GR, "TEPO_GR", GRDBF, "GRAPH", {M("gen1")}, {}};
const TableDef GRAPH1{area::TEPO_GR1, "TEPO_GR1", GRDBF, "GRAPH1", {M("gen1")}, {}};
const TableDef GRAPH2{area::TEPO_GR2, "TEPO_GR2", GRDBF, "GRAPH2", {M("gen1")}, {}};

const std::vector<const TableDef*>& all()
{
    // A new definition must be added here by hand; declaring it above is not enough for byAlias to
    // find it.
    static const std::vector<const TableDef*> tables = {
        &CH_IP1, &CH_IP2, &CARNO, &BAEHAP, &GER, &HYUN, &HOCHING, &GOLJAE, &SIMENT, &HONHWA,
        &YEJUNG, &IM_YEJUNG, &SONGJANG, &SONG_PRT, &SONG2_PRT, &SONG3_PRT, &IM_SONG, &IM_SONG_CLEAN,
        &SEO, &GRAPH, &GRAPH1, &GRAPH2,
    };
    return tables;
}

const TableDef* byAlias(std::string_view alias)
{
    for (const TableDef* t : all()) {
        // Tables without an alias are passed over; otherwise an empty alias would return HONHWA,
        // the first of them. An unknown alias gives null, which the caller has to check.
        if (!t->alias.empty() && sameAlias(t->alias, alias))
            return t;
    }
    return nullptr;
}

const std::vector<const TableDef*>& shippingTables()
{
    // Each entry has a work area of its own and an alias; a table with area 0 does not belong
    // here. The order of the entries is the order of opening.
    static const std::vector<const TableDef*> tables = {
        &CARNO, &BAEHAP, &GER, &HYUN, &HOCHING, &GOLJAE, &SIMENT, &SONG_PRT, &SONG2_PRT, &SONG3_PRT,
    };
    return tables;
}

} // namespace catalog
} // namespace tables

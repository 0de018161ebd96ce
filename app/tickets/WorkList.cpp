/*
 * Copies the day's tickets into the work list IM_SONG and gives it one index per sortable column.
 * sortIndexes is the single table behind both build, which creates the index files, and
 * sortIndexOf, which turns a clicked field into an order name.
 */
#include "WorkList.h"

#include "tables/Catalog.h"
#include "tables/Workspace.h"
#include "tables/dbf/Index.h"

#include <filesystem>

namespace mixyard {

const std::vector<WorkList::SortIndex>& WorkList::sortIndexes()
{
    // STR pads CONO to four places, so within one BNO ticket 9 sorts before ticket 10 although the
    // key is text.
    static const std::vector<SortIndex> indexes = {
        {"A_IDX", "CONO", "CONO"},   {"B_IDX", "CODE", "CODE"}, {"C_IDX", "SCODE", "SCODE"},
        {"D_IDX", "SAHO", "SAHO"},   {"E_IDX", "HCODE", "HCODE"}, {"F_IDX", "HYUN", "HYUN"},
        {"O_IDX", "BCODE", "BCODE"}, {"P_IDX", "BHAP", "BHAP"}, {"G_IDX", "TIME", "TIME"},
        {"H_IDX", "CNO", "CNO"},     {"I_IDX", "NAME", "NAME"}, {"T_IDX", "BNO+STR(CONO,4)", "BNO"},
    };
    return indexes;
}

QString WorkList::sortIndexOf(const QString& field)
{
    for (const SortIndex& index : sortIndexes()) {
        if (field == QLatin1String(index.field))
            return QString::fromLatin1(index.file);
    }
    // Empty means the field can't be sorted by.
    return {};
}

void WorkList::build(tables::Workspace& workspace)
{
    tables::WorkArea& tickets = workspace.area(tables::area::CHUL_SONG);
    workspace.close(tables::area::IM_SONG);
    tables::WorkArea& list = workspace.open(tables::catalog::IM_SONG);
    // Emptied first, so a rebuild doesn't add the tickets twice.
    list.table().zap();
    list.table().appendFrom(tickets.table());
    const std::filesystem::path folder = tables::catalog::IM_SONG.path(workspace.workdir()).parent_path();
    for (const SortIndex& index : sortIndexes()) {
        const std::filesystem::path file = folder / (std::string(index.file) + ".NDX");
        // Written anew from the list just built.
        std::filesystem::remove(file);
        list.table().attach(dbf::Index::ndx(file, index.expression));
    }
    list.setOrder(sortIndexes().front().file);
    list.goTop();
}

} // namespace mixyard

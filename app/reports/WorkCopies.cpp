/*
 * Fills two work tables from the day's files, then opens the four tables that need no rebuilding.
 * Each copy is zapped before the append, so a second run replaces its rows instead of doubling
 * them.
 */
#include "WorkCopies.h"

#include "program/ProgramState.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"
#include "tables/dbf/Index.h"

namespace mixyard::reports {

namespace {

namespace area = tables::area;
namespace catalog = tables::catalog;

tables::WorkArea& dayFile(tables::Workspace& ws, int number, const char* alias, const QString& path)
{
    // An area that is already open is used with whatever file it holds; the path counts only for a
    // closed one.
    if (ws.isOpen(number))
        return ws.area(number);
    return ws.open(number, alias, path.toStdString());
}

} // namespace

void openReportTables(tables::Workspace& ws, const ProgramState& state)
{
    tables::WorkArea& tickets = dayFile(ws, area::CHUL_SONG, "CHUL_SONG", state.lcsjfname);
    tables::WorkArea& work = ws.open(catalog::IM_SONG);
    work.table().zap();
    work.table().appendFrom(tickets.table());
    work.setOrder("");
    work.goTop();

    tables::WorkArea& schedule = dayFile(ws, area::CHUL_YEJUNG, "CHUL_YEJUNG", state.lcyjfname);
    tables::WorkArea& orders = ws.open(catalog::IM_YEJUNG);
    orders.table().zap();
    orders.table().appendFrom(schedule.table());
    const auto index = catalog::IM_YEJUNG.path(ws.workdir()).parent_path() / "YE_IDX.NDX";
    // A missing index file is no error here, but one that cannot be removed throws before the
    // attach.
    std::filesystem::remove(index); // built anew with the copy
    orders.table().attach(dbf::Index::ndx(index, "CODE"));
    orders.setOrder("YE_IDX");
    orders.goTop();

    for (const tables::TableDef* def : {&catalog::GRAPH, &catalog::GRAPH1, &catalog::GRAPH2, &catalog::SEO})
        ws.open(*def);
}

} // namespace mixyard::reports

/*
 * Gives the maintenance forms one description for each kind of master table, pairing its catalog
 * entry with two names.
 */
#include "MasterTables.h"

#include "tables/Catalog.h"

namespace mixyard {

const MasterTable& masterTable(MasterKind kind)
{
    using namespace tables::catalog;
    // The descriptions are built once and live until the program ends, so callers may keep the
    // returned reference.
    static const MasterTable customers{&GER, "GCODE", "GERAE"};
    static const MasterTable sites{&HYUN, "HCODE", "HYUNJANG"};
    static const MasterTable trucks{&CARNO, "CNO", "NAME"};
    static const MasterTable aggregates{&GOLJAE, "GNO", "GOL"};
    static const MasterTable cements{&SIMENT, "SNO", "SIMENT"};
    static const MasterTable mixDesigns{&BAEHAP, "BCODE", "TYPE"};
    switch (kind) {
    case MasterKind::Customers:
        return customers;
    case MasterKind::Sites:
        return sites;
    case MasterKind::Trucks:
        return trucks;
    case MasterKind::Aggregates:
        return aggregates;
    case MasterKind::Cements:
        return cements;
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case MasterKind::MixDesigns:
        break;
    }
    return mixDesigns;
}

} // namespace mixyard

#pragma once

#include <QString>

namespace tables {
struct TableDef;
}

namespace mixyard {

// The master tables of the plant: what orders and tickets name by code.
enum class MasterKind {
    Customers,  // ger, GER
    Sites,      // hyun, HYUN
    Trucks,     // car, CARNO
    Aggregates, // gol, GOLJAE
    Cements,    // siment, SIMENT
    MixDesigns, // bhap, BAEHAP
};

// What one master table is: its declaration, and the fields of a row's code and name.
struct MasterTable {
    const tables::TableDef* table;
    QString codeField;
    QString nameField;
};

const MasterTable& masterTable(MasterKind kind);

} // namespace mixyard

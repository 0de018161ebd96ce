/*
 * Counts trips per truck by grouping the ticket table in memory. One scan collects a driver name
 * and a count per truck number; the groups then become records of a schema derived from the ticket
 * table.
 */
#include "TruckList.h"

#include "tables/Workspace.h"

#include <cmath>
#include <map>

namespace mixyard {

std::shared_ptr<const dbf::Schema> truckListSchema(const dbf::Schema& tickets)
{
    const auto& cno = tickets.field(tickets.require("CNO"));
    const auto& name = tickets.field(tickets.require("NAME"));
    // Lengths and codec come from the ticket table, so the raw bytes copied into the rows keep
    // their width and encoding. truckTrips() fills these fields by position, so their order
    // matters.
    return std::make_shared<const dbf::Schema>(
        "myResult1",
        std::vector<dbf::FieldDef>{{"CNO", dbf::FieldType::Character, cno.length, 0},
                                   {"NAME", dbf::FieldType::Character, name.length, 0},
                                   {"회전수", dbf::FieldType::Numeric, 5, 0}},
        tickets.codec());
}

std::vector<dbf::Record> truckTrips(tables::WorkArea& tickets)
{
    dbf::Table& table = tickets.table();
    const dbf::Schema& s = table.schema();
    const int cno = s.require("CNO");
    const int name = s.require("NAME");
    const int chek = s.require("CHEK");

    struct Truck {
        std::string name; // raw bytes of the latest ticket's driver
        long trips = 0;
    };
    // Keyed by the stored bytes: code page 949 digits sort as the truck numbers do.
    std::map<std::string, Truck> trucks;
    table.scan([&](const dbf::RecordView& r) {
        // Skipped before the map is touched, so a truck with only skipped tickets gets no row.
        // Tickets with CHEK 0, 1 and 2 make 2 trips.
        if (r.deleted() || std::lround(r.number(chek)) == 1)
            return true;
        Truck& t = trucks[std::string(r.raw(cno))];
        // Overwritten by each counted ticket, so the last one scanned names the driver.
        t.name = std::string(r.raw(name));
        ++t.trips;
        return true;
    });

    const auto schema = truckListSchema(s);
    std::vector<dbf::Record> rows;
    rows.reserve(trucks.size());
    for (const auto& [number, truck] : trucks) {
        dbf::Record row(schema, static_cast<std::uint32_t>(rows.size() + 1));
        row.setRaw(0, number);
        row.setRaw(1, truck.name);
        row.setNumber(2, static_cast<double>(truck.trips));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace mixyard

/*
 * Builds the rows of the truck list and truck views from the day's tickets, and looks up trucks in
 * the master table. The ticket readers go through dayTickets(), which drops records with the
 * deletion mark; the callers then sort by time or group by truck. Numbers and driver names are
 * grouped and sorted as stored bytes, and decoded to text only where they are matched with typed
 * input or shown.
 */
#include "TruckList.h"

#include "TruckViewTexts.h"

#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace mixyard {

namespace tv = texts::truckView;

// The first two widths and the codec come from the ticket table, so that truckTrips() can copy the
// stored bytes across unchanged. It fills the fields by position, 0 to 2, so their order here must
// stay.
std::shared_ptr<const dbf::Schema> truckListSchema(const dbf::Schema& tickets)
{
    const auto& cno = tickets.field(tickets.require("CNO"));
    const auto& name = tickets.field(tickets.require("NAME"));
    return std::make_shared<const dbf::Schema>(
        "myResult1",
        std::vector<dbf::FieldDef>{{"CNO", dbf::FieldType::Character, cno.length, 0},
                                   {"NAME", dbf::FieldType::Character, name.length, 0},
                                   {"회전수", dbf::FieldType::Numeric, 5, 0}},
        tickets.codec());
}

std::vector<dbf::Record> dayTickets(tables::WorkArea& tickets, const std::function<bool(const dbf::RecordView&)>& keep)
{
    std::vector<dbf::Record> out;
    tickets.table().scan([&](const dbf::RecordView& r) {
        if (!r.deleted() && keep(r))
            out.emplace_back(tickets.table().read(r.recno()));
        return true;
    });
    return out;
}

namespace {

std::vector<dbf::Record> byTime(std::vector<dbf::Record> rows)
{
    // TIME is compared as text. The stable sort leaves tickets with the same time in file order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const dbf::Record& a, const dbf::Record& b) { return a.text("TIME") < b.text("TIME"); });
    return rows;
}

} // namespace

std::vector<dbf::Record> orderTickets(tables::WorkArea& tickets, int code)
{
    const int field = tickets.table().schema().require("CODE");
    // The field reads as a floating-point number, so it is rounded before the comparison with the
    // whole code.
    return byTime(dayTickets(tickets, [&](const dbf::RecordView& r) { return std::lround(r.number(field)) == code; }));
}

std::vector<dbf::Record> truckTickets(tables::WorkArea& tickets, const QString& cno)
{
    const int field = tickets.table().schema().require("CNO");
    // Both sides are trimmed, so that padding in the field or in the argument does not hide a
    // match.
    const QString wanted = cno.trimmed();
    return byTime(dayTickets(tickets, [&](const dbf::RecordView& r) {
        return QString::fromStdString(std::string(r.text(field))).trimmed() == wanted;
    }));
}

QString tripCountText(std::size_t tickets)
{
    return QString::fromUtf8(tv::countBefore) + QString::number(tickets) + QString::fromUtf8(tv::countAfter);
}

QString truckText(const QString& cno, const QString& driver)
{
    return cno.trimmed() + QString::fromUtf8(tv::truckAfterNumber) + driver.trimmed() + QString::fromUtf8(tv::truckAfterName);
}

std::optional<TruckEntry> findTruck(tables::WorkArea& trucks, const QString& part, bool byName)
{
    const QString wanted = part.trimmed();
    // An empty text is contained in every string and would return the first truck.
    if (wanted.isEmpty())
        return std::nullopt;
    const dbf::Schema& s = trucks.table().schema();
    const int cno = s.require("CNO");
    const int name = s.require("NAME");
    // Keyed by the stored bytes, as the T_CODE tag orders them; the first record of a number wins.
    std::map<std::string, TruckEntry> byNumber;
    trucks.table().scan([&](const dbf::RecordView& r) {
        if (!r.deleted())
            byNumber.try_emplace(std::string(r.raw(cno)),
                                 TruckEntry{QString::fromStdString(std::string(r.text(cno))).trimmed(),
                                            QString::fromStdString(std::string(r.text(name))).trimmed()});
        return true;
    });
    // The map yields the numbers in byte order, so the lowest match wins: "21" finds "1021" before
    // "2103".
    for (const auto& [key, truck] : byNumber) {
        if ((byName ? truck.name : truck.cno).contains(wanted, Qt::CaseInsensitive))
            return truck;
    }
    return std::nullopt;
}

std::vector<dbf::Record> truckTrips(tables::WorkArea& tickets)
{
    const dbf::Schema& s = tickets.table().schema();
    const int cno = s.require("CNO");
    const int name = s.require("NAME");
    const int chek = s.require("CHEK");

    struct Truck {
        std::string name; // raw bytes of the latest ticket's driver
        long trips = 0;
    };
    // Keyed by the stored bytes: code page 949 digits sort as the truck numbers do.
    std::map<std::string, Truck> trucks;
    for (const dbf::Record& r : dayTickets(tickets, [&](const dbf::RecordView& v) { return std::lround(v.number(chek)) != 1; })) {
        Truck& t = trucks[std::string(r.view().raw(cno))];
        // Each ticket overwrites the name, so the one left is from the last counted ticket in file
        // order, not by TIME.
        t.name = std::string(r.view().raw(name));
        ++t.trips;
    }

    const auto schema = truckListSchema(s);
    std::vector<dbf::Record> rows;
    rows.reserve(trucks.size());
    for (const auto& [number, truck] : trucks) {
        // The size before the push gives the record number: the first row becomes 1.
        dbf::Record row(schema, static_cast<std::uint32_t>(rows.size() + 1));
        row.setRaw(0, number);
        row.setRaw(1, truck.name);
        row.setNumber(2, static_cast<double>(truck.trips));
        rows.push_back(std::move(row));
    }
    return rows;
}

void sortTruckTrips(std::vector<dbf::Record>& rows, bool byDriver)
{
    std::stable_sort(rows.begin(), rows.end(), [byDriver](const dbf::Record& a, const dbf::Record& b) {
        const std::string_view an = a.view().raw(0), bn = b.view().raw(0);
        // Rows of one driver fall through to the number comparison, so two trucks of the same
        // driver stand in number order.
        if (byDriver) {
            const std::string_view ad = a.view().raw(1), bd = b.view().raw(1);
            if (ad != bd)
                return ad < bd;
        }
        return an < bn;
    });
    // After the sort a record number again names a place in the list, not the truck that had it
    // before.
    std::uint32_t recno = 1;
    for (dbf::Record& r : rows)
        r.setRecno(recno++);
}

void orderTruckMaster(tables::Workspace& workspace, bool byDriver)
{
    tables::WorkArea& trucks = workspace.area(tables::area::IM_CAR);
    // The position is noted before the order changes, so that the same record can be made current
    // afterwards.
    const std::uint32_t current = trucks.recno();
    trucks.setOrder(byDriver ? "T_NAME" : "T_CODE");
    trucks.goTo(current);
}

} // namespace mixyard

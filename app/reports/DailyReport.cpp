/*
 * Builds the rows, totals and chart text of one report kind from the day's work list of tickets,
 * or from the schedule for kind 7. A showing puts the date and the month's sums into the program
 * state, then the day's totals, then groups the tickets in one scan and stores a chart from the
 * finished rows. Totals and rows come from separate scans, so the work list must not change
 * between them. The finished view is kept and is what printing later starts from.
 */
#include "DailyReport.h"

#include "ChartFeed.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "MonthTotals.h"
#include "program/ProgramState.h"
#include "ReportTexts.h"
#include "Shipped.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <map>

namespace mixyard::reports {

namespace t = texts::reports;

namespace {

namespace area = tables::area;

// A grouped selection over the work list: per group the ticket fields `copied` as one of its
// tickets holds them (the first in record order) and the sums `sums`, ordered by a key made of
// stored bytes (fixed widths, so that the joined key sorts as its parts do one after the other).
class Grouping {
public:
    // Result fields stand in the order copied, then sums. rows() fills them by position in that
    // same order, so the two must change together. The copied definitions and the codec come from
    // the ticket schema, so raw bytes can be taken over as they are.
    Grouping(const dbf::Schema& tickets, const std::vector<const char*>& copied,
             const std::vector<dbf::FieldDef>& sums)
    {
        std::vector<dbf::FieldDef> fields;
        for (const char* name : copied) {
            const int i = tickets.require(name);
            source_.push_back(i);
            fields.push_back(tickets.field(i));
        }
        for (const dbf::FieldDef& def : sums)
            fields.push_back(def);
        sums_ = static_cast<int>(sums.size());
        schema_ = std::make_shared<const dbf::Schema>("myResult", std::move(fields), tickets.codec());
    }

    // Adds `values` (one per sum) to the group of `key`; the group's ticket is its first one.
    void add(const std::string& key, const dbf::RecordView& ticket, const std::vector<double>& values)
    {
        auto [it, fresh] = groups_.try_emplace(key);
        Group& g = it->second;
        // Only the first ticket of a key is kept. A copied field that is not part of the key, such
        // as LUBE, therefore shows that one ticket's value and not the group's.
        if (fresh) {
            g.ticket.assign(ticket.bytes());
            g.sums.assign(static_cast<std::size_t>(sums_), 0.0);
        }
        // Reads sums_ values and ignores any further ones, while a shorter vector would be read
        // past its end. Kind 1 relies on this: it passes a volume and 1.0 but defines one sum.
        for (int i = 0; i < sums_; ++i)
            g.sums[static_cast<std::size_t>(i)] += values[static_cast<std::size_t>(i)];
    }

    // `tickets` must be the schema given to the constructor, because source_ holds field positions
    // in it and the kept bytes are read through it.
    std::vector<dbf::Record> rows(const dbf::Schema& tickets) const
    {
        std::vector<dbf::Record> out;
        out.reserve(groups_.size());
        // The map yields its keys in byte order, so the rows come out sorted without a sort of
        // their own and are numbered from 1.
        for (const auto& [key, g] : groups_) {
            const dbf::RecordView ticket(tickets, g.ticket.data(), 0);
            dbf::Record row(schema_, static_cast<std::uint32_t>(out.size() + 1));
            int field = 0;
            for (int i : source_)
                row.setRaw(field++, ticket.raw(i));
            for (double v : g.sums)
                row.setNumber(field++, v);
            out.push_back(std::move(row));
        }
        return out;
    }

private:
    struct Group {
        std::string ticket;
        std::vector<double> sums;
    };
    std::vector<int> source_;
    int sums_ = 0;
    std::shared_ptr<const dbf::Schema> schema_;
    std::map<std::string, Group> groups_;
};

dbf::FieldDef volume(const char* name)
{
    // Nine characters including the point and two decimals, so the largest volume that fits is
    // 999999.99.
    return {name, dbf::FieldType::Numeric, 9, 2};
}

dbf::FieldDef count(const char* name)
{
    return {name, dbf::FieldType::Numeric, 5, 0};
}

// The stored bytes of the named fields, one after the other.
std::string keyOf(const dbf::RecordView& r, std::initializer_list<int> fields)
{
    std::string key;
    for (int f : fields)
        key.append(r.raw(f));
    return key;
}

// A column's field must exist in the rows build() makes for that kind, either among the copied
// fields or among the sums; kind 7 takes its fields from the schedule table.
const std::vector<ReportColumn>& columnsOf(int kind)
{
    static const std::vector<ReportColumn> byCustomer = {
        {"예정", "CODE", "99"},       {"코드", "SCODE", ""},   {"거 래 처 명", "SAHO", ""}, {"코드", "HCODE", ""},
        {"현 장 명", "HYUN", ""},     {"코드", "BCODE", ""},   {"배합명", "BHAP", ""},      {"출하량", "출하량", "9999.99"},
    };
    static const std::vector<ReportColumn> byReceipt = [] {
        // Copies the list of kind 1, so that list must be initialised first, and a column added
        // there appears in kind 3 too.
        auto c = byCustomer;
        c.push_back({"매수", "CNT1", "999"});
        return c;
    }();
    static const std::vector<ReportColumn> byMix = {
        {"코드", "BCODE", ""}, {"배합명", "BHAP", ""}, {"출하량", "출하량", "9999.99"}};
    static const std::vector<ReportColumn> byTruck = {
        {"차번호", "CNO", ""},           {"기사명", "NAME", ""},          {"출하량", "출하량", "9999.99"},
        {"회차량", "회차량", "9999.99"}, {"삭제량", "삭제량", "9999.99"}, {"총출하량", "총출하량", "9999.99"},
        {"회전수", "회전수", "999"},
    };
    static const std::vector<ReportColumn> detail = {
        {"코드", "SCODE", ""},  {"거 래 처 명", "SAHO", ""}, {"코드", "HCODE", ""},  {"현 장 명", "HYUN", ""},
        {"코드", "BCODE", ""},  {"배합명", "BHAP", ""},      {"송장No", "CONO", "9999"}, {"차No", "CNO", ""},
        {"기사명", "NAME", ""}, {"시간", "TIME", ""},        {"출하량", "출하량", "9999.99"},
    };
    static const std::vector<ReportColumn> schedule = {
        {"예정", "CODE", "99"},   {"코드", "SCODE", ""}, {"거 래 처 명", "SAHO", ""}, {"코드", "HCODE", ""},
        {"현 장 명", "HYUN", ""}, {"코드", "BCODE", ""}, {"배합명", "BHAP", ""},      {"예정량", "YE", "9999.99"},
    };
    switch (kind) {
    case 1:
        return byCustomer;
    case 3:
        return byReceipt;
    case 4:
        return byMix;
    case 5:
        return byTruck;
    case 6:
        return detail;
    default:
        return schedule;
    }
}

} // namespace

DailyReport::DailyReport(tables::Workspace& workspace, ProgramState& state, const Clock& clock)
    : workspace_(workspace), state_(state), clock_(clock)
{
}

const ReportView& DailyReport::show(int number)
{
    // Checked before any state is set, so an unknown number changes nothing.
    const ReportKind* kind = reportKind(number);
    if (!kind)
        throw ProgramError("보고서 종류 " + std::to_string(number) + "이(가) 없습니다", "dis_grid");
    state_.prt_chk = number;
    const QDate today = clock_.today();
    state_.lcyy = today.toString(QString::fromLatin1(rules::dateFormat));
    state_.start_date = state_.end_date = state_.lcyy;
    // Covers the days before today only; today's own volume goes into the totals set further down.
    const MonthTotals month = monthToYesterday(workspace_, today);
    state_.tmg1 = month.others;
    state_.tmg2 = month.class2;

    ReportView view;
    view.kind = kind;
    view.columns = columnsOf(number);
    // Has to run before the totals and the rows. build() skips deleted records, so a ticket of
    // volume 0 adds no trip to 회전수, which agrees with the v > 0 test behind 총회전수.
    if (number == 5) {
        // Zero-volume tickets leave the work list until the screen is opened again.
        tables::WorkArea& work = workspace_.area(area::IM_SONG);
        // The record numbers are gathered first and marked after the scan, so the table is not
        // changed while it is being walked.
        const int lube = work.schema().require("LUBE");
        std::vector<std::uint32_t> empty;
        work.table().scan([&](const dbf::RecordView& r) {
            if (!r.deleted() && r.number(lube) == 0)
                empty.push_back(r.recno());
            return true;
        });
        for (std::uint32_t recno : empty)
            work.setDeleted(recno, true);
    }
    setTotals(number);
    view.rows = build(number);
    view.total = number == 5 ? state_.총회전수 : state_.lube_total;
    view.unit = QString::fromUtf8(number == 5 ? t::unitTrips : t::unitVolume);
    // The charts are made from the list's own rows, so their entries follow the list's order, and
    // this must happen before the view is moved away.
    if (number == 4)
        storeChart(workspace_.area(area::TEPO_GR2), mixChartText(view.rows));
    if (number == 5)
        storeChart(workspace_.area(area::TEPO_GR1), truckChartText(view.rows));
    // Replaced last, so an exception further up leaves the previous view in place.
    shown_ = std::move(view);
    return shown_;
}

void DailyReport::setTotals(int kind)
{
    if (kind == 7) {
        tables::WorkArea& orders = workspace_.area(area::IM_YEJUNG);
        const dbf::Schema& s = orders.schema();
        const int ye = s.require("YE");
        const int scode = s.require("SCODE");
        double all = 0, class2 = 0;
        orders.table().scan([&](const dbf::RecordView& r) {
            if (r.deleted())
                return true;
            // The class total is a part of the whole and not an addition to it: orders of 5 for
            // SCODE 2001 and 3 for SCODE 1001 give lube_total 8 and ga_total 5.
            all += r.number(ye);
            const std::string_view code = r.raw(scode);
            if (!code.empty() && code.front() == '2')
                class2 += r.number(ye);
            return true;
        });
        state_.lube_total = all;
        state_.ga_total = class2;
        return;
    }
    tables::WorkArea& work = workspace_.area(area::IM_SONG);
    const ShippedFields f(work.schema());
    double all = 0, class2 = 0, class3 = 0;
    int tickets = 0, trips = 0;
    work.table().scan([&](const dbf::RecordView& r) {
        if (!f.shipped(r))
            return true;
        const double v = r.number(f.lube);
        all += v;
        if (f.classIs(r, '2'))
            class2 += v;
        if (f.classIs(r, '3'))
            class3 += v;
        // A shipped ticket counts whatever its volume, but a trip needs a volume above zero.
        // Shipped volumes of 6, 0 and 4.5 give lube_total 10.5, cnt1_total 3 and 총회전수 2.
        ++tickets;
        if (v > 0)
            ++trips;
        return true;
    });
    // Every kind sets every total, so that none prints what an earlier kind left behind.
    state_.lube_total = all;
    state_.ga_total = class2;
    state_.po_total = class3;
    state_.cnt1_total = tickets;
    state_.총회전수 = trips;
}

// For the ticket kinds, the switch chooses the fields to copy, the sums and the group key, and one
// scan then passes each ticket to the chosen function. Those functions hold references to locals
// of this call and must not outlive it.
std::vector<dbf::Record> DailyReport::build(int kind)
{
    if (kind == 7) {
        tables::WorkArea& orders = workspace_.area(area::IM_YEJUNG);
        std::vector<dbf::Record> rows;
        for (std::uint32_t recno : orders.visibleRecords()) {
            orders.goTo(recno);
            rows.push_back(orders.current());
        }
        // The loop moved the area's current record, so it is set back to the top instead of being
        // left on the last order.
        orders.goTop();
        return rows;
    }
    tables::WorkArea& work = workspace_.area(area::IM_SONG);
    const dbf::Schema& s = work.schema();
    const ShippedFields f(s);
    const int code = s.require("CODE"), scode = s.require("SCODE"), saho = s.require("SAHO"),
              hcode = s.require("HCODE"), hyun = s.require("HYUN"), bcode = s.require("BCODE"),
              bhap = s.require("BHAP"), cono = s.require("CONO"), cno = s.require("CNO"), name = s.require("NAME");

    std::unique_ptr<Grouping> g;
    std::function<void(const dbf::RecordView&)> add;
    switch (kind) {
    case 1:
    case 3: {
        std::vector<dbf::FieldDef> sums = {volume("출하량")};
        if (kind == 3)
            sums.push_back(count("CNT1"));
        g = std::make_unique<Grouping>(
            s, std::vector<const char*>{"CODE", "SCODE", "SAHO", "HCODE", "HYUN", "BCODE", "BHAP", "LUBE"}, sums);
        add = [&, kind](const dbf::RecordView& r) {
            if (!f.shipped(r))
                return;
            // Both keys hold the same seven fields, so kinds 1 and 3 form the same groups and
            // differ in order. With CODE 2 for SCODE 1001 and CODE 1 for SCODE 1002, kind 1 lists
            // 1001 first and kind 3 lists 1002 first.
            const std::string key = kind == 1 ? keyOf(r, {scode, saho, hcode, hyun, bcode, bhap, code})
                                              : keyOf(r, {code, scode, saho, hcode, hyun, bcode, bhap});
            // The 1.0 counts the ticket for CNT1, which only kind 3 defines.
            g->add(key, r, {r.number(f.lube), 1.0});
        };
        break;
    }
    case 4:
        g = std::make_unique<Grouping>(s, std::vector<const char*>{"BCODE", "BHAP", "HONHWA", "LUBE"},
                                       std::vector<dbf::FieldDef>{volume("출하량")});
        // The key is BCODE alone, so tickets with the same code but a different BHAP share one
        // row, named after the first of them.
        add = [&](const dbf::RecordView& r) {
            if (f.shipped(r))
                g->add(keyOf(r, {bcode}), r, {r.number(f.lube)});
        };
        break;
    case 5:
        g = std::make_unique<Grouping>(s, std::vector<const char*>{"CNO", "NAME", "LUBE"},
                                       std::vector<dbf::FieldDef>{volume("총출하량"), volume("출하량"),
                                                                  volume("회차량"), count("회차수"), volume("삭제량"),
                                                                  count("삭제수"), count("회전수")});
        // Does not ask shipped(), because tickets with mark 1 or 5 must still reach their own
        // sums. The record's deletion flag is separate from mark 1 and drops the ticket
        // altogether.
        add = [&](const dbf::RecordView& r) {
            if (r.deleted())
                return;
            const double v = r.number(f.lube);
            const int mark = f.mark(r);
            const bool shipped = mark != 1 && mark != 5;
            // The values must keep the order of the sums defined above. For one truck and driver,
            // volumes of 6 without either mark, 4 with mark 5 and 3 with mark 1 give 총출하량 13, 출하량
            // 6, 회차량 4, 삭제량 3 and 회전수 1.
            g->add(keyOf(r, {cno, name}), r,
                   {v, shipped ? v : 0, mark == 5 ? v : 0, mark == 5 ? 1.0 : 0, mark == 1 ? v : 0,
                    mark == 1 ? 1.0 : 0, shipped ? 1.0 : 0});
        };
        break;
    default:
        g = std::make_unique<Grouping>(s,
                                       std::vector<const char*>{"SCODE", "SAHO", "HCODE", "HYUN", "BCODE", "BHAP",
                                                                "CONO", "CNO", "NAME", "TIME", "LUBE"},
                                       std::vector<dbf::FieldDef>{volume("출하량")});
        // Tickets that agree in all four key fields become one row with their volumes added; CNO,
        // NAME and TIME are then those of the first.
        add = [&](const dbf::RecordView& r) {
            if (f.shipped(r))
                g->add(keyOf(r, {scode, hcode, cono, bcode}), r, {r.number(f.lube)});
        };
        break;
    }
    work.table().scan([&](const dbf::RecordView& r) {
        add(r);
        return true;
    });
    return g->rows(s);
}

std::vector<dbf::Record> DailyReport::printRecords()
{
    if (!shown_.kind)
        return {};
    // Kind 6 is grouped again from the work list as it stands now, while the other kinds return
    // the very rows that were shown.
    if (shown_.kind->number == 6)
        return build(6); // myResult1
    return shown_.rows;
}

} // namespace mixyard::reports

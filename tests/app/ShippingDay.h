#pragma once

// A working folder with a day opened in it: the installer's sample data, the day's schedule and
// ticket files of `day`, and every table of the shipping screen open in its work area.

#include "TempDir.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QDate>

#include <chrono>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct FieldValue {
    const char* field;
    std::variant<double, std::string> value;
};
using Fields = std::vector<FieldValue>;

inline void assign(dbf::Record& record, const Fields& fields)
{
    for (const auto& [field, value] : fields) {
        if (const auto* number = std::get_if<double>(&value))
            record.setNumber(field, *number);
        else
            record.setText(field, std::get<std::string>(value));
    }
}

class ShippingDay {
public:
    explicit ShippingDay(QDate day = QDate(2024, 6, 11)) : day(day)
    {
        tables::installWorkingFolder(dir.path(), {.demo = true});
        open(workspace);
    }

    // Opens the day in `ws` as the shipping screen does.
    void open(tables::Workspace& ws)
    {
        const std::chrono::year_month_day ymd{std::chrono::year{day.year()},
                                              std::chrono::month{static_cast<unsigned>(day.month())},
                                              std::chrono::day{static_cast<unsigned>(day.day())}};
        for (const auto& step : tables::dayOpeningSteps(ws, dir.path(), ymd, files))
            step.run();
    }

    std::uint32_t append(int area, const Fields& fields)
    {
        tables::WorkArea& a = workspace.area(area);
        dbf::Record r = a.table().blank();
        assign(r, fields);
        return a.append(r);
    }

    void set(int area, std::uint32_t recno, const Fields& fields)
    {
        tables::WorkArea& a = workspace.area(area);
        dbf::Record r = a.table().read(recno);
        assign(r, fields);
        a.write(r);
    }

    std::string path(const tables::TableDef& def) const { return def.path(dir.path()).string(); }

    TempDir dir;
    QDate day;
    tables::DayFiles files;
    tables::Workspace workspace{dir.path()};
};

// A day with orders and tickets of every kind, and what the eight totals over it are.
//
// Orders (YE / CH / NUGE, JAN as stored): 1: 12 / 6 / 1; 2: 30.5 / 12.25 / 3; 3 (deleted): 100 / 0 / 0;
// 4: 8 / 9.5 / 2 (shipped beyond the order).
// Tickets (CHEK, BNO, LUBE, truck): in the table below.
inline void fillDay(ShippingDay& d)
{
    using tables::area::CHUL_SONG;
    using tables::area::CHUL_YEJUNG;
    d.set(CHUL_YEJUNG, 1, {{"YE", 12.0}, {"CH", 6.0}, {"NUGE", 1.0}, {"JAN", 6.0}, {"SAHO", std::string("대한건설(주)")}});
    d.append(CHUL_YEJUNG, {{"CODE", 2.0}, {"YE", 30.5}, {"CH", 12.25}, {"NUGE", 3.0}, {"JAN", 18.25}, {"SCODE", std::string("200001")}});
    const auto deleted = d.append(CHUL_YEJUNG, {{"CODE", 3.0}, {"YE", 100.0}, {"JAN", 100.0}});
    d.workspace.area(CHUL_YEJUNG).setDeleted(deleted, true);
    d.append(CHUL_YEJUNG, {{"CODE", 4.0}, {"YE", 8.0}, {"CH", 9.5}, {"NUGE", 2.0}, {"JAN", -1.5}});

    struct Ticket {
        double chek;
        const char* bno;
        double lube;
        const char* cno;
    };
    const Ticket tickets[] = {
        {0, "1", 6.00, "1021"}, // plant 1, shipped
        {0, "2", 5.50, "1022"}, // plant 2, shipped
        {1, "1", 6.00, "1021"}, // deleted ticket: neither shipped nor a trip
        {2, "3", 4.25, "1035"}, // re-issued: plant 1, shipped
        {3, "4", 3.00, "2040"}, // corrected: plant 2, shipped
        {4, "1", 2.00, "2040"}, // plant changed: plant 1, shipped
        {5, "1", 6.00, "1021"}, // returned: a trip of plant 1, not shipped
        {5, "2", 1.50, "1022"}, // returned: a trip of plant 2, not shipped
        {6, " ", 2.75, "3107"}, // 탕수, blank digit: plant 2, shipped
        {0, "x", 1.25, "3107"}, // not a digit: plant 2, shipped
        {1, "2", 6.00, "2041"}, // deleted ticket
    };
    int number = 1;
    for (const Ticket& t : tickets) {
        d.append(CHUL_SONG, {{"CONO", double(number++)},
                             {"CHEK", t.chek},
                             {"BNO", std::string(t.bno)},
                             {"LUBE", t.lube},
                             {"CNO", std::string(t.cno)}});
    }
    // A ticket record carrying the deletion mark counts for nothing while deleted records are hidden.
    const auto marked = d.append(CHUL_SONG, {{"CONO", double(number)}, {"BNO", std::string("1")}, {"LUBE", 9.0},
                                             {"CNO", std::string("1021")}});
    d.workspace.area(CHUL_SONG).setDeleted(marked, true);
}

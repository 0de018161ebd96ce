/*
 * Builds a demo folder in a temporary directory, opens the day in it and fills that day's schedule
 * and ticket tables by hand. SetUp closes its workspace before the test body starts, so a test
 * opens the tables itself, through the paths in files or through table(). The order totals are
 * typed in, not added up from the tickets, so a change to either side must be matched in the
 * other.
 */
#pragma once

// A working folder with an opened day: two orders and three tickets that agree with them.

#include "TempDir.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace folder {

using namespace std::chrono;
constexpr year_month_day day1{year{2026}, month{12}, day{22}};

inline std::string readAll(const std::filesystem::path& p)
{
    // A file that can't be opened gives an empty string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeAll(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void addOrder(dbf::Table& schedule, int code, double ye, double ch, int nuge)
{
    dbf::Record r = schedule.blank();
    r.setNumber("CODE", code);
    r.setText("SAHO", "대한건설(주)");
    r.setNumber("YE", ye);
    r.setNumber("CH", ch);
    // JAN is derived, but NUGE is taken as given: YE 20 and CH 6 store 14.
    r.setNumber("JAN", ye - ch);
    r.setNumber("NUGE", nuge);
    schedule.append(r);
}

inline void addTicket(dbf::Table& tickets, int cono, int code, double lube, int chek = 0)
{
    dbf::Record r = tickets.blank();
    r.setNumber("CONO", cono);
    r.setNumber("CODE", code);
    r.setNumber("LUBE", lube);
    r.setNumber("CHEK", chek);
    r.setDate("DATE", {2026, 12, 22});
    tickets.append(r);
}

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables::installWorkingFolder(dir.path(), {.demo = true});
        {
            tables::Workspace ws(dir.path());
            for (auto& step : tables::dayOpeningSteps(ws, dir.path(), day1, files))
                step.run();
            // Opening the day has already made record 1, so the first order is rewritten, not
            // appended.
            auto& schedule = ws.area(tables::area::CHUL_YEJUNG).table();
            dbf::Record first = schedule.read(1);
            first.setNumber("YE", 30);
            first.setNumber("CH", 12);
            first.setNumber("JAN", 18);
            first.setNumber("NUGE", 2);
            schedule.write(first);
            addOrder(schedule, 2, 20, 6, 1);
            auto& tickets = ws.area(tables::area::CHUL_SONG).table();
            // Tickets 1 and 3 give order 1 its CH 12 and NUGE 2; ticket 2 alone gives order 2 its
            // 6 and 1.
            addTicket(tickets, 1, 1, 6);
            addTicket(tickets, 2, 2, 6);
            addTicket(tickets, 3, 1, 6);
            addTicket(tickets, 4, 1, 6, 1); // deleted: ships nothing
            addTicket(tickets, 5, 2, 6, 5); // returned: ships nothing
        }
    }

    std::filesystem::path table(const tables::TableDef& def) const { return def.path(dir.path()); }

    TempDir dir;
    tables::DayFiles files;
};

} // namespace folder

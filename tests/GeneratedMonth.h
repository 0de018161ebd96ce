#pragma once

// A generated month of a plant's day files in a working folder laid out with the sample data:
// every day a schedule of 40 orders and `ticketsPerDay` tickets over them, with customers of the
// classes 1, 2 and 3, full and part loads, zero-volume tickets, deleted (mark 1) and returned
// (mark 5) tickets, both plant digits, and now and then a record carrying the deletion mark. The
// same seed gives the same month; another seed another plant's month.

#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

inline void writeGeneratedDay(const std::filesystem::path& dir, std::chrono::year_month_day date, int ticketsPerDay,
                              unsigned seed)
{
    std::mt19937 random(seed * 1000u + static_cast<unsigned>(date.day()));
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto day = tables::DayFiles::forDate(dir, date);
    tables::createFromTemplate(tables::catalog::SONGJANG.path(dir), day.tickets, false);
    tables::createFromTemplate(tables::catalog::YEJUNG.path(dir), day.schedule, false);
    tables::Workspace ws(dir);
    constexpr int orders = 40;
    const auto customer = [&](int order) { return std::to_string((order % 3 + 1) * 100000 + seed % 7 * 10 + order); };
    // What an order and each of its tickets carry alike.
    const auto setOrder = [&](dbf::Record& r, int order) {
        r.setNumber("CODE", order);
        r.setText("SCODE", customer(order));
        r.setText("SAHO", "거래처 " + std::to_string(order));
        r.setText("HCODE", std::to_string(1000 + order));
        r.setText("HYUN", "현장 " + std::to_string(order));
        r.setText("BCODE", "1-" + std::to_string(200 + order % 8 * 10));
        r.setText("BHAP", "25-" + std::to_string(200 + order % 8 * 10) + "-150");
    };
    tables::WorkArea& s = ws.open(tables::area::CHUL_YEJUNG, "CHUL_YEJUNG", day.schedule);
    for (int order = 1; order <= orders; ++order) {
        dbf::Record r = s.table().blank();
        setOrder(r, order);
        r.setNumber("YE", 30 + pick(20) * 6);
        r.setDeleted(pick(13) == 0);
        s.append(r);
    }
    tables::WorkArea& a = ws.open(tables::area::CHUL_SONG, "CHUL_SONG", day.tickets);
    static const double volumes[] = {6, 6, 6, 6, 5.5, 3.25, 4.75, 0};
    for (int i = 1; i <= ticketsPerDay; ++i) {
        dbf::Record r = a.table().blank();
        const int order = pick(orders) + 1;
        r.setNumber("CONO", i);
        setOrder(r, order);
        const int truck = pick(60);
        r.setText("CNO", std::to_string(1000 + truck));
        r.setText("NAME", "기사" + std::to_string(truck % 45));
        r.setText("TIME", std::to_string(700 + i % 12 * 100 + i % 60).substr(0, 4));
        r.setNumber("LUBE", volumes[pick(8)]);
        const int mark = pick(30);
        r.setNumber("CHEK", mark == 0 ? 1 : mark == 1 ? 5 : 0);
        r.setText("CHEK_CONT", mark == 0 ? "삭제" : mark == 1 ? "회차" : "");
        r.setText("BNO", pick(2) ? "1" : "2");
        r.setDeleted(pick(97) == 0);
        a.append(r);
    }
}

// Days 1 to `days` of a month, but for `skipped` (0: none), which has no day files.
inline void writeGeneratedMonth(const std::filesystem::path& dir, std::chrono::year_month month, int days,
                                int ticketsPerDay, unsigned seed, int skipped = 0)
{
    for (int d = 1; d <= days; ++d) {
        if (d != skipped)
            writeGeneratedDay(dir, month / std::chrono::day(static_cast<unsigned>(d)), ticketsPerDay, seed);
    }
}

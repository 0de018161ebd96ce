#pragma once

// A working folder with a small month of tickets: today is 2024-06-10; the 1st and the 3rd have
// ticket files, the 2nd none; today's tickets and orders are written as ticket issue and the
// ticket functions leave them.

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "TempDir.h"
#include "reports/DailyReport.h"
#include "reports/WorkCopies.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <string>
#include <vector>

struct Ticket {
    int cono;
    int code;
    std::string scode, saho, hcode, hyun, bcode, bhap;
    std::string cno, name;
    double lube;
    int chek = 0;
};

struct Order {
    int code;
    std::string scode, saho;
    double ye;
    bool deleted = false;
};

inline const QDate fixtureToday(2024, 6, 10);

class ReportFolder {
public:
    ReportFolder() { tables::installWorkingFolder(dir.path(), {.demo = true}); }

    tables::DayFiles day(const QDate& date) const
    {
        return tables::DayFiles::forDate(dir.path(), mixyard::toYearMonthDay(date));
    }

    void writeTickets(const QDate& date, const std::vector<Ticket>& tickets)
    {
        const auto file = day(date).tickets;
        tables::createFromTemplate(tables::catalog::SONGJANG.path(dir.path()), file, false);
        tables::Workspace ws(dir.path());
        tables::WorkArea& a = ws.open(tables::area::CHUL_SONG, "CHUL_SONG", file);
        for (const Ticket& t : tickets) {
            dbf::Record r = a.table().blank();
            r.setNumber("CONO", t.cono);
            r.setNumber("CODE", t.code);
            r.setText("SCODE", t.scode);
            r.setText("SAHO", t.saho);
            r.setText("HCODE", t.hcode);
            r.setText("HYUN", t.hyun);
            r.setText("BCODE", t.bcode);
            r.setText("BHAP", t.bhap);
            r.setText("CNO", t.cno);
            r.setText("NAME", t.name);
            r.setText("TIME", "0900");
            r.setNumber("LUBE", t.lube);
            r.setNumber("CHEK", t.chek);
            r.setText("CHEK_CONT", t.chek == 1 ? "삭제" : t.chek == 5 ? "회차" : "");
            a.append(r);
        }
    }

    void writeOrders(const QDate& date, const std::vector<Order>& orders)
    {
        const auto file = day(date).schedule;
        tables::createFromTemplate(tables::catalog::YEJUNG.path(dir.path()), file, false);
        tables::Workspace ws(dir.path());
        tables::WorkArea& a = ws.open(tables::area::CHUL_YEJUNG, "CHUL_YEJUNG", file);
        for (const Order& o : orders) {
            dbf::Record r = a.table().blank();
            r.setNumber("CODE", o.code);
            r.setText("SCODE", o.scode);
            r.setText("SAHO", o.saho);
            r.setNumber("YE", o.ye);
            const std::uint32_t recno = a.append(r);
            if (o.deleted)
                a.table().setDeleted(recno, true);
        }
    }

    // The fixture month: shipped 1st: 12 (class 1) + 6 (class 2); 3rd: 6 (class 1) + 3 (class 2),
    // a deleted 6 and a returned 6 in neither.
    void writeMonth()
    {
        writeTickets(QDate(2024, 6, 1), {{1, 1, "100001", "대한건설", "0001", "송도", "1-240", "25-240-150", "1021", "김철수", 12},
                                         {2, 2, "200001", "시청", "0002", "청사", "1-210", "25-210-120", "1022", "이영희", 6}});
        writeTickets(QDate(2024, 6, 3), {{1, 1, "100001", "대한건설", "0001", "송도", "1-240", "25-240-150", "1021", "김철수", 6},
                                         {2, 2, "200001", "시청", "0002", "청사", "1-210", "25-210-120", "1022", "이영희", 3},
                                         {3, 1, "100001", "대한건설", "0001", "송도", "1-240", "25-240-150", "1021", "김철수", 6, 1},
                                         {4, 2, "200001", "시청", "0002", "청사", "1-210", "25-210-120", "1022", "이영희", 6, 5}});
    }

    // Today: order 1 (대한건설) two shipped loads and a deleted one; order 2 (시청, class 2) one
    // load and a returned one; order 3 (한빛, class 3) one load and a zero-volume ticket; truck
    // 1099 has only a deleted ticket; order 4 (미출하) is ordered but not shipped.
    void writeToday()
    {
        writeTickets(fixtureToday,
                     {{1, 1, "100001", "대한건설", "0001", "송도", "1-240", "25-240-150", "1021", "김철수", 6},
                      {2, 1, "100001", "대한건설", "0001", "송도", "1-240", "25-240-150", "1022", "이영희", 5.5},
                      {3, 1, "100001", "대한건설", "0001", "송도", "1-240", "25-240-150", "1099", "박민수", 6, 1},
                      {4, 2, "200001", "시청", "0002", "청사", "1-210", "25-210-120", "1021", "김철수", 4},
                      {5, 2, "200001", "시청", "0002", "청사", "1-210", "25-210-120", "1022", "이영희", 3, 5},
                      {6, 3, "300001", "한빛", "0003", "공단", "1-240", "25-240-150", "1021", "김철수", 2},
                      {7, 3, "300001", "한빛", "0003", "공단", "1-240", "25-240-150", "1022", "이영희", 0}});
        writeOrders(fixtureToday, {{2, "200001", "시청", 20},
                                   {1, "100001", "대한건설", 30},
                                   {4, "100002", "미출하", 12.5},
                                   {3, "300001", "한빛", 8}});
    }

    TempDir dir;
};

// The report over the fixture's work copies, as the screen opens it.
struct OpenReport {
    explicit OpenReport(ReportFolder& folder) : workspace(folder.dir.path()), clock(QDateTime(fixtureToday, QTime(17, 0)))
    {
        const auto day = folder.day(fixtureToday);
        state.lcsjfname = QString::fromStdString(day.tickets.string());
        state.lcyjfname = QString::fromStdString(day.schedule.string());
        mixyard::reports::openReportTables(workspace, state);
    }

    tables::Workspace workspace;
    mixyard::ProgramState state;
    mixyard::SettableClock clock;
    mixyard::reports::DailyReport report{workspace, state, clock};
};

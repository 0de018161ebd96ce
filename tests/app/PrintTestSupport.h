#pragma once

// A working folder laid out by the installer, with the print buffers filled as a ticket issue
// leaves them.

#include "TempDir.h"
#include "print/PrintData.h"
#include "tables/Catalog.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <string>
#include <utility>
#include <vector>

struct TicketValues {
    std::string customer = "대한건설(주)";
    std::string site = "송도 아파트 신축현장";
    double number = 1234;
    double volume = 6;
    std::string digit = "1"; // the confirmation digit BNO
    double mortar = 0;       // MOLLUBE
};

class PrintFolder {
public:
    PrintFolder() { tables::installWorkingFolder(dir.path(), {.demo = true}); }

    std::filesystem::path printDir() const { return dir.path() / tables::catalog::PRINT; }

    // Writes record 1 of the buffer as a ticket issue does.
    void fillBuffer(const tables::TableDef& buffer, const TicketValues& v)
    {
        tables::Workspace ws(dir.path());
        tables::WorkArea& area = ws.open(buffer);
        area.goTo(1);
        dbf::Record r = area.current();
        r.setNumber("CONO", v.number);
        r.setNumber("CODE", 7);
        r.setText("SCODE", "100001");
        r.setText("SAHO", v.customer);
        r.setText("HYUN", v.site);
        r.setText("BCODE", "1-240");
        r.setText("BHAP", "25-240-150");
        r.setDate("DATE", {2024, 6, 11});
        r.setText("TIME", "0930");
        r.setText("CNO", "1021");
        r.setText("NAME", "김철수");
        r.setNumber("LUBE", v.volume);
        r.setNumber("NUGE1", 3);
        r.setNumber("NUGE2", 18);
        r.setText("BNO", v.digit);
        r.setText("MOLTAL", v.mortar > 0 ? "3" : "");
        r.setText("M_BHAP", v.mortar > 0 ? "보수용 몰탈" : "");
        r.setNumber("MOLLUBE", v.mortar);
        r.setNumber("PRT", 0);
        area.write(r);
    }

    void setShipper(const std::string& name)
    {
        tables::Workspace ws(dir.path());
        tables::WorkArea& area = ws.open(tables::catalog::HOCHING);
        area.goTo(1);
        dbf::Record r = area.current();
        r.setText("출하자", name);
        area.write(r);
    }

    // What a ticket print is run over: record 1 of the buffer and the settings record.
    mixyard::print::PrintData ticketData(const tables::TableDef& buffer)
    {
        tables::Workspace ws(dir.path());
        mixyard::print::PrintData data;
        data.records.push_back(mixyard::print::firstRecord(ws.open(buffer)));
        data.settings = mixyard::print::firstRecord(ws.open(tables::catalog::HOCHING));
        return data;
    }

    TempDir dir;
};

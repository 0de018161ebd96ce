// One workstation issuing tickets as fast as it can: the plant's queue row ROW is issued COUNT
// times through the program's ticket issue, on the day's files of DAY (yyyy-mm-dd) in WORKDIR,
// printing off. With its tables open it writes "ready" on stdout and waits for one byte on stdin
// before the first ticket, so that several of them start together; after each ticket it writes
// the number its plant's print buffer holds (the ticket's own while no other station of the
// plant issues), and it exits 0 when every ticket is written.
//
//   ticket_storm WORKDIR DAY PLANT ROW COUNT

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "print/LayoutPrinter.h"
#include "day/Plant.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Workspace.h"
#include "tickets/TicketIssuer.h"
#include "day/TicketScreen.h"

#include <QDate>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace {

using namespace mixyard;

class Quiet : public TicketScreen {
public:
    void showStatus(const QString& text) override { status = text; }
    void holdStatus(std::chrono::milliseconds) override {}
    void recomputeTotals() override {}
    void rebuildTruckList(const QString&) override {}
    void redraw() override {}
    void focusInputButton(const Plant&) override {}

    QString status;
};

class NoPrinting : public print::LayoutPrinter {
public:
    void print(const QString& layout, const print::PrintData&, const print::Output&) override
    {
        throw std::logic_error("printing is off, yet " + layout.toStdString() + " was printed");
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: ticket_storm WORKDIR DAY PLANT ROW COUNT\n");
        return 2;
    }
    try {
        const std::filesystem::path workdir = argv[1];
        const QDate day = QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate);
        const Plant& plant = mixyard::plant(std::atoi(argv[3]));
        const int row = std::atoi(argv[4]);
        const int count = std::atoi(argv[5]);

        tables::Workspace ws(workdir);
        const auto files = tables::DayFiles::forDate(workdir, toYearMonthDay(day));
        ws.open(tables::catalog::CH_IP1);
        ws.open(tables::catalog::CH_IP2);
        ws.open(tables::area::CHUL_YEJUNG, "CHUL_YEJUNG", files.schedule);
        ws.open(tables::area::CHUL_SONG, "CHUL_SONG", files.tickets);
        for (const tables::TableDef* def : {&tables::catalog::SONG_PRT, &tables::catalog::SONG2_PRT, &tables::catalog::HOCHING})
            ws.open(*def);

        ProgramState state;
        state.openShippingScreen();
        state.송장인쇄 = 0;
        ScriptedMessages answers(MessageService::Button::No);
        ErrorHandler errors(answers, [](int code) { std::exit(code); });
        SystemClock clock;
        NoPrinting printer;
        Quiet screen;
        TicketIssuer issuer(ws, state, clock, printer, errors, screen);

        std::puts("ready");
        std::fflush(stdout);
        char go;
        if (::read(STDIN_FILENO, &go, 1) != 1)
            return 3;
        for (int i = 0; i < count; ++i) {
            (state.*plant.issued)[static_cast<std::size_t>(row - 1)] = false;
            state.*plant.currentRow = row;
            issuer.song_prt(plant);
            if (!(state.*plant.issued)[static_cast<std::size_t>(row - 1)])
                throw std::runtime_error("no ticket: " + screen.status.toStdString());
            const int buffer = plant.number == 2 ? tables::area::SONG2_PRT : tables::area::SONG_PRT;
            std::printf("%ld\n", std::lround(ws.area(buffer).table().read(1).number("CONO")));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ticket_storm: %s\n", e.what());
        return 1;
    }
    return 0;
}

#pragma once

// The ticket functions on a small day: the work list built from the day's ticket file as the
// ticket management screen builds it, the cursor set by record number, and a screen that records
// what it is asked to do. The return-trip form is stood in for by its booking: it marks the
// ticket 5 "회차" in both files and takes the volume and one truck off the order.

#include "IssueRig.h"

#include "tickets/CorrectionWriteBack.h"
#include "day/OrderBooking.h"
#include "tickets/TicketFunctions.h"

#include <cmath>

struct RecordingFunctionsScreen : mixyard::TicketFunctionsScreen {
    void showStatus(const QString& text) override { calls << QStringLiteral("status ") + text; }
    void recomputeTotals() override { calls << QStringLiteral("totals"); }
    void redraw() override { calls << QStringLiteral("redraw"); }
    void startReturnTrip() override
    {
        calls << QStringLiteral("return trip");
        if (returnTrip)
            returnTrip();
    }
    void openCorrection() override { calls << QStringLiteral("correction"); }

    QStringList statuses() const { return calls.filter(QStringLiteral("status ")); }

    std::function<void()> returnTrip;
    QStringList calls;
};

struct FunctionRig : IssueRig {
    FunctionRig()
    {
        functionsScreen.returnTrip = [this] { returnTrip(); };
    }

    // The work list rebuilt from the day's ticket file, cursor on the first record.
    void openList()
    {
        tables::WorkArea& list = day.workspace.open(tables::catalog::IM_SONG);
        list.table().zap();
        list.table().appendFrom(table(tables::area::CHUL_SONG));
        list.goTop();
    }

    void press(int recno, int key)
    {
        day.workspace.area(tables::area::IM_SONG).goTo(static_cast<std::uint32_t>(recno));
        functions.del_input(key);
    }

    void returnTrip()
    {
        const auto recno = day.workspace.area(tables::area::IM_SONG).recno();
        for (const int a : {tables::area::IM_SONG, tables::area::CHUL_SONG})
            day.set(a, recno, {{"CHEK", 5.0}, {"CHEK_CONT", std::string("회차")}});
        const dbf::Record ticket = table(tables::area::CHUL_SONG).read(recno);
        mixyard::OrderBooking(day.workspace)
            .book(static_cast<int>(std::lround(ticket.number("CODE"))), -ticket.number("LUBE"), -1);
    }

    RecordingFunctionsScreen functionsScreen;
    mixyard::TicketFunctions functions{day.workspace, state, answers, printer, errors, functionsScreen};
    mixyard::CorrectionWriteBack writeBack{day.workspace, state};
};

#pragma once

// Ticket issue on a day opened in a temporary working folder: every print becomes a PDF file,
// the clock is settable, the screen records what it is asked to do and the error handler goes
// on after every error (and records the error boxes).

#include "app/ShippingDay.h"
#include "app/TestApplication.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "print/PdfLayoutPrinter.h"
#include "day/Plant.h"
#include "tickets/TicketIssuer.h"
#include "day/TicketScreen.h"

#include <QStringList>

#include <functional>

class RecordingTicketScreen : public mixyard::TicketScreen {
public:
    void showStatus(const QString& text) override { calls << QStringLiteral("status ") + text; }
    void holdStatus(std::chrono::milliseconds duration) override
    {
        calls << QStringLiteral("hold %1").arg(duration.count());
    }
    void recomputeTotals() override { calls << QStringLiteral("totals"); }
    void rebuildTruckList(const QString& truck) override { calls << QStringLiteral("trucks ") + truck; }
    void redraw() override { calls << QStringLiteral("redraw"); }
    void focusInputButton(const mixyard::Plant& plant) override { calls << QStringLiteral("focus %1").arg(plant.number); }

    QStringList calls;
};

// The printing seam with a look at the moment each print starts.
class ObservedPrinter : public mixyard::print::LayoutPrinter {
public:
    explicit ObservedPrinter(mixyard::print::LayoutPrinter& inner) : inner_(inner) {}
    void print(const QString& layoutName, const mixyard::print::PrintData& data,
               const mixyard::print::Output& output) override
    {
        if (beforePrint)
            beforePrint();
        inner_.print(layoutName, data, output);
    }

    std::function<void()> beforePrint;

private:
    mixyard::print::LayoutPrinter& inner_;
};

struct IssueRig {
    IssueRig()
    {
        state.openShippingScreen();
    }

    const mixyard::Plant& plant(int number) const { return mixyard::plant(number); }

    // Issues the ticket of `row` of the plant's queue, as a caller does.
    void issue(int plantNumber, int row)
    {
        state.*plant(plantNumber).currentRow = row;
        issuer.song_prt(plant(plantNumber));
    }

    void setRow(int plantNumber, int row, const Fields& fields)
    {
        day.set(plant(plantNumber).queueArea, static_cast<std::uint32_t>(row), fields);
    }

    dbf::Table& table(int area) { return day.workspace.area(area).table(); }
    std::uint32_t count(int area) { return table(area).refreshCount(); }

    QStringList errorTexts() const
    {
        QStringList out;
        for (const auto& box : answers.shown())
            if (box.icon == mixyard::MessageService::Icon::Exclamation)
                out.push_back(box.text);
        return out;
    }

    mixyard::GuardedApplication& app = testApplication();
    ShippingDay day;
    mixyard::ProgramState state;
    mixyard::ScriptedMessages answers{mixyard::MessageService::Button::Yes};
    int terminated = 0;
    mixyard::ErrorHandler errors{answers, [this](int) { ++terminated; }};
    mixyard::SettableClock clock{QDateTime(QDate(2024, 6, 11), QTime(10, 15))};
    TempDir prints;
    mixyard::print::PdfLayoutPrinter pdf{mixyard::print::LayoutStore(day.dir.path() / tables::catalog::PRINT),
                                         prints.path()};
    ObservedPrinter printer{pdf};
    RecordingTicketScreen screen;
    mixyard::TicketIssuer issuer{day.workspace, state, clock, printer, errors, screen};
};

#include "TicketIssuer.h"

#include "program/Clock.h"
#include "RecordCopy.h"
#include "program/ErrorHandler.h"
#include "TicketNumbers.h"
#include "day/TicketScreen.h"
#include "TicketTexts.h"
#include "print/LayoutPrinter.h"
#include "print/PrintData.h"
#include "print/TicketLayouts.h"
#include "day/Plant.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <cmath>
#include <filesystem>

namespace mixyard {

namespace t = texts::tickets;

namespace {

// Where the plants' tickets differ beyond the Plant description: the print buffer, and the
// fly-ash share, which only plant 1's tickets carry. The plant's number is also its layout family.
struct IssuePoints {
    int buffer;
    bool flyAsh;
};

IssuePoints issuePoints(const Plant& plant)
{
    return plant.number == 2 ? IssuePoints{tables::area::SONG2_PRT, false} : IssuePoints{tables::area::SONG_PRT, true};
}

QString digitText(const Plant& plant, const char* text) { return plant.digit() + QString::fromUtf8(text); }

void copyText(dbf::Record& to, const dbf::Record& from, const char* field) { to.setText(field, from.text(field)); }
void copyNumber(dbf::Record& to, const dbf::Record& from, const char* field) { to.setNumber(field, from.number(field)); }

} // namespace

TicketIssuer::TicketIssuer(tables::Workspace& workspace, ProgramState& state, const Clock& clock,
                           print::LayoutPrinter& printer, ErrorHandler& errors, TicketScreen& screen)
    : workspace_(workspace), state_(state), clock_(clock), printer_(printer), errors_(errors), screen_(screen)
{
}

void TicketIssuer::song_prt(const Plant& plant)
{
    // Record pointers stay where they are: rows and orders are read by record number, so the
    // screen's current records are the same afterwards.
    const int r = state_.*plant.currentRow;
    if (r < 1 || r > 6)
        return;
    bool& issued = (state_.*plant.issued)[static_cast<std::size_t>(r - 1)];
    if (issued) {
        screen_.showStatus(digitText(plant, t::alreadyIssued));
        screen_.holdStatus(std::chrono::seconds(2));
        return;
    }
    const dbf::Record row = workspace_.area(plant.queueArea).table().read(static_cast<std::uint32_t>(r));
    if (row.number("LUBE") == 0 && row.number("MOLLUBE") == 0)
        return;
    // A volume below zero (an order shipped beyond its schedule leaves one in the row) is no load
    // that can leave the plant: refused like its frame, before anything is booked or numbered.
    if (row.number("LUBE") < 0 || row.number("MOLLUBE") < 0) {
        screen_.showStatus(plant.digit() + QString::fromUtf8(t::plantRow) + QString::number(r) +
                           QString::fromUtf8(t::negativeVolume));
        return;
    }
    const QString time = ticketTime(row);
    state_.ccno = QString::fromStdString(row.text("CNO"));

    const auto order = findOrder(static_cast<int>(std::lround(row.number("CODE"))));
    if (!order) {
        screen_.showStatus(digitText(plant, t::issueFailed));
        return;
    }
    const dbf::Record ticket = writeTicket(plant, row, *order, time, issued);
    // Set once the ticket is written, before the buffer and the print: a second start for this
    // row (during a preview, or after a failed print) is refused.
    issued = true;
    std::optional<dbf::Record> buffer;
    try {
        buffer = writeBuffer(plant, ticket);
    } catch (const std::exception& e) {
        throw ProgramError(tableStoreFailure,
                           digitText(plant, t::bufferNotWritten)
                               .arg(QString::number(std::lround(ticket.number("CONO"))),
                                    QString::number(std::lround(ticket.number("CODE"))), QString::fromUtf8(e.what()))
                               .toStdString(),
                           {});
    }
    if (!print(plant, ticket, buffer))
        return;

    screen_.recomputeTotals();
    screen_.rebuildTruckList(state_.ccno);
    screen_.redraw();
    screen_.focusInputButton(plant);
}

std::optional<std::uint32_t> TicketIssuer::findOrder(int code)
{
    tables::WorkArea& schedule = workspace_.area(tables::area::CHUL_YEJUNG);
    // In the schedule's order, deleted orders passed over even while the schedule shows them
    // for restoring: a load is never booked on a deleted order.
    for (const std::uint32_t recno : schedule.visibleRecords()) {
        const dbf::Record order = schedule.table().read(recno);
        if (!order.deleted() && std::lround(order.number("CODE")) == code)
            return recno;
    }
    return std::nullopt;
}

QString TicketIssuer::ticketTime(const dbf::Record& row) const
{
    const QString typed = QString::fromStdString(row.text("TIME"));
    if (typed.trimmed().isEmpty() || typed.contains(QLatin1Char('-')))
        return clock_.now().toString(QStringLiteral("HHmm"));
    return typed;
}

dbf::Record TicketIssuer::writeTicket(const Plant& plant, const dbf::Record& row, std::uint32_t orderRecno,
                                      const QString& time, bool& issued)
{
    dbf::Table& schedule = workspace_.area(tables::area::CHUL_YEJUNG).table();
    dbf::Table& tickets = workspace_.area(tables::area::CHUL_SONG).table();
    const double load = row.number("LUBE") + row.number("MOLLUBE");
    const QDate today = clock_.today();
    std::optional<dbf::Record> written;
    std::uint32_t expected = 0;
    std::optional<dbf::Record> orderBefore;

    try {
        const std::uint32_t recno = appendNumberedTicket(
            tickets,
            [&](dbf::Record& ticket) {
                // The order as it stands inside the ticket file's hold, which every issue takes:
                // no other workstation's ticket is booked on it in between.
                const dbf::Record& order = orderBefore.emplace(schedule.read(orderRecno));
                copyNumber(ticket, row, "CODE");
                for (const char* field : {"SCODE", "SAHO", "HCODE", "HYUN", "BCODE", "BHAP", "HONHWA", "GOL", "SIMEN"})
                    copyText(ticket, order, field);
                ticket.setDate("DATE", {today.year(), today.month(), today.day()});
                ticket.setText("TIME", time.toStdString());
                ticket.setNumber("LUBE", load);
                for (const char* field : {"CNO", "NAME", "MOLTAL", "M_BCODE", "M_BHAP", "BNO"})
                    copyText(ticket, row, field);
                copyNumber(ticket, row, "MOLLUBE");
                ticket.setNumber("NUGE1", order.number("NUGE") + 1);
                ticket.setNumber("NUGE2", order.number("CH") + load);
                copyNumber(ticket, order, "PRT");
                if (issuePoints(plant).flyAsh)
                    copyNumber(ticket, order, "FLY");
                written = ticket;
                expected = tickets.knownCount() + 1;
            },
            [&](std::uint32_t) {
                // Booked once the ticket is written, in the same hold: a killed issue leaves at
                // most a ticket whose load the repair books from the tickets, never a load booked
                // without its ticket; a booking that fails takes the ticket back.
                schedule.update(orderRecno, [&](dbf::Record& o) {
                    const double shipped = o.number("CH") + load;
                    o.setNumber("NUGE", o.number("NUGE") + 1);
                    o.setNumber("CH", shipped);
                    o.setNumber("JAN", o.number("YE") - shipped);
                    o.setText("F_TIME", time.toStdString());
                    return true;
                });
            });
        written->setRecno(recno);
        return *written;
    } catch (const std::exception& e) {
        // What the files hold now, as the operator must be told it: the ticket stays, and the
        // booking with it, only when taking them back failed as well.
        const bool stayed = written && tickets.refreshCount() >= expected &&
                            tickets.read(expected).view().bytes() == written->view().bytes();
        bool booked = false;
        if (orderBefore) {
            const dbf::Record now = schedule.read(orderRecno);
            booked = now.number("NUGE") == orderBefore->number("NUGE") + 1 &&
                     std::fabs(now.number("CH") - orderBefore->number("CH") - load) < 0.005;
        }
        if (stayed)
            issued = true; // a second issue of the row would give its load a second ticket
        const QString order = QString::number(std::lround(row.number("CODE")));
        const QString ticketPart =
            stayed ? QString::fromUtf8(t::ticketKept).arg(std::lround(written->number("CONO")))
                   : QString::fromUtf8(t::ticketNotKept);
        const QString orderPart = QString::fromUtf8(booked ? t::loadBooked : t::loadNotBooked).arg(order);
        throw ProgramError(tableStoreFailure,
                           digitText(plant, t::issueWriteFailed)
                               .arg(ticketPart, orderPart, stayed == booked ? QString() : QString::fromUtf8(t::rebookHint),
                                    QString::fromUtf8(e.what()))
                               .toStdString(),
                           {});
    }
}

std::optional<dbf::Record> TicketIssuer::writeBuffer(const Plant& plant, const dbf::Record& ticket)
{
    dbf::Table& buffer = workspace_.area(issuePoints(plant).buffer).table();
    if (buffer.refreshCount() == 0)
        return std::nullopt;
    // Record 1 becomes the ticket itself, field by field by name.
    dbf::Record one = buffer.read(1);
    copyByName(one, ticket);
    buffer.write(one);
    return one;
}

bool TicketIssuer::print(const Plant& plant, const dbf::Record& ticket, const std::optional<dbf::Record>& buffer)
{
    print::Output output;
    if (state_.송장인쇄 == 1)
        output = print::Output::printer();
    else if (std::filesystem::exists(workspace_.workdir() / previewMarker))
        output = print::Output::preview();
    else
        return true;

    const QString layout =
        print::ticketLayout(plant.number, QString::number(std::lround(ticket.number("PRT"))));
    return errors_.runStep(QStringLiteral("print ") + layout, [&] {
        tables::WorkArea& bufferArea = workspace_.area(issuePoints(plant).buffer);
        print::PrintData data;
        // The values just written, not the buffer read back: another workstation may issue
        // its ticket into the same buffer meanwhile.
        data.records.push_back(buffer ? print::recordValues(*buffer) : print::firstRecord(bufferArea));
        data.settings = print::firstRecord(workspace_.area(tables::area::HOCHING));
        printer_.print(layout, data, output);
    });
}

} // namespace mixyard

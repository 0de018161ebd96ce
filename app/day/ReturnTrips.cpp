/*
 * Prepares queue rows for loads that mix two volumes, and moves an already ticketed load to
 * another order. The two prepare methods find the row through the selected plant and its current
 * row in ProgramState, change a copy of the record and write it back through the queue. The
 * return-trip issue settles the target order first, then marks the old ticket, takes its volume
 * off the old order, fills row 6 and lets TicketIssue print from there. Since TicketIssue is
 * handed only the plant, the current row in the state is switched to row 6 for that call and put
 * back afterwards.
 */
#include "ReturnTrips.h"

#include "LoadingQueue.h"
#include "program/MessageService.h"
#include "Plant.h"
#include "program/ProgramState.h"
#include "QueueScreen.h"
#include "QueueStatus.h"
#include "QueueTexts.h"
#include "ReturnTexts.h"
#include "TicketIssue.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"
#include "OrderBooking.h"

#include <cmath>

namespace mixyard {

namespace t = texts::returns;

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

int codeOf(const dbf::RecordView& r) { return static_cast<int>(std::lround(r.number("CODE"))); }

// Works on the copy only; the caller has to write the row. Without this a mark from an earlier
// mortar entry would stay on a row that now carries a return trip.
void blankMortarFields(dbf::Record& row)
{
    for (const char* field : {"MOLTAL", "M_BCODE", "M_BHAP"})
        row.setBlank(row.schema().require(field));
}

} // namespace

ReturnTrips::ReturnTrips(tables::Workspace& workspace, ProgramState& state, QueueScreen& screen, LoadingQueue& queue,
                         TicketIssue& tickets, MessageService& messages)
    : workspace_(workspace), state_(state), screen_(screen), queue_(queue), tickets_(tickets), messages_(messages)
{
}

void ReturnTrips::prepareReturn(double returned)
{
    const Plant& plant = selectedPlant(state_);
    const int r = currentQueueRow(workspace_, state_, plant);
    screen_.showStatus(text(t::returnChosenStart) + fourCharacters(returned) + text(t::chosenEnd));
    dbf::Record row = queue_.row(plant, r);
    blankMortarFields(row);
    row.setNumber("MOLLUBE", returned);
    // The two volumes add up to fullLoad, so a larger returned volume leaves less to produce.
    row.setNumber("LUBE", LoadingQueue::fullLoad - returned);
    queue_.queue(plant).write(row);
    screen_.redraw();
}

std::optional<ReturnTrips::MortarMix> ReturnTrips::mortarDesign(QChar digit) const
{
    return findMortarDesign(workspace_.area(tables::area::IM_BAEHAP), digit);
}

bool ReturnTrips::prepareMortar(double volume, QChar ratio, const MortarMix& mix)
{
    // Reset before the checks, so it is 0 after a refusal too.
    state_.moltal1 = 0;
    const Plant& plant = selectedPlant(state_);
    const int r = currentQueueRow(workspace_, state_, plant);
    dbf::Record row = queue_.row(plant, r);
    // The mortar needs row r + 1, so the last row of the queue can't take one.
    const bool nextExists = r < LoadingQueue::rows;
    if (nextExists) {
        // The next row may be empty or already this row's own mortar row; any other load there
        // would be lost under the mortar.
        const dbf::Record next = queue_.row(plant, r + 1);
        // Here `row` still holds what was stored before this call. A mortar mark plus an equal
        // CODE in the next row therefore means an earlier confirmation put the mortar there, and
        // confirming again may replace it.
        const bool ownMortarRow = LoadingQueue::hasMortarMark(row.view()) && codeOf(next.view()) == codeOf(row.view());
        if (!LoadingQueue::isEmpty(next.view()) && !ownMortarRow) {
            screen_.showStatus(plant.digit() + text(t::mortarRowTaken));
            return false;
        }
    } else {
        screen_.showStatus(plant.digit() + text(t::mortarRowTaken));
        return false;
    }

    screen_.showStatus(plant.digit() + text(t::mortarChosenStart) + fourCharacters(volume) + QLatin1Char('(') +
                       mix.name.trimmed() + QLatin1Char(')') + text(t::chosenEnd));
    row.setText("MOLTAL", QString(ratio).toStdString());
    row.setText("M_BCODE", mix.code.toStdString());
    row.setText("M_BHAP", mix.name.toStdString());
    row.setNumber("MOLLUBE", volume);
    row.setNumber("LUBE", LoadingQueue::fullLoad - volume);
    queue_.queue(plant).write(row);

    // The mortar goes into row r + 1. The issued flags count from 0, so with r = 2 the flag at
    // index 2, set below, is the one of row 3.
    dbf::Record mortar = queue_.row(plant, r + 1);
    mortar.setText("BCODE", mix.code.toStdString());
    mortar.setText("TYPE", mix.name.toStdString());
    mortar.setNumber("LUBE", volume);
    queue_.queue(plant).write(mortar);
    // The panel's first-batch signal for the mortar batch issues no ticket of its own.
    (state_.*plant.issued)[static_cast<std::size_t>(r)] = true;
    screen_.redraw();
    return true;
}

std::optional<std::uint32_t> ReturnTrips::takingOrder(int code)
{
    // The order the ticket issue will book on: never a deleted one.
    const auto recno = OrderBooking(workspace_).find(code);
    if (!recno)
        return std::nullopt;
    // With nothing left on the order the operator must answer Yes. Any other answer returns the
    // same empty result as an unknown number, so the caller treats both alike.
    if (workspace_.area(tables::area::CHUL_YEJUNG).table().read(*recno).number("JAN") <= 0 &&
        messages_.askYesNo(QString::fromUtf8(texts::queue::questionTitle), QString::fromUtf8(texts::queue::overSchedule),
                           MessageService::Icon::Question, MessageService::Button::Yes) != MessageService::Button::Yes)
        return std::nullopt;
    return recno;
}

void ReturnTrips::markReturned(std::uint32_t ticket)
{
    // One record number serves both tables. A table that is closed or has fewer records is
    // skipped, and the other one is still marked.
    for (const int area : {tables::area::IM_SONG, tables::area::CHUL_SONG}) {
        // The work list is open only while the ticket management screen has it.
        if (!workspace_.isOpen(area))
            continue;
        tables::WorkArea& a = workspace_.area(area);
        if (ticket > a.table().refreshCount())
            continue;
        dbf::Record r = a.table().read(ticket);
        r.setNumber("CHEK", 5);
        r.setText("CHEK_CONT", t::returnedWord);
        a.write(r);
    }
}

void ReturnTrips::takeOffOrder(int code, double volume)
{
    // Booking with negative amounts reverses a delivery: a 6 m3 ticket books -6 and -1.
    OrderBooking(workspace_).book(code, -volume, -1);
}

void ReturnTrips::ensureIssueRow(int queueArea)
{
    tables::WorkArea& queue = workspace_.area(queueArea);
    // Row 6 must exist before it can be read; a queue of four records gets two blank ones
    // appended.
    while (queue.table().refreshCount() < static_cast<std::uint32_t>(issueRow))
        queue.append(queue.table().blank());
}

bool ReturnTrips::issueReturnTrip(int target, const QString& time, int digit)
{
    // Must stay ahead of every write: a missing target or a refused question leaves ticket, orders
    // and queue as they were.
    const auto targetOrder = takingOrder(target);
    if (!targetOrder) {
        screen_.showStatus(QString::fromUtf8(texts::queue::orderNotFound));
        return false;
    }
    const auto soPos = static_cast<std::uint32_t>(std::max(state_.so_pos, 0));
    // The work list holds the day's tickets at their record numbers.
    const dbf::Record ticket = workspace_.area(tables::area::CHUL_SONG).table().read(soPos);
    const double volume = ticket.number("LUBE");

    markReturned(soPos);
    // Runs before the target order is read for the queue row, so if the target is the ticket's own
    // order, the row is filled from the already reduced figures.
    takeOffOrder(codeOf(ticket.view()), volume);

    // Odd digits mean plant 1 and even ones plant 2, so 3 goes to plant 1 and 4 to plant 2. The
    // digit itself, not the plant number, is stored in BNO.
    const Plant& plant = mixyard::plant(digit % 2 == 1 ? 1 : 2);
    const int remembered = state_.*plant.currentRow;
    ensureIssueRow(plant.queueArea);

    // Mortar and return volumes left in row 6 by an earlier load are cleared first, so that they
    // don't end up with this one.
    dbf::Record row = queue_.row(plant, issueRow);
    blankMortarFields(row);
    row.setNumber("MOLLUBE", 0);
    queue_.queue(plant).write(row);
    queue_.putOrder(plant, issueRow, workspace_.area(tables::area::CHUL_YEJUNG).table().read(*targetOrder));

    // Read again because putOrder has worked on the stored row meanwhile; writing the older copy
    // would undo that. Volume, truck and driver then come from the ticket, the rest from the
    // target order.
    row = queue_.row(plant, issueRow);
    row.setNumber("LUBE", volume);
    row.setNumber("S_LUBE", volume);
    row.setText("CNO", ticket.text("CNO"));
    row.setText("NAME", ticket.text("NAME"));
    row.setText("TIME", time.toStdString());
    row.setText("BNO", std::to_string(digit));
    queue_.queue(plant).write(row);

    (state_.*plant.issued)[issueRow - 1] = false;
    // The ticket issue gets no row number, so the state has to point at row 6, with its issued
    // flag cleared, before the call.
    state_.*plant.currentRow = issueRow;
    tickets_.song_prt(plant);
    screen_.showStatus(plant.digit() + QString::fromUtf8(texts::queue::issuePrinted));
    screen_.recomputeTotals();

    // Puts the operator's own row back before the redraw, so the queue doesn't stay on row 6.
    state_.*plant.currentRow = remembered;
    screen_.redraw();
    return true;
}

} // namespace mixyard

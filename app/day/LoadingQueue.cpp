/*
 * Carries out the operator's commands on the loading queues: each resolves a plant, reads the
 * row's record from that plant's work area, changes the copy and writes it back, so the object
 * itself holds no row data. An order travels from the schedule's current record through chul_ip,
 * which deducts the loads already waiting, into putOrder. Current row, batch count and issued
 * flags live in ProgramState per plant; the flags are indexed by row minus one and have to move
 * together with the rows. When a ticket is printed and its row removed, printing comes first,
 * because the shift overwrites the row.
 */
#include "LoadingQueue.h"

#include "BatchSender.h"
#include "program/MessageService.h"
#include "Plant.h"
#include "QueueScreen.h"
#include "QueueStatus.h"
#include "QueueTexts.h"
#include "TicketIssue.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace mixyard {

namespace t = texts::queue;
using Button = MessageService::Button;
using Icon = MessageService::Icon;

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

int codeOf(const dbf::RecordView& r) { return static_cast<int>(std::lround(r.number("CODE"))); }

// The leading bytes of a code page 949 text that make at most `chars` characters and
// `maxBytes` bytes; a double-byte character is never cut.
std::string_view leadingCharacters(std::string_view bytes, std::size_t chars, std::size_t maxBytes)
{
    // With 3 bytes of room and two double-byte characters, the first moves `at` to 2; the second
    // would need 4, so the result is 2 bytes and the third stays unused.
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < bytes.size(); ++n) {
        // A lead byte that is the very last byte counts as one, so `at` never passes the end of
        // the text.
        const std::size_t width = static_cast<unsigned char>(bytes[at]) >= 0x81 && at + 1 < bytes.size() ? 2 : 1;
        if (at + width > maxBytes)
            break;
        at += width;
    }
    return bytes.substr(0, at);
}

} // namespace

LoadingQueue::LoadingQueue(tables::Workspace& workspace, ProgramState& state, MessageService& messages,
                           QueueScreen& screen, TicketIssue& tickets, BatchSender& sender)
    : workspace_(workspace), state_(state), messages_(messages), screen_(screen), tickets_(tickets), sender_(sender)
{
}

tables::WorkArea& LoadingQueue::queue(const Plant& plant) const { return workspace_.area(plant.queueArea); }

dbf::Record LoadingQueue::row(const Plant& plant, int row) const
{
    return queue(plant).table().read(static_cast<std::uint32_t>(row));
}


// Only CODE decides: a row that still holds a truck or a time is free for a new order once its
// CODE is 0.
bool LoadingQueue::isEmpty(const dbf::RecordView& row) { return codeOf(row) == 0; }

bool LoadingQueue::hasMortarMark(const dbf::RecordView& r)
{
    const std::string m = r.text("MOLTAL");
    return m.size() == 1 && m[0] >= '1' && m[0] <= '9';
}

bool LoadingQueue::isLocked(const Plant& plant, int r) const
{
    return isEmpty(row(plant, r).view()) || (r == 1 && state_.*plant.batchCount >= 1);
}

bool LoadingQueue::panelBusy() const { return state_.pbsangsan || state_.pbsangsan2; }

bool LoadingQueue::refusedWhileBusy()
{
    if (!panelBusy())
        return false;
    // If both panels are busy, the status names plant 1.
    screen_.showStatus(plant(state_.pbsangsan ? 1 : 2).digit() + text(t::panelBusy));
    return true;
}

void LoadingQueue::setCurrent(const Plant& plant, int row)
{
    // Plant and row are set together because chul_ip, takeTypedOrderNumber and deleteRow later act
    // on the selected plant rather than on one passed to them.
    selectPlant(state_, plant.number);
    state_.*plant.currentRow = row;
}

bool LoadingQueue::chul_ip(std::optional<int> givenRow)
{
    tables::WorkArea& schedule = workspace_.area(tables::area::CHUL_YEJUNG);
    if (schedule.eof())
        return false;
    const dbf::Record order = schedule.current();

    const Plant& plant = selectedPlant(state_);
    int r = givenRow.value_or(0);
    // The search runs through row 5, but a hit there counts as a full queue: with rows 1 to 4
    // taken and row 5 empty, r becomes 5 and the order is refused. Row 5 thus stays free for the
    // mortar row that putOrder may write beneath row 4.
    if (!givenRow) {
        for (int i = 1; i <= rows && r == 0; ++i)
            if (isEmpty(row(plant, i).view()))
                r = i;
        if (r == 0 || r >= rows) {
            state_.*plant.currentRow = 1;
            return false;
        }
    }
    // What is left of the order once the loads already waiting for it are shipped.
    const double remaining = order.number("JAN") - waitingVolume(codeOf(order.view()), plant, r);
    // The question appears only when nothing is left: JAN 10 with loads of 6 and 4 waiting gives 0
    // and asks, while JAN 12 gives 2 and goes straight on.
    if (remaining <= 0 &&
        messages_.askYesNo(text(t::questionTitle), text(t::overSchedule), Icon::Question, Button::Yes) != Button::Yes)
        return false;
    putOrder(plant, r, order, remaining);
    screen_.redraw();
    return true;
}

double LoadingQueue::waitingVolume(int code, const Plant& exceptPlant, int exceptRow) const
{
    // Both plants' queues, whichever desk filled them: the queue tables are shared. A row whose
    // ticket this desk has issued is already in the order's shipped volume. A row's ticket
    // carries LUBE and MOLLUBE (mortar or returned concrete); the mortar row after a row with a
    // mortar mark is part of that ticket and counts no more.
    double waiting = 0;
    for (const int number : {1, 2}) {
        const Plant& p = mixyard::plant(number);
        if (!workspace_.isOpen(p.queueArea))
            continue;
        // The count is refreshed because other desks share the table, and capped so that the index
        // into the issued flags stays within the five rows.
        const auto count = static_cast<int>(std::min<std::uint32_t>(queue(p).table().refreshCount(), rows));
        bool mortarRowNext = false;
        for (int r = 1; r <= count; ++r) {
            // The flag from the row above is taken over before this row's own mark replaces it,
            // and both happen ahead of the `continue`, so that a skipped row still announces its
            // mortar row. With a mark in row 2, row 3 is left out although it carries the same
            // CODE.
            const dbf::Record waitingRow = row(p, r);
            const bool mortarRow = mortarRowNext;
            mortarRowNext = hasMortarMark(waitingRow.view());
            // Plants are compared by address, so `exceptPlant` must be the object that plant()
            // hands out, not a copy.
            if (mortarRow || (&p == &exceptPlant && r == exceptRow) ||
                (state_.*p.issued)[static_cast<std::size_t>(r - 1)] || codeOf(waitingRow.view()) != code)
                continue;
            waiting += waitingRow.number("LUBE") + waitingRow.number("MOLLUBE");
        }
    }
    return waiting;
}

void LoadingQueue::putOrder(const Plant& plant, int r, const dbf::Record& order)
{
    putOrder(plant, r, order, order.number("JAN"));
}

void LoadingQueue::putOrder(const Plant& plant, int r, const dbf::Record& order, double remaining)
{
    // Starting from the stored row keeps what the order does not supply: truck, time, the mortar
    // mark and MOLLUBE. The last two are needed further down.
    dbf::Record target = row(plant, r);
    target.setNumber("CODE", order.number("CODE"));
    target.setText("SAHO", order.text("SAHO"));
    target.setText("HYUN", order.text("HYUN"));
    // TYPE: the mix name as stored (its full width) and the first 9 characters of the admixture.
    const std::string_view bhap = order.view().raw(order.schema().require("BHAP"));
    // Raw bytes keep the padding of the mix name, so the admixture starts at the same position in
    // TYPE whatever the length of the name.
    const std::string_view honhwa = order.view().raw(order.schema().require("HONHWA"));
    const auto typeWidth = target.schema().field(target.schema().require("TYPE")).length;
    // The character limit equals the byte count and so never cuts; only the width of TYPE does.
    // The result is at most typeWidth bytes, which keeps the subtraction for the admixture from
    // going below zero.
    std::string type(leadingCharacters(bhap, bhap.size(), typeWidth));
    type += leadingCharacters(honhwa, 9, typeWidth - type.size());
    target.setRaw(target.schema().require("TYPE"), type);
    target.setText("BCODE", order.text("BCODE"));
    // A new order needs a new confirmation, so the digit of an earlier one is dropped.
    target.setNumber("CHK", 0);

    // The row below is overwritten whatever it holds. A marked row 5 has no row beneath it and
    // gets no mortar row.
    if (hasMortarMark(target.view()) && r < rows) {
        dbf::Record mortar = row(plant, r + 1);
        mortar.setNumber("CODE", order.number("CODE"));
        mortar.setText("SAHO", order.text("SAHO"));
        // The cut is made on the QString so that it counts characters, not bytes; ten of them
        // leave room for the mortar suffix.
        mortar.setText("HYUN", QString::fromStdString(order.text("HYUN")).left(10).toStdString() + t::mortarSite);
        mortar.setText("BCODE", target.text("M_BCODE"));
        mortar.setText("TYPE", target.text("M_BHAP"));
        mortar.setNumber("CHK", 0);
        queue(plant).write(mortar);
    }

    // MOLLUBE takes up part of the truck. With 10 remaining and MOLLUBE 1 the load is 6 - 1 = 5;
    // with 4 remaining and MOLLUBE 0 it is 4.
    target.setNumber("LUBE", std::min(remaining, fullLoad) - target.number("MOLLUBE"));
    queue(plant).write(target);
}

bool LoadingQueue::takeTypedOrderNumber(int number)
{
    const Plant& plant = selectedPlant(state_);
    const int r = currentQueueRow(workspace_, state_, plant);
    if (r == 1 && state_.*plant.batchCount >= 1) {
        // The load at the plant is being batched: its order stays as it is.
        screen_.showStatus(plant.digit() + text(t::alreadyIssued));
        return false;
    }

    tables::WorkArea& schedule = workspace_.area(tables::area::CHUL_YEJUNG);
    // A pointer past the end is first moved to the last record, so that the position remembered
    // next is one that can be returned to.
    if (schedule.eof())
        schedule.goBottom();
    const std::uint32_t remembered = schedule.recno();
    schedule.setOrder("");

    std::uint32_t found = 0;
    for (const std::uint32_t recno : schedule.visibleRecords()) {
        if (std::lround(schedule.table().read(recno).number("CODE")) == number) {
            found = recno;
            break;
        }
    }
    bool taken = false;
    if (found != 0) {
        // chul_ip takes its order from the schedule's current record, so the pointer has to stand
        // on the match first. Passing `r` makes it fill this row even if it is occupied, without
        // looking for a free one.
        schedule.goTo(found);
        taken = chul_ip(r);
        screen_.redraw();
    } else {
        // An unknown number empties the row by its CODE alone; the other fields keep their
        // contents.
        dbf::Record target = row(plant, r);
        target.setNumber("CODE", 0);
        queue(plant).write(target);
        screen_.showStatus(text(t::orderNotFound));
    }
    // The search moved the pointer only for chul_ip; the schedule goes back to where the operator
    // left it.
    schedule.goTo(remembered);
    setCurrent(plant, r);
    return taken;
}

void LoadingQueue::enterFromSchedule(const Plant& plant)
{
    tables::WorkArea& schedule = workspace_.area(tables::area::CHUL_YEJUNG);
    int code = 0;
    // A recpos outside the table, which other desks may have changed, leaves the code at 0 instead
    // of reading a record that does not exist.
    if (state_.recpos >= 1 && static_cast<std::uint32_t>(state_.recpos) <= schedule.table().refreshCount())
        code = static_cast<int>(std::lround(schedule.table().read(static_cast<std::uint32_t>(state_.recpos)).number("CODE")));

    // This only opens the number cell with the code filled in; no order is written to the row
    // here. Row 4 is not offered, although chul_ip would still use it.
    for (int r = 1; r <= 3; ++r) {
        if (isEmpty(row(plant, r).view())) {
            setCurrent(plant, r);
            screen_.editNumberCell(plant, r, code);
            return;
        }
    }
    state_.*plant.currentRow = 1;
    screen_.focusNumberCell(plant, 1);
    screen_.showStatus(plant.digit() + text(t::queueFull));
}

void LoadingQueue::focusCell(const Plant& plant, int r, QueueColumn column)
{
    setCurrent(plant, r);
    const QString digit = plant.digit();
    dbf::Record current = row(plant, r);
    switch (column) {
    case QueueColumn::Number:
        screen_.showStatus(digit + text(t::numberCell));
        break;
    case QueueColumn::Volume:
        // The mark is tested before the volume because MOLLUBE holds mortar as well as returned
        // concrete, and only the mark tells the two apart.
        if (hasMortarMark(current.view()))
            screen_.showStatus(digit + text(t::volumeMortarStart) + fourCharacters(current.number("MOLLUBE")) +
                               text(t::volumeMortarEnd));
        else if (current.number("MOLLUBE") != 0)
            screen_.showStatus(digit + text(t::volumeReturnStart) + fourCharacters(current.number("MOLLUBE")) +
                               text(t::volumeReturnEnd));
        else
            screen_.showStatus(digit + text(t::volumePlain));
        break;
    case QueueColumn::PrintVolume:
        // Merely entering this cell resets the print volume to the whole load, replacing an
        // earlier S_LUBE: LUBE 5 and MOLLUBE 1 give 6.
        current.setNumber("S_LUBE", current.number("LUBE") + current.number("MOLLUBE"));
        queue(plant).write(current);
        screen_.redraw();
        screen_.showStatus(QLatin1Char(' ') + digit + text(t::printVolume));
        break;
    case QueueColumn::Truck:
        screen_.showStatus(digit + text(isLocked(plant, r) ? t::alreadyIssued : t::truckCell));
        break;
    case QueueColumn::Time:
        if (!isLocked(plant, r))
            screen_.showStatus(digit + text(t::timeCell));
        break;
    case QueueColumn::Confirm:
        // A locked row cannot be confirmed, so the focus goes back to its number cell.
        if (isLocked(plant, r)) {
            screen_.focusNumberCell(plant, r);
            break;
        }
        {
            const bool one = plant.number == 1;
            QString status = text(t::confirmZero) + (one ? QStringLiteral("1") : QStringLiteral("2")) + text(t::confirmDigit);
            if (hasMortarMark(current.view()))
                status += text(t::confirmMortarStart) + (one ? QStringLiteral("3") : QStringLiteral("4")) +
                          text(t::confirmMortarEnd);
            screen_.showStatus(status + text(t::confirmCancel));
        }
        break;
    }
}

QString LoadingQueue::timeShown(const Plant& plant, int r) const
{
    const std::string time = row(plant, r).text("TIME");
    return time.empty() ? text(t::emptyTime) : QString::fromStdString(time);
}

void LoadingQueue::takeTime(const Plant& plant, int r, const QString& typed)
{
    // The lock is tested before the row is selected, so a refused edit leaves the current plant
    // and row as they were.
    if (isLocked(plant, r))
        return;
    setCurrent(plant, r);
    dbf::Record current = row(plant, r);
    current.setText("TIME", typed.toStdString());
    queue(plant).write(current);
}

LoadingQueue::TruckLookup LoadingQueue::takeTruck(const Plant& plant, int r, const QString& typed)
{
    if (isLocked(plant, r)) {
        screen_.showStatus(plant.digit() + text(t::alreadyIssued));
        return TruckLookup::Locked;
    }
    tables::WorkArea& trucks = workspace_.area(tables::area::IM_CAR);
    const std::string wanted = typed.trimmed().toStdString();
    std::uint32_t match = 0;
    // The operator may type just the last digits: "34" takes "1234". If several trucks end that
    // way, the first in the table's active order wins.
    if (!wanted.empty()) {
        for (const std::uint32_t recno : trucks.visibleRecords()) {
            const QString number = QString::fromStdString(trucks.table().read(recno).text("CNO")).trimmed();
            if (number.toStdString().ends_with(wanted)) {
                match = recno;
                break;
            }
        }
    }

    dbf::Record current = row(plant, r);
    // There are three outcomes. A match is copied into the row and ends the entry; an empty text
    // puts the first truck into the row as a proposal; a text without a match blanks the truck
    // fields. The last two open the truck form.
    if (match != 0 || wanted.empty()) {
        if (match != 0)
            trucks.goTo(match);
        else
            trucks.goTop();
    } else {
        trucks.goTo(0); // no match leaves the truck table past its end
    }
    if (trucks.eof()) {
        current.setBlank(current.schema().require("CNO"));
        current.setBlank(current.schema().require("NAME"));
    } else {
        const dbf::Record truck = trucks.current();
        current.setText("CNO", truck.text("CNO"));
        current.setText("NAME", truck.text("NAME"));
    }
    // The row is stored before the truck form opens, so the form starts from a queue that already
    // shows the proposal or the blanks.
    queue(plant).write(current);
    if (match != 0) {
        state_.ccno = QString::fromStdString(current.text("CNO"));
        return TruckLookup::Taken;
    }
    screen_.openTruckPick(plant, r);
    return TruckLookup::PickOpened;
}

void LoadingQueue::takePickedTruck(const Plant& plant, int r, std::uint32_t truckRecno)
{
    // The truck is read by record number, which leaves the pointer of IM_CAR alone.
    const dbf::Record truck = workspace_.area(tables::area::IM_CAR).table().read(truckRecno);
    dbf::Record current = row(plant, r);
    current.setText("CNO", truck.text("CNO"));
    current.setText("NAME", truck.text("NAME"));
    queue(plant).write(current);
    state_.ccno = QString::fromStdString(current.text("CNO"));
    screen_.redraw();
}

void LoadingQueue::clearRow(const Plant& plant, int r)
{
    dbf::Record current = row(plant, r);
    current.setNumber("CHK", 0);
    current.setText("BNO", plant.digit().toStdString());
    current.setNumber("CODE", 0);
    for (const char* field : {"SAHO", "HYUN", "TYPE", "BCODE", "CNO", "NAME"})
        current.setBlank(current.schema().require(field));
    // The mark is the only sign that the row below belongs to this load, so it is tested before it
    // is blanked. Without clearing both rows the mortar row would remain as a load of its own.
    if (hasMortarMark(current.view())) {
        current.setBlank(current.schema().require("MOLTAL"));
        if (r < rows) {
            dbf::Record mortar = row(plant, r + 1);
            mortar.setNumber("CODE", 0);
            for (const char* field : {"SAHO", "HYUN", "BCODE", "TYPE"})
                mortar.setBlank(mortar.schema().require(field));
            mortar.setNumber("CHK", 0);
            queue(plant).write(mortar);
        }
    }
    current.setNumber("LUBE", 0);
    queue(plant).write(current);
}

void LoadingQueue::issueAndShift(const Plant& plant, int r, const char* doneText)
{
    // song_prt is given no row, so the current row has to be set before the call.
    state_.*plant.currentRow = r;
    tickets_.song_prt(plant);
    // The shift must follow the ticket: it puts the next load into row `r`. Afterwards `r` is
    // still the current row but holds that next load.
    up_data(plant, r);
    screen_.recomputeTotals();
    screen_.showStatus(plant.digit() + text(doneText));
}

void LoadingQueue::confirmKey(const Plant& plant, int r, int key)
{
    if (isLocked(plant, r))
        return;
    setCurrent(plant, r);

    if (key == Qt::Key_Delete) {
        clearRow(plant, r);
        screen_.redraw();
        screen_.focusInputButton(plant);
        return;
    }
    int digit = -1;
    // Enter confirms with the digit already in BNO. Anything but a single digit there counts as 0,
    // which withdraws the confirmation.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const std::string bno = row(plant, r).text("BNO");
        digit = bno.size() == 1 && bno[0] >= '0' && bno[0] <= '9' ? bno[0] - '0' : 0;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        digit = key - Qt::Key_0;
    }
    if (digit < 0)
        return; // any other key cancels: BNO keeps its digit

    // Zero withdraws the confirmation: CHK is cleared, BNO returns to the plant's own digit and
    // nothing is sent or printed.
    if (digit == 0) {
        dbf::Record current = row(plant, r);
        current.setNumber("CHK", 0);
        current.setText("BNO", plant.digit().toStdString());
        queue(plant).write(current);
        screen_.focusNumberCell(plant, r);
        return;
    }

    const bool linked = plant.isLinked(state_);
    // For plant 2 without a link the digit is not stored; the key then only leads to the print
    // question below.
    if (plant.number == 1 || linked) {
        dbf::Record current = row(plant, r);
        current.setText("BNO", std::to_string(digit));
        current.setNumber("CHK", digit);
        queue(plant).write(current);
    }
    const dbf::Record current = row(plant, r);
    const bool hasTruck = !QString::fromStdString(current.text("CNO")).trimmed().isEmpty();
    const bool hasOrder = codeOf(current.view()) != 0;
    if (linked) {
        // With a link, a load with LUBE goes to the sender and no ticket is printed here. A load
        // with only MOLLUBE leaves nothing to batch, so its ticket is issued at once. Without
        // truck or order neither happens, but the digit stays recorded.
        if (hasTruck && hasOrder && current.number("LUBE") != 0)
            sender_.data_send(plant);
        else if (hasTruck && hasOrder && current.number("MOLLUBE") != 0)
            issueAndShift(plant, r, t::issuePrinted);
    } else if (messages_.askYesNo(text(t::questionTitle), text(t::printQuestion), Icon::Question, Button::Yes) ==
               Button::Yes) {
        issueAndShift(plant, r, plant.number == 1 ? t::issuePrinted : t::issuePrintedPlant2Unlinked);
    } else {
        screen_.showStatus(plant.digit() + text(t::issueNotPrinted));
    }
    screen_.redraw();
    screen_.focusInputButton(plant);
}

void LoadingQueue::deleteRow()
{
    if (messages_.askYesNo(text(t::questionTitle), text(t::deleteQuestion), Icon::Question, Button::Yes) != Button::Yes)
        return;
    // Tested after the answer, since a panel message may have started while the question was open.
    if (refusedWhileBusy())
        return;
    const Plant& plant = selectedPlant(state_);
    up_data(plant, currentQueueRow(workspace_, state_, plant));
    // The sender runs after the shift, when the rows already stand in their new places.
    sender_.data_send();
    screen_.redraw();
    screen_.showStatus(plant.digit() + text(t::deleted));
}

void LoadingQueue::up_data(const Plant& plant, int start)
{
    tables::WorkArea& area = queue(plant);
    const auto count = static_cast<int>(std::min<std::uint32_t>(area.table().refreshCount(), rows));
    auto& issued = state_.*plant.issued;
    // Going upwards, each row is read before it is overwritten. Start 2 with five rows copies 3 to
    // 2, 4 to 3 and 5 to 4.
    for (int i = std::max(start, 1); i < count; ++i) {
        const dbf::Record below = row(plant, i + 1);
        // The bytes of the row below are written under record number `i`; the record number is
        // what makes them row `i`.
        area.write(dbf::Record(below.schemaPtr(), below.bytes(), static_cast<std::uint32_t>(i)));
        issued[static_cast<std::size_t>(i - 1)] = issued[static_cast<std::size_t>(i)];
    }
    // The last row is emptied rather than kept: a mortar row that had reached it would otherwise
    // stay there twice and climb the queue as a second load.
    if (start >= 1 && start <= count && count == rows) {
        // A start outside the table removes nothing, so the last row is kept then; a table with
        // fewer than five records has no row 5 to empty.
        dbf::Record last = area.table().blank();
        last.setRecno(static_cast<std::uint32_t>(rows));
        last.setNumber("CODE", 0);
        last.setText("BNO", plant.digit().toStdString());
        last.setNumber("CHK", 0);
        area.write(last);
        // A flag left set would make the next load in this row look printed: issueBySelector would
        // refuse it and waitingVolume would leave it out.
        issued[rows - 1] = false;
    }
    state_.*plant.currentRow = start;
}

std::optional<LoadingQueue::Target> LoadingQueue::selectorTarget(int digit) const
{
    // Digit 5 means plant 2, row 2. Rows 4 and 5 cannot be reached through the selectors.
    if (digit >= 1 && digit <= 3)
        return Target{&plant(1), digit};
    if (digit >= 4 && digit <= 6 && state_.settings.twoPlants())
        return Target{&plant(2), digit - 3};
    return std::nullopt;
}

void LoadingQueue::deleteBySelector(int digit)
{
    const auto target = selectorTarget(digit);
    if (!target)
        return;
    const Plant& p = *target->plant;
    setCurrent(p, target->row);
    const QString question = p.digit() + text(t::plantWord) + QString::number(target->row) + text(t::selectorDeleteText);
    if (messages_.askYesNo(text(t::selectorDeleteTitle), question, Icon::Critical, Button::Yes) != Button::Yes)
        return;
    if (refusedWhileBusy())
        return;
    up_data(p, target->row);
    sender_.data_send();
    screen_.redraw();
    screen_.showStatus(p.digit() + text(t::deleted));
    screen_.focusInputButton(p);
}

void LoadingQueue::issueBySelector(int digit)
{
    const auto target = selectorTarget(digit);
    if (!target)
        return;
    const Plant& p = *target->plant;
    setCurrent(p, target->row);
    // This keeps a second ticket from being printed for a load that is still in the queue, and it
    // is checked before the operator is asked anything.
    if ((state_.*p.issued)[static_cast<std::size_t>(target->row - 1)]) {
        screen_.showStatus(p.digit() + text(t::alreadyPrinted));
        screen_.holdStatus(std::chrono::seconds(2));
        return;
    }
    const QString question = p.digit() + text(t::plantWord) + QString::number(target->row) + text(t::selectorIssueText);
    if (messages_.askYesNo(text(t::selectorIssueTitle), question, Icon::Critical, Button::Yes) != Button::Yes)
        return;
    if (refusedWhileBusy())
        return;
    // Set again because up_data, run for a panel message during the question, may have changed the
    // current row.
    state_.*p.currentRow = target->row;
    tickets_.song_prt(p);
    screen_.showStatus(p.digit() + text(t::issuePrinted));
    // With a link the row stays in the queue after its ticket and the sender is called; without
    // one the printed load leaves the queue at once.
    if (p.isLinked(state_))
        sender_.data_send();
    else
        up_data(p, target->row);
    screen_.recomputeTotals();
    screen_.redraw();
    screen_.focusInputButton(p);
}

} // namespace mixyard

/*
 * Turns a key press into one operation on the ticket under the work list's cursor. The operations
 * share a path: askAbout() confirms and yields a record number, the ticket is read from CHUL_SONG
 * and checked by its CHEK, and mark() writes the new state to the list and the file. Deleting and
 * restoring then also book the load off or onto the order, while reissue and correction copy the
 * marked ticket into the print buffer. A return trip writes no mark here and is handed to the
 * screen.
 */
#include "TicketFunctions.h"

#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "day/OrderBooking.h"
#include "program/ProgramState.h"
#include "RecordCopy.h"
#include "TicketTexts.h"
#include "print/LayoutPrinter.h"
#include "print/PrintData.h"
#include "print/TicketLayouts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <Qt>

#include <cmath>

namespace mixyard {

namespace t = texts::ticketFunctions;
namespace area = tables::area;

namespace {

int chekOf(const dbf::Record& ticket) { return static_cast<int>(std::lround(ticket.number("CHEK"))); }
int codeOf(const dbf::Record& record) { return static_cast<int>(std::lround(record.number("CODE"))); }

} // namespace

QString partnerPlantDigit(const QString& bno)
{
    const QString digit = bno.trimmed();
    // The range check keeps digits without a partner out of the sum below, where 0 would give -1
    // and 9 would give 10. Within it odd goes up and even goes down: 3 gives 4, 4 gives 3.
    if (digit.size() != 1 || digit[0] < QLatin1Char('1') || digit[0] > QLatin1Char('8'))
        return {};
    const int d = digit[0].digitValue();
    return QString::number(d % 2 == 1 ? d + 1 : d - 1);
}

TicketFunctions::TicketFunctions(tables::Workspace& workspace, ProgramState& state, MessageService& messages,
                                 print::LayoutPrinter& printer, ErrorHandler& errors, TicketFunctionsScreen& screen)
    : workspace_(workspace), state_(state), messages_(messages), printer_(printer), errors_(errors), screen_(screen)
{
}

void TicketFunctions::del_input(int key)
{
    switch (key) {
    case Qt::Key_Delete:
        return remove();
    case Qt::Key_Insert:
        return restore();
    case Qt::Key_F2:
        return returnTrip();
    case Qt::Key_F3:
        return reissue();
    case Qt::Key_F4:
        return correct();
    case Qt::Key_F5:
        return changePlant();
    case Qt::Key_F6:
        return markTangsu();
    default:
        return;
    }
}

std::uint32_t TicketFunctions::askAbout(const char* question)
{
    if (messages_.askYesNo(QString::fromUtf8(t::questionTitle), QString::fromUtf8(question),
                           MessageService::Icon::Question, MessageService::Button::Yes) != MessageService::Button::Yes)
        return 0;
    // The list is checked only after the question, so an empty list still asks. 0 can mean "no
    // ticket" because record numbers start at 1, and so_pos keeps its old value then.
    tables::WorkArea& list = workspace_.area(area::IM_SONG);
    if (list.eof())
        return 0;
    state_.so_pos = static_cast<int>(list.recno());
    return list.recno();
}

bool TicketFunctions::refusedAsUncounted(const dbf::Record& ticket)
{
    const int chek = chekOf(ticket);
    if (chek != 1 && chek != 5)
        return false;
    screen_.showStatus(QString::fromUtf8(chek == 1 ? t::isDeleted : t::isReturned));
    return true;
}

// Relies on a ticket having the same record number in both areas. Each record is read afresh and
// written back whole, so its other fields keep their values; a null `bno` leaves BNO alone.
void TicketFunctions::mark(std::uint32_t recno, int chek, const char* listText, const char* fileText, const char* bno)
{
    for (const auto& [number, text] : {std::pair{area::IM_SONG, listText}, std::pair{area::CHUL_SONG, fileText}}) {
        tables::WorkArea& a = workspace_.area(number);
        dbf::Record r = a.table().read(recno);
        r.setNumber("CHEK", chek);
        r.setText("CHEK_CONT", text);
        if (bno)
            r.setText("BNO", bno);
        a.write(r);
    }
}

// The buffer is used as a single record, number 1, appended when the table is empty. The record is
// returned as written, so the caller can print it without reading the buffer again.
dbf::Record TicketFunctions::fillBuffer(const dbf::Record& ticket)
{
    dbf::Table& buffer = workspace_.area(area::SONG3_PRT).table();
    if (buffer.refreshCount() == 0)
        buffer.appendBlank();
    dbf::Record one = buffer.read(1);
    copyByName(one, ticket);
    buffer.write(one);
    return one;
}

void TicketFunctions::remove()
{
    const std::uint32_t recno = askAbout(t::askDelete);
    if (recno == 0)
        return;
    const dbf::Record ticket = workspace_.area(area::CHUL_SONG).table().read(recno);
    // Deleted already: nothing to take off again.
    if (chekOf(ticket) == 1)
        return;
    if (chekOf(ticket) == 5) {
        screen_.showStatus(QString::fromUtf8(t::isReturned));
        return;
    }
    mark(recno, 1, t::markDeleted, t::markDeleted);
    // Takes off the load and one trip: a ticket with LUBE 6 books -6 and -1. restore() books the
    // same amounts with the opposite sign, so the pair cancels out.
    OrderBooking(workspace_).book(codeOf(ticket), -ticket.number("LUBE"), -1);
    screen_.recomputeTotals();
    screen_.redraw();
}

void TicketFunctions::restore()
{
    const std::uint32_t recno = askAbout(t::askRestore);
    if (recno == 0)
        return;
    const dbf::Record ticket = workspace_.area(area::CHUL_SONG).table().read(recno);
    if (chekOf(ticket) != 1) {
        screen_.showStatus(QString::fromUtf8(chekOf(ticket) == 5 ? t::isReturned : t::notDeleted));
        return;
    }
    // CHEK goes to 0, not to its value before the deletion: a reissued ticket (2) that is deleted
    // and restored comes back as 0. The list shows the restored text while the file's text is
    // blanked.
    mark(recno, 0, t::markRestored, "");
    OrderBooking(workspace_).book(codeOf(ticket), ticket.number("LUBE"), 1);
    screen_.recomputeTotals();
    screen_.redraw();
}

void TicketFunctions::returnTrip()
{
    const std::uint32_t recno = askAbout(t::askReturnTrip);
    if (recno == 0)
        return;
    if (refusedAsUncounted(workspace_.area(area::CHUL_SONG).table().read(recno)))
        return;
    screen_.startReturnTrip();
    state_.수정발행 = 0;
    state_.임의발행 = 0;
}

void TicketFunctions::reissue()
{
    const std::uint32_t recno = askAbout(t::askReissue);
    if (recno == 0)
        return;
    dbf::Table& tickets = workspace_.area(area::CHUL_SONG).table();
    if (refusedAsUncounted(tickets.read(recno)))
        return;
    mark(recno, 2, t::markReissued, t::markReissued);
    // Read again after the mark, so that the buffer and the printed ticket carry CHEK 2 and its
    // text.
    const dbf::Record buffer = fillBuffer(tickets.read(recno));
    state_.pbsangsan = false;
    if (state_.송장인쇄 == 1) {
        const QString layout = print::ticketLayout(3, QString::number(std::lround(buffer.number("PRT"))));
        // Mark and buffer are already written, so a print that fails in here leaves the ticket
        // marked as reissued, and the redraw below still follows.
        errors_.runStep(QStringLiteral("print ") + layout, [&] {
            print::PrintData data;
            data.records.push_back(print::recordValues(buffer));
            data.settings = print::firstRecord(workspace_.area(area::HOCHING));
            printer_.print(layout, data, print::Output::printer());
        });
    }
    screen_.redraw();
}

void TicketFunctions::correct()
{
    const std::uint32_t recno = askAbout(t::askCorrection);
    if (recno == 0)
        return;
    dbf::Table& tickets = workspace_.area(area::CHUL_SONG).table();
    if (refusedAsUncounted(tickets.read(recno)))
        return;
    mark(recno, 3, t::markCorrected, t::markCorrected);
    // The buffer and both mode flags must be set before openCorrection(), since the screen it
    // opens works on them. The order's booking is not touched here.
    fillBuffer(tickets.read(recno));
    state_.수정발행 = 1;
    state_.임의발행 = 0;
    screen_.openCorrection();
    screen_.redraw();
}

void TicketFunctions::changePlant()
{
    const std::uint32_t recno = askAbout(t::askPlantChange);
    if (recno == 0)
        return;
    const dbf::Record ticket = workspace_.area(area::CHUL_SONG).table().read(recno);
    if (refusedAsUncounted(ticket))
        return;
    // Looked up before anything is written, so a ticket without a partner plant stays unchanged.
    // For BNO 3 the mark below writes CHEK 4 and BNO 4.
    const QString partner = partnerPlantDigit(QString::fromStdString(ticket.text("BNO")));
    if (partner.isEmpty()) {
        screen_.showStatus(QString::fromUtf8(t::noPartnerPlant));
        return;
    }
    // The temporary UTF-8 text lives until the end of this statement, so the pointer stays valid
    // throughout mark().
    mark(recno, 4, t::markPlantChanged, t::markPlantChanged, partner.toUtf8().constData());
    screen_.redraw();
}

void TicketFunctions::markTangsu()
{
    const std::uint32_t recno = askAbout(t::askTangsu);
    if (recno == 0)
        return;
    if (refusedAsUncounted(workspace_.area(area::CHUL_SONG).table().read(recno)))
        return;
    // CHEK 6 is neither deleted nor returned, so the load stays counted on its order and nothing
    // is booked.
    mark(recno, 6, t::markTangsu, t::markTangsu);
    screen_.redraw();
}

} // namespace mixyard

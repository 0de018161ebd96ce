/*
 * Prints the ticket held in record 1 of SONG3_PRT after the operator confirms. For a correction it
 * first writes the ticket back and clears the correction flag, then it prints with the layout
 * chosen by the form digit in PRT. Everything is taken from the buffer, so edits still in the
 * screen's boxes must be stored before run() is called. The outcome tells the caller whether to
 * close.
 */
#include "FreeIssuePrint.h"

#include "CorrectionWriteBack.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "TicketTexts.h"
#include "print/LayoutPrinter.h"
#include "print/PrintData.h"
#include "print/TicketLayouts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <cmath>

namespace mixyard {

namespace t = texts::freeIssue;
namespace area = tables::area;

FreeIssuePrint::FreeIssuePrint(tables::Workspace& workspace, ProgramState& state, MessageService& messages,
                               print::LayoutPrinter& printer, ErrorHandler& errors,
                               std::function<void(const QString&)> showStatus)
    : workspace_(workspace), state_(state), messages_(messages), printer_(printer), errors_(errors),
      showStatus_(std::move(showStatus))
{
}

QString FreeIssuePrint::normaliseFormDigit(tables::Workspace& workspace)
{
    dbf::Table& buffer = workspace.area(area::SONG3_PRT).table();
    dbf::Record one = buffer.read(1);
    // PRT is rounded before the test. A 0 returns here without a write; a 3, for example, is
    // stored as 1, so later reads of the field find only 0 or 1.
    if (std::lround(one.number("PRT")) == 0)
        return QStringLiteral("자사송장");
    one.setNumber("PRT", 1);
    buffer.write(one);
    return QStringLiteral("타사송장");
}

FreeIssuePrint::Outcome FreeIssuePrint::run()
{
    if (messages_.askYesNo(QString::fromUtf8(t::printTitle), QString::fromUtf8(t::askPrint),
                           MessageService::Icon::Question, MessageService::Button::Yes) != MessageService::Button::Yes)
        return Outcome::NotPrinted;
    state_.pbsangsan = false;
    // The digit picks both the status text and the layout, and it is read from the buffer rather
    // than from the box.
    const QString digit =
        QString::number(std::lround(workspace_.area(area::SONG3_PRT).table().read(1).number("PRT")));
    if (showStatus_)
        showStatus_(QString::fromUtf8(digit == QLatin1String("0") ? t::ownForm : t::otherForm) +
                    QString::fromUtf8(t::printed));
    const bool correction = state_.수정발행 == 1;
    // The mode is held in a local because the flag is cleared here, while the outcome at the end
    // still depends on it.
    if (correction) {
        CorrectionWriteBack(workspace_, state_).run();
        state_.수정발행 = 0;
    }
    const QString layout = print::ticketLayout(3, digit);
    errors_.runStep(QStringLiteral("print ") + layout, [&] {
        print::PrintData data;
        // Read after the write-back: the ticket printed is the one stored.
        data.records.push_back(print::firstRecord(workspace_.area(area::SONG3_PRT)));
        data.settings = print::firstRecord(workspace_.area(area::HOCHING));
        // Only the value 1 of 송장인쇄 sends the ticket to the printer; any other value shows the
        // preview.
        printer_.print(layout, data, state_.송장인쇄 == 1 ? print::Output::printer() : print::Output::preview());
    });
    return correction ? Outcome::PrintedAndClose : Outcome::Printed;
}

} // namespace mixyard

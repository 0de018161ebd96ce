#pragma once

#include "MixName.h"

#include <QString>

#include <optional>

namespace tables {
class Workspace;
}

namespace mixyard {

class LoadingQueue;
class MessageService;
class QueueScreen;
class TicketIssue;
struct ProgramState;

// Loads that need more than an order number in a queue row, without the screen: the return trip
// (concrete left in the drum topped up to a full load), the mortar addition (a mortar batch in
// the row after the order's row, one ticket for both) and the return-trip issue (a ticketed load
// moved as a whole to another order through row 6 of a plant's queue).
class ReturnTrips {
public:
    static constexpr int issueRow = 6;

    ReturnTrips(tables::Workspace& workspace, ProgramState& state, QueueScreen& screen, LoadingQueue& queue,
                TicketIssue& tickets, MessageService& messages);

    // Confirm of the return-trip box: the selected plant's current row carries `returned` m3
    // and a load of the rest of a full truck; the operator types the order next.
    void prepareReturn(double returned);

    using MortarMix = MortarDesign;
    // The first mix design (from the first record) whose strength reads "1:" and `digit`.
    std::optional<MortarMix> mortarDesign(QChar digit) const;

    // Confirm of the mortar box: the current row carries the mortar, the next row becomes the
    // mortar row with its issued flag set. Refused with a status text (nothing written) when the
    // next row holds another waiting load or there is no next row.
    bool prepareMortar(double volume, QChar ratio, const MortarMix& mix);

    // Enter in the confirmation digit of the return-trip issue box: the ticket at so_pos of the
    // work list goes to order `target` through row 6 of the plant the digit names. The target is
    // looked up (and the over-schedule question asked) first; when it does not take the load the
    // not-found text is shown and nothing changes. True when the ticket was issued.
    bool issueReturnTrip(int target, const QString& time, int digit);

private:
    std::optional<std::uint32_t> takingOrder(int code);
    void markReturned(std::uint32_t ticket);
    void takeOffOrder(int code, double volume);
    void ensureIssueRow(int queueArea);

    tables::Workspace& workspace_;
    ProgramState& state_;
    QueueScreen& screen_;
    LoadingQueue& queue_;
    TicketIssue& tickets_;
    MessageService& messages_;
};

} // namespace mixyard

#pragma once

#include <QByteArray>

namespace mixyard {

class BatchSender;
class LoadingQueue;
class QueueScreen;
class TicketIssue;
struct Plant;
struct ProgramState;

// bp_comm1 / bp_comm2: what a panel's letters do to its plant's queue. The first B of a load
// issues the ticket of row 1; N moves the queue up and sends the new first three rows. While a
// message is handled the plant's busy flag is set. The operator's choice (plant, queue rows,
// schedule order) is the same after a message as before it.
class PanelMessages {
public:
    PanelMessages(ProgramState& state, QueueScreen& screen, LoadingQueue& queue,
                  BatchSender& sender, TicketIssue& tickets);

    void bp_comm(const Plant& plant, const QByteArray& received);
    // The panel-letter test after No in the exit question: "1" B, "2" E, "3" N for plant 1,
    // "4" to "6" the same for plant 2, handled as if received. False for any other key.
    bool letterTest(int key);
    // A message is being handled: the screen keeps the focus where the operator has it.
    bool handling() const { return handling_; }

private:
    ProgramState& state_;
    QueueScreen& screen_;
    LoadingQueue& queue_;
    BatchSender& sender_;
    TicketIssue& tickets_;
    bool handling_ = false;
};

} // namespace mixyard

#include "PanelMessages.h"

#include "BatchSender.h"
#include "LoadingQueue.h"
#include "Plant.h"
#include "QueueScreen.h"
#include "TicketIssue.h"
#include "program/ProgramState.h"
#include "panel/PanelMessage.h"
#include "panel/PanelTexts.h"
#include "tables/Workspace.h"

#include <QScopedValueRollback>
#include <Qt>

#include <tuple>

namespace mixyard {

namespace t = texts::panel;
using panel::PanelLetter;

namespace {

// Sets the plant's busy flag for the time of one message, whatever happens in it.
class BusyWhile {
public:
    explicit BusyWhile(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyWhile() { flag_ = false; }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    bool& flag_;
};

// What the operator has chosen: the selected plant, each queue's current row and the schedule's
// current order. A panel's letters work on rows of their own (the ticket of row 1, the shift)
// and then hand the operator's choice back, so that a key typed next acts on what was chosen.
class OperatorChoice {
public:
    explicit OperatorChoice(ProgramState& state)
        : state_(state), saved_{state.bp1_sele, state.bp2_sele, state.ip_pos, state.ip_pos2, state.recpos, state.grid3_rec}
    {
    }
    ~OperatorChoice()
    {
        std::tie(state_.bp1_sele, state_.bp2_sele, state_.ip_pos, state_.ip_pos2, state_.recpos, state_.grid3_rec) = saved_;
    }
    OperatorChoice(const OperatorChoice&) = delete;
    OperatorChoice& operator=(const OperatorChoice&) = delete;

private:
    ProgramState& state_;
    std::tuple<int, int, int, int, int, int> saved_;
};

// The received characters as the status line shows them.
QString shown(const QByteArray& received) { return QString::fromLatin1(received); }

} // namespace

PanelMessages::PanelMessages(ProgramState& state, QueueScreen& screen, LoadingQueue& queue, BatchSender& sender,
                             TicketIssue& tickets)
    : state_(state), screen_(screen), queue_(queue), sender_(sender), tickets_(tickets)
{
}

void PanelMessages::bp_comm(const Plant& plant, const QByteArray& received)
{
    if (plant.number == 1)
        screen_.showStatus(shown(received));
    if (!plant.isLinked(state_)) {
        screen_.showStatus(shown(received));
        return;
    }

    tables::WorkArea& queue = queue_.queue(plant);
    const std::uint32_t remembered = queue.recno();
    {
        const OperatorChoice choice(state_);
        QScopedValueRollback<bool> handling(handling_, true);
        BusyWhile busy(state_.*plant.busy);
        const panel::PanelMessage message = panel::PanelMessage::read(received);
        if (message.blank)
            screen_.showStatus(plant.digit() + QString::fromUtf8(t::strangeMessage));
        for (const PanelLetter letter : message.letters) {
            int& count = state_.*plant.batchCount;
            switch (letter) {
            case PanelLetter::Batch:
                ++count;
                screen_.showStatus(plant.digit() + QString::fromUtf8(t::batchPrefix) + QString::number(count) +
                                   QString::fromUtf8(t::batchWeighing));
                if (!(state_.*plant.issued)[0]) {
                    state_.*plant.currentRow = 1;
                    tickets_.song_prt(plant);
                }
                break;
            case PanelLetter::Next:
                count = 0;
                screen_.showStatus(plant.digit() + QString::fromUtf8(t::nextTruck));
                queue_.up_data(plant, 1);
                screen_.redraw();
                if (queue_.row(plant, 1).number("LUBE") > 0)
                    sender_.data_send(plant);
                break;
            case PanelLetter::End:
                if (count > 0)
                    screen_.showStatus(plant.digit() + QString::fromUtf8(t::batchPrefix) + QString::number(count) +
                                       QString::fromUtf8(t::batchDone));
                break;
            }
        }
    }
    queue.goTo(remembered);
}

bool PanelMessages::letterTest(int key)
{
    static constexpr char letters[] = "BEN";
    if (key < Qt::Key_1 || key > Qt::Key_6)
        return false;
    const int index = key - Qt::Key_1;
    bp_comm(plant(index < 3 ? 1 : 2), QByteArray(1, letters[index % 3]));
    return true;
}

} // namespace mixyard

/*
 * Builds a plant's batch frame from its queue, puts the rows into the program state and sends the
 * frame through the ports. A refused frame, a panel not at this desk and a successful send each
 * show a status text; an unlinked plant or a failed send just returns false.
 */
#include "BatchSender.h"

#include "Plant.h"
#include "QueueScreen.h"
#include "panel/BatchData.h"
#include "panel/PanelPorts.h"
#include "panel/PanelTexts.h"
#include "tables/Workspace.h"

namespace mixyard {

BatchSender::BatchSender(tables::Workspace& workspace, ProgramState& state, panel::PanelPorts& ports,
                         QueueScreen& screen)
    : workspace_(workspace), state_(state), ports_(ports), screen_(screen)
{
}

bool BatchSender::data_send(const Plant& plant)
{
    if (!plant.isLinked(state_))
        return false;
    state_.panno = plant.digit();
    // The rows of both plants are reset, though only those of the given plant are filled below.
    for (auto* rows : {&state_.bpdata1, &state_.bpdata2})
        rows->fill(QString::fromLatin1(panel::emptyRowText));

    const panel::BatchData data = panel::bpdata_put(workspace_.area(plant.queueArea));
    // The rows are stored before the refusal is tested, so the state shows them even when nothing
    // is sent. batchData is a pointer to member that picks the plant's own rows.
    for (std::size_t i = 0; i < data.rows.size(); ++i)
        (state_.*plant.batchData)[i] = QString::fromLatin1(data.rows[i]);
    if (data.refusal) {
        screen_.showStatus(panel::refusalText(plant.number, *data.refusal));
        return false;
    }
    if (ports_.absentHere(plant.number)) {
        screen_.showStatus(plant.digit() + QString::fromUtf8(texts::panel::notAtThisDesk));
        return false;
    }
    if (!ports_.send(plant.number, data.frame()))
        return false;
    screen_.showStatus(plant.digit() + QString::fromUtf8(texts::panel::sent));
    return true;
}

bool BatchSender::data_send() { return data_send(selectedPlant(state_)); }

} // namespace mixyard

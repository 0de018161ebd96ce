#pragma once

namespace tables {
class Workspace;
}

namespace mixyard {

namespace panel {
class PanelPorts;
}

class QueueScreen;
struct Plant;
struct ProgramState;

// data_send: the batch data of a plant's queue rows 1 to 3 to the plant's panel.
class BatchSender {
public:
    BatchSender(tables::Workspace& workspace, ProgramState& state, panel::PanelPorts& ports, QueueScreen& screen);

    // Nothing is sent while the plant's panel is not linked. A row that does not fit the frame
    // refuses the frame with a status text naming the plant and the row. True when sent.
    bool data_send(const Plant& plant);
    // For the operator's selected plant.
    bool data_send();

private:
    tables::Workspace& workspace_;
    ProgramState& state_;
    panel::PanelPorts& ports_;
    QueueScreen& screen_;
};

} // namespace mixyard

#pragma once

#include "PanelFrame.h"

#include <QString>

#include <array>
#include <optional>

namespace tables {
class WorkArea;
}

namespace mixyard::panel {

// bpdata_put: the row texts of queue rows 1 to 3 of a plant's queue, and the frame they make.
// A row that does not fit a row text refuses the whole frame; its row text stays eleven zeros.
struct BatchData {
    std::array<QByteArray, 3> rows{QByteArray(emptyRowText), QByteArray(emptyRowText), QByteArray(emptyRowText)};
    std::optional<FrameRefusal> refusal;

    QByteArray frame() const { return frameOf(rows); }
};

// Reads rows 1 to 3 (record numbers) of the queue; the record pointer is left where it was.
BatchData bpdata_put(tables::WorkArea& queue);

// The status text of a refused frame, naming the plant and the row.
QString refusalText(int plant, const FrameRefusal& refusal);

} // namespace mixyard::panel

/*
 * Turns the selected plant's queue row into the operator's status line and formats volumes for it,
 * reading state and tables without writing either.
 */
#include "QueueStatus.h"

#include "Plant.h"
#include "program/ProgramState.h"
#include "ShippingTexts.h"
#include "tables/Workspace.h"

#include <cmath>

namespace mixyard {

namespace t = texts::shipping;

int currentQueueRow(tables::Workspace& ws, const ProgramState& state, const Plant& plant)
{
    const int row = state.*plant.currentRow;
    // The test for rows below 1 comes first because the cast further down would turn a negative
    // row into a huge unsigned number.
    if (row < 1 || !ws.isOpen(plant.queueArea))
        return 1;
    const std::uint32_t count = ws.area(plant.queueArea).table().refreshCount();
    return static_cast<std::uint32_t>(row) <= count ? row : 1;
}

QueueRowState click_chk(tables::Workspace& ws, const ProgramState& state)
{
    const Plant& plant = selectedPlant(state);
    QueueRowState out;
    out.plant = plant.number;
    out.row = currentQueueRow(ws, state, plant);

    // Running batches win over the row's content, so row 1 reports them even while its CODE is 0.
    const int batches = state.*plant.batchCount;
    if (out.row == 1 && batches >= 1) {
        out.status = plant.digit() + QString::fromUtf8(t::plantWord) + QString::number(batches) +
                     QString::fromUtf8(t::batchRunning);
        out.focusNumberColumn = true;
        return out;
    }

    // Starts as true so that a closed table or a row past its end counts as empty.
    bool empty = true;
    if (ws.isOpen(plant.queueArea)) {
        dbf::Table& queue = ws.area(plant.queueArea).table();
        if (static_cast<std::uint32_t>(out.row) <= queue.refreshCount())
            empty = std::lround(queue.read(static_cast<std::uint32_t>(out.row)).number("CODE")) == 0;
    }
    if (empty) {
        out.status = plant.digit() + QString::fromUtf8(t::rowEmpty);
        out.focusNumberColumn = true;
    } else if (out.row != 1) {
        out.status = plant.digit() + QString::fromUtf8(t::rowEditing);
    }
    return out;
}

QString fourCharacters(double value)
{
    // 6 gives "6.00", 10.5 gives "10.5", 123.4 gives " 123"; 12345 fits with no decimals left and
    // ends as "****".
    for (int decimals = 2; decimals >= 0; --decimals) {
        const QString s = QString::number(value, 'f', decimals);
        if (s.size() <= 4)
            return s.rightJustified(4);
    }
    return QStringLiteral("****");
}

} // namespace mixyard

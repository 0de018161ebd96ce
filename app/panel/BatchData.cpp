/*
 * Turns the first three records of a plant's queue table into panel row texts, and words the
 * refusal when one does not fit. A bad row does not end the loop, so one call gives the usable
 * texts and the first problem together.
 */
#include "BatchData.h"

#include "PanelTexts.h"
#include "tables/Workspace.h"

#include <cmath>

namespace mixyard::panel {

BatchData bpdata_put(tables::WorkArea& queue)
{
    BatchData data;
    dbf::Table& table = queue.table();
    // The count bounds the loop: a queue of one record leaves rows 2 and 3 at their default zeros.
    const std::uint32_t count = table.refreshCount();
    for (std::uint32_t recno = 1; recno <= 3 && recno <= count; ++recno) {
        const dbf::Record r = table.read(recno);
        const PanelRow row{static_cast<int>(std::lround(r.number("CODE"))), QString::fromStdString(r.text("BCODE")),
                           r.number("LUBE"), QString::fromStdString(r.text("CNO"))};
        auto text = rowText(row);
        if (const auto* problem = std::get_if<RowProblem>(&text)) {
            // Only the first problem is kept: with rows 1 and 3 bad, row 1 is named.
            if (!data.refusal)
                data.refusal = FrameRefusal{static_cast<int>(recno), *problem};
            continue;
        }
        data.rows[recno - 1] = std::get<QByteArray>(text);
    }
    return data;
}

QString refusalText(int plant, const FrameRefusal& refusal)
{
    namespace t = texts::panel;
    return QString::number(plant) + QString::fromUtf8(t::plantRow) + QString::number(refusal.row) +
           QString::fromUtf8(refusal.problem == RowProblem::VolumeOutOfRange ? t::volumeDoesNotFit
                                                                            : t::characterDoesNotFit);
}

} // namespace mixyard::panel

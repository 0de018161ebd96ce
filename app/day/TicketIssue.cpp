/*
 * Marks the plant's current queue row as issued and counts it; rows outside 1 to 6 change nothing.
 */
#include "TicketIssue.h"

#include "Plant.h"

namespace mixyard {

void IssuedFlagOnly::song_prt(const Plant& plant)
{
    const int row = state_.*plant.currentRow;
    if (row < 1 || row > 6)
        return;
    (state_.*plant.issued)[static_cast<std::size_t>(row - 1)] = true;
    ++issued_[plant.number == 2 ? 1 : 0];
}

} // namespace mixyard

#pragma once

#include <QString>

namespace tables {
struct TableDef;
}

namespace mixyard::print {

// The ticket layouts: SONG followed by the buffer's family digit (1: plant 1, SONG_PRT;
// 2: plant 2, SONG2_PRT; 3: re-issue and free issue, SONG3_PRT) and the ticket form digit
// PRT written as one character (0: own form, 1: other-company form).
QString ticketLayout(int family, const QString& formDigit);

// The print buffer a ticket layout runs over; nullptr for a name that is not a ticket layout.
const tables::TableDef* ticketBuffer(const QString& layoutName);

} // namespace mixyard::print

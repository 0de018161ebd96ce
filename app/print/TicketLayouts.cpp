/*
 * Builds a ticket layout's name from its two digits and finds the print buffer from the family
 * digit at index 4 of such a name.
 */
#include "TicketLayouts.h"

#include "tables/Catalog.h"

namespace mixyard::print {

QString ticketLayout(int family, const QString& formDigit)
{
    // An empty form digit gives a name of five characters, which ticketBuffer answers with
    // nullptr.
    return QStringLiteral("SONG%1%2").arg(family).arg(formDigit.left(1));
}

const tables::TableDef* ticketBuffer(const QString& layoutName)
{
    if (layoutName.size() != 6 || !layoutName.startsWith(QLatin1String("SONG"), Qt::CaseInsensitive))
        return nullptr;
    switch (layoutName.at(4).unicode()) {
    case '1':
        return &tables::catalog::SONG_PRT;
    case '2':
        return &tables::catalog::SONG2_PRT;
    case '3':
        return &tables::catalog::SONG3_PRT;
    default:
        return nullptr;
    }
}

} // namespace mixyard::print

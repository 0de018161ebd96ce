/*
 * Finds a row of a master table from the text typed or held by a form. The two scanning searches
 * share firstWhere and differ only in the comparison they pass to it, while keyBeginning relies on
 * the index and codeBeginningFromTop compares stored bytes.
 */
#include "MasterSearch.h"

#include "tables/Workspace.h"
#include "tables/dbf/TextCodec.h"

namespace mixyard::mastersearch {
namespace {

// Scans the visible rows of the active order; the first one `match` accepts becomes current.
template <typename Match>
std::uint32_t firstWhere(tables::WorkArea& area, Match match)
{
    for (const std::uint32_t recno : area.visibleRecords()) {
        if (match(area.table().read(recno).view())) {
            area.goTo(recno);
            return recno;
        }
    }
    // Record 0 puts the pointer past the end, so a failed search does not leave an earlier row
    // current.
    area.goTo(0);
    return 0;
}

} // namespace

std::uint32_t codeContaining(tables::WorkArea& area, const QString& codeField, const QString& codeTag,
                             const QString& lookCode)
{
    area.setOrder(codeTag.toStdString());
    area.goTop();
    const QString wanted = lookCode.trimmed();
    // Every code contains the empty text, so without this exit a blank search would pick the first
    // row.
    if (wanted.isEmpty()) {
        area.goTo(0);
        return 0;
    }
    const int field = area.schema().require(codeField.toStdString());
    return firstWhere(area, [&](const dbf::RecordView& r) {
        return QString::fromStdString(r.text(field)).contains(wanted);
    });
}

std::uint32_t keyBeginning(tables::WorkArea& area, const QString& tag, const QString& text)
{
    area.setOrder(tag.toStdString());
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        area.goTop();
        return area.recno();
    }
    return area.seek(wanted.toStdString()) ? area.recno() : 0;
}

std::uint32_t codeEnding(tables::WorkArea& area, const QString& codeField, const QString& codeTag,
                         const QString& text)
{
    area.setOrder(codeTag.toStdString());
    const QString wanted = text.trimmed();
    const int field = area.schema().require(codeField.toStdString());
    return firstWhere(area, [&](const dbf::RecordView& r) {
        // Both sides are trimmed so that padding cannot hide the ending: "34" matches "1234  ".
        return QString::fromStdString(r.text(field)).trimmed().endsWith(wanted);
    });
}

QString beforeFirstBlank(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

std::uint32_t codeBeginningFromTop(tables::WorkArea& area, const QString& codeField, const QString& lookCode)
{
    const int field = area.schema().require(codeField.toStdString());
    // Encoded like the table's own text, so that the comparison below works on stored bytes and
    // counts blanks. A text longer than the field matches no row.
    const std::string wanted = area.schema().codec().encode(lookCode.toStdString());
    for (const std::uint32_t recno : area.visibleRecords()) {
        const dbf::Record record = area.table().read(recno);
        if (record.view().raw(field).substr(0, wanted.size()) == wanted)
            return recno;
    }
    return 0;
}

} // namespace mixyard::mastersearch

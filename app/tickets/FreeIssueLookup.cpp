/*
 * Finds the master record for a code typed on the ticket and copies it into the print buffer. The
 * two halves are separate: byCode() only reads the master table and returns plain values, and
 * writeMatch() puts those values into record 1 of SONG3_PRT. The kind passed to both must be the
 * same, as it selects the table searched and the fields written.
 */
#include "FreeIssueLookup.h"

#include "day/MasterSearch.h"
#include "day/PickHandOff.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

namespace mixyard::freeissuelookup {

namespace area = tables::area;

namespace {

// The buffer's code and name fields for each master table.
std::pair<const char*, const char*> bufferFields(MasterKind kind)
{
    switch (kind) {
    case MasterKind::Customers:
        return {"SCODE", "SAHO"};
    case MasterKind::Sites:
        return {"HCODE", "HYUN"};
    case MasterKind::Trucks:
        return {"CNO", "NAME"};
    case MasterKind::Aggregates:
        return {"GNO", "GOL"};
    case MasterKind::Cements:
        return {"SNO", "SIMEN"};
    // MixDesigns leaves the switch for the return below, which would also serve a kind without a
    // case: a new MasterKind needs its own case or it would be written into BCODE and BHAP.
    case MasterKind::MixDesigns:
        break;
    }
    return {"BCODE", "BHAP"};
}

} // namespace

std::optional<MasterMatch> byCode(tables::Workspace& workspace, MasterKind kind, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const MasterTable& table = masterTable(kind);
    tables::WorkArea& master = workspace.area(table.table->area);
    const std::uint32_t recno = mastersearch::codeBeginningFromTop(master, table.codeField, text);
    // Record number 0 means no code begins with the text, so nothing may be read from the table.
    if (recno == 0)
        return std::nullopt;
    const dbf::Record record = master.table().read(recno);
    MasterMatch match;
    match.code = QString::fromStdString(record.text(table.codeField.toStdString()));
    match.name = QString::fromStdString(record.text(table.nameField.toStdString()));
    if (kind == MasterKind::Cements)
        match.fly = flyValue(QString::fromStdString(record.text("FLY")));
    if (kind == MasterKind::MixDesigns)
        match.admixture = QString::fromStdString(record.text("HONHWA"));
    return match;
}

void writeMatch(tables::Workspace& workspace, MasterKind kind, const MasterMatch& match)
{
    tables::WorkArea& buffer = workspace.area(area::SONG3_PRT);
    // Record 1 must exist already. It is read whole and written back whole, so the fields not set
    // here keep their values.
    dbf::Record one = buffer.table().read(1);
    const auto [code, name] = bufferFields(kind);
    one.setText(code, match.code.toStdString());
    one.setText(name, match.name.toStdString());
    // The ticket prints the fly-ash share of the cement and the admixture of the mix it names,
    // as a pick leaves them.
    if (kind == MasterKind::Cements)
        one.setNumber("FLY", match.fly);
    if (kind == MasterKind::MixDesigns)
        one.setText("HONHWA", match.admixture.toStdString());
    buffer.write(one);
}

} // namespace mixyard::freeissuelookup

/*
 * Builds a mix design's name from its record, stores it on request and looks up mortar designs.
 * composeMixName works on the record view alone; storeMixName reads the record, composes from it
 * and writes it back. findMortarDesign returns the stored TYPE instead of composing, so its name
 * is as current as the last write to that field.
 */
#include "MixName.h"

#include "tables/Workspace.h"
#include "tables/dbf/TextCodec.h"

namespace mixyard {
namespace {

// A field's text as stored, trailing blanks included.
QString stored(const dbf::RecordView& r, const char* field)
{
    const int i = r.schema().require(field);
    return QString::fromStdString(r.schema().codec().decode(r.raw(i)));
}

// A part of the name: its digits without trailing blanks, two blanks when there are none.
QString part(const dbf::RecordView& r, const char* field, bool blankAsTwo)
{
    const QString text = QString::fromStdString(r.text(field));
    return text.isEmpty() && blankAsTwo ? QStringLiteral("  ") : text;
}

} // namespace

MixName composeMixName(const dbf::RecordView& design)
{
    MixName out;
    out.admixture = stored(design, "REMK") + stored(design, "HONH");
    // BHCGD is not padded, so an empty strength leaves two hyphens side by side. A REMK stored as
    // "A  " supplies all three closing characters, blanks included; HONH does not move up.
    out.name = part(design, "BGMAX", true) + QLatin1Char('-') + part(design, "BHCGD", false) + QLatin1Char('-') +
               part(design, "BSLMP", true) + out.admixture.left(3);
    return out;
}

QString mortarDigit(const QString& mixName)
{
    const qsizetype colon = mixName.indexOf(QLatin1Char(':'));
    // A colon with nothing after it also gives "9".
    if (colon < 0 || colon + 1 >= mixName.size())
        return QStringLiteral("9");
    return mixName.mid(colon + 1, 1);
}

MixName storeMixName(tables::WorkArea& designs, std::uint32_t recno)
{
    dbf::Record record = designs.table().read(recno);
    const MixName name = composeMixName(record.view());
    record.setText("TYPE", name.name.toStdString());
    record.setText("HONHWA", name.admixture.toStdString());
    designs.write(record);
    return name;
}

std::optional<MortarDesign> findMortarDesign(tables::WorkArea& designs, QChar ratio)
{
    if (ratio.isNull())
        return std::nullopt;
    const std::string wanted = QStringLiteral("1:%1").arg(ratio).toStdString();
    for (const std::uint32_t recno : designs.visibleRecords()) {
        const dbf::Record design = designs.table().read(recno);
        // A prefix match: ratio 3 accepts "1:3" and "1:35" alike.
        if (design.text("BHCGD").starts_with(wanted))
            return MortarDesign{QString::fromStdString(design.text("TYPE")), QString::fromStdString(design.text("BCODE"))};
    }
    return std::nullopt;
}

} // namespace mixyard

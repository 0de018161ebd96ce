/*
 * Ties the setting boxes of the shipping screen to the fields of one table record. A fixed list
 * gives the field and format of each box, and the format alone decides whether text() and store()
 * treat a value as a number or as text. Both find the record through settingsRecord(), which moves
 * the work area to its top.
 */
#include "BasicSettings.h"

#include "program/ErrorHandler.h"
#include "ShippingTexts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <cstring>

namespace mixyard {

namespace t = texts::shipping;

int SettingField::decimals() const
{
    // "99.9" has one character after the dot, so one decimal; a format without a dot has none.
    const char* dot = std::strchr(format, '.');
    return dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
}

int SettingField::integerDigits() const
{
    const char* dot = std::strchr(format, '.');
    // "99.9" gives 2; without a dot the whole length counts, so "" gives 0.
    return dot ? static_cast<int>(dot - format) : static_cast<int>(std::strlen(format));
}

const std::vector<SettingField>& basicSettingFields()
{
    // Built at the first call and kept until the program ends, so pointers from
    // basicSettingField() stay valid.
    static const std::vector<SettingField> fields = {
        {"Text9", "air1", "9.9", t::airContent}, {"Text10", "air2", "9.9", ""},
        {"Text11", "yum", "", t::chloride},       {"Text12", "출하자", "", t::shipper},
        {"Text13", "표특", "", t::classMark},     {"Text14", "모래", "", t::sand},
        {"Text15", "비고1", "", t::remark1},      {"Text7", "배치수1", "99.9", t::batchVolume1},
        {"Text6", "배치수2", "99.9", t::batchVolume2},
    };
    return fields;
}

const SettingField* basicSettingField(const QString& control)
{
    for (const SettingField& f : basicSettingFields()) {
        if (control == QLatin1String(f.control))
            return &f;
    }
    return nullptr;
}

namespace {

// The one record: the first one the workspace shows; 0 when there is none.
std::uint32_t settingsRecord(tables::WorkArea& area)
{
    area.goTop();
    return area.recno();
}

} // namespace

QString BasicSettings::text(const SettingField& field) const
{
    tables::WorkArea& area = workspace_.area(tables::area::HOCHING);
    const std::uint32_t recno = settingsRecord(area);
    if (recno == 0)
        return {};
    const dbf::Record record = area.table().read(recno);
    if (field.isNumber())
        return QString::number(record.number(field.field), 'f', field.decimals());
    return QString::fromStdString(record.text(field.field));
}

void BasicSettings::store(const SettingField& field, const QString& value)
{
    tables::WorkArea& area = workspace_.area(tables::area::HOCHING);
    std::uint32_t recno = settingsRecord(area);
    if (recno == 0)
        recno = area.appendBlank();
    dbf::Record record = area.table().read(recno);
    if (field.isNumber()) {
        const QString trimmed = value.trimmed();
        bool ok = true;
        const double number = trimmed.isEmpty() ? 0.0 : trimmed.toDouble(&ok);
        if (!ok)
            throw ProgramError("숫자가 아닙니다: " + value.toStdString(), std::string("store HOCHING.") + field.field);
        record.setNumber(field.field, number);
    } else {
        // Blanks are trimmed from numbers only; a text is handed over as typed.
        record.setText(field.field, value.toStdString());
    }
    area.write(record);
}

} // namespace mixyard

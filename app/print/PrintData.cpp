/*
 * Copies table records into maps from field name to value that do not depend on the record pointer
 * afterwards. Every entry point ends in one conversion, which picks the value's type from the
 * field's definition. The functions that read records other than the current one move the area's
 * pointer and put it back before they return.
 */
#include "PrintData.h"

#include "tables/Workspace.h"

#include <QDate>

namespace mixyard::print {

namespace {

// A null record still yields every field name, with an empty string for Character fields and an
// invalid QVariant for all other types, Memo and Logical included.
FieldValues valuesOf(const dbf::Schema& schema, const dbf::Record* record)
{
    FieldValues values;
    for (int i = 0; i < static_cast<int>(schema.fieldCount()); ++i) {
        const dbf::FieldDef& def = schema.field(i);
        const QString name = QString::fromStdString(def.name).toUpper();
        if (!record) {
            values.insert(name, def.type == dbf::FieldType::Character ? QVariant(QString()) : QVariant());
            continue;
        }
        switch (def.type) {
        case dbf::FieldType::Numeric:
            // A blank number is kept apart from a stored 0, which gives a valid QVariant.
            values.insert(name, record->view().isBlank(i) ? QVariant() : QVariant(record->number(i)));
            break;
        case dbf::FieldType::Date: {
            const dbf::Date d = record->date(i);
            values.insert(name, d.empty() ? QVariant() : QVariant(QDate(d.year, d.month, d.day)));
            break;
        }
        case dbf::FieldType::Logical:
            values.insert(name, QString::fromLatin1(record->logical(i) ? "T" : "F"));
            break;
        case dbf::FieldType::Character:
        case dbf::FieldType::Memo:
            values.insert(name, QString::fromStdString(record->text(i)));
            break;
        }
    }
    return values;
}

} // namespace

FieldValues recordValues(const dbf::Record& record) { return valuesOf(record.schema(), &record); }

FieldValues currentValues(tables::WorkArea& area)
{
    // There is no current record to read here, so the names come from the schema alone.
    if (area.eof())
        return valuesOf(area.schema(), nullptr);
    const dbf::Record record = area.current();
    return valuesOf(area.schema(), &record);
}

FieldValues firstRecord(tables::WorkArea& area)
{
    const std::uint32_t was = area.recno();
    area.goTo(1);
    FieldValues values = currentValues(area);
    area.goTo(was);
    return values;
}

std::vector<FieldValues> visibleRecords(tables::WorkArea& area)
{
    const std::uint32_t was = area.recno();
    std::vector<FieldValues> records;
    for (std::uint32_t recno : area.visibleRecords()) {
        area.goTo(recno);
        records.push_back(currentValues(area));
    }
    area.goTo(was);
    return records;
}

} // namespace mixyard::print

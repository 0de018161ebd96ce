/*
 * Fills one record from another by field name, so the two tables may differ in field order and in
 * fields.
 */
#include "RecordCopy.h"

#include "tables/dbf/Record.h"

namespace mixyard {

void copyByName(dbf::Record& to, const dbf::Record& from)
{
    const dbf::Schema& target = to.schema();
    const dbf::Schema& source = from.schema();
    for (int i = 0; i < static_cast<int>(target.fieldCount()); ++i) {
        const int f = source.find(target.field(i).name);
        if (f < 0) {
            to.setBlank(i);
        } else if (target.field(i).type == dbf::FieldType::Numeric) {
            // Blankness is tested on its own, since a number read as a double cannot carry it.
            if (from.view().isBlank(f))
                to.setBlank(i);
            else
                to.setNumber(i, from.number(f));
        } else if (target.field(i).type == dbf::FieldType::Date) {
            to.setDate(i, from.date(f));
        } else {
            to.setText(i, from.text(f));
        }
    }
    to.setDeleted(false);
}

} // namespace mixyard

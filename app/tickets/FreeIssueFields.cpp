/*
 * Ties the boxes of a ticket form to the fields they edit: a fixed table describes each box, and
 * the buffer methods turn stored values into display text and typed text back into values. Apart
 * from the shipper box, which goes to the basic settings, everything works on record 1 of
 * SONG3_PRT, the record CorrectionWriteBack::run() reads. That record must exist first, which
 * goFirst() ensures. Input that does not fit comes back as a message and is not stored.
 */
#include "FreeIssueFields.h"

#include "FreeIssueTexts.h"
#include "grid/EditorLimit.h"
#include "day/BasicSettings.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QDate>
#include <QRegularExpression>

namespace mixyard {

namespace t = texts::freeIssueScreen;
namespace area = tables::area;
using Role = FreeIssueRole;

// The list is built on the first call and never changes, so pointers into it stay valid. A Code
// row also names its master table and the box showing the name that belongs to the code: Text2
// holds SCODE and points to Text3, which shows SAHO. The row for Text25 has a null first member,
// which users of the list must expect.
const std::vector<FreeIssueField>& freeIssueFields()
{
    static const std::vector<FreeIssueField> fields = {
        {t::date, "Text20", "DATE", "9999.99.99", Role::Date},
        {t::ticketNumber, "Text27", "CONO", "999999", Role::Typed},
        {t::customerCode, "Text2", "SCODE", "999999", Role::Code, MasterKind::Customers, "Text3"},
        {t::customerName, "Text3", "SAHO", "", Role::Shown},
        {t::siteCode, "Text4", "HCODE", "9999", Role::Code, MasterKind::Sites, "Text5"},
        {t::siteName, "Text5", "HYUN", "", Role::Shown},
        {t::time, "Text6", "TIME", "9999", Role::Time},
        {t::truck, "Text7", "CNO", "9999", Role::Code, MasterKind::Trucks, "Text8"},
        {t::driver, "Text8", "NAME", "", Role::Shown},
        {t::truckCount, "Text9", "NUGE1", "9999", Role::Typed},
        {t::volume, "Text10", "LUBE", "9999.99", Role::Typed},
        {t::delivered, "Text11", "NUGE2", "9999.99", Role::Typed},
        {t::aggregateCode, "Text12", "GNO", "9", Role::Code, MasterKind::Aggregates, "Text13"},
        {t::aggregateName, "Text13", "GOL", "", Role::Shown},
        {t::cementCode, "Text22", "SNO", "9", Role::Code, MasterKind::Cements, "Text21"},
        {t::cementName, "Text21", "SIMEN", "", Role::Shown},
        {t::mixCode, "Text14", "BCODE", "9-999", Role::Code, MasterKind::MixDesigns, "Text15"},
        {t::mixName, "Text15", "BHAP", "", Role::Shown},
        {t::ticketClass, "Text19", "BNO", "9", Role::Typed, std::nullopt, nullptr, t::ticketClassTip},
        {t::ticketForm, "Text16", "PRT", "9", Role::FormDigit, std::nullopt, nullptr, t::ticketFormTip},
        {t::mortarRatio, "Text18", "MOLTAL", "9", Role::MortarRatio},
        {t::mortarMix, "Text23", "M_BHAP", "", Role::Shown},
        {nullptr, "Text25", "M_BCODE", "", Role::Shown},
        {t::mortarVolume, "Text26", "MOLLUBE", "9.99", Role::MortarVolume},
        {t::shipper, "Text1", "출하자", "", Role::Shipper},
    };
    return fields;
}

// Returns null for a control that is not in the list.
const FreeIssueField* freeIssueField(const QString& control)
{
    for (const FreeIssueField& f : freeIssueFields()) {
        if (control == QLatin1String(f.control))
            return &f;
    }
    return nullptr;
}

namespace {

// This Text12 is looked up among the basic settings; it is not the form's own Text12, which holds
// GNO. The result is dereferenced at once, so that setting has to exist.
const SettingField& shipperSetting()
{
    return *basicSettingField(QStringLiteral("Text12"));
}

// Counts the characters after the point: "9999.99" has 7 with the point at index 4, giving 2, and
// "999999" has no point, giving 0.
int decimalsOf(const char* pattern)
{
    const QString p = QString::fromLatin1(pattern);
    const qsizetype dot = p.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : static_cast<int>(p.size() - dot - 1);
}

const dbf::FieldDef& fieldDef(tables::WorkArea& buffer, const char* name)
{
    return buffer.schema().field(buffer.schema().require(name));
}

// Text without a digit, such as an empty mask of dots and blanks, counts as no date and gives a
// default Date. A day that does not exist, such as 2023.02.30, clears `valid` and returns nothing.
std::optional<dbf::Date> parseDate(const QString& typed, bool& valid)
{
    valid = true;
    if (!typed.contains(QRegularExpression(QStringLiteral("\\d"))))
        return dbf::Date{};
    const QDate d = QDate::fromString(typed.trimmed(), QStringLiteral("yyyy.MM.dd"));
    if (!d.isValid()) {
        valid = false;
        return std::nullopt;
    }
    return dbf::Date{d.year(), d.month(), d.day()};
}

} // namespace

void FreeIssueBuffer::goFirst()
{
    tables::WorkArea& buffer = workspace_.area(area::SONG3_PRT);
    // A blank record is added only when the table is empty; an existing first record keeps its
    // contents.
    if (buffer.table().refreshCount() == 0)
        buffer.appendBlank();
    buffer.goTo(1);
}

QString FreeIssueBuffer::text(const FreeIssueField& box) const
{
    if (!box.field)
        return {};
    // Handled before the buffer is read, because this box's field belongs to the settings table,
    // as store() shows.
    if (box.role == Role::Shipper)
        return BasicSettings(workspace_).text(shipperSetting());
    const dbf::Record one = workspace_.area(area::SONG3_PRT).table().read(1);
    const int field = one.schema().require(box.field);
    // Without this test a blank number would be formatted like a value instead of leaving the box
    // empty.
    if (one.view().isBlank(field))
        return {};
    switch (one.schema().field(field).type) {
    case dbf::FieldType::Numeric:
        // The decimals follow the box's pattern, not the field: a LUBE of 6.5 under "9999.99"
        // shows as 6.50.
        return QString::number(one.number(field), 'f', decimalsOf(box.pattern));
    case dbf::FieldType::Date: {
        const dbf::Date d = one.date(field);
        return QDate(d.year, d.month, d.day).toString(QStringLiteral("yyyy.MM.dd"));
    }
    default:
        return QString::fromStdString(one.text(field));
    }
}

// An empty result means stored or nothing to store; a string is the reason for the refusal.
std::optional<QString> FreeIssueBuffer::store(const FreeIssueField& box, const QString& typed)
{
    if (!box.field || box.role == Role::Shown)
        return std::nullopt;
    if (box.role == Role::Shipper) {
        tables::WorkArea& settings = workspace_.area(area::HOCHING);
        if (auto why = EditorLimit(fieldDef(settings, box.field), settings.schema().codec()).refusal(typed))
            return why;
        BasicSettings(workspace_).store(shipperSetting(), typed);
        return std::nullopt;
    }
    tables::WorkArea& buffer = workspace_.area(area::SONG3_PRT);
    const dbf::FieldDef& def = fieldDef(buffer, box.field);
    dbf::Record one = buffer.table().read(1);
    if (def.type == dbf::FieldType::Date) {
        bool valid = true;
        const auto date = parseDate(typed, valid);
        if (!valid)
            return QString::fromUtf8(t::badDate).arg(typed.trimmed());
        // Dereferencing is sound here: parseDate() returns no date only when it has cleared
        // `valid`.
        one.setDate(box.field, *date);
    } else {
        // The field's own width decides what fits: a pattern wider than its field ("9999.99" over
        // a volume of 5 places) must not let a value through that the file cannot hold.
        if (auto why = EditorLimit(def, buffer.schema().codec()).refusal(typed))
            return why;
        // An emptied numeric box is stored as the number 0.
        if (def.type == dbf::FieldType::Numeric)
            one.setNumber(box.field, typed.trimmed().isEmpty() ? 0.0 : typed.trimmed().toDouble());
        else
            one.setText(box.field, typed.toStdString());
    }
    // The whole record was read before one field changed, so writing it back keeps the other
    // fields.
    buffer.write(one);
    return std::nullopt;
}

// Skips the role and width checks of store(), so it also reaches the fields of Shown boxes, and
// the caller must pass a value that fits.
void FreeIssueBuffer::setText(const char* field, const QString& value)
{
    tables::WorkArea& buffer = workspace_.area(area::SONG3_PRT);
    dbf::Record one = buffer.table().read(1);
    one.setText(field, value.toStdString());
    buffer.write(one);
}

void FreeIssueBuffer::setNumber(const char* field, double value)
{
    tables::WorkArea& buffer = workspace_.area(area::SONG3_PRT);
    dbf::Record one = buffer.table().read(1);
    one.setNumber(field, value);
    buffer.write(one);
}

} // namespace mixyard

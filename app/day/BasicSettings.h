#pragma once

#include <QString>

#include <vector>

namespace tables {
class Workspace;
}

namespace mixyard {

// One of the basic ticket settings on the shipping screen: its box and its field of the one
// HOCHING record. A number field has a display format such as "9.9"; a text field has none.
struct SettingField {
    const char* control; // objectName of the box
    const char* field;   // field of HOCHING
    const char* format;  // "" for text
    const char* caption; // the caption beside the box ("" when it shares one)

    bool isNumber() const { return format[0] != '\0'; }
    int decimals() const;
    int integerDigits() const;
};

// Text9 air1, Text10 air2, Text11 yum, Text12 출하자, Text13 표특, Text14 모래, Text15 비고1,
// Text7 배치수1, Text6 배치수2.
const std::vector<SettingField>& basicSettingFields();
const SettingField* basicSettingField(const QString& control);

// The basic ticket settings, read from and written straight into the one record of HOCHING
// (work area 9). Each call reads the record afresh, so that a value another workstation
// stored is not overwritten with an old copy of the other fields.
class BasicSettings {
public:
    explicit BasicSettings(tables::Workspace& workspace) : workspace_(workspace) {}

    // The value as the box shows it (numbers in their format); empty without a record.
    QString text(const SettingField& field) const;
    // Stores the value typed into the box. A blank number is 0; a text that is not a number
    // is refused with a ProgramError. With no record in the table yet, the record is made.
    void store(const SettingField& field, const QString& value);

private:
    tables::Workspace& workspace_;
};

} // namespace mixyard

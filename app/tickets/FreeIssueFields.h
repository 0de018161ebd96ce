#pragma once

#include "day/MasterTables.h"

#include <QString>

#include <optional>
#include <vector>

namespace tables {
class Workspace;
}

namespace mixyard {

// What a box of the free issue screen does besides holding its field.
enum class FreeIssueRole {
    Typed,        // typed
    Shown,        // filled by the screen, not typed into
    Code,         // typed or picked: looked up in its master table on leaving
    Date,         // the first field: entering retitles the screen, leaving makes it the pick target
    Time,         // a double-click puts in the time of day
    FormDigit,    // 0 own ticket form, anything else becomes 1
    MortarRatio,  // the mortar ratio digit n of 1 : n
    MortarVolume, // entering it ends the mortar pick
    Shipper,      // 출하자 of the settings record HOCHING
};

// One box of the screen, in the order of the screen (and of its Tab key).
struct FreeIssueField {
    const char* label;   // nullptr: no caption of its own
    const char* control; // objectName
    const char* field;   // of SONG3_PRT (HOCHING for the shipper); nullptr: no field
    const char* pattern; // input pattern: 9 one digit, other characters stand; "" none
    FreeIssueRole role;
    std::optional<MasterKind> master = std::nullopt; // code fields: the table looked up and picked from
    const char* nameControl = nullptr;               // code fields: the box of the name shown
    const char* toolTip = nullptr;
};

const std::vector<FreeIssueField>& freeIssueFields();
const FreeIssueField* freeIssueField(const QString& control);

// The print buffer SONG3_PRT as the free issue screen's boxes show and store it: record 1, each
// box bound to its field. Every store is written at once, so the buffer keeps the ticket after
// the screen closes.
class FreeIssueBuffer {
public:
    explicit FreeIssueBuffer(tables::Workspace& workspace) : workspace_(workspace) {}

    // Puts the buffer's record pointer on record 1, making the record when the buffer is empty.
    void goFirst();

    // The field as its box shows it: numbers with the pattern's decimals, the date as
    // yyyy.MM.dd; a blank field shows nothing.
    QString text(const FreeIssueField& box) const;
    // Stores what the box holds. Null when stored; otherwise the status text that says why not
    // (a number that does not fit its field, a text too long, a date that is no calendar day),
    // and nothing is written.
    std::optional<QString> store(const FreeIssueField& box, const QString& typed);

    // Writes a text field of record 1 as it is.
    void setText(const char* field, const QString& value);
    void setNumber(const char* field, double value);

private:
    tables::Workspace& workspace_;
};

} // namespace mixyard

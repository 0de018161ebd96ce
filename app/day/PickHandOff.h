#pragma once

#include "MasterTables.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tables {
class Workspace;
}

namespace mixyard {

struct ProgramState;

// What a screen that opens a pick-and-maintain form offers it: the screen's text boxes by their
// object names, and a word when a pick has written a record the screen shows. Each calling screen
// implements it; the forms reach the caller as `form_chk` and know nothing else of it.
class PickReceiver {
public:
    virtual ~PickReceiver() = default;

    // The pick puts `text` into the screen's box `objectName` (Text2, Text14, ...).
    virtual void setBoxText(const QString& objectName, const QString& text) = 0;
    // The pick wrote record `recno` of work area `area` (the schedule order, a queue row): the
    // screen redraws what shows it.
    virtual void recordPicked(int area, std::uint32_t recno) = 0;
};

// The row a pick takes, read from the form's table.
struct PickedRow {
    QString code;
    QString name;
    double fly = 0;       // cements: FLY converted to a number
    QString admixture;    // mix designs: the admixture text composed at the pick
    QString mortarDigit;  // mix designs: the mortar ratio digit
};

// One field of a table write: text, or a number for a numeric field.
struct FieldValue {
    QString field;
    QString text;
    std::optional<double> number = {};
};

// A write into one record of an open work area.
struct RecordWrite {
    enum class Row {
        Current, // the area's current record (the print buffer)
        Given,   // record `recno`
    };
    int area = 0;
    Row row = Row::Given;
    std::uint32_t recno = 0;
    std::vector<FieldValue> fields;
    bool tellCaller = false; // the caller shows this record: recordPicked after the write
};

struct BoxText {
    QString box;
    QString text;
};

// Everything a pick hands back.
struct HandOff {
    std::vector<RecordWrite> records;
    std::vector<BoxText> boxes;
    bool empty() const { return records.empty() && boxes.empty(); }
};

// What a pick from form `kind` writes, by run mode, ticket flags, head and moltal1 (the caller
// sets them before opening the form). head 10 hands nothing back.
HandOff planPick(MasterKind kind, const ProgramState& state, const PickedRow& row);

// The second way to pick on the cement form: a double-click on a code cell. With a ticket
// correction under way the cement name goes into the chosen ticket (so_pos) of the day's tickets
// and of the ticket work list; with a free issue nothing; otherwise code and name go into the
// schedule order recpos. A form opened for maintenance hands nothing back.
HandOff planCementDoubleClick(const ProgramState& state, const PickedRow& row);

// The schedule order a pick is for, as the form found it when it opened: its record and its
// order number (CODE, unique within the day). Another workstation may move orders meanwhile; a
// move carries each order, its number included, into another record.
struct OrderTarget {
    std::uint32_t recno = 0;
    double code = 0;
};

// The order's record now: target.recno while it still holds the order, otherwise the record that
// does; 0 when no order has that number (or only a deleted one, while deleted records are hidden).
std::uint32_t findOrder(tables::Workspace& workspace, const OrderTarget& target);

// Points the hand-off's writes into the schedule at the record that holds `target` now. False
// when the order is gone: nothing of the hand-off may then be carried out.
bool aimAtOrder(HandOff& handOff, tables::Workspace& workspace, const OrderTarget& target);

// Carries the hand-off out: the record writes first (each record read afresh and written at
// once), then the caller's boxes. A record that is not there, or boxes for a caller that takes
// none, is an error: nothing of the hand-off is then claimed to have reached the caller.
void applyHandOff(const HandOff& handOff, tables::Workspace& workspace, PickReceiver* caller);

// The value of a FLY text as a number: leading blanks, an optional sign, digits and one decimal
// point; anything after that is ignored, and no digits give 0.
double flyValue(const QString& text);

} // namespace mixyard

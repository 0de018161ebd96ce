#pragma once

#include "day/MasterTables.h"

#include <QString>

#include <vector>

namespace tables {
struct TableDef;
}

namespace mixyard {

// How a form's grid cells answer the keys.
enum class KeyHandling {
    Shared, // gkey_chk: F2 and Ins recolour and retitle, Ins puts the focus in the second cell
    Trucks, // the truck form's own copy: no retitling; Ins recolours and appends, the focus stays
    Plain,  // the aggregate and cement forms' own copy: no F3, F4; Ins switches to maintain mode
            // and appends without recolouring
};

// New codes typed short in maintain mode (Enter in the code cell).
enum class CodeScheme {
    None,
    Customer, // 6 digits, right-aligned with leading blanks
    Site,     // 4 digits, zero-padded
};

enum class OpeningPosition {
    ContainsLookCode,  // code order, the first row whose code contains look_code anywhere
    FirstRowWhenPicking, // no search: in pick mode the first row of the current order
};

enum class SearchTrigger { LeavingBox, Enter };

enum class SearchMatch {
    CodeBegins,         // the first row whose code begins with the text
    CodeEnds,           // the first row whose code ends with the text
    NameBegins,         // the first row whose name begins with the text
    MixNameBeforeBlank, // the text up to its first blank; the first mix name that begins with it
};

struct SearchBoxTraits {
    QString objectName; // Text1, Text2
    QString label;
    QString keyMark;   // "(F3)", "(F4)" where the form shows them
    QString inputMask; // as the form declares it ("999999", "9-999"); empty: free text
    QString toolTip;
    SearchTrigger trigger;
    SearchMatch match;
    QString tag; // the order the search switches to
};

struct ColumnTraits {
    QString header;
    QString field;
    QString inputMask;    // of the cell's editor; empty: free text
    bool recoloured;      // grid_color treats it
    int keyColumn;        // the column number the key handler gets (1 = code); 0: no key handling
    QString sortTag = {}; // a click on the header switches to this index; empty: the header does nothing
    QString alsoAllowed = {}; // characters the cell takes besides the mask's digits
};

// Everything in which the six forms differ. One form class runs over these.
struct MasterFormTraits {
    MasterKind kind;
    QString formName; // the form's object name: ger, hyun, car, gol, siment, bhap
    // The master table's own (masterTable), filled in from there.
    const tables::TableDef* table = nullptr;
    QString codeField = {};
    QString nameField = {};
    QString codeTag;
    QString nameTag;
    int codeWidth;
    QString caption;
    QString pickTitle;
    QString maintainTitle; // the same as pickTitle where the title does not follow the mode
    QString exitToolTip;   // empty: none
    std::vector<ColumnTraits> columns;
    int treatedColumns; // grid_color's n
    KeyHandling keys;
    bool rightClickAppends;
    std::vector<SearchBoxTraits> searchBoxes;
    CodeScheme codeScheme;
    bool uniqueCodes;   // "이미존재" when a full-width code is there twice
    bool duplicateLoop; // the mix design form's forced clean-up of a duplicate code
    OpeningPosition opening;
    QString markerFile; // written in run mode "CHUL" while the form is open; empty: none
    bool deletesBlankCodes;
    bool escapeEndsEditing;
    bool headerHighlightsColumn; // the clicked column yellow and bold, the other white
    bool deletedRowView;         // double-click on the title shows the deleted rows
    bool maximisable;

    QString title(bool editing) const { return editing ? maintainTitle : pickTitle; }
    int columnOf(const QString& field) const;
};

const MasterFormTraits& traitsOf(MasterKind kind);
const std::vector<MasterKind>& allMasterKinds();

} // namespace mixyard

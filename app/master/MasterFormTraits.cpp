/*
 * Holds the one table that tells the form class how its six variants differ, and hands out rows of
 * it by kind. makeTable writes the values of each form by hand and then completes every row from
 * the master table's description. table() keeps the result until the program ends, so a reference
 * from traitsOf stays valid and MasterSession can hold one as a member. Callers get const
 * references only, so a row does not change once it is built.
 */
#include "MasterFormTraits.h"

namespace mixyard {
namespace {

// Decodes the Korean literals as UTF-8. Plain ASCII values such as field names and masks reach
// QString by its implicit conversion from const char*, which a build with QT_NO_CAST_FROM_ASCII
// would refuse.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The search tooltips the forms share.
const char* const partOfNumber = "찾는번호의 일부 또는 전부를 입력 하십시오!!!";
// Both texts stay plain char pointers and are decoded where a row uses them, so no QString is
// built at program start.
const char* const partOfNumberAndEnter = "찾는번호의 일부 또는 전부를 입력 하고 엔터를 치십시오!!!";

// Designated initialisers must follow the declaration order of MasterFormTraits, so a new member
// goes in at the same place here as in the struct. A member left out of a row gets its default, or
// else false, 0 or an empty string without an error; table, codeField and nameField are left out
// on purpose and filled in by the loop at the end.
std::vector<MasterFormTraits> makeTable()
{
    std::vector<MasterFormTraits> t;

    // Customers is the only row with escapeEndsEditing, so Esc also takes this form out of
    // maintain mode, even when it finds no row and the form stays open. Code width 6 goes with the
    // six-digit masks of the cell and of Text1.
    t.push_back({
        .kind = MasterKind::Customers,
        .formName = "ger",
        .codeTag = "T_CODE",
        .nameTag = "T_SAHO",
        .codeWidth = 6,
        .caption = u("거래처관리"),
        .pickTitle = u("거래처 선택"),
        .maintainTitle = u("거래처 관리"),
        .exitToolTip = u("거래처 관리 나가기"),
        .columns = {{u("코 드"), "GCODE", "999999", true, 1, "T_CODE"},
                    {u("거 래 처 명"), "GERAE", {}, true, 2, "T_SAHO"}},
        .treatedColumns = 2,
        .keys = KeyHandling::Shared,
        .rightClickAppends = false,
        .searchBoxes = {{"Text1", u("찾는번호?"), {}, "999999", u(partOfNumber), SearchTrigger::LeavingBox,
                         SearchMatch::CodeBegins, "T_CODE"},
                        {"Text2", u("찾는업체?"), {}, {}, u("찾는거래처명의 일부 또는 전부를 입력 하십시오!!!"),
                         SearchTrigger::Enter, SearchMatch::NameBegins, "T_SAHO"}},
        .codeScheme = CodeScheme::Customer,
        .uniqueCodes = true,
        .duplicateLoop = false,
        .opening = OpeningPosition::ContainsLookCode,
        .markerFile = "GER.$$$",
        .deletesBlankCodes = true,
        .escapeEndsEditing = true,
        .headerHighlightsColumn = false,
        .deletedRowView = true,
        .maximisable = false,
    });

    // Sites follow the customer row with four-digit codes and tags of their own, but Esc leaves
    // the mode alone. As uniqueCodes is set, leaving the code cell checks for a code already
    // taken, in maintain mode only.
    t.push_back({
        .kind = MasterKind::Sites,
        .formName = "hyun",
        .codeTag = "T_HCODE",
        .nameTag = "T_HSAHO",
        .codeWidth = 4,
        .caption = u("현장관리"),
        .pickTitle = u("현  장 선택"),
        .maintainTitle = u("현  장 관리"),
        .exitToolTip = u("현장 관리 나가기"),
        .columns = {{u("코드"), "HCODE", "9999", true, 1, "T_HCODE"},
                    {u("현 장  명"), "HYUNJANG", {}, true, 2, "T_HSAHO"}},
        .treatedColumns = 2,
        .keys = KeyHandling::Shared,
        .rightClickAppends = false,
        .searchBoxes = {{"Text1", u("찾는번호?"), {}, "9999", u(partOfNumber), SearchTrigger::LeavingBox,
                         SearchMatch::CodeBegins, "T_HCODE"},
                        {"Text2", u("찾는업체?"), {}, {}, u("찾는현장명의 일부 또는 전부를 입력 하십시오!!!"),
                         SearchTrigger::Enter, SearchMatch::NameBegins, "T_HSAHO"}},
        .codeScheme = CodeScheme::Site,
        .uniqueCodes = true,
        .duplicateLoop = false,
        .opening = OpeningPosition::ContainsLookCode,
        .markerFile = "HYUN.$$$",
        .deletesBlankCodes = true,
        .escapeEndsEditing = false,
        .headerHighlightsColumn = false,
        .deletedRowView = true,
        .maximisable = false,
    });

    // Trucks are searched by the end of the code: "34" in Text1 finds 1234. The opening position
    // ignores look_code, and both titles are the same text, so the title does not show the mode.
    // With uniqueCodes and duplicateLoop both off, leaving the code cell checks nothing.
    t.push_back({
        .kind = MasterKind::Trucks,
        .formName = "car",
        .codeTag = "T_CODE",
        .nameTag = "T_NAME",
        .codeWidth = 4,
        .caption = u("차량관리"),
        .pickTitle = u("차량 관리"),
        .maintainTitle = u("차량 관리"),
        .exitToolTip = {},
        .columns = {{u("코드"), "CNO", {}, true, 1, "T_CODE"}, {u("기 사 명"), "NAME", {}, true, 2, "T_NAME"}},
        .treatedColumns = 2,
        .keys = KeyHandling::Trucks,
        .rightClickAppends = true,
        .searchBoxes = {{"Text1", u("찾는번호?"), {}, "9999", u(partOfNumberAndEnter), SearchTrigger::LeavingBox,
                         SearchMatch::CodeEnds, "T_CODE"},
                        {"Text2", u("찾는이름?"), {}, {}, {}, SearchTrigger::Enter, SearchMatch::NameBegins,
                         "T_NAME"}},
        .codeScheme = CodeScheme::None,
        .uniqueCodes = false,
        .duplicateLoop = false,
        .opening = OpeningPosition::FirstRowWhenPicking,
        .markerFile = "CAR.$$$",
        .deletesBlankCodes = true,
        .escapeEndsEditing = false,
        .headerHighlightsColumn = true,
        .deletedRowView = false,
        .maximisable = false,
    });

    // The empty marker name makes MasterSession skip both writing and erasing a marker file. As
    // deletesBlankCodes is off, a row appended here and left without a code is still there after
    // closing.
    t.push_back({
        .kind = MasterKind::Aggregates,
        .formName = "gol",
        .codeTag = "T_CODE",
        .nameTag = "T_SAHO",
        .codeWidth = 1,
        .caption = u("골재관리"),
        .pickTitle = u("골재관리"),
        .maintainTitle = u("골재관리"),
        .exitToolTip = {},
        .columns = {{u("코드"), "GNO", "9", true, 1, "T_CODE"}, {u("골 재 종 류"), "GOL", {}, true, 2, "T_SAHO"}},
        .treatedColumns = 2,
        .keys = KeyHandling::Plain,
        .rightClickAppends = false,
        .searchBoxes = {},
        .codeScheme = CodeScheme::None,
        .uniqueCodes = false,
        .duplicateLoop = false,
        .opening = OpeningPosition::ContainsLookCode,
        .markerFile = {},
        .deletesBlankCodes = false,
        .escapeEndsEditing = false,
        .headerHighlightsColumn = false,
        .deletedRowView = false,
        .maximisable = false,
    });

    // FLY has key column 0, no sort tag and no recolouring, so treatedColumns stays 2 and a click
    // on its header does nothing. A pick reads FLY from the record by field name and does not
    // depend on this column.
    t.push_back({
        .kind = MasterKind::Cements,
        .formName = "siment",
        .codeTag = "T_CODE",
        .nameTag = "T_SAHO",
        .codeWidth = 1,
        .caption = u("시멘트관리"),
        .pickTitle = u("시멘트관리"),
        .maintainTitle = u("시멘트관리"),
        .exitToolTip = {},
        .columns = {{u("코드"), "SNO", "9", true, 1, "T_CODE"},
                    {u("시멘트종류"), "SIMENT", {}, true, 2, "T_SAHO"},
                    {"FLY(%)", "FLY", {}, false, 0}},
        .treatedColumns = 2,
        .keys = KeyHandling::Plain,
        .rightClickAppends = false,
        .searchBoxes = {},
        .codeScheme = CodeScheme::None,
        .uniqueCodes = false,
        .duplicateLoop = false,
        .opening = OpeningPosition::ContainsLookCode,
        .markerFile = {},
        .deletesBlankCodes = false,
        .escapeEndsEditing = false,
        .headerHighlightsColumn = false,
        .deletedRowView = false,
        .maximisable = false,
    });

    // Aggregate, strength and slump all sort by T_SAHO, so a click on any of the three headers
    // gives the same order. This is the only row with duplicateLoop, which acts in pick mode as
    // well as in maintain mode.
    t.push_back({
        .kind = MasterKind::MixDesigns,
        .formName = "bhap",
        .codeTag = "T_CODE",
        .nameTag = "T_SAHO",
        .codeWidth = 5,
        .caption = u("배합관리"),
        .pickTitle = u("배  합 선택"),
        .maintainTitle = u("배  합 관리"),
        .exitToolTip = {},
        .columns = {{u("코드"), "BCODE", "9-999", true, 1, "T_CODE"},
                    {u("골재"), "BGMAX", "99", true, 2, "T_SAHO"},
                    // A mortar design's strength is its ratio, "1:" and a digit.
                    {u("강도"), "BHCGD", "999", true, 3, "T_SAHO", ":"},
                    {u("슬럼프"), "BSLMP", "999", true, 4, "T_SAHO"},
                    {u("혼 화 제"), "HONH", {}, false, 5},
                    {u("구분"), "REMK", {}, true, 0}},
        .treatedColumns = 5,
        .keys = KeyHandling::Shared,
        .rightClickAppends = false,
        .searchBoxes = {{"Text1", u("찾는번호?"), "(F3)", "9-999", u(partOfNumberAndEnter), SearchTrigger::LeavingBox,
                         SearchMatch::CodeBegins, "T_CODE"},
                        {"Text2", u("찾는규격?"), "(F4)", "99-999-99", u(partOfNumberAndEnter),
                         SearchTrigger::LeavingBox, SearchMatch::MixNameBeforeBlank, "T_SAHO"}},
        .codeScheme = CodeScheme::None,
        .uniqueCodes = false,
        .duplicateLoop = true,
        .opening = OpeningPosition::ContainsLookCode,
        .markerFile = "BAEHAP.$$$",
        .deletesBlankCodes = true,
        .escapeEndsEditing = false,
        .headerHighlightsColumn = false,
        .deletedRowView = false,
        .maximisable = true,
    });

    // The table and its code and name fields are the master table's own.
    for (MasterFormTraits& form : t) {
        // Until this loop has run, table is null, and MasterForms::open and MasterSession::area
        // dereference it without a test. Only the pointer is copied, so the definition it points
        // to must outlive the rows.
        const MasterTable& master = masterTable(form.kind);
        form.table = master.table;
        form.codeField = master.codeField;
        form.nameField = master.nameField;
    }
    return t;
}

// The static is built at the first call and not at program start, so masterTable is not called
// while globals are still being initialised. The language guarantees a single initialisation even
// when threads race for it.
const std::vector<MasterFormTraits>& table()
{
    static const std::vector<MasterFormTraits> t = makeTable();
    return t;
}

} // namespace

// The result is an index into columns, the same number that MasterSession::sortBy takes. Case is
// ignored: "fly" gives 2 for cements and -1 for customers, so test for -1 before indexing.
int MasterFormTraits::columnOf(const QString& field) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// A kind without a row gets the first one, customers, because a reference has to be returned. A
// new MasterKind therefore needs its row in makeTable.
const MasterFormTraits& traitsOf(MasterKind kind)
{
    for (const MasterFormTraits& t : table()) {
        if (t.kind == kind)
            return t;
    }
    return table().front();
}

// The list is written out by hand and not derived from the table, so a new kind has to be added
// here as well.
const std::vector<MasterKind>& allMasterKinds()
{
    static const std::vector<MasterKind> kinds = {MasterKind::Customers,  MasterKind::Sites,
                                                  MasterKind::Trucks,     MasterKind::Aggregates,
                                                  MasterKind::Cements,    MasterKind::MixDesigns};
    return kinds;
}

} // namespace mixyard

// What a pick hands back: into the free-issue print buffer SONG3_PRT, the schedule order recpos,
// the current row of the selected plant's queue and the caller's boxes, by run mode, ticket
// flags, head and moltal1. The mix name composed at the pick, and the cement double-click.

#include "MasterTestSupport.h"
#include "master/MasterSession.h"
#include "day/MixName.h"

using namespace mixyard;
using namespace mastertest;
namespace area = tables::area;

namespace {

// Record of CHUL_YEJUNG that the cases aim at through state.recpos.
constexpr std::uint32_t scheduleRecord = 1;
// The two positions differ on purpose: each queue is checked at its own row, so a pick for plant 2
// that used ip_pos would land in row 2 of CH_IP2 and the check of row 3 would fail.
constexpr int queueRow1 = 2; // ip_pos
constexpr int queueRow2 = 3; // ip_pos2

// One pick and its expected outcome. An empty buffer, schedule or queue is itself an expectation:
// that record must stay byte for byte as it was. A filled one names the fields to compare, and
// fields it leaves out are not compared.
struct HandOffCase {
    const char* name;
    MasterKind kind;
    std::uint32_t recno; // the demo row picked
    const char* runMode;
    int correction; // 수정발행
    int freeIssue;  // 임의발행
    // With run mode CHUL and neither flag set, 0 sends a pick to the schedule, 1 leaves it without
    // a target except for trucks and for mixes with moltal1, and 10 is the maintenance form, which
    // hands nothing back even with the correction flag on.
    int head;
    // Matters for mix designs under CHUL: on a ticket it moves the values to the M_ fields and the
    // boxes Text23, Text25 and Text18; without a flag it fills Text3, Text5 and Text2.
    int moltal1;
    // 1 expects the queue values in CH_IP1, 2 in CH_IP2; the other plant's row must then be
    // unchanged.
    int plant; // the selected plant
    Values buffer;
    Values schedule;
    Values queue;
    // The complete set of boxes: the maps are compared whole, so an extra box fails the case just
    // as a missing one does.
    std::map<QString, QString> boxes;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of HandOffCase. Failures then show the case name instead of a dump of the object's bytes.
void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

const QString mixName = QStringLiteral("25-270-150고강도");   // design 1-270: 25, 270, 150, 고강도
// The trailing blank belongs to the composed name, because the remark is filled up to three
// characters. The boxes receive it with the blank, while text read back from a table comes
// without, hence M_BHAP is expected as "  -1:3-  몰탈".
const QString mortarName = QStringLiteral("  -1:3-  몰탈 "); // design 9-013: strength 1:3, 몰탈

// Under CHUL a ticket flag sends a pick to the print buffer and the boxes; with no flag and head 0
// it goes to the schedule. Under TEPO a free issue fills boxes and leaves the buffer alone, and
// otherwise the schedule is written, even with head 1 or the correction flag. Trucks depart from
// this: without a flag they go to the selected plant's queue under CHUL, whatever head is short of
// 10, and to the boxes under TEPO.
const HandOffCase handOffCases[] = {
    // Customers.
    {"CustomerCorrection", MasterKind::Customers, 1, "CHUL", 1, 0, 1, 0, 1,
     {{"SCODE", "100001"}, {"SAHO", "대한건설(주)"}}, {}, {}, {{"Text2", "100001"}, {"Text3", "대한건설(주)"}}},
    {"CustomerFreeIssue", MasterKind::Customers, 1, "CHUL", 0, 1, 1, 0, 1,
     {{"SCODE", "100001"}, {"SAHO", "대한건설(주)"}}, {}, {}, {{"Text2", "100001"}, {"Text3", "대한건설(주)"}}},
    {"CustomerSchedule", MasterKind::Customers, 2, "CHUL", 0, 0, 0, 0, 1, {},
     {{"SCODE", "100002"}, {"SAHO", "한빛종합건설"}}, {}, {}},
    {"CustomerOtherScreenWritesNothing", MasterKind::Customers, 1, "CHUL", 0, 0, 1, 0, 1, {}, {}, {}, {}},
    {"CustomerMaintenanceWritesNothing", MasterKind::Customers, 1, "CHUL", 1, 0, 10, 0, 1, {}, {}, {}, {}},
    {"CustomerOtherHostFreeIssue", MasterKind::Customers, 1, "TEPO", 0, 1, 1, 0, 1, {}, {}, {},
     {{"Text2", "100001"}, {"Text3", "대한건설(주)"}}},
    {"CustomerOtherHostScheduleAlsoWithHead1", MasterKind::Customers, 1, "TEPO", 1, 0, 1, 0, 1, {},
     {{"SCODE", "100001"}, {"SAHO", "대한건설(주)"}}, {}, {}},
    // Sites.
    {"SiteCorrection", MasterKind::Sites, 2, "CHUL", 1, 0, 1, 0, 1, {{"HCODE", "0002"}, {"HYUN", "중앙로 상가 신축"}}, {},
     {}, {{"Text4", "0002"}, {"Text5", "중앙로 상가 신축"}}},
    {"SiteSchedule", MasterKind::Sites, 2, "CHUL", 0, 0, 0, 0, 1, {}, {{"HCODE", "0002"}, {"HYUN", "중앙로 상가 신축"}},
     {}, {}},
    {"SiteOtherScreenWritesNothing", MasterKind::Sites, 2, "CHUL", 0, 0, 1, 0, 1, {}, {}, {}, {}},
    {"SiteOtherHostFreeIssue", MasterKind::Sites, 2, "TEPO", 0, 1, 0, 0, 1, {}, {}, {},
     {{"Text4", "0002"}, {"Text5", "중앙로 상가 신축"}}},
    {"SiteOtherHostSchedule", MasterKind::Sites, 2, "TEPO", 0, 0, 1, 0, 1, {},
     {{"HCODE", "0002"}, {"HYUN", "중앙로 상가 신축"}}, {}, {}},
    // Trucks.
    {"TruckFreeIssue", MasterKind::Trucks, 3, "CHUL", 0, 1, 1, 0, 1, {{"CNO", "1035"}, {"NAME", "박민수"}}, {}, {},
     {{"Text7", "1035"}, {"Text8", "박민수"}}},
    {"TruckQueuePlant1", MasterKind::Trucks, 3, "CHUL", 0, 0, 0, 0, 1, {}, {}, {{"CNO", "1035"}, {"NAME", "박민수"}}, {}},
    {"TruckQueuePlant2AlsoWithHead1", MasterKind::Trucks, 3, "CHUL", 0, 0, 1, 0, 2, {}, {},
     {{"CNO", "1035"}, {"NAME", "박민수"}}, {}},
    {"TruckMaintenanceWritesNothing", MasterKind::Trucks, 3, "CHUL", 0, 0, 10, 0, 1, {}, {}, {}, {}},
    {"TruckOtherHostFreeIssue", MasterKind::Trucks, 3, "TEPO", 0, 1, 1, 0, 1, {}, {}, {},
     {{"Text7", "1035"}, {"Text8", "박민수"}}},
    {"TruckOtherHost", MasterKind::Trucks, 3, "TEPO", 0, 0, 0, 0, 1, {}, {}, {}, {{"Text7", "1035"}, {"Text8", "박민수"}}},
    // Aggregates.
    {"AggregateCorrection", MasterKind::Aggregates, 3, "CHUL", 1, 0, 1, 0, 1, {{"GOL", "강자갈"}}, {}, {},
     {{"Text12", "3"}, {"Text13", "강자갈"}}},
    {"AggregateSchedule", MasterKind::Aggregates, 3, "CHUL", 0, 0, 0, 0, 1, {}, {{"GNO", "3"}, {"GOL", "강자갈"}}, {}, {}},
    {"AggregateOtherScreenWritesNothing", MasterKind::Aggregates, 3, "CHUL", 0, 0, 1, 0, 1, {}, {}, {}, {}},
    {"AggregateOtherHostFreeIssue", MasterKind::Aggregates, 3, "TEPO", 0, 1, 1, 0, 1, {}, {}, {},
     {{"Text12", "3"}, {"Text13", "강자갈"}}},
    {"AggregateOtherHostSchedule", MasterKind::Aggregates, 3, "TEPO", 0, 0, 1, 0, 1, {}, {{"GNO", "3"}, {"GOL", "강자갈"}},
     {}, {}},
    // Cements: FLY travels as a number.
    {"CementFreeIssue", MasterKind::Cements, 2, "CHUL", 0, 1, 1, 0, 1, {{"SIMEN", "플라이애시 시멘트"}, {"FLY", "15"}}, {},
     {}, {{"Text22", "2"}, {"Text21", "플라이애시 시멘트"}}},
    {"CementSchedule", MasterKind::Cements, 2, "CHUL", 0, 0, 0, 0, 1, {},
     {{"SNO", "2"}, {"SIMEN", "플라이애시 시멘트"}, {"FLY", "15"}}, {}, {}},
    {"CementOtherScreenWritesNothing", MasterKind::Cements, 2, "CHUL", 0, 0, 1, 0, 1, {}, {}, {}, {}},
    {"CementOtherHostFreeIssue", MasterKind::Cements, 3, "TEPO", 0, 1, 1, 0, 1, {}, {}, {},
     {{"Text22", "3"}, {"Text21", "고로슬래그 시멘트"}}},
    {"CementOtherHostSchedule", MasterKind::Cements, 3, "TEPO", 0, 0, 1, 0, 1, {},
     {{"SNO", "3"}, {"SIMEN", "고로슬래그 시멘트"}, {"FLY", "20"}}, {}, {}},
    // Mix designs.
    {"MortarForATicket", MasterKind::MixDesigns, 6, "CHUL", 0, 1, 1, 1, 1,
     {{"M_BCODE", "9-013"}, {"M_BHAP", "  -1:3-  몰탈"}, {"MOLTAL", "3"}}, {}, {},
     {{"Text23", mortarName}, {"Text25", "9-013"}, {"Text18", "3"}}},
    {"MixForATicket", MasterKind::MixDesigns, 4, "CHUL", 1, 0, 1, 0, 1,
     {{"BCODE", "1-270"}, {"BHAP", "25-270-150고강도"}, {"HONHWA", "고강도    고성능감수제"}}, {}, {},
     {{"Text14", "1-270"}, {"Text15", mixName}}},
    {"MortarBoxGetsTheDigitNineWithoutAColon", MasterKind::MixDesigns, 4, "CHUL", 0, 0, 1, 1, 1, {}, {}, {},
     {{"Text3", mixName}, {"Text5", "1-270"}, {"Text2", "9"}}},
    {"MortarBoxGetsTheRatioDigit", MasterKind::MixDesigns, 6, "CHUL", 0, 0, 1, 1, 1, {}, {}, {},
     {{"Text3", mortarName}, {"Text5", "9-013"}, {"Text2", "3"}}},
    {"MixSchedule", MasterKind::MixDesigns, 4, "CHUL", 0, 0, 0, 0, 1, {},
     {{"BCODE", "1-270"}, {"BHAP", "25-270-150고강도"}, {"HONHWA", "고강도    고성능감수제"}}, {}, {}},
    {"MixOtherScreenWritesNothing", MasterKind::MixDesigns, 4, "CHUL", 0, 0, 1, 0, 1, {}, {}, {}, {}},
    {"MixMaintenanceWritesNothing", MasterKind::MixDesigns, 4, "CHUL", 0, 0, 10, 1, 1, {}, {}, {}, {}},
    {"MixOtherHostFreeIssueIgnoresMoltal1", MasterKind::MixDesigns, 6, "TEPO", 0, 1, 1, 1, 1, {}, {}, {},
     {{"Text14", "9-013"}, {"Text15", mortarName}}},
    {"MixOtherHostSchedule", MasterKind::MixDesigns, 4, "TEPO", 0, 0, 1, 0, 1, {},
     {{"BCODE", "1-270"}, {"BHAP", "25-270-150고강도"}, {"HONHWA", "고강도    고성능감수제"}}, {}, {}},
};

class HandOffCases : public MasterTables, public ::testing::WithParamInterface<HandOffCase> {
protected:
    // Raw content of one record. Comparing it before and after a pick reveals a change in any
    // field, including those no case mentions.
    std::string bytes(int number, std::uint32_t recno)
    {
        return ws.area(number).table().read(recno).bytes();
    }

    // The record is read again after the pick, so the check sees what reached the table and not a
    // copy held by the session. The argument before matters just for an empty list.
    void expectValues(int number, std::uint32_t recno, const Values& values, const std::string& before)
    {
        SCOPED_TRACE(ws.area(number).alias());
        if (values.empty()) {
            EXPECT_EQ(bytes(number, recno), before) << "written although the pick writes nothing here";
            return;
        }
        const dbf::Record r = ws.area(number).table().read(recno);
        for (const auto& [name, value] : values) {
            // Numeric fields are compared as numbers, so padding or decimals in the stored form do
            // not matter: "15" for FLY becomes 15.0 on both sides. The expected text of such a
            // field must be a numeral, since std::stod throws on anything else.
            if (r.schema().field(r.schema().require(name)).type == dbf::FieldType::Numeric)
                EXPECT_EQ(r.number(name), std::stod(value)) << name;
            else
                EXPECT_EQ(r.text(name), value) << name;
        }
    }
};

// Sets the whole state from the case, keeps the four possible target records as they are, picks
// once and then checks each target, the boxes and the notices to the caller. A new target for
// picks needs its own snapshot and check here.
TEST_P(HandOffCases, ThePickWritesExactlyWhatTheCaseSays)
{
    const HandOffCase& c = GetParam();
    state.settings.ch_tepo = QString::fromLatin1(c.runMode);
    state.수정발행 = c.correction;
    state.임의발행 = c.freeIssue;
    state.head = c.head;
    state.moltal1 = c.moltal1;
    // Exactly one plant is selected in each case, which makes the queue that should receive the
    // truck unambiguous.
    state.bp1_sele = c.plant == 1 ? 1 : 0;
    state.bp2_sele = c.plant == 2 ? 1 : 0;
    state.recpos = static_cast<int>(scheduleRecord);
    state.ip_pos = queueRow1;
    state.ip_pos2 = queueRow2;
    // Raised beforehand so that the check at the end proves the pick itself lowered it.
    state.isediting = true;

    // The snapshots have to come before the pick; taken later, an unwanted write would be compared
    // with itself.
    const std::string buffer = bytes(area::SONG3_PRT, 1);
    const std::string schedule = bytes(area::CHUL_YEJUNG, scheduleRecord);
    const std::string queue1 = bytes(area::CH_IP1, queueRow1);
    const std::string queue2 = bytes(area::CH_IP2, queueRow2);

    TestCaller caller;
    // The session is not opened first: pick must work from the state and the record number alone.
    MasterSession session(c.kind, state, ws, messages);
    session.pick(c.recno, &caller);

    expectValues(area::SONG3_PRT, 1, c.buffer, buffer);
    expectValues(area::CHUL_YEJUNG, scheduleRecord, c.schedule, schedule);
    // The plant that is not selected gets an empty list, which turns its check into "unchanged".
    expectValues(area::CH_IP1, queueRow1, c.plant == 1 ? c.queue : Values{}, queue1);
    expectValues(area::CH_IP2, queueRow2, c.plant == 2 ? c.queue : Values{}, queue2);
    EXPECT_EQ(caller.boxes, c.boxes);

    // The caller is told table and record for a write to the schedule or a queue. A write to the
    // print buffer adds no entry, so CustomerCorrection expects an empty list although the buffer
    // changed.
    std::vector<std::pair<int, std::uint32_t>> told;
    if (!c.schedule.empty())
        told.emplace_back(area::CHUL_YEJUNG, scheduleRecord);
    if (!c.queue.empty())
        told.emplace_back(c.plant == 1 ? area::CH_IP1 : area::CH_IP2, c.plant == 1 ? queueRow1 : queueRow2);
    EXPECT_EQ(caller.picked, told);
    EXPECT_FALSE(state.isediting);

    // The mix name and admixture text are stored in the design's own row at every pick that
    // hands something back.
    if (c.kind == MasterKind::MixDesigns && c.head != 10) {
        // Record 6 is the mortar design, and the other mix cases pick record 4. Trailing blanks
        // are cut because the field reads back without them. MixOtherScreenWritesNothing passes
        // through here too: its targets stay untouched, yet the design's own row must hold the
        // name.
        const std::string name = (c.recno == 6 ? mortarName : mixName).toStdString();
        EXPECT_EQ(field(area::IM_BAEHAP, c.recno, "TYPE"), name.substr(0, name.find_last_not_of(' ') + 1));
        EXPECT_EQ(field(area::IM_BAEHAP, c.recno, "HONHWA"), c.recno == 6 ? "몰탈" : "고강도    고성능감수제");
    }
}

// The case name becomes part of the test name, so it must be unique within the table and made of
// ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(Master, HandOffCases, ::testing::ValuesIn(handOffCases),
                         [](const auto& info) { return std::string(info.param.name); });

class MasterHandOff : public MasterTables {};

// The pick goes to the queue row that is current at the moment of the pick.
TEST_F(MasterHandOff, ATruckPickTakesTheQueueRowCurrentAtThePick)
{
    state.head = 0;
    TestCaller caller;
    MasterSession session(MasterKind::Trucks, state, ws, messages);
    // Open with row 1 and pick with row 4: a session that remembered the position from open would
    // write truck 1022 into row 1.
    state.ip_pos = 1;
    session.open();
    state.ip_pos = 4; // a panel message moved the queue while the form was open
    session.pick(2, &caller);
    EXPECT_EQ(field(area::CH_IP1, 4, "CNO"), "1022");
    // The row that was current at opening must still be empty.
    EXPECT_EQ(field(area::CH_IP1, 1, "CNO"), "");
}

// A pick that has somewhere to go but cannot get there is an error, and nothing is written.
TEST_F(MasterHandOff, APickWithNowhereToGoIsAnErrorAndWritesNothing)
{
    MasterSession session(MasterKind::Customers, state, ws, messages);
    // With head 0 and no flag the customer goes to the schedule, so the record number in recpos
    // decides whether there is a target.
    state.head = 0;
    state.recpos = 7; // the schedule has one order
    EXPECT_THROW(session.pick(1, nullptr), ProgramError);
    EXPECT_FALSE(state.isediting);

    // The schedule position is valid again, so what fails now is the missing caller. The throw has
    // to come before the buffer is written, or a half-done hand-off would remain.
    state.recpos = 1;
    state.임의발행 = 1; // boxes, but the caller takes none
    // A function and a namespace alias share the name area. Before :: the lookup ignores
    // functions, so both uses can stand in one expression.
    const std::string buffer = area(area::SONG3_PRT).table().read(1).bytes();
    EXPECT_THROW(session.pick(1, nullptr), ProgramError);
    EXPECT_EQ(area(area::SONG3_PRT).table().read(1).bytes(), buffer);

    // Row 0: nothing was found and the operator did not move: the pick writes nothing.
    TestCaller caller;
    // The free-issue flag is still on and a caller is present, so record number 0 alone makes this
    // pick a quiet no-op instead of an error.
    session.pick(0, &caller);
    EXPECT_TRUE(caller.boxes.empty());
    EXPECT_EQ(area(area::SONG3_PRT).table().read(1).bytes(), buffer);
}

// A design row and the texts composed from it. Design fields left out stay blank in the new row.
// The expected texts carry their full padding, as storeMixName returns them.
struct MixNameCase {
    const char* name;
    Values design;
    QString mixName;
    QString admixture;
    QString mortarDigit;
};

void PrintTo(const MixNameCase& c, std::ostream* os) { *os << c.name; }

// EmptySlumpIsTwoBlanks shows the assembly: "19", "-", "210", "-", two blanks for the slump, then
// "X" filled to three characters, giving "19-210-  X  ". In the admixture text the remark takes
// ten columns with a Hangul syllable counting as two: 고강도 plus four blanks, then AE제.
const MixNameCase mixNameCases[] = {
    {"FullDesign", {{"BGMAX", "25"}, {"BHCGD", "240"}, {"BSLMP", "15"}, {"REMK", "고강도"}, {"HONH", "AE제"}},
     "25-240-15고강도", "고강도    AE제                ", "9"},
    {"BlankRemarkGivesBlanks", {{"BGMAX", "25"}, {"BHCGD", "240"}, {"BSLMP", "15"}, {"HONH", "AE제"}}, "25-240-15   ",
     "          AE제                ", "9"},
    {"EmptyAggregateSizeIsTwoBlanks", {{"BHCGD", "240"}, {"BSLMP", "15"}, {"REMK", "AB"}}, "  -240-15AB ",
     "AB                            ", "9"},
    {"EmptySlumpIsTwoBlanks", {{"BGMAX", "19"}, {"BHCGD", "210"}, {"REMK", "X"}}, "19-210-  X  ",
     "X                             ", "9"},
    {"MortarRatio", {{"BHCGD", "1:3"}, {"REMK", "몰탈"}}, "  -1:3-  몰탈 ", "몰탈                          ", "3"},
};

class MixNameCases : public MasterTables, public ::testing::WithParamInterface<MixNameCase> {};

// storeMixName gives its result twice, as return value and in the row, and both are checked: the
// returned texts with padding, the stored ones without.
TEST_P(MixNameCases, TheNameIsComposedFromItsPartsAndStoredInTheRow)
{
    const MixNameCase& c = GetParam();
    const std::uint32_t recno = add(area::IM_BAEHAP, c.design);
    const MixName name = storeMixName(area(area::IM_BAEHAP), recno);
    EXPECT_EQ(name.name, c.mixName);
    EXPECT_EQ(name.admixture, c.admixture);
    // The digit is taken from the composed name, not from the strength field: "  -1:3-  몰탈 "
    // yields 3, and a name without a colon yields 9.
    EXPECT_EQ(mortarDigit(name.name), c.mortarDigit);
    // "25-240-15   " is expected back as "25-240-15". Just the trailing blanks go; the ten leading
    // ones of a blank remark stay in HONHWA.
    EXPECT_EQ(field(area::IM_BAEHAP, recno, "TYPE"), c.mixName.toStdString().substr(0, c.mixName.toStdString().find_last_not_of(' ') + 1));
    EXPECT_EQ(field(area::IM_BAEHAP, recno, "HONHWA"),
              c.admixture.toStdString().substr(0, c.admixture.toStdString().find_last_not_of(' ') + 1));
}

INSTANTIATE_TEST_SUITE_P(Master, MixNameCases, ::testing::ValuesIn(mixNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MasterMortarDigit, TheCharacterAfterTheFirstColonOrNine)
{
    EXPECT_EQ(mortarDigit("  -1:3-  몰탈"), "3");
    // Two colons: the first one decides, so the answer is 5 and not 7.
    EXPECT_EQ(mortarDigit("  -1:5-  1:7"), "5");
    EXPECT_EQ(mortarDigit("25-240-15"), "9");
}

// The cement form's double-click on a code cell.
TEST_F(MasterHandOff, TheCementDoubleClickHasAHandOffOfItsOwn)
{
    ws.open(tables::catalog::IM_SONG);
    // Two tickets in each table, so that the untouched first one shows the double-click changes
    // the chosen ticket alone.
    for (const int tickets : {area::CHUL_SONG, area::IM_SONG}) {
        add(tickets, {{"CONO", "1"}, {"SIMEN", "보통 포틀랜드"}});
        add(tickets, {{"CONO", "2"}, {"SIMEN", "보통 포틀랜드"}});
    }
    TestCaller caller;
    MasterSession session(MasterKind::Cements, state, ws, messages);

    // A ticket correction: the cement name into the chosen ticket of both ticket tables.
    state.수정발행 = 1;
    // One position serves both ticket tables, which is why they are filled with the same rows in
    // the same order.
    state.so_pos = 2;
    state.head = 1;
    session.cementDoubleClick(3, &caller);
    for (const int tickets : {area::CHUL_SONG, area::IM_SONG}) {
        EXPECT_EQ(field(tickets, 2, "SIMEN"), "고로슬래그 시멘트");
        EXPECT_EQ(field(tickets, 1, "SIMEN"), "보통 포틀랜드");
    }

    // A free issue: nothing.
    state.수정발행 = 0;
    // An ordinary pick of a cement under this flag fills Text22 and Text21; the double-click does
    // not.
    state.임의발행 = 1;
    // Serves the next two steps, as neither may change the order.
    const std::string schedule = area(area::CHUL_YEJUNG).table().read(1).bytes();
    session.cementDoubleClick(2, &caller);
    EXPECT_EQ(area(area::CHUL_YEJUNG).table().read(1).bytes(), schedule);

    // A form opened for maintenance hands nothing back.
    state.임의발행 = 0;
    // The position points at an existing order, so it is head 10 that holds the write back.
    state.recpos = 1;
    state.head = 10;
    session.cementDoubleClick(2, &caller);
    EXPECT_EQ(area(area::CHUL_YEJUNG).table().read(1).bytes(), schedule);

    // Otherwise code and name into the schedule order, not FLY, whatever the run mode.
    state.head = 1;
    state.settings.ch_tepo = "TEPO";
    session.cementDoubleClick(2, &caller);
    EXPECT_EQ(field(area::CHUL_YEJUNG, 1, "SNO"), "2");
    EXPECT_EQ(field(area::CHUL_YEJUNG, 1, "SIMEN"), "플라이애시 시멘트");
    // The picked cement has FLY 15, which an ordinary pick would carry into the order; here the
    // field stays at 0.
    EXPECT_EQ(area(area::CHUL_YEJUNG).table().read(1).number("FLY"), 0.0);
    // The same caller went through all four double-clicks, so this covers each of them.
    EXPECT_TRUE(caller.boxes.empty());
}

} // namespace

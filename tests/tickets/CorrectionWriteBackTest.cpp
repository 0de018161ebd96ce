// Printing a corrected ticket: the buffer replaces the ticket in both files and its volume moves
// from the old order to the order with the buffer's customer, site and mix, or to a new order.

#include "FunctionRig.h"

#include <gtest/gtest.h>

#include <Qt>

namespace {

using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using tables::area::IM_SONG;
using tables::area::SONG3_PRT;

// Order 1 (record 1): 18 m3 by 3 trucks, the tickets 1 to 3 of 6 m3. Order 2 (record 2): 7 m3 by
// 2 trucks, the sites of the tickets below. Order 3 (record 3) carries the deletion mark.
void fillDay(FunctionRig& rig)
{
    auto& day = rig.day;
    // Record 1 is filled in place and the other two orders are appended, so record number and CODE
    // agree for all three. The tests read orders back by these record numbers.
    day.set(CHUL_YEJUNG, 1, {{"CODE", 1.0}, {"YE", 30.0}, {"CH", 18.0}, {"NUGE", 3.0},
                             {"SCODE", std::string("100001")}, {"HCODE", std::string("0012")},
                             {"BCODE", std::string("1-240")}});
    day.append(CHUL_YEJUNG, {{"CODE", 2.0}, {"YE", 20.0}, {"CH", 7.0}, {"NUGE", 2.0},
                             {"SCODE", std::string("200002")}, {"HCODE", std::string("0031")},
                             {"BCODE", std::string("2-210")}});
    // The append returns the new record's number, which is what setDeleted needs. The order stays
    // in the file as record 3 with CODE 3, so the next new order lands in record 4.
    const auto gone = day.append(CHUL_YEJUNG, {{"CODE", 3.0}, {"YE", 9.0}, {"SCODE", std::string("300003")},
                                               {"HCODE", std::string("0077")}, {"BCODE", std::string("3-180")}});
    day.workspace.area(CHUL_YEJUNG).setDeleted(gone, true);
    for (int n = 1; n <= 3; ++n)
        day.append(CHUL_SONG, {{"CONO", double(n)}, {"CODE", 1.0}, {"LUBE", 6.0}, {"BNO", std::string("1")},
                               {"SCODE", std::string("100001")}, {"HCODE", std::string("0012")},
                               {"BCODE", std::string("1-240")}, {"SAHO", std::string("대한건설(주)")}});
    // The list is opened after the rows exist, because press(3, ...) later picks a ticket from it
    // by its row.
    rig.openList();
}

// The cases fill this struct by position, so a field added or moved here shifts the values of
// every case below.
struct WriteBackCase {
    const char* name;
    Fields edits;
    std::uint32_t order;     // the record the ticket belongs to afterwards
    double code;
    double ch, nuge, ye;     // that order
    // 18 m3 and 3 trucks less the moved ticket of 6 m3 leave 12 and 2. A ticket that stays in
    // order 1 keeps the 3 trucks and changes the volume only.
    double ch1, nuge1;       // order 1
    std::uint32_t orders;    // records in the schedule
    // Last and with a default, so that only the restore mode case has to give it.
    bool restoreMode = false; // the schedule shows its deleted orders
};

// googletest finds this by the argument's type and prints the case name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

class WriteBackCaseTest : public testing::TestWithParam<WriteBackCase> {};

TEST_P(WriteBackCaseTest, MovesTheVolumeToTheOrderOfCustomerSiteAndMix)
{
    const WriteBackCase& c = GetParam();
    FunctionRig rig;
    fillDay(rig);
    // Set before the ticket is chosen, so the whole correction runs with the deleted order in
    // view.
    rig.day.workspace.setShowDeleted(c.restoreMode);
    // F4 brings ticket 3 into the buffer. The edits are laid over that record afterwards; fields a
    // case leaves out keep the ticket's own values, as NothingChanged relies on.
    rig.press(3, Qt::Key_F4);
    rig.day.set(SONG3_PRT, 1, c.edits);
    const std::uint32_t order = rig.writeBack.run();

    EXPECT_EQ(order, c.order);
    EXPECT_EQ(rig.state.recpos, static_cast<int>(c.order));
    EXPECT_EQ(rig.day.workspace.area(CHUL_YEJUNG).recno(), c.order);
    ASSERT_EQ(rig.count(CHUL_YEJUNG), c.orders);
    // Reads the order through the returned record number, so the checks below follow the order
    // that run() chose.
    const dbf::Record target = rig.table(CHUL_YEJUNG).read(order);
    EXPECT_FALSE(target.deleted());
    EXPECT_EQ(target.number("CODE"), c.code);
    EXPECT_DOUBLE_EQ(target.number("CH"), c.ch);
    EXPECT_DOUBLE_EQ(target.number("NUGE"), c.nuge);
    EXPECT_DOUBLE_EQ(target.number("YE"), c.ye);
    const dbf::Record first = rig.table(CHUL_YEJUNG).read(1);
    EXPECT_DOUBLE_EQ(first.number("CH"), c.ch1);
    EXPECT_DOUBLE_EQ(first.number("NUGE"), c.nuge1);

    const dbf::Record buffer = rig.table(SONG3_PRT).read(1);
    for (const int a : {CHUL_SONG, IM_SONG}) {
        const dbf::Record ticket = rig.table(a).read(3);
        EXPECT_EQ(ticket.number("CODE"), c.code) << a;
        EXPECT_EQ(ticket.number("CONO"), 3) << a;
        EXPECT_EQ(ticket.number("CHEK"), 3) << a;
        EXPECT_EQ(ticket.text("CHEK_CONT"), "수정") << a;
        // Compared as raw bytes, so padding counts as well. Each side looks the field up in its
        // own schema, since the ticket files and the buffer need not place it at the same offset.
        for (const char* field : {"LUBE", "SCODE", "HCODE", "BCODE", "SAHO", "HYUN"})
            EXPECT_EQ(ticket.view().raw(ticket.schema().require(field)),
                      buffer.view().raw(buffer.schema().require(field)))
                << a << field;
    }
    // The other tickets are untouched.
    EXPECT_EQ(rig.table(CHUL_SONG).read(2).number("CODE"), 1);
}

const Fields site2{{"SCODE", std::string("200002")}, {"HCODE", std::string("0031")}, {"BCODE", std::string("2-210")}};

// Worked through: VolumeAlone gives 18 - 6 + 5 = 17 with the trucks still 3.
// OtherOrdersCustomerSiteAndMix gives order 2 7 + 4.5 = 11.5 and 2 + 1 = 3 trucks, while its YE
// stays 20. A new order takes the ticket's volume as both YE and CH, with one truck. The deleted
// order matches customer, site and mix exactly, yet a fourth record is made.
INSTANTIATE_TEST_SUITE_P(
    Corrections, WriteBackCaseTest,
    testing::Values(
        WriteBackCase{"VolumeAlone", {{"LUBE", 5.0}}, 1, 1, 17, 3, 30, 17, 3, 3},
        WriteBackCase{"NothingChanged", {}, 1, 1, 18, 3, 30, 18, 3, 3},
        WriteBackCase{"NewSiteGetsANewOrder",
                      {{"LUBE", 5.0}, {"HCODE", std::string("0099")}, {"HYUN", std::string("새 현장")}}, 4, 4, 5, 1, 5,
                      12, 2, 4},
        // Same customer and site, another mix: the load is no longer the old mix's.
        WriteBackCase{"NewMixGetsANewOrder", {{"BCODE", std::string("2-210")}}, 4, 4, 6, 1, 6, 12, 2, 4},
        WriteBackCase{"OtherOrdersCustomerSiteAndMix",
                      {{"LUBE", 4.5}, {"SCODE", std::string("200002")}, {"HCODE", std::string("0031")},
                       {"BCODE", std::string("2-210")}},
                      2, 2, 11.5, 3, 20, 12, 2, 3},
        WriteBackCase{"DeletedOrderIsNotFound",
                      {{"SCODE", std::string("300003")}, {"HCODE", std::string("0077")}, {"BCODE", std::string("3-180")}},
                      4, 4, 6, 1, 6, 12, 2, 4},
        WriteBackCase{"DeletedOrderIsNotFoundInRestoreMode",
                      {{"SCODE", std::string("300003")}, {"HCODE", std::string("0077")}, {"BCODE", std::string("3-180")}},
                      4, 4, 6, 1, 6, 12, 2, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteBack, NewOrderTakesTheTicketsFieldsOfTheSameName)
{
    FunctionRig rig;
    fillDay(rig);
    rig.press(3, Qt::Key_F4);
    // Only the site is edited. The customer's name and code expected below must therefore come
    // from the ticket that F4 put into the buffer.
    rig.day.set(SONG3_PRT, 1, {{"HCODE", std::string("0099")}, {"HYUN", std::string("송도 신축현장")}});
    const dbf::Record order = rig.table(CHUL_YEJUNG).read(rig.writeBack.run());
    EXPECT_EQ(order.text("SAHO"), "대한건설(주)");
    EXPECT_EQ(order.text("HYUN"), "송도 신축현장");
    EXPECT_EQ(order.text("SCODE"), "100001");
    EXPECT_DOUBLE_EQ(order.number("JAN"), 0);
}

} // namespace

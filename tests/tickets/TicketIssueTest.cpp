// Ticket issue over one queue row: the booking, the ticket, the print buffer, the flag, the print
// and what the screen is asked to do, and the rows for which nothing is written.

#include "IssueRig.h"
#include "PdfText.h"
#include "tickets/TicketTexts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace mixyard;
using Kind = print::Output::Kind;
using tables::area::CHUL_SONG;
using tables::area::CHUL_YEJUNG;
using tables::area::SONG2_PRT;
using tables::area::SONG_PRT;

// One text ties three places together: addOrder writes it into the order, and the tests look for
// it in the ticket's SAHO and in the text of the printed page.
const std::string customer = "한빛토건(주)";

// Order 2 of the day: 60 m3 ordered, two loads of 12 m3 shipped so far.
void addOrder(IssueRig& rig, double prt)
{
    // CH is the volume of both earlier loads together, so YE 60 less CH 12 gives JAN 48. Keep the
    // three in step when changing one: the tests work out the new CH and JAN from 12 and 48. Tests
    // read the order back by record number, 2 when nothing was appended before it and 3 when one
    // other order was.
    rig.day.append(CHUL_YEJUNG, {{"CODE", 2.0},
                                 {"SCODE", std::string("100001")},
                                 {"SAHO", customer},
                                 {"HCODE", std::string("0012")},
                                 {"HYUN", std::string("송도 아파트 신축현장")},
                                 {"BCODE", std::string("1-240")},
                                 {"BHAP", std::string("25-240-150")},
                                 {"HONHWA", std::string("AE제 0.5%")},
                                 {"GOL", std::string("25mm 쇄석")},
                                 {"SIMEN", std::string("보통 포틀랜드")},
                                 {"FLY", 15.0},
                                 {"YE", 60.0},
                                 {"CH", 12.0},
                                 {"JAN", 48.0},
                                 {"NUGE", 2.0},
                                 {"PRT", prt}});
}

// Row `row` of the plant's queue carries a load of order 2 for truck 1021.
void loadRow(IssueRig& rig, int plant, int row, const Fields& extra = {})
{
    // TYPE is the order's BHAP and HONHWA run together. The ticket has to show the two apart, so a
    // ticket filled from this field instead of the order would fail the BHAP check.
    Fields fields{{"CODE", 2.0},
                  {"TYPE", std::string("25-240-150AE제 0.5%")},
                  {"LUBE", 6.0},
                  {"MOLLUBE", 0.0},
                  {"TIME", std::string("0930")},
                  {"CNO", std::string("1021")},
                  {"NAME", std::string("김철수")},
                  {"BNO", std::string(plant == 1 ? "1" : "2")}};
    // The extra fields go behind the defaults, so a field given in both stands twice in the list
    // and the later value has to win. MortarAdded counts on this: its LUBE of 2.5 follows the
    // default 6.
    fields.insert(fields.end(), extra.begin(), extra.end());
    rig.setRow(plant, row, fields);
}

// The first members set up the row, the order and the printer; those from time on are what must
// come out. The defaults describe a plain issue at plant 1, so a case names only what differs from
// that.
struct IssueCase {
    const char* name;
    int plant;
    Fields row;
    double prt = 0;
    int printSwitch = 1;
    bool previewMarker = false;
    bool noPrinter = false;
    // What the ticket and the print must be.
    const char* time = "0930";
    // The volume expected on the ticket, not the one in the row: the row's LUBE and MOLLUBE added
    // up. A row with 2.5 and 3.5 must give a ticket with LUBE 6 and MOLLUBE 3.5.
    double lube = 6;
    double mollube = 0;
    // The expected name is SONG, the plant digit and the order's PRT: plant 2 with PRT 1 gives
    // SONG21.
    const char* layout = "SONG10"; // nullptr: nothing printed
    Kind kind = Kind::Printer;
    // The print is started but leaves no page. Everything written before it must still be there,
    // so these cases go through the same ticket, order and buffer checks as the others.
    bool printFails = false;
};

// GoogleTest finds this overload through the argument's namespace and shows the case by name in a
// failure, not as raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const IssueCase& c, std::ostream* os) { *os << c.name; }

class TicketIssueCase : public testing::TestWithParam<IssueCase> {};

TEST_P(TicketIssueCase, BooksWritesCopiesFlagsPrintsAndRefreshesTheScreen)
{
    const IssueCase& c = GetParam();
    IssueRig rig;
    addOrder(rig, c.prt);
    loadRow(rig, c.plant, 1, c.row);
    rig.state.송장인쇄 = c.printSwitch;
    // Opening the stream creates an empty file, and the temporary closes it at the end of the
    // statement, before the issue runs. The marker leads to a preview with the print switch at 0;
    // with the switch at 1 the ticket still goes to the printer.
    if (c.previewMarker)
        std::ofstream(rig.day.dir.path() / TicketIssuer::previewMarker) << "";
    rig.pdf.setNoDefaultPrinter(c.noPrinter);
    const int otherBuffer = c.plant == 1 ? SONG2_PRT : SONG_PRT;
    // Taken before the issue, so that a write into the wrong plant's buffer shows up as a changed
    // byte.
    const std::string otherBufferBefore = rig.table(otherBuffer).read(1).bytes();

    // When the print starts, the ticket, the booking and the flag are already written.
    int printsStarted = 0;
    // The order of steps can only be seen from inside the print: after the issue returns, the
    // files would look the same whichever came first. The count also tells a print that failed (1)
    // from one that was never started (0).
    rig.printer.beforePrint = [&] {
        ++printsStarted;
        EXPECT_EQ(rig.count(CHUL_SONG), 1u);
        EXPECT_EQ(rig.table(CHUL_YEJUNG).read(2).number("NUGE"), 3);
        // The member `issued` is reached through a pointer to member chosen by plant. Its slots
        // count from 0 and the queue rows from 1, so row 1 is slot 0.
        EXPECT_TRUE((rig.state.*rig.plant(c.plant).issued)[0]);
    };
    rig.issue(c.plant, 1);

    // An assertion that stops the test, because the next line reads record 1 and all later checks
    // build on it.
    ASSERT_EQ(rig.count(CHUL_SONG), 1u);
    const dbf::Record ticket = rig.table(CHUL_SONG).read(1);
    EXPECT_FALSE(ticket.deleted());
    EXPECT_EQ(ticket.number("CONO"), 1);
    EXPECT_EQ(ticket.number("CODE"), 2);
    EXPECT_EQ(ticket.text("SCODE"), "100001");
    EXPECT_EQ(ticket.text("SAHO"), customer);
    EXPECT_EQ(ticket.text("HCODE"), "0012");
    EXPECT_EQ(ticket.text("HYUN"), "송도 아파트 신축현장");
    EXPECT_EQ(ticket.text("BCODE"), "1-240");
    EXPECT_EQ(ticket.text("BHAP"), "25-240-150"); // without the admixture the queue row shows
    EXPECT_EQ(ticket.text("HONHWA"), "AE제 0.5%");
    EXPECT_EQ(ticket.date("DATE"), (dbf::Date{2024, 6, 11}));
    EXPECT_EQ(ticket.text("TIME"), c.time);
    EXPECT_DOUBLE_EQ(ticket.number("LUBE"), c.lube);
    EXPECT_DOUBLE_EQ(ticket.number("MOLLUBE"), c.mollube);
    EXPECT_EQ(ticket.text("CNO"), "1021");
    EXPECT_EQ(ticket.text("NAME"), "김철수");
    // Both totals include the load being issued: NUGE1 goes from 2 to 3, and NUGE2 is the 12 m3
    // shipped before plus this load, 18 for 6 m3 and 13 for the 1 m3 of MortarOnly.
    EXPECT_EQ(ticket.number("NUGE1"), 3);
    EXPECT_DOUBLE_EQ(ticket.number("NUGE2"), 12 + c.lube);
    EXPECT_EQ(ticket.text("BNO"), c.plant == 1 ? "1" : "2");
    EXPECT_EQ(ticket.text("GOL"), "25mm 쇄석");
    EXPECT_EQ(ticket.text("SIMEN"), "보통 포틀랜드");
    EXPECT_EQ(ticket.number("PRT"), c.prt);
    // A plant 1 ticket takes the order's 15, while on a plant 2 ticket the field must stay blank.
    // That is why blankness is asked for and not a value of 0.
    const int fly = ticket.schema().require("FLY");
    if (c.plant == 1)
        EXPECT_DOUBLE_EQ(ticket.number(fly), 15);
    else
        EXPECT_TRUE(ticket.view().isBlank(fly));
    // The expected texts come from the queue row itself, so the rows without mortar are checked by
    // the same loop as the rows with it.
    const dbf::Record row = rig.table(rig.plant(c.plant).queueArea).read(1);
    for (const char* field : {"MOLTAL", "M_BCODE", "M_BHAP"})
        EXPECT_EQ(ticket.text(field), row.text(field)) << field;
    EXPECT_TRUE(ticket.view().isBlank(ticket.schema().require("CHEK")));
    EXPECT_EQ(ticket.text("CHEK_CONT"), "");

    // What is shipped and what remains move by the same amount, so CH and JAN still add up to the
    // 60 ordered: 18 and 42 after a load of 6.
    const dbf::Record order = rig.table(CHUL_YEJUNG).read(2);
    EXPECT_EQ(order.number("NUGE"), 3);
    EXPECT_DOUBLE_EQ(order.number("CH"), 12 + c.lube);
    EXPECT_DOUBLE_EQ(order.number("JAN"), 48 - c.lube);
    EXPECT_EQ(order.text("F_TIME"), c.time);

    // The plant's buffer holds the ticket byte for byte; the other plant's is untouched.
    const int buffer = c.plant == 1 ? SONG_PRT : SONG2_PRT;
    // Each buffer already has a record 1 before the issue, so a count of 1 means the record was
    // overwritten and no second one was added.
    ASSERT_EQ(rig.count(buffer), 1u);
    EXPECT_EQ(rig.table(buffer).read(1).bytes(), ticket.bytes());
    EXPECT_EQ(rig.table(otherBuffer).read(1).bytes(), otherBufferBefore);

    EXPECT_TRUE((rig.state.*rig.plant(c.plant).issued)[0]);
    EXPECT_EQ(rig.state.ccno, QStringLiteral("1021"));

    // With the switch off and no marker the printer isn't even started; an empty page list alone
    // would not tell this from a failed print.
    if (!c.layout) {
        EXPECT_EQ(printsStarted, 0);
        EXPECT_TRUE(rig.pdf.printed().empty());
    } else {
        EXPECT_EQ(printsStarted, 1);
    }
    // A failed print must give exactly one error, and that error must contain the layout's name.
    if (c.printFails) {
        EXPECT_TRUE(rig.pdf.printed().empty());
        ASSERT_EQ(rig.errorTexts().size(), 1);
        EXPECT_TRUE(rig.errorTexts().front().contains(QString::fromLatin1(c.layout))) << rig.errorTexts().front().toStdString();
    } else if (c.layout) {
        EXPECT_TRUE(rig.errorTexts().isEmpty()) << rig.errorTexts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(rig.pdf.printed().size(), 1u);
        EXPECT_EQ(rig.pdf.printed().front().layout, QString::fromLatin1(c.layout));
        EXPECT_EQ(rig.pdf.printed().front().kind, c.kind);
        const QString page = pdfText(rig.pdf.printed().front().file, false);
        EXPECT_TRUE(page.contains(QString::fromStdString(customer))) << page.toStdString();
    }

    const QString plantDigit = QString::number(c.plant);
    // The whole list is compared, so a missing, extra or reordered call fails. It is the same for
    // a printed ticket, a failed print and printing switched off.
    EXPECT_EQ(rig.screen.calls, (QStringList{QStringLiteral("totals"), QStringLiteral("trucks 1021"),
                                             QStringLiteral("redraw"), QStringLiteral("focus ") + plantDigit}));
    EXPECT_EQ(rig.terminated, 0);
}

// The two volumes add up to 6, the same total as the default row, so only the split and the three
// mortar fields set this ticket apart.
const Fields mortar{{"LUBE", 2.5}, {"MOLLUBE", 3.5}, {"MOLTAL", std::string("3")},
                    {"M_BCODE", std::string("9-013")}, {"M_BHAP", std::string("몰탈 1:3")}};

// The two clock cases expect 1015, so they depend on the rig's clock standing at 10:15.
// MissingLayout sets PRT 5 and so asks for SONG25, while NoDefaultPrinter keeps SONG10; either
// name must turn up in the error text.
INSTANTIATE_TEST_SUITE_P(
    Rows, TicketIssueCase,
    testing::Values(IssueCase{.name = "Plant1OwnForm", .plant = 1, .row = {}},
                    IssueCase{.name = "Plant1OtherForm", .plant = 1, .row = {}, .prt = 1, .layout = "SONG11"},
                    IssueCase{.name = "Plant2OwnForm", .plant = 2, .row = {}, .layout = "SONG20"},
                    IssueCase{.name = "Plant2OtherForm", .plant = 2, .row = {}, .prt = 1, .layout = "SONG21"},
                    IssueCase{.name = "MortarAdded", .plant = 1, .row = mortar, .lube = 6, .mollube = 3.5},
                    IssueCase{.name = "MortarOnly", .plant = 2, .row = {{"LUBE", 0.0}, {"MOLLUBE", 1.0}}, .lube = 1,
                              .mollube = 1, .layout = "SONG20"},
                    IssueCase{.name = "DashTimeTakesTheClock", .plant = 1, .row = {{"TIME", std::string("-   ")}},
                              .time = "1015"},
                    IssueCase{.name = "EmptyTimeTakesTheClock", .plant = 2, .row = {{"TIME", std::string("")}},
                              .time = "1015", .layout = "SONG20"},
                    IssueCase{.name = "PrintOffNothingPrinted", .plant = 1, .row = {}, .printSwitch = 0, .layout = nullptr},
                    IssueCase{.name = "PrintOffWithMarkerPreview", .plant = 2, .row = {}, .prt = 1, .printSwitch = 0,
                              .previewMarker = true, .layout = "SONG21", .kind = Kind::Preview},
                    IssueCase{.name = "PrintOnWithMarkerPrints", .plant = 1, .row = {}, .previewMarker = true},
                    IssueCase{.name = "NoDefaultPrinter", .plant = 1, .row = {}, .noPrinter = true, .printFails = true},
                    IssueCase{.name = "MissingLayout", .plant = 2, .row = {}, .prt = 5, .layout = "SONG25",
                              .printFails = true}),
    [](const testing::TestParamInfo<IssueCase>& info) { return std::string(info.param.name); });

// Rows for which no ticket is written: what the status line shows, and nothing changes.
struct RefusedCase {
    const char* name;
    int plant;
    Fields row;
    bool alreadyIssued;
    // The complete list of screen calls. An empty list means the row is refused without a word, as
    // for a row whose two volumes are both 0.
    QStringList calls;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedIssue : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedIssue, WritesNothingAndPrintsNothing)
{
    const RefusedCase& c = GetParam();
    IssueRig rig;
    addOrder(rig, 0);
    // Row 2 is used here, so the flag in slot 1 and the row number in the status text must really
    // come from the row asked for.
    loadRow(rig, c.plant, 2, c.row);
    (rig.state.*rig.plant(c.plant).issued)[1] = c.alreadyIssued;
    // Raw bytes are compared, so a rewrite that changes any field of the order is noticed, not
    // just one of its totals.
    const std::string scheduleBefore = rig.table(CHUL_YEJUNG).read(2).bytes();
    const int buffer = c.plant == 1 ? SONG_PRT : SONG2_PRT;
    const std::string bufferBefore = rig.table(buffer).read(1).bytes();

    rig.issue(c.plant, 2);

    EXPECT_EQ(rig.count(CHUL_SONG), 0u);
    EXPECT_EQ(rig.table(CHUL_YEJUNG).read(2).bytes(), scheduleBefore);
    EXPECT_EQ(rig.table(buffer).read(1).bytes(), bufferBefore);
    EXPECT_TRUE(rig.pdf.printed().empty());
    // A row refused for its volume or its missing order must not end up flagged, or a later start
    // would be refused as already issued. A row that was flagged stays flagged.
    EXPECT_EQ((rig.state.*rig.plant(c.plant).issued)[1], c.alreadyIssued);
    EXPECT_EQ(rig.screen.calls, c.calls);
}

// No order carries the number 9, which makes the OrderGone rows. In the last case -1.5 and 1.5 add
// up to 0, yet it must give the text for a negative volume and not pass silently like NoVolume, so
// the sign of the parts has to be looked at before their sum.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedIssue,
    testing::Values(RefusedCase{"AlreadyIssuedPlant1", 1, {}, true,
                                {QStringLiteral("status 1 호기 이미 발행되었습니다."), QStringLiteral("hold 2000")}},
                    RefusedCase{"AlreadyIssuedPlant2", 2, {}, true,
                                {QStringLiteral("status 2 호기 이미 발행되었습니다."), QStringLiteral("hold 2000")}},
                    RefusedCase{"NoVolume", 1, {{"LUBE", 0.0}, {"MOLLUBE", 0.0}}, false, {}},
                    RefusedCase{"OrderGonePlant1", 1, {{"CODE", 9.0}}, false,
                                {QStringLiteral("status 1 호기 송장 발행실패.   확인요.")}},
                    RefusedCase{"OrderGonePlant2", 2, {{"CODE", 9.0}}, false,
                                {QStringLiteral("status 2 호기 송장 발행실패.   확인요.")}},
                    RefusedCase{"NegativeVolumePlant1", 1, {{"LUBE", -6.0}, {"MOLLUBE", 0.0}}, false,
                                {QStringLiteral("status 1 호기 2 번 출하량이 0 보다 작아 송장을 발행하지 않았습니다.")}},
                    // Returned concrete on an order shipped in full: the two parts would sum to 0.
                    RefusedCase{"NegativeBatchWithReturnedConcretePlant2", 2, {{"LUBE", -1.5}, {"MOLLUBE", 1.5}}, false,
                                {QStringLiteral("status 2 호기 2 번 출하량이 0 보다 작아 송장을 발행하지 않았습니다.")}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A second start for the same row, once issued or while the ticket is still printing (a
// preview open on the screen), is refused with the already-issued text.
TEST(TicketIssue, ASecondStartForTheSameRowIsRefusedEvenDuringThePrint)
{
    IssueRig rig;
    addOrder(rig, 0);
    loadRow(rig, 1, 1);
    // Switch off and marker present: the ticket goes to the preview, the case in which a print can
    // stay open for long.
    rig.state.송장인쇄 = 0;
    std::ofstream(rig.day.dir.path() / TicketIssuer::previewMarker) << "";
    rig.printer.beforePrint = [&] {
        rig.printer.beforePrint = nullptr;
        rig.issue(1, 1);
    };
    // This call writes the ticket and, while its print starts, runs into the nested start. The
    // call after it comes when the print is over.
    rig.issue(1, 1);
    rig.issue(1, 1);

    EXPECT_EQ(rig.count(CHUL_SONG), 1u);
    // NUGE goes from 2 to 3 once; a second booking would make it 4.
    EXPECT_EQ(rig.table(CHUL_YEJUNG).read(2).number("NUGE"), 3);
    ASSERT_EQ(rig.pdf.printed().size(), 1u);
    const QString refused = QStringLiteral("status 1 호기 이미 발행되었습니다.");
    // One refusal comes from inside the print and one from the second call.
    EXPECT_EQ(rig.screen.calls.count(refused), 2);
    EXPECT_EQ(rig.screen.calls.count(QStringLiteral("hold 2000")), 2);
}

// Both plants number their tickets in one sequence: the last record's number plus 1, records
// carrying the deletion mark passed over.
TEST(TicketIssue, BothPlantsNumberInOneSequence)
{
    IssueRig rig;
    addOrder(rig, 0);
    rig.state.송장인쇄 = 0;
    // All four rows carry order 2 with 6 m3 each, so the order's totals show whether each of the
    // four issues was booked.
    for (int row = 1; row <= 2; ++row) {
        loadRow(rig, 1, row);
        loadRow(rig, 2, row);
    }
    rig.issue(1, 1);
    rig.issue(2, 1);
    // A marked record with number 40 becomes the last one in the file. The next ticket must get 3,
    // from the last unmarked record, and not 41.
    const auto marked = rig.day.append(CHUL_SONG, {{"CONO", 40.0}, {"CODE", 2.0}});
    rig.day.workspace.area(CHUL_SONG).setDeleted(marked, true);
    rig.issue(2, 2);
    rig.issue(1, 2);

    std::vector<double> numbers;
    // The callback returns true to go on to the next record. Marked records are left out here, so
    // the 40 doesn't enter the list.
    rig.table(CHUL_SONG).scan([&](const dbf::RecordView& r) {
        if (!r.deleted())
            numbers.push_back(r.number("CONO"));
        return true;
    });
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3, 4}));
    const dbf::Record order = rig.table(CHUL_YEJUNG).read(2);
    // Four loads on top of the two before make 6, and 12 plus four times 6 makes 36.
    EXPECT_EQ(order.number("NUGE"), 6);
    EXPECT_DOUBLE_EQ(order.number("CH"), 36);
    // The marked ticket takes up record 3, so the fourth ticket issued is record 5.
    EXPECT_EQ(rig.table(CHUL_SONG).read(5).number("NUGE1"), 6);
}

// The order is the first one with the row's number among the orders not marked deleted, also
// while the schedule shows deleted orders for restoring.
TEST(TicketIssue, ADeletedOrderWithTheSameNumberIsPassedOver)
{
    // Each round builds its own rig, because an issue changes the files the next round would start
    // from.
    for (const bool restoring : {false, true}) {
        SCOPED_TRACE(restoring ? "deleted orders shown" : "deleted orders hidden");
        IssueRig rig;
        // Appended before the live order and with the same CODE, so a search that ignored the
        // deletion mark would meet this one first. The live order then becomes record 3.
        const auto gone = rig.day.append(CHUL_YEJUNG, {{"CODE", 2.0}, {"SAHO", std::string("삭제된 주문")}, {"YE", 6.0}});
        rig.day.workspace.area(CHUL_YEJUNG).setDeleted(gone, true);
        rig.day.workspace.setShowDeleted(restoring);
        addOrder(rig, 0);
        loadRow(rig, 1, 1);
        rig.state.송장인쇄 = 0;
        rig.issue(1, 1);

        EXPECT_EQ(rig.table(CHUL_SONG).read(1).text("SAHO"), customer);
        // The deleted order was added without NUGE, so it must still read 0; the booking belongs
        // on record 3.
        EXPECT_EQ(rig.table(CHUL_YEJUNG).read(gone).number("NUGE"), 0);
        EXPECT_EQ(rig.table(CHUL_YEJUNG).read(3).number("NUGE"), 3);
    }
}

} // namespace

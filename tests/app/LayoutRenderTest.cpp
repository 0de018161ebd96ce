/*
 * Checks printing from value formatting up to finished PDFs. The first tests work in memory:
 * formatValue turns one value into text, and LayoutRenderer places bands on pages and resolves
 * item texts, throwing ProgramError for a field or setting the data lacks. The later ones fill
 * buffer tables in a temporary work folder, load a layout from its print directory, and print
 * through writePdf, QtLayoutPrinter, PdfLayoutPrinter or the mixyard program run as a child
 * process. Their results are mostly judged by the text read back from the PDF. Anything that draws
 * needs testApplication() called first, which the TicketPdf fixture does in SetUp and the other
 * drawing tests do themselves.
 */
#include "PdfText.h"
#include "PrintTestSupport.h"
#include "QtPrinting.h"
#include "TestApplication.h"
#include "print/LayoutFormat.h"
#include "print/LayoutPrinter.h"
#include "print/LayoutRenderer.h"
#include "print/PdfLayoutPrinter.h"
#include "print/PlantIdentity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

#include <fstream>

using namespace mixyard::print;

namespace {

// Builds an item with a fixed 40 by 5 box, so a test states just what matters to it: kind, source
// and position. Tests that need another size or an id set those fields on the returned copy.
Item textItem(ItemKind kind, const QString& source, double x = 0, double y = 0)
{
    Item i;
    i.kind = kind;
    i.source = source;
    i.x = x;
    i.y = y;
    i.width = 40;
    i.height = 5;
    return i;
}

// A row of the customer report: order, customer, site, mix and the shipped volume.
FieldValues row(const QString& customer, double volume)
{
    // Codes are stored as text and amounts as doubles, because the formatter treats them
    // differently: text such as 0001 keeps its leading zeros, while a number goes through the
    // decimals and grouping of the item's format. Tests that look a field up or misspell it rely
    // on these exact keys.
    return {{QStringLiteral("CODE"), 7.0},
            {QStringLiteral("SCODE"), QStringLiteral("100001")},
            {QStringLiteral("SAHO"), customer},
            {QStringLiteral("HCODE"), QStringLiteral("0001")},
            {QStringLiteral("HYUN"), QStringLiteral("송도 아파트 신축현장")},
            {QStringLiteral("BCODE"), QStringLiteral("1-240")},
            {QStringLiteral("BHAP"), QStringLiteral("25-240-150")},
            {QStringLiteral("출하량"), volume}};
}

} // namespace

// One value, the format applied to it and the text expected. The text is a UTF-8 literal and is
// converted when compared.
struct FormatCase {
    QVariant value;
    Format format;
    const char* expected;
};

// Carries no state of its own; it exists so that the table of cases below can be bound to one test
// body.
class FormatValue : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatValue, WritesTheValueAsTheItemAsks)
{
    EXPECT_EQ(formatValue(GetParam().value, GetParam().format), QString::fromUtf8(GetParam().expected));
}

// The Format members are given by position: decimals, thousands grouping, blank for zero, date
// pattern, 1-based piece of a dashed name, and the plant switch. So {2, true, false, {}, {},
// false} turns 1234567.891 into 1,234,567.89. Two edges are pinned on purpose: -0.001 at two
// decimals keeps its sign as -0.00, and an invalid QVariant gives an empty text even when decimals
// are asked for. Piece 3 of a name with blanks around it is 150, so the outer blanks do not reach
// the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatValue,
    testing::Values(
        FormatCase{6.0, {}, "6"}, FormatCase{2.5, {}, "2.5"}, FormatCase{6.0, {2, false, false, {}, {}, false}, "6.00"},
        FormatCase{1234567.891, {2, true, false, {}, {}, false}, "1,234,567.89"},
        FormatCase{-1234.5, {1, true, false, {}, {}, false}, "-1,234.5"}, FormatCase{999.0, {0, true, false, {}, {}, false}, "999"},
        FormatCase{-123456.0, {0, true, false, {}, {}, false}, "-123,456"}, FormatCase{0.0, {2, false, true, {}, {}, false}, ""},
        FormatCase{-0.001, {2, false, false, {}, {}, false}, "-0.00"}, FormatCase{3, {}, "3"},
        FormatCase{QVariant(), {2, false, false, {}, {}, false}, ""},
        // Text is drawn as it is, even when it looks like a number or a pattern.
        FormatCase{QStringLiteral("0930"), {2, true, false, {}, {}, false}, "0930"},
        FormatCase{QStringLiteral("=1+1 %1"), {}, "=1+1 %1"}, FormatCase{QDate(2024, 6, 11), {}, "2024/06/11"},
        FormatCase{QDate(2024, 6, 11), {std::nullopt, false, false, QStringLiteral("yyyy.MM.dd"), {}, false}, "2024.06.11"},
        // A mix name's pieces: max aggregate size, nominal strength, slump; a missing piece is blank.
        FormatCase{QStringLiteral("25-240-150"), {std::nullopt, false, false, {}, 1, false}, "25"},
        FormatCase{QStringLiteral(" 25-240-150 "), {std::nullopt, false, false, {}, 3, false}, "150"},
        FormatCase{QStringLiteral("25-240"), {std::nullopt, false, false, {}, 3, false}, ""},
        // A confirmation digit is printed as its plant: odd digits plant 1, even or blank plant 2.
        FormatCase{QStringLiteral("3"), {std::nullopt, false, false, {}, {}, true}, "1"},
        FormatCase{QStringLiteral("8"), {std::nullopt, false, false, {}, {}, true}, "2"},
        FormatCase{QStringLiteral(" "), {std::nullopt, false, false, {}, {}, true}, "2"}));

// Expected split of a number of records over pages. The length of rowsPerPage is also the expected
// page count, so a page that holds just the summary must be listed with a 0.
struct PaginationCase {
    int records;
    std::vector<int> rowsPerPage;
    // Zero-based index of the page that must carry the summary band.
    int summaryPage;
};

class Pagination : public testing::TestWithParam<PaginationCase> {};

// A5 portrait with 10 mm margins leaves 190 mm: a 30 mm header and 16 detail rows of 10 mm.
TEST_P(Pagination, FillsEveryPageAndPutsTheSummaryAfterTheLastRecord)
{
    const PaginationCase& c = GetParam();
    // Only the paper size is set; the margins stay at the layout's defaults. The 190 used below is
    // the A5 height of 210 less 10 at the top and 10 at the bottom, so a change of the default
    // margins shifts every expected position.
    Layout layout;
    layout.page.size = QStringLiteral("A5");
    layout.header = {30, {textItem(ItemKind::Field, QStringLiteral("SAHO"))}};
    layout.detail = {10, {textItem(ItemKind::Field, QStringLiteral("SAHO"))}};
    // The summary is as tall as two detail rows, which is what makes 14 records the largest count
    // that still fits one page. Its value lube_total is not put into the data, so this also
    // expects that a missing value, unlike a missing field or setting, does not stop the renderer
    // from being built.
    layout.summary = {20, {textItem(ItemKind::Value, QStringLiteral("lube_total"))}};
    PrintData data;
    for (int i = 0; i < c.records; ++i)
        data.records.push_back(row(QStringLiteral("거래처 %1").arg(i), i));

    const LayoutRenderer renderer(layout, QStringLiteral("test"), data);

    // Fatal on purpose: the loop indexes rowsPerPage by page, and a different page count would
    // read past its end.
    ASSERT_EQ(renderer.pageCount(), static_cast<int>(c.rowsPerPage.size()));
    // Runs on across the pages, so a record that is skipped, repeated or out of order shows up as
    // a mismatch at the first wrong row.
    int next = 0;
    for (int p = 0; p < renderer.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const auto& bands = renderer.bandsOn(p);
        // Has to stop the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(bands.empty());
        EXPECT_EQ(bands.front().kind, BandKind::Header);
        EXPECT_DOUBLE_EQ(bands.front().top, 0);
        // Counted per page, and also used to work out which record the header should read. With 17
        // records, page 1 ends with next at 17 and one row, so the header expects record 16. A
        // page without rows expects the last record, and no records at all expects -1.
        int rows = 0;
        // Starts again at the header's height on each page, because the header is repeated there
        // and the first row sits directly below it.
        double top = 30;
        for (const PlacedBand& b : bands) {
            if (b.kind == BandKind::Detail) {
                // The increment inside the macro is sound because gtest evaluates the argument
                // once.
                EXPECT_EQ(b.record, next++);
                EXPECT_DOUBLE_EQ(b.top, top);
                top += 10;
                ++rows;
            }
            if (b.kind == BandKind::Summary) {
                EXPECT_EQ(p, c.summaryPage);
                // The summary reads the last record; with no records this works out as -1, the
                // index used for no record.
                EXPECT_EQ(b.record, c.records - 1);
                // 20 is the summary's height. The band may end exactly at 190, as it does with 14
                // records: 30 + 140 + 20.
                EXPECT_LE(b.top + 20, 190);
            }
        }
        EXPECT_EQ(rows, c.rowsPerPage[static_cast<std::size_t>(p)]);
        // The page number needs no record, hence the -1; its text depends on the page index and
        // the total. The second page of two reads 2 / 2.
        EXPECT_EQ(renderer.itemText(textItem(ItemKind::Value, QStringLiteral("page_no")), -1, p),
                  QStringLiteral("%1 / %2").arg(p + 1).arg(renderer.pageCount()));
        // The header reads the first record of its page.
        EXPECT_EQ(bands.front().record, c.records == 0 ? -1 : (rows > 0 ? next - rows : c.records - 1));
    }
    // Without this total, records dropped after the last page's rows would go unnoticed by the
    // checks inside the loop.
    EXPECT_EQ(next, c.records);
}

// The counts sit around the two limits. With 14 records the rows and the summary fill the page
// exactly; with 15 they would end at 200, so the summary moves on alone. With 17 the last row
// takes the summary with it to page 1, and 40 splits into 16, 16 and 8.
INSTANTIATE_TEST_SUITE_P(Cases, Pagination,
                         testing::Values(PaginationCase{0, {0}, 0}, PaginationCase{1, {1}, 0},
                                         PaginationCase{14, {14}, 0},
                                         // 16 rows fill the page; the summary goes to a page of its own.
                                         PaginationCase{15, {15, 0}, 1}, PaginationCase{16, {16, 0}, 1},
                                         PaginationCase{17, {16, 1}, 1}, PaginationCase{40, {16, 16, 8}, 2}));

// A misspelt source must stop the print with a message that leads to the item, rather than leave a
// blank spot on paper.
TEST(LayoutRenderer, AFieldOrSettingTheDataLacksIsAnErrorNamingLayoutItemAndField)
{
    Layout layout;
    layout.header.height = 20;
    layout.header.items.push_back(textItem(ItemKind::Field, QStringLiteral("SAHO")));
    // The name ends in the digit zero, while the record's key ends in the letter O. It is the
    // second header item, which is the position the message has to give.
    Item typo = textItem(ItemKind::Field, QStringLiteral("SAH0"), 0, 10);
    typo.id = QStringLiteral("customer");
    layout.header.items.push_back(typo);
    PrintData data;
    data.records.push_back(row(QStringLiteral("대한건설"), 6));
    try {
        // The constructor itself has to throw, before anything is drawn. FAIL also leaves the
        // test, so the settings part below does not run after a wrongly accepted field.
        LayoutRenderer(layout, QStringLiteral("SONG10"), data);
        FAIL() << "an unknown field was accepted";
    } catch (const mixyard::ProgramError& e) {
        const QString m = QString::fromUtf8(e.what());
        // The four parts are the layout name, the band with the 1-based position of the item, the
        // item's id and the unknown field.
        for (const char* part : {"SONG10", "머리글 밴드 2번째 항목", "\"customer\"", "\"SAH0\""})
            EXPECT_TRUE(m.contains(QString::fromUtf8(part))) << part << " not in " << e.what();
    }

    // Takes the bad field out again, so that the setting added next is the one remaining cause for
    // an exception.
    layout.header.items.pop_back();
    layout.header.items.push_back(textItem(ItemKind::Setting, QStringLiteral("출하지"), 0, 10));
    // Differs from the requested setting in its last syllable. The map is not empty, so the check
    // must compare names and not just notice that there are no settings.
    data.settings = {{QStringLiteral("출하자"), QStringLiteral("홍길동")}};
    EXPECT_THROW(LayoutRenderer(layout, QStringLiteral("SONG10"), data), mixyard::ProgramError);
}

// Layouts may write a name in another case than the data. The test covers both places names are
// looked up, the record's fields and the settings, and reads the texts through itemText with
// record 0.
TEST(LayoutRenderer, FieldNamesAreFoundWhateverTheirCase)
{
    Layout layout;
    layout.header = {
        20, {textItem(ItemKind::Field, QStringLiteral("saho")), textItem(ItemKind::Setting, QStringLiteral("air1"))}};
    PrintData data;
    data.records.push_back(row(QStringLiteral("대한건설"), 6));
    data.settings = {{QStringLiteral("AIR1"), 4.5}};
    const LayoutRenderer renderer(layout, QStringLiteral("t"), data);
    EXPECT_EQ(renderer.itemText(layout.header.items[0], 0), QStringLiteral("대한건설"));
    EXPECT_EQ(renderer.itemText(layout.header.items[1], 0), QStringLiteral("4.5"));
}

// Gives each test its own work folder and output directory, since gtest builds a new fixture
// object per test. A test may therefore delete or add layouts in the print directory without
// disturbing the next one.
class TicketPdf : public testing::Test {
protected:
    // Runs after the two members are constructed and before the test body. Text and pages are
    // drawn with Qt's fonts, which need an application object to exist.
    void SetUp() override { testApplication(); }
    PrintFolder folder;
    TempDir out;
};

TEST_F(TicketPdf, TheInstalledTicketPrintsTheBufferAndTheShipperInKorean)
{
    // Sets just the members the test looks for; the site, driver and other texts expected below
    // come from the defaults of the buffer row.
    folder.fillBuffer(tables::catalog::SONG_PRT, {.customer = "한빛종합건설", .number = 1234, .volume = 5.5});
    // The shipper's name is set apart from the buffer row, so finding it in the PDF shows that
    // ticketData brings both sources together.
    folder.setShipper("홍길동");
    const LayoutStore store(folder.printDir());
    for (const char* layout : {"SONG10", "SONG11"}) {
        SCOPED_TRACE(layout);
        const auto pdf = out / (std::string(layout) + ".pdf");
        writePdf(store.load(QString::fromLatin1(layout)), QString::fromLatin1(layout),
                 folder.ticketData(tables::catalog::SONG_PRT), pdf);
        const QString text = pdfText(pdf);
        // The numbers are given as they must be printed, not as stored: the volume 5.5 has to
        // appear as 5.50 and the date with dots.
        for (const char* part : {"한빛종합건설", "송도 아파트 신축현장", "1234", "5.50", "18.00", "김철수", "1021",
                                 "0930", "2024.06.11", "25-240-150", "홍길동"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " missing from:\n" << text.toStdString();
    }
}

// An archive of tickets is searched by what was printed: the blanks read back as blanks.
TEST_F(TicketPdf, TheTextLayerGivesTheBlanksAsPrinted)
{
    // Both texts contain blanks, so either one is found only if the blank between its words is
    // extracted as a real one.
    folder.fillBuffer(tables::catalog::SONG_PRT, {.customer = "시청 건설과", .site = "송도 아파트 신축현장"});
    const LayoutStore store(folder.printDir());
    const auto pdf = out / "SONG10.pdf";
    writePdf(store.load(QStringLiteral("SONG10")), QStringLiteral("SONG10"), folder.ticketData(tables::catalog::SONG_PRT),
             pdf);
    const QString text = pdfText(pdf, false);
    EXPECT_TRUE(text.contains(QStringLiteral("시청 건설과"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("송도 아파트 신축현장"))) << text.toStdString();
    // A blank stored in the text layer as the control character U+0001 could look right on the
    // page and still break a search.
    EXPECT_FALSE(text.contains(QChar(0x0001))) << text.toStdString();
}

// The company's own ticket says who delivers, reads the mix designation out of the mix name,
// prints the mortar line only for a load with mortar and the plant of the confirmation digit.
TEST_F(TicketPdf, TheOwnTicketCarriesThePlantTheMixDesignationAndMortarOnlyWithMortar)
{
    // Written to the work folder itself, not its print directory, and before the first print, so
    // that each ticket printed in the loop can carry the four texts.
    PlantIdentityFile(folder.dir.path())
        .write({QStringLiteral("한빛레미콘(주) 제1공장"), QStringLiteral("경기도 화성시 장안면 석포리 123"),
                QStringLiteral("031-356-1234"), QStringLiteral("124-81-12345")});
    // The two rows differ in both plant and mortar: an odd digit without mortar, then an even
    // digit with it. A ticket that ignored the buffer would fail at least one of them.
    const struct {
        const char* digit;
        double mortar;
        const char* plant;
    } cases[] = {{"3", 0, "1"}, {"4", 1.5, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digit);
        folder.fillBuffer(tables::catalog::SONG_PRT, {.digit = c.digit, .mortar = c.mortar});
        const auto pdf = out / (std::string("SONG10-") + c.digit + ".pdf");
        // Goes through QtLayoutPrinter, which loads the layout by name, with the PDF file as the
        // chosen output. This is the same entry that paper and preview output use.
        QtLayoutPrinter(LayoutStore(folder.printDir()))
            .print(QStringLiteral("SONG10"), folder.ticketData(tables::catalog::SONG_PRT), Output::pdfFile(pdf));
        const QString text = pdfText(pdf);
        for (const char* part : {"한빛레미콘(주) 제1공장", "경기도 화성시 장안면 석포리 123", "031-356-1234",
                                 "124-81-12345", "대한건설(주)", "송도 아파트 신축현장", "김철수", "0930"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " missing from:\n" << text.toStdString();
        // Matches a UTF-8 pattern anywhere in the text. Labels on the ticket are spaced out and
        // extraction may widen the gaps, so the patterns below join the words with \s instead of
        // comparing fixed strings.
        const auto has = [&](const char* pattern) {
            return QRegularExpression(QString::fromUtf8(pattern)).match(text).hasMatch();
        };
        // The dot does not match a line break by default, so both signature labels and their seal
        // marks have to stand on one line, the shipper's first.
        EXPECT_TRUE(has("출\\s*하\\s*자.*\\(인\\).*인\\s*수\\s*자.*\\(인\\)")) << text.toStdString();
        // Each pattern ties a label to its value. For the mix name 25-240-150 the pieces are
        // aggregate size 25, strength 240 and slump 150, so swapped pieces would fail although all
        // three numbers are present.
        EXPECT_TRUE(has("굵은골재 최대치수\\s+25\\s+mm")) << text.toStdString();
        EXPECT_TRUE(has("호칭강도\\s+240")) << text.toStdString();
        EXPECT_TRUE(has("슬럼프\\s+150\\s+mm")) << text.toStdString();
        // The closing \s keeps plant 1 from being matched by a longer number that starts with 1.
        EXPECT_TRUE(has((std::string("호\\s+기\\s+") + c.plant + "\\s").c_str())) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("호기"))) << text.toStdString();
        // Comparing the two booleans checks both directions: the line has to be there with 1.5 of
        // mortar and has to be absent with 0.
        EXPECT_EQ(has("몰\\s+탈"), c.mortar > 0) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("보수용 몰탈")), c.mortar > 0) << text.toStdString();
    }
}

// A number of approval boxes with the titles expected for it, in reading order.
struct ApprovalCase {
    int count;
    std::vector<const char*> titlesLeftToRight;
};

class ApprovalRow : public testing::TestWithParam<ApprovalCase> {};

// The report screen keeps title i of n boxes under 결재 + n + (n - i + 1).
TEST_P(ApprovalRow, DrawsTheTitlesOfItsCountFromTheFirstToTheLast)
{
    // This fixture has no SetUp that creates the application, so the test does it before any
    // drawing.
    testApplication();
    PrintFolder folder;
    TempDir out;
    PrintData data;
    data.records = {row(QStringLiteral("대한건설(주)"), 12), row(QStringLiteral("서해산업개발"), 6.5)};
    // Titles for three boxes and for two are supplied together, so the count has to select the
    // set. For n = 3 the first box reads 결재33 and the last 결재31; for n = 2 they are 결재22 and 결재21.
    data.values = {{QStringLiteral("결재칸수"), GetParam().count},
                   {QStringLiteral("결재33"), QStringLiteral("담당")},
                   {QStringLiteral("결재32"), QStringLiteral("대리")},
                   {QStringLiteral("결재31"), QStringLiteral("실장")},
                   {QStringLiteral("결재22"), QStringLiteral("과장")},
                   {QStringLiteral("결재21"), QStringLiteral("사장")},
                   {QStringLiteral("lube_total"), 1234.5},
                   {QStringLiteral("start_date"), QStringLiteral("2024/06/11")}};
    const auto pdf = out / "ger.pdf";
    writePdf(LayoutStore(folder.printDir()).load(QStringLiteral("ger_SONG")), QStringLiteral("ger_SONG"), data, pdf);
    const QString text = pdfText(pdf);

    // Starts below any valid position, so a first title at index 0 passes. A title that is missing
    // gives -1, which is not greater than any value held here and fails the same check.
    qsizetype at = -1;
    for (const char* title : GetParam().titlesLeftToRight) {
        const qsizetype next = text.indexOf(QString::fromUtf8(title));
        EXPECT_GT(next, at) << title << " out of order in:\n" << text.toStdString();
        at = next;
    }
    // Titles of the count not chosen must stay off the page; with a count of 0 that applies to all
    // five.
    for (const char* other : {"담당", "대리", "실장", "과장", "사장"}) {
        const auto& shown = GetParam().titlesLeftToRight;
        // Compares as std::string, because comparing the const char* values would compare
        // addresses.
        if (std::find_if(shown.begin(), shown.end(), [&](const char* s) { return std::string(s) == other; }) ==
            shown.end()) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(other))) << other;
        }
    }
    // The body of the report is expected unchanged for each count, including the total 1234.5
    // printed as 1,234.50.
    for (const char* part :
         {"대한건설(주)", "12.00", "서해산업개발", "6.50", "1,234.50", "2024/06/11", "거래처별 출하일보"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " missing from:\n" << text.toStdString();
}

// The row with count 0 makes the order loop run zero times, so there the work is done by the check
// for unwanted titles.
INSTANTIATE_TEST_SUITE_P(Cases, ApprovalRow,
                         testing::Values(ApprovalCase{3, {"담당", "대리", "실장"}}, ApprovalCase{2, {"과장", "사장"}},
                                         ApprovalCase{0, {}}));

// A Korean text is drawn by the layout's face alone; a character that face lacks still comes
// from a fallback face, in a field as in an approval title, and reads back from the PDF.
TEST(LayoutRenderer, ACharacterTheFaceLacksIsDrawnByAFallbackFace)
{
    testApplication();
    TempDir out;
    const QString korean = QStringLiteral("대한건설 12.50");
    const QString mixed = QStringLiteral("Ā한빛 산업");
    Layout layout;
    // The item has no source of its own: its titles come from the count and title entries in
    // data.values.
    Item approval = textItem(ItemKind::Approval, {}, 0, 20);
    approval.width = 80;
    approval.height = 15;
    // The three items must not overlap: the fields take 0 to 5 and 8 to 13, and the approval box
    // 20 to 35, inside a header of 40.
    layout.header = {40,
                     {textItem(ItemKind::Field, QStringLiteral("SAHO")),
                      textItem(ItemKind::Field, QStringLiteral("HYUN"), 0, 8), approval}};
    PrintData data;
    FieldValues record = row(korean, 6);
    // Replaces the site of the standard row, so the record holds one purely Korean text and one
    // with a letter from outside the face.
    record[QStringLiteral("HYUN")] = mixed;
    data.records.push_back(record);
    data.values = {{QStringLiteral("결재칸수"), 2},
                   {QStringLiteral("결재22"), QStringLiteral("ā담당")},
                   {QStringLiteral("결재21"), QStringLiteral("사장")}};
    const auto pdf = out / "fallback.pdf";
    writePdf(layout, QStringLiteral("t"), data, pdf);
    const QString text = pdfText(pdf, false);
    for (const QString& part : {korean, mixed, QStringLiteral("ā담당"), QStringLiteral("사장")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " missing from:\n" << text.toStdString();
}

namespace {

// Exit code and error output of one run of the program; a code of -1 means that it did not finish.
struct ProcessRun {
    int code;
    QString err;
};

ProcessRun runMixyard(const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // MIXYARD_TEST_BIN must be a string literal defined by the build, since it is joined to the
    // program name at compile time.
    p.start(QStringLiteral(MIXYARD_TEST_BIN "/mixyard"), args);
    // Gives the child an end of file on its input, so it cannot sit waiting for something to be
    // typed.
    p.closeWriteChannel();
    // waitForFinished also returns false when the program could not be started, so -1 covers that
    // as well as the two minutes running out. A child still running is killed when p is destroyed.
    if (!p.waitForFinished(120000))
        return {-1, QStringLiteral("timed out")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Each buffer gets its own customer and number, so a layout that read another family's table would
// print the wrong pair.
TEST_F(TicketPdf, ThePdfCommandRunsEachFamilyOverItsOwnBuffer)
{
    folder.fillBuffer(tables::catalog::SONG_PRT, {.customer = "대한건설(주)", .number = 11});
    folder.fillBuffer(tables::catalog::SONG2_PRT, {.customer = "서해산업개발", .number = 22});
    folder.fillBuffer(tables::catalog::SONG3_PRT, {.customer = "현금 거래처", .number = 33});
    const struct {
        const char* layout;
        const char* customer;
        const char* number;
    } cases[] = {{"SONG10", "대한건설(주)", "11"}, {"SONG21", "서해산업개발", "22"}, {"SONG30", "현금 거래처", "33"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const auto pdf = out / (std::string(c.layout) + ".pdf");
        const ProcessRun run = runMixyard(
            {QStringLiteral("--workdir"), QString::fromStdString(folder.dir.path().string()),
             QStringLiteral("--print-pdf"), QString::fromLatin1(c.layout), QString::fromStdString(pdf.string())});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.customer))) << text.toStdString();
        // Index 5 is the last digit of the layout name. SONG10 and SONG30 end in 0 and must show
        // the mark; SONG21 must not.
        EXPECT_TRUE(text.contains(QStringLiteral("No.")) == (c.layout[5] == '0'));
        // The word boundaries keep 22 from being found inside a longer number such as 1022.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("\\b%1\\b").arg(QString::fromLatin1(c.number))).match(text).hasMatch())
            << text.toStdString();
    }
}

// The command reads the font configuration fontconfig is given: one whose only fonts are a copy
// of NanumMyeongjo prints the ticket in that face.
TEST_F(TicketPdf, ThePdfCommandTakesTheFontsOfTheConfigurationGiven)
{
    folder.fillBuffer(tables::catalog::SONG_PRT, {.customer = "대한건설(주)", .number = 11});
    const auto fonts = out / "fonts";
    std::filesystem::create_directories(fonts);
    // The face has to be installed at this path; copy_file throws otherwise and the test fails
    // here rather than at the font check.
    std::filesystem::copy_file("/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf", fonts / "NanumMyeongjo.ttf");
    const auto conf = out / "fonts.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the child reads it. The cache directory lies in the test's own folder too.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts.string() << "</dir><cachedir>"
                        << (out / "cache").string() << "</cachedir></fontconfig>\n";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changes a copy of the environment that is handed to the child; the fonts of the test process
    // stay as they are.
    env.insert(QStringLiteral("FONTCONFIG_FILE"), QString::fromStdString(conf.string()));
    const auto pdf = out / "SONG10.pdf";
    const ProcessRun run =
        runMixyard({QStringLiteral("--workdir"), QString::fromStdString(folder.dir.path().string()),
                    QStringLiteral("--print-pdf"), QStringLiteral("SONG10"), QString::fromStdString(pdf.string())},
                   env);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QFile file(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The face is looked up in the raw bytes, because extracted text says nothing about the font
    // it was drawn with.
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("/BaseFont /NanumMyeongjo"));
    EXPECT_FALSE(bytes.contains("NanumGothic"));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("대한건설(주)")));
}

TEST_F(TicketPdf, ThePdfCommandReportsAMissingLayoutAndANameThatIsNoTicket)
{
    // Removes the layout from this test's own print folder, so the program meets a valid ticket
    // name without a file.
    std::filesystem::remove(folder.printDir() / "SONG11.json");
    const QString dir = QString::fromStdString(folder.dir.path().string());
    const auto pdf = QString::fromStdString((out / "x.pdf").string());

    const ProcessRun missing =
        runMixyard({QStringLiteral("--workdir"), dir, QStringLiteral("--print-pdf"), QStringLiteral("SONG11"), pdf});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("인쇄 양식 파일이 없습니다"))) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(QStringLiteral("SONG11.json"))) << missing.err.toStdString();

    // The report layout is one that the approval tests load from such a folder, yet the command
    // has to turn it down by name because it is no ticket.
    const ProcessRun report =
        runMixyard({QStringLiteral("--workdir"), dir, QStringLiteral("--print-pdf"), QStringLiteral("ger_SONG"), pdf});
    EXPECT_EQ(report.code, 1);
    EXPECT_TRUE(report.err.contains(QStringLiteral("ger_SONG"))) << report.err.toStdString();

    // Leaves out the output path, which must also end with code 1 rather than print to some
    // default place.
    const ProcessRun noFile =
        runMixyard({QStringLiteral("--workdir"), dir, QStringLiteral("--print-pdf"), QStringLiteral("SONG10")});
    EXPECT_EQ(noFile.code, 1);
    // Checked once for the whole test: neither of the two runs that were given this path may leave
    // a file behind.
    EXPECT_FALSE(std::filesystem::exists(out / "x.pdf"));
}

TEST_F(TicketPdf, WithoutADefaultPrinterThePrintIsAnErrorWithAClearText)
{
    // A scheduler that is not there: libcups then knows no printer at all.
    qputenv("CUPS_SERVER", QByteArray::fromStdString((out / "no-cupsd.sock").string()));
    // Created after CUPS_SERVER is set, so that looking up the default printer goes to the socket
    // that does not exist.
    QtLayoutPrinter printer(LayoutStore(folder.printDir()));
    try {
        printer.print(QStringLiteral("SONG10"), folder.ticketData(tables::catalog::SONG_PRT), Output::printer());
        FAIL() << "printed without a printer";
    } catch (const mixyard::ProgramError& e) {
        // The message has to begin with the reason, that no default printer is set, and name the
        // layout as well.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("기본 프린터가 설정되어 있지 않습니다")))
            << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("SONG10")));
    }
}

namespace {

struct PreviewSeen {
    bool dialog = false;
    // Stays at -1 if the dialog opened without a preview widget, which keeps that apart from a
    // preview of zero pages.
    int pages = -1;
    int ink = 0; // dark pixels of the preview, the page's frame included
};

// Prints the layout as a preview and looks at the preview dialog while it is open.
PreviewSeen preview(LayoutPrinter& printer, const QString& layout, const PrintData& data)
{
    PreviewSeen seen;
    // A preview print does not return until its dialog is closed, so the dialog can be examined
    // just from inside its event loop; this timer is what gets to run there.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        // Early ticks may come before the dialog is up; they do nothing and the next one, 20 ms
        // later, tries again.
        if (!dialog)
            return;
        seen.dialog = true;
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
            seen.pages = view->pageCount();
            const QImage shot = view->grab().toImage();
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    seen.ink += qGray(shot.pixel(x, y)) < 80 ? 1 : 0;
            }
        }
        // Ends the dialog's loop so that print can return. It stands outside the check for the
        // widget, or a dialog without one would hang the test.
        dialog->reject();
    });
    poll.start();
    // Blocks until the timer's handler rejects the dialog. The handler's references to locals stay
    // valid because they all outlive this call.
    printer.print(layout, data, Output::preview());
    return seen;
}

} // namespace

TEST_F(TicketPdf, ThePreviewShowsThePrintPreviewDialogOverTheTicket)
{
    folder.fillBuffer(tables::catalog::SONG_PRT, {});
    const LayoutStore store(folder.printDir());
    Layout empty = store.load(QStringLiteral("SONG10"));
    // Gives a page of the same size without the header's items, to measure the ink that comes from
    // the page frame and the view alone.
    empty.header.items.clear();
    store.save(QStringLiteral("EMPTY"), empty);
    QtLayoutPrinter printer(store);
    const PrintData data = folder.ticketData(tables::catalog::SONG_PRT);

    const PreviewSeen ticket = preview(printer, QStringLiteral("SONG10"), data);
    const PreviewSeen blank = preview(printer, QStringLiteral("EMPTY"), data);

    EXPECT_TRUE(ticket.dialog);
    EXPECT_EQ(ticket.pages, 1);
    // The ticket's lines and texts are on the page shown, not just the paper.
    EXPECT_GT(ticket.ink, 2 * blank.ink);
}

TEST_F(TicketPdf, TheTestPrinterWritesOnePdfPerPrintAndFailsWithoutAPrinterAsTheProgramDoes)
{
    PdfLayoutPrinter printer(LayoutStore(folder.printDir()), out.path());
    for (const char* customer : {"서해산업개발", "한빛종합건설"}) {
        folder.fillBuffer(tables::catalog::SONG2_PRT, {.customer = customer});
        printer.print(QStringLiteral("SONG20"), folder.ticketData(tables::catalog::SONG2_PRT), Output::printer());
    }
    // Read after the loop, so it holds the second customer; the preview print below is expected to
    // show that one.
    const PrintData data = folder.ticketData(tables::catalog::SONG2_PRT);
    printer.print(QStringLiteral("SONG21"), data, Output::preview());
    ASSERT_EQ(printer.printed().size(), 3u);
    EXPECT_EQ(printer.printed()[0].layout, QStringLiteral("SONG20"));
    // The kind asked for is recorded even though the result is a PDF file in each case.
    EXPECT_EQ(printer.printed()[0].kind, Output::Kind::Printer);
    EXPECT_EQ(printer.printed()[2].layout, QStringLiteral("SONG21"));
    EXPECT_EQ(printer.printed()[2].kind, Output::Kind::Preview);
    // Each print keeps its own page.
    EXPECT_TRUE(pdfText(printer.printed()[0].file).contains(QStringLiteral("서해산업개발")));
    EXPECT_TRUE(pdfText(printer.printed()[1].file).contains(QStringLiteral("한빛종합건설")));
    EXPECT_TRUE(pdfText(printer.printed()[2].file).contains(QStringLiteral("한빛종합건설")));

    printer.setNoDefaultPrinter(true);
    // With no default printer, paper output throws ProgramError just as QtLayoutPrinter does,
    // which lets screens be tested for that case without printing.
    EXPECT_THROW(printer.print(QStringLiteral("SONG20"), data, Output::printer()), mixyard::ProgramError);
    EXPECT_THROW(printer.print(QStringLiteral("SONG29"), data, Output::preview()), mixyard::ProgramError);
    // A print that throws must not be recorded, so the count stays at three after both attempts.
    EXPECT_EQ(printer.printed().size(), 3u);
}

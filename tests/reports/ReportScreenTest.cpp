/*
 * Drives the report screen, its approval and plant dialogs, the report command and the chart
 * drawing, and reads back what they leave on screen, in tables and in files. Screen builds the
 * window over a ReportFolder with scripted answers and a printer that writes files, so an answer
 * must be set before the call that asks for it. The command tests start the real program or call
 * its function, then read the PDF with pdftotext or the workbook with openpyxl. Figures expected
 * there come from the fixture or from an OpenReport over the same folder.
 */
#include "ReportFixture.h"

#include "PdfText.h"
#include "app/TestApplication.h"
#include "print/LayoutRenderer.h"
#include "print/LayoutStore.h"
#include "print/PdfLayoutPrinter.h"
#include "print/PlantIdentityDialog.h"
#include "reports/ApprovalDialog.h"
#include "reports/ReportCommand.h"
#include "reports/ReportPrint.h"
#include "reports/ReportScreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using mixyard::MessageService;
using mixyard::ScriptedMessages;
using mixyard::print::Output;
using mixyard::print::PdfLayoutPrinter;
using mixyard::reports::ApprovalDialog;
using mixyard::reports::ReportScreen;

namespace {

// The report screen with what it needs around it. The folder's day files must be written before
// this is built, because the constructor opens the screen over them, and the folder must outlive
// it.
struct Screen {
    explicit Screen(ReportFolder& folder)
        : workspace(folder.dir.path()), clock(QDateTime(fixtureToday, QTime(17, 0))),
          errors(messages, [](int) { FAIL() << "the program would end"; }),
          printer(mixyard::print::LayoutStore(folder.dir.path() / "PRINT"), folder.dir.path() / "printed")
    {
        // The printer is given this folder, which the fixture doesn't make itself.
        std::filesystem::create_directories(folder.dir.path() / "printed");
        const auto day = folder.day(fixtureToday);
        // The state must name the day's two files before the screen opens, as OpenReport does for
        // the report alone.
        state.lcsjfname = QString::fromStdString(day.tickets.string());
        state.lcyjfname = QString::fromStdString(day.schedule.string());
        // Qt needs an application object before the first widget is made, hence before the caller
        // below.
        testApplication();
        caller = std::make_unique<QWidget>();
        screen = ReportScreen::open(caller.get(),
                                    {workspace, state, errors, messages, clock, printer,
                                     mixyard::print::LayoutStore(folder.dir.path() / "PRINT")});
    }
    // Runs before the members are destroyed, so the screen goes while the workspace, state and
    // messages it was opened with still exist.
    ~Screen()
    {
        // The pointer is null if the screen has already been deleted, for instance after a
        // confirmed exit.
        if (screen)
            screen->close();
        // No event loop runs in these tests, so objects marked with deleteLater() would stay until
        // something delivers their deletion. This does it now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // i has two digits: the number of boxes, then the box. title(33) reads [2][2] and title(21)
    // reads [1][0]. Neither digit may be 0, as the index would wrap round to a huge value.
    QString title(int i) const { return state.결재[static_cast<std::size_t>(i / 10 - 1)][static_cast<std::size_t>(i % 10 - 1)]; }

    tables::Workspace workspace;
    mixyard::ProgramState state;
    // Stands at 17:00 on the fixture's day, whatever the real date is.
    mixyard::SettableClock clock;
    // Answers questions with the button set beforehand and records what was shown, so no test
    // waits for a person.
    ScriptedMessages messages;
    // Must stay declared after messages, which it is constructed with: members are built in the
    // order of declaration. Its handler for ending the program fails the test instead.
    mixyard::ErrorHandler errors;
    PdfLayoutPrinter printer;
    std::unique_ptr<QWidget> caller;
    // A QPointer turns null by itself when the widget is deleted, so the tests can ask whether the
    // screen still exists.
    QPointer<ReportScreen> screen;
};

// Reads title i of a layout from the stored table, not from the state, so a test can tell what was
// saved from what was loaded. The search moves the area's current record and leaves it on the
// match.
QString seoTitle(tables::Workspace& ws, const std::string& layout, int i)
{
    tables::WorkArea& seo = ws.area(tables::area::CHUL_SEO);
    for (std::uint32_t recno : seo.visibleRecords()) {
        seo.goTo(recno);
        if (seo.current().text("seo") == layout)
            return QString::fromStdString(seo.current().text("man" + std::to_string(i)));
    }
    // A text no title has, so a missing record can't be mistaken for an empty title.
    return QStringLiteral("<no record>");
}

} // namespace

TEST(ReportScreen, OpensOverADisabledCallerThatTheExitEnablesAgain)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    ASSERT_TRUE(s.screen);
    EXPECT_EQ(s.screen->windowTitle(), QStringLiteral("일보인쇄"));
    EXPECT_FALSE(s.caller->isEnabled());
    // Before a kind is chosen the total already shows a formatted zero.
    EXPECT_EQ(s.screen->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("0.00"));
    // First the exit is refused: the screen must survive and the caller stay disabled. Then it is
    // confirmed on the same screen.
    s.messages.setNextAnswer(MessageService::Button::No);
    s.screen->askExit();
    ASSERT_TRUE(s.screen);
    EXPECT_FALSE(s.caller->isEnabled());
    s.messages.setNextAnswer(MessageService::Button::Yes);
    s.screen->askExit();
    EXPECT_EQ(s.messages.last().text, QStringLiteral(" 일보 확인을 종료하시겠습니까?"));
    // Without this the operator would return to a window that takes no input.
    EXPECT_TRUE(s.caller->isEnabled());
}

TEST(ReportScreen, KindButtonsShowTitleTotalAndUnit)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    struct Case {
        const char* button;
        const char* title;
        // Two decimals for each kind, so even a count of trips reads 4.00; the unit beside it
        // tells them apart.
        const char* total;
        const char* unit;
    } cases[] = {
        {"Command1", "거래처별 출하일보", "17.50", "m3"},
        {"Command5", "차 량 별 출하일보", "4.00", "회"},
        {"Command10", "예정별 출하일보", "70.50", "m3"},
    };
    for (const Case& c : cases) {
        // Clicks the real button, so the link from the button to its kind is tested too, not just
        // showKind().
        QTest::mouseClick(s.screen->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(s.screen->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(s.screen->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(s.screen->findChild<QLabel*>(QStringLiteral("Label5"))->text(), QString::fromUtf8(c.unit));
        EXPECT_EQ(s.screen->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("2024/06/10부터"));
    }
    // isHidden() asks about the label itself. isVisible() would also be false when just its window
    // is not shown.
    EXPECT_TRUE(s.screen->findChild<QLabel*>(QStringLiteral("Label6"))->isHidden());
}

TEST(ReportScreen, NumbersInTheListAreRightAligned)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    QTest::mouseClick(s.screen->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    const QAbstractItemModel* model = s.screen->findChild<QTableView*>(QStringLiteral("Grid1"))->model();
    ASSERT_TRUE(model);
    // Checked first, since the columns below are addressed by position.
    ASSERT_EQ(model->columnCount(), 8);
    // The role's value may join a vertical flag to the horizontal one, and AlignRight with
    // AlignVCenter is not equal to AlignRight. The mask leaves the horizontal part.
    const auto alignment = [&](int column) {
        return Qt::Alignment(model->data(model->index(0, column), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignRight); // 예정
    EXPECT_EQ(alignment(7), Qt::AlignRight); // 출하량
    EXPECT_NE(alignment(2), Qt::AlignRight); // 거 래 처 명
}

// The plant's identity is edited on the report screen and kept in its own file.
TEST(ReportScreen, ThePlantIdentityIsEditedIntoItsFile)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    QTest::mouseClick(s.screen->findChild<QPushButton*>(QStringLiteral("plantIdentityButton")), Qt::LeftButton);
    auto* dialog = s.screen->findChild<mixyard::print::PlantIdentityDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("공장 정보"));
    const char* typed[] = {"한빛레미콘(주)", "경기도 화성시", "031-356-1234", "124-81-12345"};
    for (int i = 0; i < 4; ++i) {
        // Boxes are found by field name, and typed[] has to follow the order of identityNames(),
        // as must the members of PlantIdentity compared below.
        QLineEdit* box = dialog->box(mixyard::print::identityNames().at(i));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text().isEmpty());
        box->insert(QString::fromUtf8(typed[i])); // keyClicks types ASCII only
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    // Read through a new PlantIdentityFile, so the values come from the file and not from the
    // dialog.
    const auto stored = mixyard::print::PlantIdentityFile(folder.dir.path()).read();
    EXPECT_EQ(stored, (mixyard::print::PlantIdentity{QString::fromUtf8(typed[0]), QString::fromUtf8(typed[1]),
                                                     QString::fromUtf8(typed[2]), QString::fromUtf8(typed[3])}));
    // Delivers the pending deletion of the closed dialog. Otherwise findChild() could return the
    // old one below, with its typed text still in it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Opened again, it shows what is stored.
    QTest::mouseClick(s.screen->findChild<QPushButton*>(QStringLiteral("plantIdentityButton")), Qt::LeftButton);
    dialog = s.screen->findChild<mixyard::print::PlantIdentityDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->box(QStringLiteral("telephone"))->text(), QString::fromUtf8(typed[2]));
    // Neither saving nor opening again may put up a message.
    EXPECT_TRUE(s.messages.shown().empty());
}

TEST(ReportScreen, PrintBeforeAnyKindPrintsNothing)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    QTest::mouseClick(s.screen->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    // With no kind shown there are no rows to print, and the click must end without output.
    EXPECT_TRUE(s.printer.printed().empty());
}

TEST(ReportScreen, PrintGoesToThePrinterOrThePreviewAsSet)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    s.screen->showKind(4);
    // The answer is taken by the askPreview() that follows. The setting holds until it is asked
    // again, so each print() goes where the latest answer sent it.
    s.messages.setNextAnswer(MessageService::Button::Yes); // preview
    s.screen->askPreview();
    EXPECT_EQ(s.messages.last().title, QStringLiteral("미리보기 설정"));
    EXPECT_EQ(s.state.송장인쇄, 0);
    s.screen->print();
    s.messages.setNextAnswer(MessageService::Button::No); // printer
    s.screen->askPreview();
    s.screen->print();
    // Asserted before the two entries are read. They stand in the order printed, the preview
    // first.
    ASSERT_EQ(s.printer.printed().size(), 2u);
    EXPECT_EQ(s.printer.printed()[0].kind, Output::Kind::Preview);
    EXPECT_EQ(s.printer.printed()[1].kind, Output::Kind::Printer);
    EXPECT_EQ(s.printer.printed()[1].layout, QStringLiteral("TYPE_SONG"));
    // The layout just printed stays in the state; the approval dialog takes its layout from the
    // last print.
    EXPECT_EQ(s.state.finame, QStringLiteral("TYPE_SONG"));
}

TEST(ApprovalBoxes, FirstPrintOfTheVehicleReportMakesThreeDefaultBoxes)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    s.screen->showKind(5);
    s.screen->print();
    EXPECT_EQ(s.state.finame, QStringLiteral("CAR_SONG"));
    EXPECT_EQ(s.state.결재칸수, 3);
    // The titles are stored from the highest box down: title i of n goes to box n + 1 - i, so the
    // first of three is at 33 and the third at 31.
    EXPECT_EQ(s.title(33), QStringLiteral("담  당"));
    EXPECT_EQ(s.title(32), QStringLiteral("대  리"));
    EXPECT_EQ(s.title(31), QStringLiteral("실  장"));
    // The defaults are written to the layout's record as well, so they are there to be loaded by a
    // later print.
    EXPECT_EQ(seoTitle(s.workspace, "CAR_SONG", 1), QStringLiteral("담  당"));
}

TEST(ApprovalBoxes, DialogCountTwoThenDoneMovesTheTitlesToTheTwoBoxVariables)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    s.screen->showKind(5);
    // Printing first makes the vehicle layout the one the dialog edits and gives it its three
    // titles.
    s.screen->print();
    ApprovalDialog* dialog = s.screen->openApproval();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("결재 - 차 량 별 출하일보 (CAR_SONG)"));
    dialog->countBox()->setText(QStringLiteral("2"));
    // This button accepts the count. The titles are then laid out again for two boxes: the first
    // moves to 22 and the second to 21, while the third has no place among them.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    EXPECT_EQ(s.state.결재칸수, 2);
    EXPECT_EQ(s.title(22), QStringLiteral("담  당"));
    EXPECT_EQ(s.title(21), QStringLiteral("대  리"));
    EXPECT_EQ(s.title(33), QStringLiteral("담  당")); // the three-box variables keep their values
    EXPECT_EQ(s.title(31), QStringLiteral("실  장"));
}

TEST(ApprovalBoxes, CancelKeepsWhatWasTypedForTheNextPrint)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    ApprovalDialog* dialog = s.screen->openApproval(); // before any kind: the customer report's record
    // As the operator types it (test keys carry no Korean).
    dialog->titleBox(1)->setText(QStringLiteral("과  장"));
    // QLineEdit::setText() sends textChanged but not textEdited, which Qt keeps for typing by the
    // user. The signal is sent by hand so the dialog sees an edit.
    emit dialog->titleBox(1)->textEdited(QStringLiteral("과  장"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    // The edit is already in the table although the dialog was cancelled: cancelling does not take
    // typed text back.
    EXPECT_EQ(seoTitle(s.workspace, "ger_SONG", 1), QStringLiteral("과  장"));
    EXPECT_EQ(s.title(33), QStringLiteral("담  당")); // not loaded again yet
    // The kind has to be shown before print() does anything; the print then loads the titles from
    // the record into the state.
    s.screen->showKind(1);
    s.screen->print();
    EXPECT_EQ(s.title(33), QStringLiteral("과  장"));
}

// The dialog edits the boxes of the layout last printed (the customer report's before any
// print), not those of the kind on screen, and its caption says which.
TEST(ApprovalBoxes, TheDialogEditsTheLayoutLastPrintedAndItsCaptionNamesIt)
{
    struct Case {
        const char* name;
        // The layout comes from the last print, the kind on screen from the last showKind(). The
        // two differ in both cases, so a dialog that followed the screen would fail.
        int printed; // 0: none yet
        int onScreen;
        const char* layout;
        QString caption;
    };
    for (const Case& c :
         {Case{"nothing printed", 0, 5, "ger_SONG", QStringLiteral("결재 - 거래처별 출하일보 (ger_SONG)")},
          Case{"vehicles printed, mixes shown", 5, 4, "CAR_SONG",
               QStringLiteral("결재 - 차 량 별 출하일보 (CAR_SONG)")}}) {
        SCOPED_TRACE(c.name);
        ReportFolder folder;
        folder.writeToday();
        Screen s(folder);
        if (c.printed) {
            s.screen->showKind(c.printed);
            s.screen->print();
        }
        s.screen->showKind(c.onScreen);
        ApprovalDialog* dialog = s.screen->openApproval();
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        dialog->titleBox(1)->setText(QStringLiteral("과  장"));
        emit dialog->titleBox(1)->textEdited(QStringLiteral("과  장"));
        // Checked before the dialog is closed, so the title must be stored as it is typed. The
        // record must be the one the caption names.
        EXPECT_EQ(seoTitle(s.workspace, c.layout, 1), QStringLiteral("과  장"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    }
}

TEST(ApprovalBoxes, ACountOutsideOneToFiveIsRefused)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    ApprovalDialog* dialog = s.screen->openApproval();
    // The values just below and just above the range, and a text that is no number.
    for (const char* bad : {"0", "6", "x"}) {
        // The count before the click, so a message left by the round before can't pass for this
        // one's.
        const std::size_t boxes = s.messages.shown().size();
        dialog->countBox()->setText(QString::fromLatin1(bad));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        ASSERT_EQ(s.messages.shown().size(), boxes + 1) << bad;
        EXPECT_EQ(s.messages.last().text, QStringLiteral("결재 칸수는 1에서 5까지입니다.")) << bad;
        // The refused value must not reach the state, which keeps the default three.
        EXPECT_EQ(s.state.결재칸수, 3) << bad;
        // Asks for the dialog again, so the next round doesn't depend on the old pointer outliving
        // the refusal.
        dialog = s.screen->openApproval();
    }
}

// Each kind through the program's own command, read back from the PDF.
TEST(ReportCommand, EachKindPrintsItsTitleACustomerAndItsTotal)
{
    ReportFolder folder;
    folder.writeMonth();
    folder.writeToday();
    struct Case {
        int kind;
        const char* title;
        // A text that proves a certain row was printed: for kind 5 the driver whose single ticket
        // was deleted, for kind 7 the customer with an order and no shipment.
        const char* name;
        const char* total;
    } cases[] = {
        {1, "거래처별 출하일보", "대한건설", "17.50"},   {3, "인수증별 출하일보", "대한건설", "17.50"},
        {4, "규 격 별 출하일보", "25-240-150", "17.50"}, {5, "차 량 별 출하일보", "박민수", "4"},
        {6, "거래처별 상세 출하일보", "한빛", "17.50"}, {7, "예정별 출하일보", "미출하", "70.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto pdf = folder.dir.path() / ("kind" + std::to_string(c.kind) + ".pdf");
        QProcess p;
        p.start(QStringLiteral(MIXYARD_TEST_BIN "/mixyard"),
                {QStringLiteral("--workdir"), QString::fromStdString(folder.dir.path().string()),
                 QStringLiteral("--report"), QString::number(c.kind), QStringLiteral("--date"),
                 QStringLiteral("2024-06-10"), QStringLiteral("--pdf"), QString::fromStdString(pdf.string())});
        // Waits up to two minutes. Without the wait the exit code and the PDF would be read too
        // early.
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString text = pdfText(pdf, false);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.name))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.total))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2024/06/10"))) << text.toStdString();
        // A title from the approval boxes. It is stored with two blanks, and the text read from
        // the PDF may have one.
        EXPECT_TRUE(text.contains(QStringLiteral("실  장")) || text.contains(QStringLiteral("실 장")))
            << text.toStdString();
    }
}

// Every page of a report names the plant, the time it was printed and its place ("2 / 5").
TEST(ReportCommand, EveryPageCarriesThePlantThePrintingTimeAndItsNumber)
{
    ReportFolder folder;
    std::vector<Ticket> tickets;
    // Enough rows of the detailed kind to run past two pages, so there are middle pages to check
    // as well as the first and the last.
    for (int i = 1; i <= 150; ++i)
        tickets.push_back({i, 1, "100001", "대한건설", "0001", "송도", "1-240", "25-240-150", "1021", "김철수", 6});
    folder.writeTickets(fixtureToday, tickets);
    folder.writeOrders(fixtureToday, {{1, "100001", "대한건설", 900}});
    // The fourth field is left empty; the plant's name alone is looked for on the pages.
    mixyard::print::PlantIdentityFile(folder.dir.path())
        .write({QStringLiteral("한빛레미콘(주)"), QStringLiteral("화성시"), QStringLiteral("031-356-1234"), {}});
    const auto pdf = folder.dir.path() / "detail.pdf";
    // The command runs inside this process here, not in the program, so the test has to supply the
    // Qt application.
    testApplication();
    ASSERT_EQ(mixyard::reports::printReportCommand(folder.dir.path(), QStringLiteral("6"), QStringLiteral("2024-06-10"),
                                                   QString::fromStdString(pdf.string()), stderr),
              0);
    // Pages are separated by form feeds. One after the last page leaves an empty piece at the end,
    // which would raise the page count by one and fail the numbers below.
    QStringList pages = pdfText(pdf, false).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GT(pages.size(), 2);
    // Matches the form of date and time but no fixed moment.
    const QRegularExpression printedAt(QStringLiteral("인쇄\\s+\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d"));
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // The pattern below takes "2/5" and "2 / 5" for page 2 of 5. The blank or line end asked
        // for on both sides keeps it from matching inside "12/5" or "2/50".
        const QString& page = pages.at(i);
        // pdftotext drops the blanks beside the slash, so they are not asked for here (the
        // renderer's own test holds the exact "1 / 7").
        EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\s)%1\\s*/\\s*%2(\\s|$)").arg(i + 1).arg(pages.size()))
                        .match(page)
                        .hasMatch())
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("한빛레미콘(주)"))) << page.toStdString();
        EXPECT_TRUE(printedAt.match(page).hasMatch()) << page.toStdString();
    }
}

namespace {

// The cells of the workbook's first sheet as openpyxl reads them: per row, per cell a number
// (double), a text (QString) or nothing (invalid).
std::vector<std::vector<QVariant>> readWorkbook(const std::filesystem::path& file)
{
    // Each cell is wrapped in an object, with key n for a number, s for a text and none for an
    // empty cell. The kind of a cell so survives the way through JSON, and a text "5" stays
    // distinct from the number 5.
    static const char script[] = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = [[{"n": c} if isinstance(c, (int, float)) else {"s": c} if isinstance(c, str) else {}
         for c in row] for row in sheet.iter_rows(values_only=True)]
print(json.dumps({"title": sheet.title, "rows": rows}))
)";
    QProcess p;
    // Debian's python3-openpyxl, as /usr/bin/python3 sees it.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(file.string())});
    // An ASSERT can't be used here, as it returns no value. The failure is recorded with Python's
    // error text and the empty result stops the callers at their own checks.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    std::vector<std::vector<QVariant>> rows;
    for (const QJsonValue& row : doc.value(QStringLiteral("rows")).toArray()) {
        std::vector<QVariant> cells;
        for (const QJsonValue& cell : row.toArray()) {
            const QJsonObject c = cell.toObject();
            // A cell with neither key becomes an invalid QVariant, which equals no text and no
            // number looked for later.
            cells.push_back(c.contains(QStringLiteral("n")) ? QVariant(c.value(QStringLiteral("n")).toDouble())
                            : c.contains(QStringLiteral("s")) ? QVariant(c.value(QStringLiteral("s")).toString())
                                                              : QVariant());
        }
        // openpyxl fills each row up to the sheet's width with empty cells. With those cut off, a
        // blank row is an empty vector, which the search for the end of the records relies on.
        // Gaps inside a row stay, so the columns keep their positions.
        while (!cells.empty() && !cells.back().isValid())
            cells.pop_back();
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

// The workbook holds what the printed page holds: the title, the column titles, one row per
// record with its numbers as numbers and its Korean intact, and the totals.
TEST(ReportCommand, TheWorkbookHoldsThePrintedRowsTitlesAndTotals)
{
    ReportFolder folder;
    folder.writeMonth();
    folder.writeToday();
    struct Case {
        int kind;
        const char* nameTitle; // a text column and a number column: their titles and fields
        const char* nameField;
        const char* numberTitle;
        const char* numberField;
        const char* totalLabel;
        // What must stand beside the label. Kind 3 counts five receipts, kind 4 gives the 4 of
        // class 2, and kind 6 the 6 + 3 = 9 of class 2 for the earlier days of the month.
        double total;
    } cases[] = {
        {1, "거 래 처 명", "SAHO", "출하량", "출하량", "총합계:", 17.5},
        {3, "거 래 처 명", "SAHO", "매수", "CNT1", "인수증 매수", 5},
        {4, "배합명", "BHAP", "출하량", "출하량", "관납 출하량", 4},
        {5, "기사명", "NAME", "삭제량", "삭제량", "총합계:", 4},
        {6, "현 장 명", "HYUN", "출하량", "출하량", "전일누계(관납)", 9},
        {7, "거 래 처 명", "SAHO", "예정량", "YE", "관납 예정량", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Held outside the block below, since the report they come from is gone by the time the
        // workbook is compared.
        std::vector<dbf::Record> records;
        QString title;
        {
            // Closed before the program runs: the report holds its work copies exclusively.
            OpenReport r(folder);
            r.report.show(c.kind);
            records = r.report.printRecords();
            title = QString::fromUtf8(r.report.shown().kind->title);
        }
        // With no records the loop over the rows would check nothing and still pass.
        ASSERT_FALSE(records.empty());
        const auto xlsx = folder.dir.path() / ("kind" + std::to_string(c.kind) + ".xlsx");
        QProcess p;
        p.start(QStringLiteral(MIXYARD_TEST_BIN "/mixyard"),
                {QStringLiteral("--workdir"), QString::fromStdString(folder.dir.path().string()),
                 QStringLiteral("--report"), QString::number(c.kind), QStringLiteral("--date"),
                 QStringLiteral("2024-06-10"), QStringLiteral("--xlsx"), QString::fromStdString(xlsx.string())});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const auto rows = readWorkbook(xlsx);
        // Index of the first row with a cell equal to the whole text, or -1. Part of a cell is no
        // match.
        const auto rowWith = [&](const QString& text) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (std::find(rows[i].begin(), rows[i].end(), QVariant(text)) != rows[i].end())
                    return static_cast<int>(i);
            }
            return -1;
        };
        EXPECT_GE(rowWith(title), 0);
        // The column titles stand on the row before the records, which follow in order.
        const int head = rowWith(QString::fromUtf8(c.numberTitle));
        ASSERT_GE(head, 0);
        const auto& titles = rows[static_cast<std::size_t>(head)];
        // A title that isn't there gives titles.size(), one past the end, and the check after the
        // two lookups catches it.
        const auto columnOf = [&](const char* t) {
            return static_cast<std::size_t>(std::find(titles.begin(), titles.end(), QVariant(QString::fromUtf8(t))) -
                                            titles.begin());
        };
        const std::size_t name = columnOf(c.nameTitle), number = columnOf(c.numberTitle);
        ASSERT_LT(std::max(name, number), titles.size());
        // Keeps the loop inside the sheet: record i stands on row head + 1 + i.
        ASSERT_GE(rows.size(), static_cast<std::size_t>(head) + 1 + records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& row = rows[static_cast<std::size_t>(head) + 1 + i];
            // Trailing empty cells were cut off, so a row may be shorter than the title row.
            ASSERT_GT(row.size(), std::max(name, number));
            EXPECT_EQ(row[name].toString().toStdString(), records[i].text(c.nameField));
            EXPECT_EQ(row[number].typeId(), QMetaType::Double);
            EXPECT_DOUBLE_EQ(row[number].toDouble(), records[i].number(c.numberField));
        }
        // No record more: a blank row, then the totals, each label followed by its number.
        const std::size_t after = static_cast<std::size_t>(head) + 1 + records.size();
        // Either the sheet ends after the last record or a blank row follows. One record too many
        // would fill that row.
        EXPECT_TRUE(after == rows.size() || rows[after].empty());
        const int total = rowWith(QString::fromUtf8(c.totalLabel));
        // Below the titles, so the label can't have been found in the heading. It also rules out
        // -1 before the row is used.
        ASSERT_GT(total, head);
        const auto& totals = rows[static_cast<std::size_t>(total)];
        const auto label = std::find(totals.begin(), totals.end(), QVariant(QString::fromUtf8(c.totalLabel)));
        // The label was found by rowWith(), so label + 1 may be formed, but it could be the end of
        // the row.
        ASSERT_NE(label + 1, totals.end());
        EXPECT_EQ((label + 1)->typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ((label + 1)->toDouble(), c.total);
    }
}

// The screen's Excel button saves the kind on screen; before any kind it saves nothing.
TEST(ReportScreen, TheWorkbookOfTheKindOnScreen)
{
    ReportFolder folder;
    folder.writeToday();
    Screen s(folder);
    ASSERT_TRUE(s.screen->findChild<QPushButton*>(QStringLiteral("xlsxButton")));
    const auto xlsx = folder.dir.path() / "mix.xlsx";
    // No kind has been shown yet, so this call must leave no file. The same path is used again
    // below, where the file must appear.
    s.screen->saveWorkbook(xlsx);
    EXPECT_FALSE(std::filesystem::exists(xlsx));
    QTest::mouseClick(s.screen->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    s.screen->saveWorkbook(xlsx);
    const auto rows = readWorkbook(xlsx);
    ASSERT_FALSE(rows.empty());
    // The title is looked for in the first cell of a row, without fixing which row it stands on.
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [](const auto& row) {
                               return !row.empty() && row.front() == QVariant(QStringLiteral("규 격 별 출하일보"));
                           }),
              rows.end());
    // Covers both calls: saving with no kind shown is passed over without a message.
    EXPECT_TRUE(s.messages.shown().empty());
    // Nothing is left beside it under a temporary name.
    int files = 0;
    // Counts names that contain mix.xlsx, so a leftover such as mix.xlsx.tmp would make it two.
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir.path()))
        files += entry.path().filename().string().find("mix.xlsx") != std::string::npos;
    EXPECT_EQ(files, 1);
}

// The workbook is an output like the PDF: never written over a file of the working folder.
TEST(ReportCommand, AWorkbookOverAFileOfTheWorkingFolderIsRefused)
{
    ReportFolder folder;
    folder.writeToday();
    const auto tickets = folder.day(fixtureToday).tickets;
    // Taken before the command, which is then told to write its workbook onto the day's own ticket
    // file.
    const auto before = std::filesystem::file_size(tickets);
    testApplication();
    // The empty argument is the PDF path: a workbook is the sole output asked for. The refusal has
    // its own result, 2, where an unknown kind ends the program with 1.
    EXPECT_EQ(mixyard::reports::printReportCommand(folder.dir.path(), QStringLiteral("1"), QStringLiteral("2024-06-10"),
                                                   {}, stderr, QString::fromStdString(tickets.string())),
              2);
    EXPECT_EQ(std::filesystem::file_size(tickets), before);
    OpenReport r(folder); // the day file still reads
    // The size alone would miss a change of the contents, so the tickets are read again and must
    // still add up to 17.5.
    EXPECT_DOUBLE_EQ(r.report.show(1).total, 17.5);
}

TEST(ReportCommand, RefusesAKindThatDoesNotExist)
{
    ReportFolder folder;
    folder.writeToday();
    QProcess p;
    p.start(QStringLiteral(MIXYARD_TEST_BIN "/mixyard"),
            {QStringLiteral("--workdir"), QString::fromStdString(folder.dir.path().string()), QStringLiteral("--report"),
             QStringLiteral("2"), QStringLiteral("--date"), QStringLiteral("2024-06-10"), QStringLiteral("--pdf"),
             QString::fromStdString((folder.dir.path() / "x.pdf").string())});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("일보 종류 1, 3, 4, 5, 6, 7 중 하나")));
    // The refusal must come before the output is created.
    EXPECT_FALSE(std::filesystem::exists(folder.dir.path() / "x.pdf"));
}

namespace {

// The box is in points, with y growing downward from the top of the page as pdftotext writes it.
struct WordBox {
    QString text;
    QRectF box;
};

// The words of a PDF's first page with their boxes, as pdftotext -bbox reads them.
std::vector<WordBox> pdfWords(const std::filesystem::path& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QString::fromStdString(pdf.string()), QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The four numbers are the left, top, right and bottom edges, in that order, followed by the
    // word as it stands in the markup.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<WordBox> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

} // namespace

// A chart of 60 trucks or 20 mixes keeps every label whole (truck and driver), every value, and
// no label over another.
TEST(ChartItem, SixtyTrucksAndTwentyMixesStayReadable)
{
    ReportFolder folder;
    testApplication();
    const mixyard::print::LayoutStore store(folder.dir.path() / "PRINT");
    const struct {
        const char* layout;
        const char* chart;
        int bars;
    } cases[] = {{"CAR_SONG", "GRAPH1", 60}, {"TYPE_SONG", "GRAPH2", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        QString labels, values;
        QStringList names;
        for (int i = 1; i <= c.bars; ++i) {
            // The names are all different, such as 경기11가1001 for the first truck and 25-205-150
            // for the first mix, so a word found on the page belongs to one bar.
            names << (c.bars == 60 ? QStringLiteral("경기%1가%2").arg(10 + i).arg(1000 + i)
                                   : QStringLiteral("25-%1-150").arg(200 + 5 * i));
            // Builds the chart text in its stored form, a tab before each entry. names keeps the
            // plate without the driver, because the two are separate words in the PDF.
            labels += QLatin1Char('\t') + names.back() + (c.bars == 60 ? QStringLiteral(" 기사%1").arg(i) : QString());
            // Values run from 1 to 7 and start over, padded to three characters as the stored trip
            // counts are.
            values += QStringLiteral("\t%1").arg(i % 7 + 1, 3);
        }
        mixyard::print::PrintData data;
        // Both charts get an entry, empty at first; the insert after these replaces the one under
        // test. A chart without an entry can make writePdf() throw, as the next test shows.
        data.charts.insert(QStringLiteral("GRAPH1"), QString());
        data.charts.insert(QStringLiteral("GRAPH2"), QString());
        data.charts.insert(QString::fromLatin1(c.chart), labels + QStringLiteral("\r\n") + values + QStringLiteral("\r\n"));
        const auto pdf = folder.dir.path() / (std::string(c.layout) + ".pdf");
        mixyard::print::writePdf(store.load(QString::fromLatin1(c.layout)), QString::fromLatin1(c.layout), data, pdf);
        const auto words = pdfWords(pdf);
        std::vector<QRectF> boxes;
        for (const QString& name : names) {
            // The whole word must match, so a label that was cut short or broken over two lines is
            // not found.
            const auto it = std::find_if(words.begin(), words.end(), [&](const WordBox& w) { return w.text == name; });
            ASSERT_NE(it, words.end()) << name.toStdString() << " is not whole on the page";
            boxes.push_back(it->box);
        }
        // Compares each label with the one before it, which is where crowding would first make
        // them touch.
        for (std::size_t i = 1; i < boxes.size(); ++i)
            EXPECT_FALSE(boxes[i].intersects(boxes[i - 1])) << names[static_cast<int>(i)].toStdString();
        // Just the truck chart has drivers in its labels.
        if (c.bars == 60) {
            for (int i = 1; i <= c.bars; ++i) {
                const QString driver = QStringLiteral("기사%1").arg(i);
                EXPECT_NE(std::find_if(words.begin(), words.end(), [&](const WordBox& w) { return w.text == driver; }),
                          words.end())
                    << driver.toStdString();
            }
        }
        // Readable: the labels are at least 1.5 mm (4.25 pt) tall.
        EXPECT_GE(boxes.front().height(), 4.25);
    }
}

// The chart item draws the chart table's data text: its labels and values reach the page.
TEST(ChartItem, TheRendererDrawsTheStoredChart)
{
    ReportFolder folder;
    testApplication();
    const mixyard::print::LayoutStore store(folder.dir.path() / "PRINT");
    const auto layout = store.load(QStringLiteral("TYPE_SONG"));
    mixyard::print::PrintData data;
    data.charts.insert(QStringLiteral("GRAPH1"), QString());
    // Labels no fixture mix has, so finding them on the page proves they came from this text. The
    // form is that of the stored chart of kind 4.
    data.charts.insert(QStringLiteral("GRAPH2"), QStringLiteral("\t77-777-77\t88-888-88\r\n\t  12.50\t   3.25\r\n"));
    const auto pdf = folder.dir.path() / "chart.pdf";
    mixyard::print::writePdf(layout, QStringLiteral("TYPE_SONG"), data, pdf);
    const QString text = pdfText(pdf, false);
    EXPECT_TRUE(text.contains(QStringLiteral("77-777-77"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("3.25"))) << text.toStdString();
    // An empty chart text is accepted, as with GRAPH1 above. A missing entry is an error, so a
    // report can't be printed with its chart silently left out.
    data.charts.remove(QStringLiteral("GRAPH2"));
    EXPECT_THROW(mixyard::print::writePdf(layout, QStringLiteral("TYPE_SONG"), data, pdf), mixyard::ProgramError);
}

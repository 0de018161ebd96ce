// Err_chk: the error box, byte for byte, and what Yes and No do to the steps of an operation.

#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "QtPrinting.h"
#include "TestApplication.h"
#include "tables/DayOpening.h"
#include "TempDir.h"
#include "tables/dbf/Error.h"
#include "tables/dbf/File.h"
#include "tables/dbf/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QEvent>

#include <gtest/gtest.h>


#include <stdexcept>
#include <string>
#include <vector>

using namespace mixyard;
using Button = MessageService::Button;

namespace errortest {

// Throws from a known procedure and reports the line of the throw.
void openPlantQueue(int& line)
{
    // The throw has to stay on the very next line. The test compares this number with the one in
    // the box, so a line added between the two makes it fail.
    line = __LINE__ + 1;
    // Both texts carry blanks at their ends for the trimming check: "  CH_IP1 can't be opened  "
    // must reach the box as "CH_IP1 can't be opened".
    throw ProgramError(7, "  CH_IP1 can't be opened  ", " open CH_IP1 ");
}

} // namespace errortest

namespace {

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The handler with its two surroundings replaced: the boxes are scripted and recorded, and ending
// the program only notes the exit code, so a test can answer No and still go on to its checks. The
// messages and the code list stand before the handler, which is built on them.
class ErrorBox : public ::testing::Test {
protected:
    ScriptedMessages messages{Button::No};
    std::vector<int> terminated;
    ErrorHandler handler{messages, [this](int code) { terminated.push_back(code); }};
};

TEST_F(ErrorBox, ShowsTheFiveValuesTrimmedUnderTheirCaptionsAndTheQuestion)
{
    messages.setNextAnswer(Button::Yes);
    int line = 0;
    // True means "go on", not "the step worked": the step throws here, and the answer Yes alone
    // makes the result true.
    EXPECT_TRUE(handler.runStep(QStringLiteral("ignored: the error names its own statement"),
                                [&] { errortest::openPlantQueue(line); }));

    ASSERT_EQ(messages.shown().size(), 1u);
    const auto& box = messages.last();
    EXPECT_EQ(utf8(box.title), "에러 발생");
    EXPECT_EQ(box.icon, MessageService::Icon::Exclamation);
    EXPECT_EQ(box.buttons, (std::vector<Button>{Button::Yes, Button::No}));
    EXPECT_EQ(box.defaultButton, Button::Yes);
    // Five captioned lines, an empty one and the question. Only the line number is filled in at
    // run time, because it moves with every edit above the throw.
    EXPECT_EQ(utf8(box.text), "이 상  번 호: 7\n"
                              "이 상  내 용: CH_IP1 can't be opened\n"
                              "발 생  라 인: open CH_IP1\n"
                              "행   번   호: " +
                                  std::to_string(line) +
                                  "\n"
                                  "프로그램이름: errortest::openPlantQueue\n"
                                  "\n"
                                  "계속 하시겠습니까?");
    EXPECT_TRUE(terminated.empty());
}

// One kind of exception and what the box must make of it. The message is the whole text after the
// caption, including any file name or prefix that the handler puts before the exception's own
// words.
struct CaughtCase {
    const char* name;
    std::function<void()> fail;
    int number;
    const char* message;
};

// The fixture already is a gtest Test through ErrorBox, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CaughtFailure : public ErrorBox, public ::testing::WithParamInterface<CaughtCase> {};

// A failure that does not know where it happened is reported at the runStep call, under the
// step's name.
TEST_P(CaughtFailure, IsReportedWithItsNumberAndMessageAtTheStep)
{
    messages.setNextAnswer(Button::Yes);
    // The runStep call must follow directly, since its line is the one expected in the box. These
    // exceptions carry no position of their own.
    const int line = __LINE__ + 1;
    EXPECT_TRUE(handler.runStep(QStringLiteral("금일 예정 자료 초기화 작업중"), GetParam().fail));

    ASSERT_EQ(messages.shown().size(), 1u);
    const QStringList lines = messages.last().text.split(QLatin1Char('\n'));
    // Five captions, the empty line and the question make seven. The check stops the test here
    // because the indexes below would otherwise run past the end of the list.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(utf8(lines[0]), "이 상  번 호: " + std::to_string(GetParam().number));
    EXPECT_EQ(utf8(lines[1]), std::string("이 상  내 용: ") + GetParam().message);
    EXPECT_EQ(utf8(lines[2]), "발 생  라 인: 금일 예정 자료 초기화 작업중");
    EXPECT_EQ(utf8(lines[3]), "행   번   호: " + std::to_string(line));
    // Only the two ends of the name are compared. The class in the middle is one that gtest's
    // macro generates, while the body of a TEST_P is always a member called TestBody.
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("프로그램이름: ")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("::TestBody"))) << utf8(lines[4]);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CaughtFailure,
    ::testing::Values(
        CaughtCase{"TableStore", [] { throw dbf::Error("YEDBF/YE240611.DBF", "no such file"); }, 2,
                   "YEDBF/YE240611.DBF: no such file"},
        CaughtCase{"LockRefused", [] { throw dbf::LockError("SODBF/SO240611.DBF", "header lock refused"); }, 3,
                   "SODBF/SO240611.DBF: header lock refused"},
        CaughtCase{"StandardException", [] { throw std::out_of_range("record 9 of 5"); }, 4,
                   "시스템 오류: record 9 of 5"},
        CaughtCase{"AnythingElse", [] { throw 42; }, 9, "알 수 없는 오류가 발생했습니다"}),
    [](const auto& info) { return std::string(info.param.name); });

// A ticket appended while the disk is full: the box names the file and the cause in Korean and
// says that nothing was written; Yes goes on, and the ticket file is as it was.
TEST_F(ErrorBox, AFullDiskNamesTheFileAndTheCauseAndLeavesTheTableAsItWas)
{
    TempDir dir;
    const auto file = dir / "SO261222.DBF";
    dbf::Table::create(file, std::vector<dbf::FieldDef>{{"CONO", dbf::FieldType::Numeric, 4, 0}});
    dbf::Table tickets = dbf::Table::open(file);
    // One record exists before the fault, so the count of 1 at the end tells an untouched file
    // from both an emptied one and one that took the second ticket.
    tickets.appendBlank();
    messages.setNextAnswer(Button::Yes);
    {
        // The fault lives only inside this block, which keeps it away from the box checks and from
        // opening the file again below.
        dbf::WriteFault full(2, dbf::WriteFault::Kind::Short);
        EXPECT_TRUE(handler.runStep(QStringLiteral("송장 발행"), [&] {
            dbf::Record r = tickets.blank();
            r.setNumber("CONO", 2);
            tickets.append(r);
        }));
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    const QStringList lines = messages.last().text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    // 28 is ENOSPC, the number Linux gives for a full device. The path is the full one of the
    // temporary folder, so it is taken from the file and not written out.
    EXPECT_EQ(utf8(lines[1]), "이 상  내 용: " + file.string() +
                                  ": 디스크나 공유 폴더가 가득 차서 쓰지 못했습니다 (시스템 오류 28)."
                                  " 이 변경은 기록하지 않았고 파일은 쓰기 전 그대로입니다.");
    EXPECT_TRUE(terminated.empty());
    // The table is opened afresh so that the count comes from the file itself and not from what
    // the failed append may have left in the object in memory.
    EXPECT_EQ(dbf::Table::open(file).knownCount(), 1u);
}

// Three steps of an operation; the second one fails.
class StepsOfAnOperation : public ErrorBox {
protected:
    // Filled by the steps that succeed; the failing one adds nothing. Announcements are kept apart
    // because a step is announced even when it then fails: with No, one step has run but two were
    // announced.
    std::vector<std::string> ran;
    std::vector<QString> announced;
    std::vector<tables::OpeningStep> steps{
        {"1호기입력 초기화 작업중", [this] { ran.push_back("queue 1"); }},
        {"2호기입력 초기화 작업중", [] { throw dbf::Error("MADBF/CH_IP2.DBF", "no such file"); }},
        {"예정 자료 초기화 작업중", [this] { ran.push_back("schedule"); }},
    };

    bool runAll()
    {
        return handler.runSteps(
            steps, [this](const tables::OpeningStep& step) { announced.push_back(QString::fromStdString(step.name)); });
    }
};

TEST_F(StepsOfAnOperation, YesGoesOnWithTheNextStep)
{
    messages.setNextAnswer(Button::Yes);
    EXPECT_TRUE(runAll());

    EXPECT_EQ(ran, (std::vector<std::string>{"queue 1", "schedule"}));
    EXPECT_EQ(announced.size(), 3u);
    ASSERT_EQ(messages.shown().size(), 1u);
    // The line break at the end belongs to the check: it proves that the step's name closes its
    // line and nothing follows it.
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("발 생  라 인: 2호기입력 초기화 작업중\n")));
    EXPECT_TRUE(terminated.empty());
}

TEST_F(StepsOfAnOperation, NoEndsTheProgramAndTakesNoFurtherStep)
{
    messages.setNextAnswer(Button::No);
    EXPECT_FALSE(runAll());

    EXPECT_EQ(terminated, std::vector<int>{ErrorHandler::terminateExitCode});
    // A zero would tell whoever started the program that it had ended normally.
    EXPECT_NE(ErrorHandler::terminateExitCode, 0);
    EXPECT_EQ(ran, std::vector<std::string>{"queue 1"});
    EXPECT_EQ(announced.size(), 2u);
}

// An exception that leaves an event handler reaches the same box instead of ending the program.
class ThrowingObject : public QObject {
public:
    // Throws for the User event alone. Whatever else Qt sends to the object takes the normal path,
    // so the test gets exactly one box.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("the handler failed");
        return QObject::event(event);
    }
};

class CountingObject : public QObject {
public:
    int received = 0;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            ++received;
        return QObject::event(event);
    }
};

TEST_F(ErrorBox, AnErrorLeavingAnEventHandlerGoesToTheBoxAndYesKeepsTheProgramRunning)
{
    GuardedApplication& app = testApplication();
    // The handler dies with this fixture, so the application must let go of it before the test
    // ends. It is reset ahead of the first ASSERT, which could otherwise return early and leave a
    // dangling pointer.
    app.setErrorHandler(&handler);
    ThrowingObject thrower;
    thrower.setObjectName(QStringLiteral("Command2"));
    CountingObject counter;

    messages.setNextAnswer(Button::Yes);
    QEvent failing(QEvent::User);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    // False is the answer for an event that nobody handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &failing));
    // A posted event belongs to Qt's queue and must come from the heap. Its arrival at the second
    // object shows that event delivery still works after the error.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    app.setErrorHandler(nullptr);

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("이 상  내 용: 시스템 오류: the handler failed\n")));
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("Command2")));
    EXPECT_TRUE(terminated.empty());
    EXPECT_EQ(counter.received, 1);
}

} // namespace

namespace {

// The boxes on screen: Korean buttons whatever Qt's own translation says, the default button and
// the answers as they were.
class BoxOnScreen : public ::testing::Test {
protected:
    struct Seen {
        QStringList buttons;
        QString defaultButton;
    };

    // Answers the next box by clicking the button with the text `click`, and records what it showed.
    void answerNextBox(const QString& click)
    {
        // Must be called before the box is opened: the call that shows the box blocks, and this
        // timer then fires inside the box's own event loop.
        QTimer::singleShot(0, [this, click] { answerWhenShown(click, 3000); });
    }

    // Looks for the box every 10 ms while tries are left; 3000 tries come to at least 30 seconds.
    // After that it gives up without clicking anything.
    void answerWhenShown(const QString& click, int triesLeft)
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                QTimer::singleShot(10, [this, click, triesLeft] { answerWhenShown(click, triesLeft - 1); });
            return;
        }
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        // The order of the buttons depends on the platform's style. Sorted, "아니오" comes before "예"
        // everywhere, and the tests can compare with one fixed list.
        seen.buttons.sort();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        // Clicking closes the box, so everything to be recorded is read before this loop, and the
        // loop returns right after the click without touching the box again.
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == click) {
                b->click();
                return;
            }
        }
        box->done(0); // no such button: the box still closes, the test fails on what it saw
    }

    GuardedApplication& app = testApplication();
    MessageBoxService boxes;
    Seen seen;
};

TEST_F(BoxOnScreen, QuestionsHaveKoreanYesAndNoAndKeepTheirDefaultAndAnswers)
{
    // All four pairs of default and click, so that an answer taken from the default instead of the
    // click is noticed: with No as the default, "예" must still give Yes.
    const struct {
        Button defaultButton;
        const char* click;
        Button answer;
    } cases[] = {
        {Button::Yes, "예", Button::Yes},
        {Button::Yes, "아니오", Button::No},
        {Button::No, "예", Button::Yes},
        {Button::No, "아니오", Button::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        // Button texts are appended to the record; without the reset the second case would see
        // four buttons instead of two.
        seen = {};
        answerNextBox(QString::fromUtf8(c.click));
        const Button answer = boxes.askYesNo(QStringLiteral("아니오 예"), QStringLiteral("삭제 하시겠습니까?"),
                                             MessageService::Icon::Question, c.defaultButton);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("아니오"), QStringLiteral("예")}));
        EXPECT_EQ(seen.defaultButton, QString::fromUtf8(c.defaultButton == Button::Yes ? "예" : "아니오"));
    }

    seen = {};
    answerNextBox(QStringLiteral("확인"));
    boxes.inform(QString(), QStringLiteral("출하량이 있는 것은 삭제가 안됩니다."));
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("확인")});
}

TEST_F(BoxOnScreen, QtsOwnTextsAreKorean)
{
    ASSERT_TRUE(app.hasKoreanQtTexts()) << "qt6-translations-l10n is part of the set-up";
    // The line edits' context menu, as QLineEdit names its entries.
    for (const char* entry : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
        // translate gives back the source text when it finds no translation, so an untranslated
        // "&Undo" fails for lack of Hangul. The entries must match Qt's source strings exactly,
        // ampersands included.
        const QString text = QCoreApplication::translate("QLineEdit", entry);
        // Any Hangul letter will do. The exact wording belongs to Qt's translators and may change
        // without harm here.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\p{Hangul}")))) << entry << ": " << text.toStdString();
    }
    // The standard buttons of Qt's dialogs, as the platform theme names them.
    for (const char* button : {"OK", "Cancel", "Save", "&Yes", "&No", "Close"}) {
        const QString text = QCoreApplication::translate("QPlatformTheme", button);
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\p{Hangul}")))) << button << ": " << text.toStdString();
    }
}

} // namespace

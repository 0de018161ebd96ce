// The Windows side of the connector, run on Windows or under wine: conversion to the ANSI
// code page, the real login dialog from the resource script and the message boxes through
// the recorder, and the modal wait for the dialog.
#include "connector.h"
#include "cp949_samples.h"
#include "fakes.h"
#include "mpr_provider.h"
#include "recorder.h"
#include "refusals.h"
#include "resource.h"
#include "text_codec.h"
#include "windows_ui.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sharemount::windows {
namespace {

using sharemount::testing::FakeProvider;
using sharemount::testing::SecondCall;
using sharemount::testing::samplePath;
using sharemount::testing::toHex;

// Keeps records in memory in the order they arrive. The values stay unescaped, so tests compare
// the text just as the user interface handed it over.
class MemoryRecorder : public Recorder {
public:
    std::vector<std::pair<std::string, std::string>> lines;

    void record(std::string_view kind, std::string_view value) override {
        lines.emplace_back(std::string(kind), std::string(value));
    }
    std::vector<std::string> values(std::string_view kind) const {
        std::vector<std::string> found;
        for (const auto& [k, v] : lines)
            if (k == kind) found.push_back(v);
        return found;
    }
    // The placeholder tells a kind that was never recorded from one recorded with an empty value.
    std::string last(std::string_view kind) const {
        const auto found = values(kind);
        return found.empty() ? std::string("<none>") : found.back();
    }
    // Looks through the values of all kinds, so a password would be found in a caption or control
    // text as well as in a message.
    bool mentions(std::string_view text) const {
        for (const auto& line : lines)
            if (line.second.find(text) != std::string::npos) return true;
        return false;
    }
};

// The expected bytes hold for code page 949 alone; under another system code page the conversion
// would rightly give different ones, so the tests skip instead of failing.
bool onKoreanCodePage() { return GetACP() == 949; }

// ---- UTF-8 to UTF-16 to the ANSI code page -----------------------------------------------

class AnsiCredentialTest : public ::testing::TestWithParam<sharemount::testing::TextBytes> {};

// The second argument of toAnsi is the name of the field, used in the error text when the
// conversion fails; it has no part in the converted bytes.
TEST_P(AnsiCredentialTest, ConvertsToTheExactBytes) {
    if (!onKoreanCodePage()) GTEST_SKIP() << "needs the Korean ANSI code page, run with LC_ALL=ko_KR.UTF-8";
    EXPECT_EQ(toHex(toAnsi(GetParam().utf8, "접속자 이름")), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(Samples, AnsiCredentialTest,
                         ::testing::ValuesIn(sharemount::testing::credentialBytes));

class AnsiMessageTest : public ::testing::TestWithParam<sharemount::testing::MessageBytes> {};

// Uses the same table as the C library test, so Windows' own converter has to agree with it byte
// for byte.
TEST_P(AnsiMessageTest, ConvertsToTheExactBytes) {
    if (!onKoreanCodePage()) GTEST_SKIP() << "needs the Korean ANSI code page, run with LC_ALL=ko_KR.UTF-8";
    const Refusal* refusal = findRefusal(GetParam().code);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(toHex(toAnsi(refusalMessage(*refusal, samplePath), "메시지")), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(EveryMessage, AnsiMessageTest,
                         ::testing::ValuesIn(sharemount::testing::messageBytes),
                         [](const auto& info) { return "code" + std::to_string(info.param.code); });

// The text is a std::string and not a plain pointer, because one case holds a NUL in the middle
// that a pointer would lose.
struct Unconvertible {
    const char* name;
    std::string utf8;
};

class AnsiRefusalTest : public ::testing::TestWithParam<Unconvertible> {};

// The error text can end up in front of the user, and the field here is a password, so it must
// name the field and leave out the value.
TEST_P(AnsiRefusalTest, ThrowsNamingTheFieldNotTheText) {
    if (!onKoreanCodePage()) GTEST_SKIP() << "needs the Korean ANSI code page, run with LC_ALL=ko_KR.UTF-8";
    try {
        toAnsi(GetParam().utf8, "암호");
        FAIL() << "converted without complaint";
    } catch (const std::runtime_error& error) {
        const std::string what = error.what();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "begins with" check.
        EXPECT_EQ(what.rfind("암호에 ", 0), 0u) << what;
        EXPECT_EQ(what.find(GetParam().utf8), std::string::npos) << "the text itself was shown";
    }
}

// The length 9 in the last case counts "pass", the NUL and "word" (4 + 1 + 4). Without it the
// string would end at the NUL and the case would test plain "pass".
INSTANTIATE_TEST_SUITE_P(
    Texts, AnsiRefusalTest,
    ::testing::Values(Unconvertible{"thai", "pass\u0e01word"},                 // not in the code page
                      Unconvertible{"macron", "p\u0101ss"},                     // best fit would give "a"
                      Unconvertible{"replacement", "pa\xef\xbf\xbdss"},        // U+FFFD from a broken text
                      Unconvertible{"nul", std::string("pass\0word", 9)}),    // would cut the text short
    [](const auto& info) { return std::string(info.param.name); });

// 0xD800 is the first half of a surrogate pair, and "b" cannot be its second half, so there is no
// character to encode. U+FFFD takes its place, and the letters on both sides survive.
TEST(TextCodecTest, LoneSurrogateBecomesReplacementCharacter) {
    const std::wstring broken{L'a', static_cast<wchar_t>(0xD800), L'b'};
    // The literal is split before "b" because a hex escape takes in every hex digit that follows
    // it, and "b" is one.
    EXPECT_EQ(narrow(broken), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(widen("접속"), std::wstring(L"\uc811\uc18d"));
}

// ---- the real provider refuses texts it cannot hand on -------------------------------------

TEST(MprProviderTest, UnconvertibleShareIsShownAsErrorAndNotMapped) {
    if (!onKoreanCodePage()) GTEST_SKIP() << "needs the Korean ANSI code page, run with LC_ALL=ko_KR.UTF-8";
    // The real provider is used here, yet no network call is made: U+0E01 has no form in the code
    // page, so toAnsi throws before the Windows function is reached.
    MprProvider provider;
    MemoryRecorder recorder;
    WindowsUserInterface ui(GetModuleHandleW(nullptr), &recorder);
    Connector connector(provider, ui);
    // The interface and the connector refer to each other, so the interface is built first and
    // learns of the connector afterwards.
    ui.bind(connector);

    EXPECT_EQ(connector.connection("\\\\srv\\\u0e01", "Z", "user", "pw"), 2);

    // A second entry would mean that the failed conversion was reported again by a further
    // attempt.
    ASSERT_EQ(recorder.values("message.text").size(), 1u);
    EXPECT_EQ(recorder.last("message.text").rfind("공유 경로에 ", 0), 0u) << recorder.last("message.text");
}

// ---- message boxes and the dialog through the recorder --------------------------------------

const std::string share = "\\\\자재창고\\출하";
// An unusual text, so that finding it in a record can only mean that the caller's password got
// there.
const std::string callerPassword = "caller-pw-77";

// The members are built in the order they are declared: the interface takes the recorder's
// address, and the connector takes the provider and the interface. Keep that order when adding
// members.
class DialogTest : public ::testing::Test {
protected:
    FakeProvider provider;
    MemoryRecorder recorder;
    WindowsUserInterface ui{GetModuleHandleW(nullptr), &recorder};
    Connector connector{provider, ui};

    void SetUp() override { ui.bind(connector); }

    // First and second attempt refused with `code`: the dialog is up.
    void refuseTwice(std::uint32_t code) {
        // One answer for each attempt. Both scripts are replaced, so codes left from an earlier
        // step cannot slip in, and a further call would find its script empty and get 0.
        provider.firstAnswers = {FakeProvider::code(code)};
        provider.secondAnswers = {FakeProvider::code(code)};
        ASSERT_EQ(connector.connection(share, "Z", "caller", callerPassword), 2);
        ASSERT_NE(ui.dialogWindow(), nullptr);
    }
    HWND item(int id) const { return GetDlgItem(ui.dialogWindow(), id); }
    void type(int id, const wchar_t* text) const { SetWindowTextW(item(id), text); }
    // Reads at most 255 characters and the terminator; a longer text comes back cut.
    std::wstring boxText(int id) const {
        wchar_t text[256] = {};
        GetWindowTextW(item(id), text, 256);
        return text;
    }
    // SendMessage returns after the click has been handled, so the connection attempt and its
    // effects can be checked on the next line.
    void press(int id) const { SendMessageW(item(id), BM_CLICK, 0, 0); }
    bool shown() const { return IsWindowVisible(ui.dialogWindow()) != FALSE; }
    // Takes what is already in the queue and returns when it is empty, without waiting for more.
    static void pumpMessages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
};

// Code 86 puts the dialog on the password box. The checks cover the message box, the captions and
// font from the resource script, the masking and the focus, and that both edit boxes start empty
// instead of showing the caller's credentials.
TEST_F(DialogTest, RefusedPasswordShowsTheMessageAndTheDialogAsDesigned) {
    refuseTwice(86);

    EXPECT_EQ(recorder.values("message.text"),
              std::vector<std::string>{share + "는 \r\n암호가 유효하지 않습니다."});
    EXPECT_EQ(recorder.last("message.caption"), "Sharemount");
    EXPECT_EQ(recorder.last("message.style"), "ok only, no icon");
    EXPECT_EQ(recorder.last("message.owner"), "none");
    EXPECT_EQ(recorder.last("dialog.shown"), "password");
    EXPECT_EQ(recorder.last("dialog.caption"), "네트워크 연결");
    EXPECT_EQ(recorder.last("dialog.control." + std::to_string(IDC_USER_LABEL)), "접속자 이름");
    EXPECT_EQ(recorder.last("dialog.control." + std::to_string(IDC_PASSWORD_LABEL)), "접속할 암호");
    EXPECT_EQ(recorder.last("dialog.control." + std::to_string(IDC_CONNECT)), "연 결");
    EXPECT_EQ(recorder.last("dialog.control." + std::to_string(IDC_CANCEL)), "취 소");
    EXPECT_EQ(recorder.last("dialog.password.masked"), "yes");
    EXPECT_EQ(recorder.last("dialog.password.char"), "*");
    EXPECT_EQ(recorder.last("dialog.font"), "굴림");
    EXPECT_EQ(recorder.last("dialog.focus"), "password");
    EXPECT_EQ(recorder.last("dialog.selection"), "whole text");
    EXPECT_TRUE(shown());
    EXPECT_TRUE(boxText(IDC_USER_NAME).empty());
    EXPECT_TRUE(boxText(IDC_PASSWORD).empty());
    EXPECT_FALSE(recorder.mentions(callerPassword));
}

// Follows one dialog through two presses of the connect button. The refused one leaves it open
// with the password selected for retyping; the accepted one hides it.
TEST_F(DialogTest, ConnectRefusedSelectsTheTypedPasswordThenAcceptedHides) {
    refuseTwice(86);
    type(IDC_USER_NAME, L"관리자");
    type(IDC_PASSWORD, L"wrong-pw");
    provider.secondAnswers = {FakeProvider::code(86)};
    // The first refusal recorded the same message text and focus, so without this the checks below
    // could pass on old entries.
    recorder.lines.clear();

    press(IDC_CONNECT);

    EXPECT_TRUE(shown());
    EXPECT_EQ(recorder.last("message.text"), share + "는 \r\n암호가 유효하지 않습니다.");
    EXPECT_EQ(recorder.last("message.owner"), "login dialog");
    EXPECT_EQ(recorder.last("dialog.focus"), "password");
    EXPECT_EQ(recorder.last("dialog.selection"), "whole text");
    // Entry 0 is the second attempt made by refuseTwice, and entry 1 comes from the button. The
    // dialog goes straight to addConnection2.
    ASSERT_EQ(provider.secondCalls.size(), 2u);
    EXPECT_EQ(provider.secondCalls[1].userName, "관리자");
    EXPECT_EQ(provider.secondCalls[1].password, "wrong-pw");

    type(IDC_PASSWORD, L"암호-ok");
    provider.secondAnswers = {FakeProvider::code(0)};
    press(IDC_CONNECT);

    EXPECT_FALSE(shown());
    ASSERT_EQ(provider.secondCalls.size(), 3u);
    // Only the two names are set; the other fields must equal the defaults of NetworkResource. The
    // drive was given as "Z" and arrives as "Z:".
    NetworkResource expected;
    expected.localName = "Z:";
    expected.remoteName = share;
    EXPECT_EQ(provider.secondCalls[2], (SecondCall{expected, "암호-ok", "관리자", connectUpdateProfile}));
    // Typed passwords must stay out of the records just like the caller's, whether they were
    // refused or accepted.
    EXPECT_FALSE(recorder.mentions("wrong-pw"));
    EXPECT_FALSE(recorder.mentions("암호-ok"));
}

struct DismissCase {
    const char* name;
    UINT message;     // sent to the dialog or its cancel button
    bool toButton;
};

// Combines the dialog fixture with a parameter, so both ways of closing run through the same
// steps.
class DismissTest : public DialogTest, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(DismissTest, HidesWithoutACallAndKeepsTheSameWindowAndTexts) {
    refuseTwice(86);
    const HWND window = ui.dialogWindow();
    type(IDC_USER_NAME, L"관리자");
    type(IDC_PASSWORD, L"half");
    // Both kinds of call are counted together, since dismissing the dialog must not make either.
    const std::size_t callsBefore = provider.firstCalls.size() + provider.secondCalls.size();

    if (GetParam().toButton)
        SendMessageW(item(IDC_CANCEL), GetParam().message, 0, 0);
    else
        SendMessageW(window, GetParam().message, 0, 0);
    pumpMessages();  // the dialog manager posts the close box's IDCANCEL

    EXPECT_FALSE(shown());
    EXPECT_TRUE(IsWindow(window)) << "the dialog is only hidden";
    EXPECT_EQ(provider.firstCalls.size() + provider.secondCalls.size(), callsBefore);

    // Refused on the user name next time: the same window, the same texts, the user-name box
    // selected.
    refuseTwice(1206);
    EXPECT_EQ(ui.dialogWindow(), window);
    EXPECT_TRUE(shown());
    // The half-typed texts come back because the window was hidden and not destroyed.
    EXPECT_EQ(boxText(IDC_USER_NAME), L"관리자");
    EXPECT_EQ(boxText(IDC_PASSWORD), L"half");
    EXPECT_EQ(recorder.last("message.text"), "접속자 이름이 잘못되었습니다.");
    EXPECT_EQ(recorder.last("dialog.shown"), "user name");
    EXPECT_EQ(recorder.last("dialog.focus"), "user name");
    EXPECT_EQ(recorder.last("dialog.selection"), "whole text");
    // The connector's own dialog state must hold the same text as the edit box on screen.
    EXPECT_EQ(connector.dialog().text(LoginBox::password), "half");
}

INSTANTIATE_TEST_SUITE_P(Ways, DismissTest,
                         ::testing::Values(DismissCase{"cancelButton", BM_CLICK, true},
                                           DismissCase{"closeBox", WM_CLOSE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- nothing shown holds the caller's password ----------------------------------------------

// The codes whose refusal shows a message or the dialog.
std::vector<std::uint32_t> codesThatShowSomething() {
    std::vector<std::uint32_t> codes;
    for (const Refusal& refusal : refusals())
        if (refusal.first.message || refusal.later.message || refusal.later.dialog) codes.push_back(refusal.code);
    return codes;
}

class ShownTextTest : public DialogTest, public ::testing::WithParamInterface<std::uint32_t> {};

// Runs two connections. The first gives the code to both attempts; the second starts with 86,
// which leads on to a second attempt, so the code's later handling is reached even if it would
// have ended the first attempt.
TEST_P(ShownTextTest, NeitherTheRecordNorTheDialogBoxesHoldTheCallersPassword) {
    const Refusal* refusal = findRefusal(GetParam());
    ASSERT_NE(refusal, nullptr);
    provider.firstAnswers = {FakeProvider::code(refusal->code)};
    provider.secondAnswers = {FakeProvider::code(refusal->code)};
    connector.connection(share, "Z", "caller", callerPassword);
    provider.firstAnswers = {FakeProvider::code(86)};
    provider.secondAnswers = {FakeProvider::code(refusal->code)};
    connector.connection(share, "Z", "caller", callerPassword);

    // Without any record the password check below would pass without having looked at anything.
    ASSERT_FALSE(recorder.lines.empty());
    EXPECT_FALSE(recorder.mentions(callerPassword));
    // The window is created when a dialog is first needed, so its existence has to match what the
    // refusal table says for this code.
    ASSERT_EQ(ui.dialogWindow() != nullptr, refusal->later.dialog.has_value());
    if (refusal->later.dialog) {
        EXPECT_EQ(boxText(IDC_USER_NAME), L"") << "the boxes start empty";
        EXPECT_EQ(boxText(IDC_PASSWORD), L"") << "the boxes start empty";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCodeThatShows, ShownTextTest, ::testing::ValuesIn(codesThatShowSomething()),
                         [](const auto& info) { return "code" + std::to_string(info.param); });

// ---- without a recorder the dialog is modal -------------------------------------------------

WindowsUserInterface* modalUi = nullptr;
// A timer procedure is handed no pointer from the test, so it reaches the interface and this
// counter as globals.
int timerTicks = 0;

// Plays the user: it runs on every tick until the dialog is visible, then fills in the boxes and
// presses connect.
void CALLBACK typeAndConnect(HWND, UINT, UINT_PTR timer, DWORD) {
    ++timerTicks;
    HWND dialog = modalUi->dialogWindow();
    if (dialog == nullptr || !IsWindowVisible(dialog)) return;
    // Stopped before the click, so that messages handled during the connection attempt cannot
    // bring a second round of typing.
    KillTimer(nullptr, timer);
    SetDlgItemTextW(dialog, IDC_USER_NAME, L"운영자");
    SetDlgItemTextW(dialog, IDC_PASSWORD, L"typed");
    SendMessageW(GetDlgItem(dialog, IDC_CONNECT), BM_CLICK, 0, 0);
}

// With no recorder, connection() stays inside until the dialog is hidden, so the input has to come
// from a timer on the same thread.
TEST(ModalDialogTest, ConnectionWaitsUntilTheDialogIsHidden) {
    FakeProvider provider;
    WindowsUserInterface ui(GetModuleHandleW(nullptr), nullptr);
    Connector connector(provider, ui);
    ui.bind(connector);
    modalUi = &ui;
    timerTicks = 0;
    // 1205 shows no message box, only the dialog for the user name.
    provider.firstAnswers = {FakeProvider::code(1205)};
    // The first code refuses the attempt made by connection(), and the 0 accepts the one made from
    // the dialog, which hides it and ends the wait.
    provider.secondAnswers = {FakeProvider::code(1205), FakeProvider::code(0)};
    // Has to be set before the call below, which does not return until the dialog is answered.
    // Without a window, the ticks reach the callback through the message loop that runs during the
    // wait.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, typeAndConnect);
    ASSERT_NE(timer, 0u);

    // Still 2, although the attempt from the dialog was accepted: the result does not report what
    // happened in the dialog.
    EXPECT_EQ(connector.connection(share, "Z:", "caller", callerPassword), 2);

    // Matters when the dialog never appeared, because the callback then had no occasion to stop
    // its own timer.
    KillTimer(nullptr, timer);
    EXPECT_GT(timerTicks, 0) << "returned before the dialog was answered";
    EXPECT_FALSE(IsWindowVisible(ui.dialogWindow()));
    ASSERT_EQ(provider.secondCalls.size(), 2u);
    EXPECT_EQ(provider.secondCalls[1].userName, "운영자");
    EXPECT_EQ(provider.secondCalls[1].password, "typed");
    // A drive given with its colon keeps just the one; compare "Z" in the tests above, which gains
    // it.
    EXPECT_EQ(provider.secondCalls[1].resource.localName, "Z:");
    modalUi = nullptr;
}

// ---- the recorder file ------------------------------------------------------------------------

TEST(FileRecorderTest, WritesOneEscapedUtf8LinePerRecord) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    // The 0 makes Windows pick a unique name and create the file, so the recorder appends to an
    // existing, empty one.
    ASSERT_NE(GetTempFileNameW(folder, L"shm", 0, path), 0u);

    FileRecorder recorder(path);
    recorder.record("message.text", "\\\\srv\\공유라는\r\n네트워크\t끝");
    recorder.record("dialog.hidden", "");

    // Binary mode keeps line ends as they are, so a stray carriage return would show in the
    // comparison.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Closed first, because Windows would refuse to delete the file while this stream holds it
    // open.
    file.close();
    DeleteFileW(path);
    // An empty value still gets its tab, so a line can be split at the first tab in either case.
    EXPECT_EQ(content,
              "message.text\t\\\\\\\\srv\\\\공유라는\\r\\n네트워크\\t끝\n"
              "dialog.hidden\t\n");
}

}  // namespace
}  // namespace sharemount::windows

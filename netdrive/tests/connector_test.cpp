/*
 * Runs a real Connector against a scripted provider and a user interface that records its events,
 * then compares the calls and events with what each refusal code should cause. A test loads
 * firstAnswers and secondAnswers, calls connection or presses a dialog button, and reads back
 * firstCalls, secondCalls and ui.events. The code-by-code tests share one list of expectations;
 * the others cover drive names, the dialog's life, exceptions and the wiping of passwords. Answers
 * are loaded again before each further refusal, since the tests expect an attempt without a
 * scripted answer to succeed.
 */
#include "connector.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sharemount {
namespace {

using testing::FakeProvider;
using testing::FirstCall;
using testing::RecordingUi;
using testing::SecondCall;
using testing::UiEvent;
using testing::dialogFor;
using testing::hidden;
using testing::message;

const std::string share = "\\\\자재창고\\출하";
const std::string user = "배차실";
// Occurs in no message, path or user name used here, so finding it in an event means that the
// password itself got there.
const std::string password = "pw-1234";

class ConnectorTest : public ::testing::Test {
protected:
    // Declared before the connector, which keeps references to both: members are built in this
    // order and destroyed in reverse.
    FakeProvider provider;
    RecordingUi ui;
    Connector connector{provider, ui};

    NetworkResource record(std::string localName) const {
        NetworkResource expected;
        expected.localName = std::move(localName);
        expected.remoteName = share;
        return expected;
    }

    // A first and a second refusal with 86: the dialog is open on the password box.
    void openDialog() {
        provider.firstAnswers = {FakeProvider::code(86)};
        provider.secondAnswers = {FakeProvider::code(86)};
        // A failed ASSERT leaves only this helper, not the test that called it. The 2 is expected
        // because both attempts are refused.
        ASSERT_EQ(connector.connection(share, "Z", user, password), 2);
        ASSERT_TRUE(connector.dialog().visible());
        // Forgets what opening the dialog caused, so that the tests count only the calls and
        // events that come after it.
        ui.events.clear();
        provider.firstCalls.clear();
        provider.secondCalls.clear();
    }
};

// ---- the reactions to a refusal, code by code -------------------------------------------

struct RefusalCase {
    std::uint32_t code;
    std::vector<std::string> firstMessages;   // first attempt refused with the code
    // Whether a first refusal with the code leads to a second attempt.
    bool secondAttempt;
    std::vector<std::string> laterMessages;   // second or dialog attempt refused with the code
    std::optional<LoginBox> dialog;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter when a
// test fails.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << "code " << c.code; }

// Has to stay below share and above refusalCases: within one source file these objects are
// initialized in the order of their definition. The space before CR LF belongs to the particle;
// the messages for 5 and 1222 have none and are spelled out instead.
const std::string pathIs = share + "는 \r\n";

// Written out by hand instead of being read from refusals(), so that a wrong entry there cannot
// confirm itself. A deliberate change to the table has to be repeated here.
const RefusalCase refusalCases[] = {
    {5, {share + "는\r\n접근이 불가능 합니다."}, false, {share + "는\r\n접근이 불가능 합니다."}, {}},
    {66, {pathIs + "장치 유형과 자원 유형이 일치하지 않습니다."}, false,
     {pathIs + "장치 유형과 자원 유형이 일치하지 않습니다."}, {}},
    {67, {}, true, {}, {}},
    {85, {pathIs + "이미 연결되어 있습니다."}, false, {pathIs + "이미 연결되어 있습니다."}, {}},
    {86, {}, true, {pathIs + "암호가 유효하지 않습니다."}, LoginBox::password},
    {1200, {}, true, {}, {}},
    {1202, {}, false, {}, {}},
    {1203, {"네트워크 상의 컴퓨터가 작동주이지 않거나 사용할 수 없습니다."}, false,
     {"네트워크 상의 컴퓨터가 작동주이지 않거나 사용할 수 없습니다."}, {}},
    {1205, {}, true, {}, LoginBox::userName},
    {1206, {}, true, {"접속자 이름이 잘못되었습니다."}, LoginBox::userName},
    {1208, {"네트워크 상에 오류가 발생되었습니다."}, false, {"네트워크 상에 오류가 발생되었습니다."}, {}},
    {1222, {share + "라는\r\n네트워크가 존재하지 않습니다."}, false,
     {share + "라는\r\n네트워크가 존재하지 않습니다."}, {}},
    // codes the connector does not know pass silently
    {2, {}, false, {}, {}},
    {53, {}, false, {}, {}},
    {1219, {}, false, {}, {}},
};

// The message comes before the dialog, in the order in which react produces them. 86 gives two
// events, 1205 only the dialog, 5 only a message and 67 none.
std::vector<UiEvent> laterEvents(const RefusalCase& c) {
    std::vector<UiEvent> events;
    for (const auto& text : c.laterMessages) events.push_back(message(text));
    if (c.dialog) events.push_back(dialogFor(*c.dialog));
    return events;
}

class RefusalTest : public ConnectorTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, FirstAttemptRefused) {
    const RefusalCase& c = GetParam();
    // Only the first attempt is scripted to fail. For 67, for example, a second attempt follows
    // and is expected to succeed, so it adds no event of its own.
    provider.firstAnswers = {FakeProvider::code(c.code)};

    EXPECT_EQ(connector.connection(share, "Z", user, password), 2);

    std::vector<UiEvent> expected;
    for (const auto& text : c.firstMessages) expected.push_back(message(text));
    EXPECT_EQ(ui.events, expected);
    // ASSERT and not EXPECT, because the next check reads element 0.
    ASSERT_EQ(provider.secondCalls.size(), c.secondAttempt ? 1u : 0u);
    if (c.secondAttempt) {
        EXPECT_EQ(provider.secondCalls[0],
                  (SecondCall{record("Z:"), password, user, connectUpdateProfile}));
    }
    // Holds for every code: a first refusal alone never opens the dialog.
    EXPECT_FALSE(connector.dialog().created());
}

TEST_P(RefusalTest, SecondAttemptRefused) {
    const RefusalCase& c = GetParam();
    // 86 forces a second attempt and shows nothing for the first refusal, so the events below all
    // come from the second one.
    provider.firstAnswers = {FakeProvider::code(86)};
    provider.secondAnswers = {FakeProvider::code(c.code)};

    EXPECT_EQ(connector.connection(share, "Z", user, password), 2);

    EXPECT_EQ(ui.events, laterEvents(c));
    EXPECT_EQ(provider.secondCalls.size(), 1u) << "a refused second attempt is not repeated";
    // The dialog is opened by the reaction alone: 1206 leaves it visible, 1208 does not.
    EXPECT_EQ(connector.dialog().visible(), c.dialog.has_value());
    if (c.dialog) {
        EXPECT_EQ(connector.dialog().focus(), *c.dialog);
    }
}

TEST_P(RefusalTest, DialogAttemptRefused) {
    const RefusalCase& c = GetParam();
    openDialog();
    // Both typed texts differ from the caller's, so the comparison at the end shows which pair the
    // dialog attempt passed on.
    connector.dialog().setText(LoginBox::userName, "운영자");
    connector.dialog().setText(LoginBox::password, "typed-secret");
    provider.secondAnswers = {FakeProvider::code(c.code)};

    connector.connectPressed();

    EXPECT_EQ(ui.events, laterEvents(c));
    // Holds also for codes without a dialog reaction, such as 5: the dialog was already open and a
    // refusal does not hide it.
    EXPECT_TRUE(connector.dialog().visible()) << "a refused dialog attempt leaves it open";
    // A press goes straight to addConnection2 and never repeats the attempt without a password.
    EXPECT_TRUE(provider.firstCalls.empty());
    ASSERT_EQ(provider.secondCalls.size(), 1u);
    EXPECT_EQ(provider.secondCalls[0],
              (SecondCall{record("Z:"), "typed-secret", "운영자", connectUpdateProfile}));
}

// The caller's password goes to the second attempt as its password and nowhere else: not
// into a message, the first attempt, the record, the user name or the dialog's boxes. Every
// code makes the first attempt, and a second attempt follows a refusal with 86, so each code
// has calls that could carry it even when nothing is shown.
TEST_P(RefusalTest, ThePasswordGoesOnlyToTheSecondAttempt) {
    const RefusalCase& c = GetParam();
    provider.firstAnswers = {FakeProvider::code(c.code)};
    provider.secondAnswers = {FakeProvider::code(c.code)};
    connector.connection(share, "Z", user, password);
    // The second round starts with 86 so that a second attempt happens even for a code such as 5,
    // which causes none in the first round.
    provider.firstAnswers = {FakeProvider::code(86)};
    provider.secondAnswers = {FakeProvider::code(c.code)};
    connector.connection(share, "Z", user, password);

    for (const UiEvent& event : ui.events) EXPECT_EQ(event.text.find(password), std::string::npos);
    // One first attempt per round, each with an empty password and the bare drive name.
    EXPECT_EQ(provider.firstCalls, (std::vector<FirstCall>(2, {share, "", "Z"})));
    const SecondCall second{record("Z:"), password, user, connectUpdateProfile};
    // 67 starts a second attempt in both rounds and gives 2 calls; 5 does so only in the round
    // that begins with 86 and gives 1.
    EXPECT_EQ(provider.secondCalls, std::vector<SecondCall>(c.secondAttempt ? 2 : 1, second));
    EXPECT_EQ(connector.dialog().text(LoginBox::userName), "");
    EXPECT_EQ(connector.dialog().text(LoginBox::password), "");
}

// The suffix has to be unique and made of characters allowed in a test name, as in "code86".
INSTANTIATE_TEST_SUITE_P(EveryCode, RefusalTest, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return "code" + std::to_string(info.param.code); });

// ---- attempts that map the share ----------------------------------------------------------

TEST_F(ConnectorTest, FirstAttemptMapsWithoutPasswordAndDriveUnchanged) {
    EXPECT_EQ(connector.connection(share, "Z", user, password), 1);

    EXPECT_EQ(provider.firstCalls, (std::vector<FirstCall>{{share, "", "Z"}}));
    EXPECT_TRUE(provider.secondCalls.empty());
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(ConnectorTest, SecondAttemptMapsWithTheCallersNameAndPassword) {
    provider.firstAnswers = {FakeProvider::code(86)};

    // Still 2 although the second attempt maps the share, because the answer tells only how the
    // first one went.
    EXPECT_EQ(connector.connection(share, "Z", user, password), 2);

    ASSERT_EQ(provider.secondCalls.size(), 1u);
    const SecondCall& call = provider.secondCalls[0];
    // Plain numbers instead of the header's constants, so that a changed constant fails here.
    EXPECT_EQ(call.resource.scope, 2u);
    EXPECT_EQ(call.resource.type, 0u);
    EXPECT_EQ(call.resource.displayType, 3u);
    EXPECT_EQ(call.resource.usage, 0u);
    EXPECT_EQ(call.resource.localName, "Z:");
    EXPECT_EQ(call.resource.remoteName, share);
    EXPECT_EQ(call.password, password);
    EXPECT_EQ(call.userName, user);
    EXPECT_EQ(call.flags, 1u);
    EXPECT_TRUE(ui.events.empty());
    EXPECT_FALSE(connector.dialog().created());
}

TEST_F(ConnectorTest, FirstConnectionUsesTheValuesOfTheLastConnection) {
    // 1222 starts no second attempt, so these two calls do nothing but store their values and show
    // a message.
    provider.firstAnswers = {FakeProvider::code(1222)};
    connector.connection("\\\\old\\share", "Y", "a", "b");
    provider.firstAnswers = {FakeProvider::code(1222)};
    connector.connection(share, "Z:", user, password);
    provider.firstCalls.clear();

    // Nothing is scripted any more, so this attempt is expected to succeed. It must use the later
    // share and pass "Z:" exactly as it was given.
    EXPECT_TRUE(connector.firstConnection());
    EXPECT_EQ(provider.firstCalls, (std::vector<FirstCall>{{share, "", "Z:"}}));
}

TEST_F(ConnectorTest, FirstConnectionBeforeAnyConnectionUsesEmptyValues) {
    // 67 moves on to the second attempt without a message, which lets the test see the empty
    // values in both kinds of call.
    provider.firstAnswers = {FakeProvider::code(67)};

    EXPECT_FALSE(connector.firstConnection());

    EXPECT_EQ(provider.firstCalls, (std::vector<FirstCall>{{"", "", ""}}));
    ASSERT_EQ(provider.secondCalls.size(), 1u);
    // An empty name also lacks its colon, so driveWithColon turns it into ":" alone.
    EXPECT_EQ(provider.secondCalls[0].resource.localName, ":");
    EXPECT_EQ(provider.secondCalls[0].password, "");
}

// ---- the drive name ---------------------------------------------------------------------

struct DriveCase {
    // The name given to connection, then as the first attempt passes it, then as the second and
    // the dialog attempts do.
    const char* given;
    const char* firstAttempt;
    const char* laterAttempts;
};

void PrintTo(const DriveCase& c, std::ostream* out) { *out << '"' << c.given << '"'; }

class DriveNameTest : public ConnectorTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveNameTest, ColonAddedOnlyWhenMissing) {
    const DriveCase& c = GetParam();
    provider.firstAnswers = {FakeProvider::code(86)};
    // 86 here opens the dialog, so that the press below follows the same path as a real one.
    provider.secondAnswers = {FakeProvider::code(86)};
    connector.connection(share, c.given, user, password);
    provider.secondAnswers = {FakeProvider::code(0)};
    connector.connectPressed();

    ASSERT_EQ(provider.firstCalls.size(), 1u);
    EXPECT_EQ(provider.firstCalls[0].localName, c.firstAttempt);
    // One call from connection and one from the press.
    ASSERT_EQ(provider.secondCalls.size(), 2u);
    EXPECT_EQ(provider.secondCalls[0].resource.localName, c.laterAttempts) << "second attempt";
    EXPECT_EQ(provider.secondCalls[1].resource.localName, c.laterAttempts) << "dialog attempt";
}

// The lower-case "k" shows that only the colon is added and the letter's case is kept.
INSTANTIATE_TEST_SUITE_P(Forms, DriveNameTest,
                         ::testing::Values(DriveCase{"Z", "Z", "Z:"}, DriveCase{"Z:", "Z:", "Z:"},
                                           DriveCase{"k", "k", "k:"}));

// ---- the login dialog ---------------------------------------------------------------------

TEST_F(ConnectorTest, DialogIsCreatedOnlyWhenFirstNeeded) {
    provider.firstAnswers = {FakeProvider::code(86)};
    // A second refusal with 5 shows a message but needs no login, so the dialog is still not
    // created.
    provider.secondAnswers = {FakeProvider::code(5)};
    connector.connection(share, "Z", user, password);
    EXPECT_FALSE(connector.dialog().created());

    provider.firstAnswers = {FakeProvider::code(86)};
    // 1205 as the second refusal opens the dialog without a message.
    provider.secondAnswers = {FakeProvider::code(1205)};
    connector.connection(share, "Z", user, password);
    EXPECT_TRUE(connector.dialog().created());
    // The caller's user name and password are not copied into the boxes.
    EXPECT_TRUE(connector.dialog().text(LoginBox::userName).empty());
    EXPECT_TRUE(connector.dialog().text(LoginBox::password).empty());
}

TEST_F(ConnectorTest, ConnectRefusedThenAccepted) {
    openDialog();
    connector.dialog().setText(LoginBox::userName, "관리자");
    connector.dialog().setText(LoginBox::password, "wrong");
    provider.secondAnswers = {FakeProvider::code(86)};

    connector.connectPressed();

    EXPECT_EQ(ui.events, (std::vector<UiEvent>{message(pathIs + "암호가 유효하지 않습니다."),
                                               dialogFor(LoginBox::password)}));
    EXPECT_TRUE(connector.dialog().visible());
    ui.events.clear();

    // Only the password is typed again; the user name has to survive the refusal for the last
    // comparison to hold.
    connector.dialog().setText(LoginBox::password, "right");
    provider.secondAnswers = {FakeProvider::code(0)};
    connector.connectPressed();

    EXPECT_EQ(ui.events, (std::vector<UiEvent>{hidden()}));
    EXPECT_FALSE(connector.dialog().visible());
    // The two presses; openDialog has already cleared the call it caused itself.
    ASSERT_EQ(provider.secondCalls.size(), 2u);
    EXPECT_EQ(provider.secondCalls[1],
              (SecondCall{record("Z:"), "right", "관리자", connectUpdateProfile}));
    EXPECT_TRUE(provider.firstCalls.empty());
}

TEST_F(ConnectorTest, CancelCallsNothingAndKeepsTheTypedTexts) {
    openDialog();
    connector.dialog().setText(LoginBox::userName, "관리자");
    connector.dialog().setText(LoginBox::password, "half-typed");

    connector.cancelPressed();

    EXPECT_EQ(ui.events, (std::vector<UiEvent>{hidden()}));
    EXPECT_FALSE(connector.dialog().visible());
    EXPECT_TRUE(provider.firstCalls.empty());
    EXPECT_TRUE(provider.secondCalls.empty());

    // The next refusal on the user name shows the same dialog with both texts.
    provider.firstAnswers = {FakeProvider::code(1206)};
    // As a first refusal 1206 starts the second attempt, and as a second one it opens the dialog
    // on the user name. Both answers are needed to get there.
    provider.secondAnswers = {FakeProvider::code(1206)};
    connector.connection(share, "Z", user, password);
    EXPECT_TRUE(connector.dialog().visible());
    EXPECT_EQ(connector.dialog().focus(), LoginBox::userName);
    EXPECT_EQ(connector.dialog().text(LoginBox::userName), "관리자");
    // The box without the focus keeps its text as well, and hiding the dialog did not wipe it.
    EXPECT_EQ(connector.dialog().text(LoginBox::password), "half-typed");
}

TEST_F(ConnectorTest, DialogAttemptUsesTheStoredShareNotTheCallersCredentials) {
    openDialog();
    // Empty boxes are sent as they are. Falling back to the credentials stored by connection would
    // show up in the comparison below.
    connector.dialog().setText(LoginBox::userName, "");
    connector.dialog().setText(LoginBox::password, "");

    connector.connectPressed();

    ASSERT_EQ(provider.secondCalls.size(), 1u);
    EXPECT_EQ(provider.secondCalls[0], (SecondCall{record("Z:"), "", "", connectUpdateProfile}));
}

// ---- run-time errors inside an attempt ----------------------------------------------------

TEST_F(ConnectorTest, ErrorBeforeTheFirstAnswerIsShownAndMapsNothing) {
    provider.firstAnswers = {FakeProvider::failure("공유 경로를 바꿀 수 없습니다.")};

    EXPECT_FALSE(connector.firstConnection());
    // Scripted again, so that connection meets the same exception as the direct call did.
    provider.firstAnswers = {FakeProvider::failure("공유 경로를 바꿀 수 없습니다.")};
    EXPECT_EQ(connector.connection(share, "Z", user, password), 2);

    EXPECT_EQ(ui.events, (std::vector<UiEvent>{message("공유 경로를 바꿀 수 없습니다."),
                                               message("공유 경로를 바꿀 수 없습니다.")}));
    EXPECT_TRUE(provider.secondCalls.empty());
}

TEST_F(ConnectorTest, ErrorInTheSecondAttemptIsShownOnceAndConnectionReturns2) {
    provider.firstAnswers = {FakeProvider::code(67)};
    // This exception passes through secondConnection and react, neither of which catches it, and
    // is shown by firstConnection. A catch further in that also reported it would give two
    // messages.
    provider.secondAnswers = {FakeProvider::failure("mpr.dll을 불러올 수 없습니다.")};

    EXPECT_EQ(connector.connection(share, "Z", user, password), 2);

    EXPECT_EQ(ui.events, (std::vector<UiEvent>{message("mpr.dll을 불러올 수 없습니다.")}));
}

TEST_F(ConnectorTest, ErrorThatIsNoStandardExceptionStillGetsAMessage) {
    // An int is not derived from std::exception, so it reaches the catch (...) branch and its
    // fixed text.
    provider.firstAnswers = {[]() -> std::uint32_t { throw 42; }};

    EXPECT_EQ(connector.connection(share, "Z", user, password), 2);

    EXPECT_EQ(ui.events, (std::vector<UiEvent>{message("알 수 없는 오류가 발생했습니다.")}));
}

TEST_F(ConnectorTest, ErrorInADialogAttemptIsShownAndLeavesTheDialogOpen) {
    openDialog();
    provider.secondAnswers = {FakeProvider::failure("암호에 바꿀 수 없는 문자가 있습니다.")};

    EXPECT_NO_THROW(connector.connectPressed());

    // No dialog event here: an exception skips react, and the dialog simply stays as it was.
    EXPECT_EQ(ui.events, (std::vector<UiEvent>{message("암호에 바꿀 수 없는 문자가 있습니다.")}));
    EXPECT_TRUE(connector.dialog().visible());
}

// ---- the password is kept only for the next attempt -----------------------------------------

TEST(ComponentStateTest, ReplaceKeepsAllFourValues) {
    ComponentState state;
    // Filled once with other values, so that one left over from the first call would be noticed.
    state.replace("\\\\a\\b", "Q", "u", "p");
    state.replace(share, "Z:", user, password);
    EXPECT_EQ(state.path(), share);
    EXPECT_EQ(state.localName(), "Z:");
    EXPECT_EQ(state.userName(), user);
    EXPECT_EQ(state.password(), password);
}

TEST(WipeTest, OverwritesTheBytesItHeld) {
    std::string secret(64, 'x');
    // Pointer and length are taken before the wipe, because the emptied string reports a size of
    // 0.
    const char* bytes = secret.data();
    const std::size_t size = secret.size();
    wipe(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string(bytes, size), std::string(size, '\0'));
}

// The two places that keep a password, each given a text and then the next one.
struct PasswordHolder {
    const char* name;
    // Stores the password and returns a reference to the string that holds it, so that the test
    // can watch the same buffer across two calls. The lambdas below capture nothing, which lets
    // them convert to this plain function pointer.
    const std::string& (*put)(ComponentState& state, LoginDialog& dialog, std::string password);
};

const PasswordHolder passwordHolders[] = {
    {"componentState",
     [](ComponentState& state, LoginDialog&, std::string text) -> const std::string& {
         state.replace(share, "Z", user, std::move(text));
         return state.password();
     }},
    {"dialogPasswordBox",
     [](ComponentState&, LoginDialog& dialog, std::string text) -> const std::string& {
         dialog.setText(LoginBox::password, std::move(text));
         return dialog.text(LoginBox::password);
     }},
};

void PrintTo(const PasswordHolder& holder, std::ostream* out) { *out << holder.name; }

class PasswordHolderTest : public ::testing::TestWithParam<PasswordHolder> {};

TEST_P(PasswordHolderTest, AShorterPasswordLeavesNoByteOfTheLongerOneBefore) {
    // Both are too long for the string's inner buffer, so the shorter one is copied into the
    // heap buffer of the longer one; no position holds the same character in both.
    const std::string longer = "LONGER-PASSWORD-0123456789-ABCDEFGHIJ";
    const std::string shorter = "shorterpasswordxyz";
    ComponentState state;
    LoginDialog dialog;
    // Refers to the member inside state or dialog, so it shows the new text after the second put.
    const std::string& held = GetParam().put(state, dialog, longer);
    const char* buffer = held.data();

    GetParam().put(state, dialog, shorter);

    EXPECT_EQ(held, shorter);
    ASSERT_EQ(held.data(), buffer) << "the buffer was not reused, so its old bytes cannot be looked at";
    // Covers all 37 bytes of the longer password, not just the 18 of the shorter one. The new text
    // and its terminator overwrite positions 0 to 18; the remaining 18 bytes change only if the
    // wipe ran before the assignment.
    const std::string_view old(buffer, longer.size());
    for (std::size_t i = 0; i < longer.size(); ++i)
        EXPECT_NE(old[i], longer[i]) << "byte " << i << " of the earlier password is still there";
}

INSTANTIATE_TEST_SUITE_P(Holders, PasswordHolderTest, ::testing::ValuesIn(passwordHolders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sharemount

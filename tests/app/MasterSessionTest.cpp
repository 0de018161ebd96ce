// The life of a pick-and-maintain form without its window: the marker files, the opening
// position, the clean-up at closing, Del, and the mix design form's duplicate code loop.

#include "MasterTestSupport.h"
#include "master/MasterSession.h"
#include "master/MasterTexts.h"

#include <fstream>
#include <sstream>

using namespace mixyard;
using namespace mastertest;
namespace area = tables::area;

namespace {

class MasterSessionTest : public MasterTables {
protected:
    std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

struct ClosingCase {
    MasterKind kind;
    const char* marker; // empty: none
    bool deletesBlankCodes;
};

const ClosingCase closingCases[] = {
    {MasterKind::Customers, "GER.$$$", true}, {MasterKind::Sites, "HYUN.$$$", true},
    {MasterKind::Trucks, "CAR.$$$", true},    {MasterKind::Aggregates, "", false},
    {MasterKind::Cements, "", false},         {MasterKind::MixDesigns, "BAEHAP.$$$", true},
};

// In run mode "CHUL" a form leaves its marker file while it is open and deletes the rows left
// without a code when it closes; in the other host's run mode it does neither.
TEST_F(MasterSessionTest, MarkerFilesAndTheClosingCleanUpByRunMode)
{
    for (const char* runMode : {"CHUL", "TEPO"}) {
        for (const ClosingCase& c : closingCases) {
            const MasterFormTraits& t = traitsOf(c.kind);
            SCOPED_TRACE(std::string(runMode) + " " + t.formName.toStdString());
            state.settings.ch_tepo = runMode;
            const bool office = std::string(runMode) == "CHUL";
            const std::filesystem::path marker = dir.path() / (std::string(c.marker).empty() ? "none" : c.marker);
            if (*c.marker) {
                std::ofstream(marker, std::ios::binary) << "an older marker"; // overwritten
            }

            MasterSession session(c.kind, state, ws, messages);
            session.open();
            if (*c.marker) {
                EXPECT_EQ(read(marker), office ? "Ye_R" : "an older marker");
            }

            const std::uint32_t blank = session.appendBlank();
            const std::uint32_t named = add(t.table->area, {{t.nameField.toStdString(), "코드 없음"}});
            const std::uint32_t kept = 1;
            session.close();
            EXPECT_EQ(deleted(t.table->area, blank), office && c.deletesBlankCodes);
            EXPECT_FALSE(deleted(t.table->area, named)); // not appended by this form
            EXPECT_FALSE(deleted(t.table->area, kept));
            if (*c.marker) {
                EXPECT_EQ(std::filesystem::exists(marker), !office);
            }
            std::filesystem::remove(marker);
        }
    }
    for (const char* file : {"GOL.$$$", "GOLJAE.$$$", "SIMENT.$$$"})
        EXPECT_FALSE(std::filesystem::exists(dir.path() / file));
}

TEST_F(MasterSessionTest, ClosingFromMaintenanceLeavesHeadZero)
{
    state.head = 10;
    state.isediting = true;
    MasterSession session(MasterKind::Customers, state, ws, messages);
    session.open();
    TestCaller caller;
    session.pick(1, &caller);
    session.close();
    EXPECT_EQ(state.head, 0);
    EXPECT_FALSE(state.isediting);
    EXPECT_TRUE(caller.boxes.empty());

    state.head = 1; // a pick for another screen keeps its head
    MasterSession again(MasterKind::Customers, state, ws, messages);
    again.close();
    EXPECT_EQ(state.head, 1);
}

TEST_F(MasterSessionTest, OpeningPositionByForm)
{
    // The customers of the demo set run 100001 ... 300001.
    state.look_code = "2";
    MasterSession customers(MasterKind::Customers, state, ws, messages);
    EXPECT_EQ(field(area::IM_GER, customers.open(), "GCODE"), "100002");
    EXPECT_EQ(state.now_recno, 2);

    state.look_code = "";
    EXPECT_EQ(customers.open(), 0u); // an empty look_code finds no row
    EXPECT_EQ(state.now_recno, 0);

    state.look_code = "3";
    MasterSession aggregates(MasterKind::Aggregates, state, ws, messages);
    EXPECT_EQ(field(area::GOL, aggregates.open(), "GOL"), "강자갈");

    // The truck form does not search: in pick mode the first truck of the current order.
    state.look_code = "3107";
    tables::WorkArea& car = area(area::IM_CAR);
    car.setOrder("T_NAME");
    MasterSession trucks(MasterKind::Trucks, state, ws, messages);
    EXPECT_EQ(field(area::IM_CAR, trucks.open(), "NAME"), "강재원");
    EXPECT_EQ(car.order(), "T_NAME");
    // In maintain mode it stays on the truck the work area is on.
    state.isediting = true;
    car.goTo(4);
    EXPECT_EQ(trucks.open(), 4u);
}

TEST_F(MasterSessionTest, DelAsksAndDeletesOnlyOnYes)
{
    MasterSession session(MasterKind::Sites, state, ws, messages);
    for (const bool editing : {false, true}) {
        state.isediting = editing;
        messages.setNextAnswer(Button::No);
        EXPECT_FALSE(session.askDelete(2));
        EXPECT_FALSE(deleted(area::IM_HYUN, 2));
        messages.setNextAnswer(Button::Yes);
        EXPECT_TRUE(session.askDelete(2));
        EXPECT_TRUE(deleted(area::IM_HYUN, 2));
        area(area::IM_HYUN).setDeleted(2, false);
    }
    ASSERT_EQ(messages.shown().size(), 4u);
    const auto& box = messages.shown().front();
    EXPECT_EQ(box.title, "삭제");
    EXPECT_EQ(box.text, "자료를 지움니까?");
    EXPECT_EQ(box.icon, MessageService::Icon::Critical);
    EXPECT_EQ(box.buttons, (std::vector<Button>{Button::Yes, Button::No}));
}

TEST_F(MasterSessionTest, TheDeletedRowViewIsTheProgramWideSwitch)
{
    MasterSession session(MasterKind::Customers, state, ws, messages);
    area(area::IM_GER).setDeleted(3, true);
    session.toggleDeletedRows();
    EXPECT_TRUE(ws.showDeleted());
    EXPECT_EQ(area(area::IM_GER).visibleCount(), area(area::IM_GER).table().knownCount());
    session.toggleMark(3);
    session.toggleMark(1);
    EXPECT_FALSE(deleted(area::IM_GER, 3));
    EXPECT_TRUE(deleted(area::IM_GER, 1));
    session.toggleDeletedRows();
    EXPECT_FALSE(ws.showDeleted());
}

class MasterDuplicateDesigns : public MasterTables {
protected:
    MasterDuplicateDesigns() : MasterTables(false)
    {
        first = add(area::IM_BAEHAP, {{"BCODE", "1-210"}, {"TYPE", "25-210-12"}, {"HONHWA", "AE감수제"}});
        other = add(area::IM_BAEHAP, {{"BCODE", "1-240"}, {"TYPE", "25-240-15"}});
        second = add(area::IM_BAEHAP, {{"BCODE", "1-210"}, {"TYPE", "19-210-12"}, {"HONHWA", "AE제"}});
        third = add(area::IM_BAEHAP, {{"BCODE", "1-210"}, {"TYPE", "25-210-15"}});
        area(area::IM_BAEHAP).setOrder("T_CODE");
    }
    std::uint32_t first = 0, other = 0, second = 0, third = 0;
};

// Three rows with one code: the first remaining row in the current order is offered until one
// is left; No asks the same again.
TEST_F(MasterDuplicateDesigns, TheQuestionReturnsUntilOneRowIsLeft)
{
    messages.setNextAnswer(Button::No);
    messages.setNextAnswer(Button::Yes);
    messages.setNextAnswer(Button::Yes);
    ws.setShowDeleted(true);
    MasterSession session(MasterKind::MixDesigns, state, ws, messages);
    EXPECT_TRUE(session.leaveCodeCell(third));

    ASSERT_EQ(messages.shown().size(), 3u);
    const QString aboutFirst = QStringLiteral("1-210( 3개) 중복된 코드번호임!!!\r\r삭제 해야합니다.\r코드:1-210\r"
                                              "규격:25-210-12\r혼화제:AE감수제\r삭제 하시겠습니까?");
    EXPECT_EQ(messages.shown()[0].text, aboutFirst);
    EXPECT_EQ(messages.shown()[1].text, aboutFirst);
    EXPECT_EQ(messages.shown()[2].text, QStringLiteral("1-210( 2개) 중복된 코드번호임!!!\r\r삭제 해야합니다.\r코드:1-210\r"
                                                       "규격:19-210-12\r혼화제:AE제\r삭제 하시겠습니까?"));
    for (const auto& box : messages.shown()) {
        EXPECT_EQ(box.title, "중복코드 삭제");
        EXPECT_EQ(box.icon, MessageService::Icon::Question);
        EXPECT_EQ(box.defaultButton, Button::Yes);
    }
    EXPECT_TRUE(deleted(area::IM_BAEHAP, first));
    EXPECT_TRUE(deleted(area::IM_BAEHAP, second));
    EXPECT_FALSE(deleted(area::IM_BAEHAP, third));
    EXPECT_FALSE(deleted(area::IM_BAEHAP, other));
    EXPECT_FALSE(ws.showDeleted()); // the deleted rows are hidden again
}

TEST_F(MasterDuplicateDesigns, TheOfferedRowIsTheFirstInTheCurrentOrder)
{
    messages.setNextAnswer(Button::Yes);
    messages.setNextAnswer(Button::Yes);
    area(area::IM_BAEHAP).setOrder("T_SAHO"); // by mix name: 19-210-12 first
    state.isediting = true;
    MasterSession session(MasterKind::MixDesigns, state, ws, messages);
    session.leaveCodeCell(first);
    EXPECT_TRUE(deleted(area::IM_BAEHAP, second));
    EXPECT_TRUE(deleted(area::IM_BAEHAP, first));
    EXPECT_FALSE(deleted(area::IM_BAEHAP, third));
}

TEST_F(MasterDuplicateDesigns, AUniqueCodeOrBlankCodesAskNothing)
{
    MasterSession session(MasterKind::MixDesigns, state, ws, messages);
    EXPECT_FALSE(session.leaveCodeCell(other));
    // Rows appended and not yet coded are left to the clean-up at closing.
    session.appendBlank();
    const std::uint32_t blank = session.appendBlank();
    EXPECT_FALSE(session.leaveCodeCell(blank));
    // A deleted row with the code does not count.
    area(area::IM_BAEHAP).setDeleted(first, true);
    area(area::IM_BAEHAP).setDeleted(second, true);
    EXPECT_FALSE(session.leaveCodeCell(third));
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace

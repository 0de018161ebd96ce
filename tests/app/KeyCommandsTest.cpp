// key_chk: which commands a key stands for in the schedule ("예정") and the queue ("입력"),
// and how the dispatcher carries them out.

#include "program/ProgramState.h"
#include "shipping/KeyCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace mixyard;
using C = ShippingCommand;

// The order within commands counts, since the vectors are compared element by element; an empty
// list means the key stands for nothing in that context.
struct Route {
    KeyContext context;
    int key;
    std::vector<C> commands;
};

TEST(KeyRoutes, EachKeyInEachContext)
{
    const KeyContext S = KeyContext::Schedule;
    const KeyContext Q = KeyContext::Queue;
    // Return and Enter need a row each because Qt gives the main key and the keypad key different
    // codes.
    const Route routes[] = {
        {S, Qt::Key_Delete, {C::DeleteOrder}},
        {Q, Qt::Key_Delete, {C::DeleteQueueRow}},
        {S, Qt::Key_F3, {C::ReturnTrip}},
        {Q, Qt::Key_F3, {C::ReturnTrip}},
        {S, Qt::Key_F4, {C::MortarAddition}},
        {Q, Qt::Key_F4, {C::MortarAddition}},
        {S, Qt::Key_Return, {C::SendOrderToQueue}},
        {S, Qt::Key_Enter, {C::SendOrderToQueue}},
        {Q, Qt::Key_Return, {}},
        {Q, Qt::Key_Enter, {}},
        {S, Qt::Key_Insert, {C::HideReturnMortarButtons, C::AddOrder}},
        {Q, Qt::Key_Insert, {C::HideReturnMortarButtons, C::TakeTypedOrderNumber}},
        {S, Qt::Key_F11, {C::SelectPlant1, C::ResendBatchData}},
        {Q, Qt::Key_F11, {C::SelectPlant1, C::ResendBatchData}},
        {S, Qt::Key_F12, {C::SelectPlant2, C::ResendBatchData}},
        {Q, Qt::Key_F12, {C::SelectPlant2, C::ResendBatchData}},
        {S, Qt::Key_Escape, {}},
        {S, Qt::Key_F5, {}},
        {Q, Qt::Key_1, {}},
        {S, Qt::Key_Down, {}},
    };
    for (const Route& r : routes) {
        EXPECT_EQ(routeKey(r.context, r.key), r.commands)
            << (r.context == S ? "예정" : "입력") << " key 0x" << std::hex << r.key;
    }
}

TEST(KeyRoutes, ContextNames)
{
    EXPECT_EQ(keyContext(QStringLiteral("예정")), KeyContext::Schedule);
    EXPECT_EQ(keyContext(QStringLiteral("입력")), KeyContext::Queue);
    // The name must match exactly: one trailing space already gives no context, so nothing is
    // trimmed.
    EXPECT_EQ(keyContext(QStringLiteral("예정 ")), std::nullopt);
}

class KeyDispatcherTest : public ::testing::Test {
protected:
    KeyDispatcherTest()
    {
        // The observer hears of a command even when no handler is set for it, so tests can read
        // seen without installing any.
        keys.setObserver([this](C c) { seen.push_back(c); });
    }

    // The state is declared before the dispatcher because the dispatcher is built on it, and the
    // tests read the plant selection back from this same object.
    ProgramState state;
    KeyDispatcher keys{state};
    std::vector<C> seen;
};

TEST_F(KeyDispatcherTest, TheKeyAloneAndAnUnknownContextMeanTheQueue)
{
    EXPECT_TRUE(keys.key_chk(Qt::Key_Delete));
    // A context that is neither of the two known names is not refused: Insert gives the queue's
    // pair of commands, ending in TakeTypedOrderNumber instead of AddOrder.
    EXPECT_TRUE(keys.key_chk(QStringLiteral("기타"), Qt::Key_Insert));
    EXPECT_TRUE(keys.key_chk(QStringLiteral("예정"), Qt::Key_Delete));
    EXPECT_EQ(seen, (std::vector<C>{C::DeleteQueueRow, C::HideReturnMortarButtons, C::TakeTypedOrderNumber,
                                    C::DeleteOrder}));
}

TEST_F(KeyDispatcherTest, F11AndF12SelectThePlantBeforeTheResend)
{
    std::vector<std::pair<int, int>> selectionAtResend;
    // The handler notes the selection at the moment it runs. Looking at the state after key_chk
    // could not tell whether the plant was selected before or after the resend.
    keys.setHandler(C::ResendBatchData, [&] { selectionAtResend.emplace_back(state.bp1_sele, state.bp2_sele); });

    // F12 goes first because a fresh state already has plant 1 selected, so F11 alone would change
    // nothing visible.
    EXPECT_TRUE(keys.key_chk(QStringLiteral("예정"), Qt::Key_F12));
    EXPECT_EQ(state.bp1_sele, 0);
    EXPECT_EQ(state.bp2_sele, 1);
    EXPECT_TRUE(keys.key_chk(Qt::Key_F11));
    EXPECT_EQ(state.bp1_sele, 1);
    EXPECT_EQ(state.bp2_sele, 0);
    EXPECT_EQ(selectionAtResend, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(seen, (std::vector<C>{C::SelectPlant2, C::ResendBatchData, C::SelectPlant1, C::ResendBatchData}));
}

TEST_F(KeyDispatcherTest, HandlersRunInTheKeysOrderAndOtherKeysDoNothing)
{
    std::vector<C> ran;
    // c is captured by value, as each handler outlives its turn of the loop; ran is shared by
    // reference.
    for (C c : {C::HideReturnMortarButtons, C::AddOrder, C::TakeTypedOrderNumber})
        keys.setHandler(c, [&ran, c] { ran.push_back(c); });

    // Return is bound in the schedule only, so in the queue key_chk answers false, as it does for
    // a key bound nowhere.
    EXPECT_FALSE(keys.key_chk(QStringLiteral("입력"), Qt::Key_Return));
    EXPECT_FALSE(keys.key_chk(QStringLiteral("예정"), Qt::Key_A));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(state.bp1_sele, 1);

    EXPECT_TRUE(keys.key_chk(QStringLiteral("예정"), Qt::Key_Insert));
    // TakeTypedOrderNumber has a handler too, but it belongs to Insert in the queue and must stay
    // out of this list.
    EXPECT_EQ(ran, (std::vector<C>{C::HideReturnMortarButtons, C::AddOrder}));
}

} // namespace

/*
 * Turns a key press into an ordered list of commands and runs them. routeKey is a plain mapping
 * without state; KeyDispatcher walks its list, switches the plant in the shared ProgramState
 * itself and calls the handlers registered for the commands. The state is held by reference, so it
 * must outlive the dispatcher.
 */
#include "KeyCommands.h"

#include "day/Plant.h"
#include "program/ProgramState.h"

#include <Qt>

namespace mixyard {

std::optional<KeyContext> keyContext(const QString& name)
{
    if (name == QStringLiteral("예정"))
        return KeyContext::Schedule;
    if (name == QStringLiteral("입력"))
        return KeyContext::Queue;
    return std::nullopt;
}

QString commandName(ShippingCommand command)
{
    switch (command) {
    case ShippingCommand::DeleteOrder:
        return QStringLiteral("delete the current order");
    case ShippingCommand::DeleteQueueRow:
        return QStringLiteral("delete the current queue row");
    case ShippingCommand::ReturnTrip:
        return QStringLiteral("return trip");
    case ShippingCommand::MortarAddition:
        return QStringLiteral("mortar addition");
    case ShippingCommand::SendOrderToQueue:
        return QStringLiteral("chul_ip");
    case ShippingCommand::HideReturnMortarButtons:
        return QStringLiteral("hide the return and mortar buttons");
    case ShippingCommand::AddOrder:
        return QStringLiteral("yun_input");
    case ShippingCommand::TakeTypedOrderNumber:
        return QStringLiteral("take the typed order number");
    case ShippingCommand::SelectPlant1:
        return QStringLiteral("select plant 1");
    case ShippingCommand::SelectPlant2:
        return QStringLiteral("select plant 2");
    case ShippingCommand::ResendBatchData:
        return QStringLiteral("data_send");
    }
    // Only a value outside the enumeration gets here and gives an empty name.
    return {};
}

std::vector<ShippingCommand> routeKey(KeyContext context, int key)
{
    using C = ShippingCommand;
    const bool schedule = context == KeyContext::Schedule;
    switch (key) {
    case Qt::Key_Delete:
        return {schedule ? C::DeleteOrder : C::DeleteQueueRow};
    case Qt::Key_F3:
        return {C::ReturnTrip};
    case Qt::Key_F4:
        return {C::MortarAddition};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a queue Enter gives an empty list, so key_chk returns false and the caller can let
        // the grid have the key.
        if (schedule)
            return {C::SendOrderToQueue};
        return {};
    case Qt::Key_Insert:
        return {C::HideReturnMortarButtons, schedule ? C::AddOrder : C::TakeTypedOrderNumber};
    case Qt::Key_F11:
        // The selection stands first because the resend is meant for the plant selected by then.
        return {C::SelectPlant1, C::ResendBatchData};
    case Qt::Key_F12:
        return {C::SelectPlant2, C::ResendBatchData};
    default:
        return {};
    }
}

KeyDispatcher::KeyDispatcher(ProgramState& state) : state_(state) {}

void KeyDispatcher::setHandler(ShippingCommand command, Handler handler)
{
    handlers_[command] = std::move(handler);
}

bool KeyDispatcher::key_chk(const QString& context, int key)
{
    return key_chk(keyContext(context).value_or(KeyContext::Queue), key);
}

bool KeyDispatcher::key_chk(KeyContext context, int key)
{
    const std::vector<ShippingCommand> commands = routeKey(context, key);
    for (const ShippingCommand command : commands) {
        // The plant is switched before the handler lookup, so a handler for the same command
        // already finds the new selection. F12 runs selectPlant with 2, the SelectPlant2 handler
        // and the observer, then ResendBatchData's handler and the observer again.
        if (command == ShippingCommand::SelectPlant1)
            selectPlant(state_, 1);
        else if (command == ShippingCommand::SelectPlant2)
            selectPlant(state_, 2);
        // An empty function may have been registered; calling it would throw.
        if (const auto it = handlers_.find(command); it != handlers_.end() && it->second)
            it->second();
        if (observer_)
            observer_(command);
    }
    // True means the key stands for a command, even when no handler was there to run.
    return !commands.empty();
}

} // namespace mixyard

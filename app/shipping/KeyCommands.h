#pragma once

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mixyard {

struct ProgramState;

// Where a command key was pressed: the first column of the schedule grid ("예정") or the number
// column of a loading queue ("입력").
enum class KeyContext { Schedule, Queue };

// "예정" or "입력"; nothing for any other text.
std::optional<KeyContext> keyContext(const QString& name);

// What a command key does. A key may stand for several commands, run in order.
enum class ShippingCommand {
    DeleteOrder,             // Del, schedule: delete the current order
    DeleteQueueRow,          // Del, queue: delete the current row of the selected plant's queue
    ReturnTrip,              // F3: the button "회 차"
    MortarAddition,          // F4: the button "몰탈추가"
    SendOrderToQueue,        // Enter, schedule: put the current order into the selected queue
    HideReturnMortarButtons, // Ins, first: hide the return-trip and mortar buttons
    AddOrder,                // Ins, schedule: add a new order
    TakeTypedOrderNumber,    // Ins, queue: take the order number typed in the number cell
    SelectPlant1,            // F11: bp1_sele 1, bp2_sele 0
    SelectPlant2,            // F12: bp1_sele 0, bp2_sele 1
    ResendBatchData,         // F11, F12, after the selection: send the plant's batch data again
};

// A short name of the command, for the error box and for the log of the tests.
QString commandName(ShippingCommand command);

// The commands a key stands for in a context; empty for a key that is no command key there.
// Enter is Qt::Key_Return or Qt::Key_Enter.
std::vector<ShippingCommand> routeKey(KeyContext context, int key);

// key_chk: the shipping screen's command-key dispatcher. The plant selection is carried out here;
// every other command goes to the handler the screen registers for it, and a command without a
// handler does nothing. The observer sees every command after it ran.
class KeyDispatcher {
public:
    using Handler = std::function<void()>;

    explicit KeyDispatcher(ProgramState& state);

    void setHandler(ShippingCommand command, Handler handler);
    void setObserver(std::function<void(ShippingCommand)> observer) { observer_ = std::move(observer); }

    // key_chk(context, key): true when the key is a command key in that context. An unknown
    // context is treated as "입력", as is the call with the key alone.
    bool key_chk(const QString& context, int key);
    bool key_chk(int key) { return key_chk(KeyContext::Queue, key); }
    bool key_chk(KeyContext context, int key);

private:
    ProgramState& state_;
    std::map<ShippingCommand, Handler> handlers_;
    std::function<void(ShippingCommand)> observer_;
};

} // namespace mixyard

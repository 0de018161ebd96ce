#pragma once

#include "tables/dbf/Record.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tables {
class WorkArea;
class Workspace;
} // namespace tables

namespace mixyard {

class BatchSender;
class MessageService;
class QueueScreen;
class TicketIssue;
struct Plant;
struct ProgramState;

// The columns of a queue view that do something when they get the focus.
enum class QueueColumn { Number, Volume, PrintVolume, Truck, Time, Confirm };

// A plant's loading queue (CH_IP1 / CH_IP2, rows 1 to 5 by record number) without the screen:
// orders put in from the schedule, the cells' edits, the confirmation digit, clearing, deleting
// and shifting rows, and the two row selectors. One code path serves both plants through their
// Plant description. Every command reads the rows afresh: a panel message may have shifted the
// queue between two operator events.
class LoadingQueue {
public:
    static constexpr int rows = 5;
    static constexpr double fullLoad = 6.0; // m3

    LoadingQueue(tables::Workspace& workspace, ProgramState& state, MessageService& messages, QueueScreen& screen,
                 TicketIssue& tickets, BatchSender& sender);

    tables::WorkArea& queue(const Plant& plant) const;
    dbf::Record row(const Plant& plant, int row) const;
    static bool isEmpty(const dbf::RecordView& row);
    // A mortar addition prepared for the row: MOLTAL a digit other than 0.
    static bool hasMortarMark(const dbf::RecordView& row);
    // Empty, or row 1 while the panel batches it (the plant's batch count 1 or more).
    bool isLocked(const Plant& plant, int row) const;
    // A message of either plant's panel is being handled.
    bool panelBusy() const;
    // While a panel message is handled: the refusal's status text, and true.
    bool refusedWhileBusy();

    // chul_ip: the order at the schedule's current record into the selected plant's queue; into
    // the first empty row (rows 1 to 4) or, given, into `row` whatever it holds. False when
    // nothing changed (no order, the over-schedule question answered No, a full queue).
    bool chul_ip(std::optional<int> row = std::nullopt);
    // The order's names and mix into the row (and its mortar row when the row carries a mortar
    // mark), the load set to the smaller of the remaining volume and a full load, less MOLLUBE.
    void putOrder(const Plant& plant, int row, const dbf::Record& order);
    // The same with the load taken from `remaining` instead of the order's JAN.
    void putOrder(const Plant& plant, int row, const dbf::Record& order, double remaining);
    // The volume of the loads waiting for order `code` in either plant's queue, the row that is
    // about to be filled (`exceptRow` of `exceptPlant`) left out.
    double waitingVolume(int code, const Plant& exceptPlant, int exceptRow) const;
    // The order number typed into the number cell of the selected plant's current row.
    bool takeTypedOrderNumber(int number);
    // "1 호기 입력" / "2 호기 입력": the number of the order at recpos into the first empty row
    // of rows 1 to 3, or the full-queue text.
    void enterFromSchedule(const Plant& plant);

    // A cell gets the focus: the plant and its current row are set, the cell's status shown.
    void focusCell(const Plant& plant, int row, QueueColumn column);
    // What the time cell shows: TIME, or "-   " while it is empty.
    QString timeShown(const Plant& plant, int row) const;
    void takeTime(const Plant& plant, int row, const QString& typed);

    // Leaving the truck cell with `typed`.
    enum class TruckLookup { Locked, Taken, PickOpened };
    TruckLookup takeTruck(const Plant& plant, int row, const QString& typed);
    // The truck picked on the truck form (a record of IM_CAR) into the row.
    void takePickedTruck(const Plant& plant, int row, std::uint32_t truckRecno);

    // A key in the "확인" column (Qt key codes: Key_Delete, Key_Return / Key_Enter, Key_0 to
    // Key_9); any other key cancels. BNO only ever takes a digit.
    void confirmKey(const Plant& plant, int row, int key);

    // Del or a double click in the number column: the selected plant's current row, after the
    // question; refused while a panel message is being handled.
    void deleteRow();

    // up_data / up2_data: rows start .. 4 take the row below them with its issued flag; row 5
    // and its flag are emptied. `start` becomes the current row.
    void up_data(const Plant& plant, int start);

    // The row selectors: digit 1-3 plant 1, 4-6 plant 2 (with two plants); anything else none.
    struct Target {
        const Plant* plant;
        int row;
    };
    std::optional<Target> selectorTarget(int digit) const;
    // "입력삭제" (mda_Cbo) and "수동발행" (Combo1) acting on their digit.
    void deleteBySelector(int digit);
    void issueBySelector(int digit);

private:
    void clearRow(const Plant& plant, int row);
    void issueAndShift(const Plant& plant, int row, const char* doneText);
    void setCurrent(const Plant& plant, int row);

    tables::Workspace& workspace_;
    ProgramState& state_;
    MessageService& messages_;
    QueueScreen& screen_;
    TicketIssue& tickets_;
    BatchSender& sender_;
};

} // namespace mixyard

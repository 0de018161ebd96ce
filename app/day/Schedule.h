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

struct ProgramState;

// The day's schedule (work area CHUL_YEJUNG) as the schedule grid keeps it: new orders, deletion
// and restoring, the lookups by typed code, the remaining volume and the order moves. Works on
// the open tables and the program-wide state; the grid binds it to its cells.
class Schedule {
public:
    Schedule(tables::Workspace& workspace, ProgramState& state);

    tables::WorkArea& orders() const;
    dbf::Record order(std::uint32_t recno) const;
    // An order with deliveries (CH greater than 0) can no longer be deleted nor change its
    // customer, site or mix.
    bool isShipped(std::uint32_t recno) const;

    // The highest order number in the file, deleted orders included; 0 for an empty file.
    int highestNumber() const;
    // yun_input's table part: appends an empty order numbered one above the highest, goes back to
    // record order with deleted orders hidden and makes the new order current (recpos).
    std::uint32_t addOrder();
    // Marks the order deleted and hides deleted orders again, whatever the restore mode.
    void deleteOrder(std::uint32_t recno);
    // Restore mode's deletion-mark cell: deletes or restores the order.
    void toggleDeleted(std::uint32_t recno);

    // The row change: JAN becomes YE - CH and is stored (written only when it differs).
    void updateRemaining(std::uint32_t recno);
    // The focus entering a cell whose number is empty sets it to 0: `field` is the field that
    // the cell's column stands for (YE for the mix-name and ordered cells, CH, NUGE, PRT).
    void zeroWhenEmpty(std::uint32_t recno, const char* field);

    // Order-number order (the index on CODE), pointer on the first order.
    void useOrderNumberOrder();

    // The lookups by typed code. The first record, in the table's current order, whose code
    // begins with the typed text without surrounding blanks.
    struct Found {
        std::uint32_t recno = 0;
        QString code;
        QString name;
    };
    std::optional<Found> findCustomer(const QString& typed) const;
    std::optional<Found> findSite(const QString& typed) const;
    std::optional<Found> findMix(const QString& typed) const;

    // What leaving a code cell did with the typed text.
    enum class Lookup {
        Taken,    // code and name are in the record
        Refused,  // the order has deliveries: nothing changes
        OpenForm, // empty or unknown: the master form is to be opened with the typed text
    };
    // Customer (SCODE, SAHO) and site (HCODE, HYUN) into `order`; the caller writes it.
    Lookup takeCustomer(dbf::Record& order, const QString& typed) const;
    Lookup takeSite(dbf::Record& order, const QString& typed) const;

    // The mix taken by typed code: the name is maximum aggregate size, strength and slump joined
    // by "-", without the admixture characters the form's pick adds. The name is written into
    // the design's own TYPE, and BCODE and BHAP of the order; HONHWA stays as it was.
    Lookup takeMixByCode(std::uint32_t orderRecno, const QString& typed);
    static QString mixNameWithoutAdmixture(const dbf::RecordView& design);

    // The interval as stored: a non-empty value as its number right-aligned in three
    // characters; nothing for a value that is no number of up to three digits.
    static std::optional<QString> intervalText(const QString& typed);

    // The order moves by record position. Every record between keeps its fields and its
    // deletion mark; the moved record arrives without a mark. Deleted orders are hidden again
    // afterwards; recpos is not changed.
    void moveToBottom(std::uint32_t recno);
    void moveToTop(std::uint32_t recno);
    // " 완결▼ ": as many passes as the schedule has records, each moving the first visible order
    // (current order) whose JAN is exactly 0 to the bottom.
    void pushCompleted();

private:
    void moveOrder(std::uint32_t recno, std::uint32_t target);

    tables::Workspace& workspace_;
    ProgramState& state_;
};

} // namespace mixyard

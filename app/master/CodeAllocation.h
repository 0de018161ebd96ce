#pragma once

#include "MasterFormTraits.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tables {
class WorkArea;
}

namespace mixyard {

class MessageService;

// Gives a new customer or site the next free code when the operator types only its first digits
// and presses Enter in the code cell.
//
// The prefix is the typed digits filled up to the width (customers: 12 -> 120000, 1 and an
// empty cell -> 100000, 12345 -> 123450; sites: 12 -> 1200, an empty cell -> 0001). When a row
// with the prefix exists, the new code is one past the end of the run of consecutive codes that
// starts there; otherwise it is the prefix. Customer codes are written right-aligned with leading
// blanks (" 50000"), site codes zero-padded ("0001").
class CodeAllocation {
public:
    CodeAllocation(tables::WorkArea& area, const MasterFormTraits& traits);

    // Enter allocates only when the cell's text without surrounding blanks is not a whole code.
    bool applies(const QString& cellText) const;
    // The prefix as it would be stored (customers " 50000" for 05).
    QString prefix(const QString& cellText) const;
    // The code to give, or nothing when the run ends at the largest code of the width.
    std::optional<QString> nextCode(const QString& cellText);

    enum class Outcome {
        Typed,      // a whole code: it stays as typed
        Assigned,   // the new code was written into the row
        NoCodeLeft, // nothing was written; the operator was told
    };
    // The whole step on Enter: the new code is written into record `recno`; code order stays
    // active. When no code is left the row keeps what it had and a message box says so.
    Outcome assign(std::uint32_t recno, const QString& cellText, MessageService& messages,
                   QString* assigned = nullptr);

    // A number as this scheme stores it; nothing when it does not fit the width.
    std::optional<QString> format(long long number) const;

private:
    tables::WorkArea& area_;
    const MasterFormTraits& traits_;
};

} // namespace mixyard

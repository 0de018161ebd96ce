#pragma once

#include "MasterFormTraits.h"

#include <QString>

#include <cstdint>

namespace tables {
class WorkArea;
}

namespace mixyard {

class MessageService;

// The checks made when the code cell loses the focus.
class DuplicateCodes {
public:
    DuplicateCodes(tables::WorkArea& area, const MasterFormTraits& traits, MessageService& messages);

    // Customers and sites, maintain mode: when the code of record `recno` is a whole code (the
    // full width, leading blanks counted) and another shown row has the same code, "이미존재"
    // is shown and the row's code is blanked. True when the code was blanked.
    bool blankIfTaken(std::uint32_t recno);

    // Mix designs, either mode: while two or more rows not marked as deleted have `code`, the
    // first of them in the current order is offered for deletion; the question returns until
    // only one is left. Blank codes are left to the clean-up at closing. Returns the number of
    // questions asked and the rows deleted.
    struct Resolution {
        int questions = 0;
        int deleted = 0;
    };
    Resolution resolve(const QString& code);

    // The question about the first of `count` rows with the code.
    static QString question(const QString& code, int count, const QString& rowCode, const QString& mixName,
                            const QString& admixture);

private:
    std::vector<std::uint32_t> rowsWithCode(const std::string& raw, bool skipDeleted);

    tables::WorkArea& area_;
    const MasterFormTraits& traits_;
    MessageService& messages_;
};

} // namespace mixyard

#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace dbf {
class RecordView;
}
namespace tables {
class WorkArea;
}

namespace mixyard {

// The mix name and admixture text of a mix design, composed anew at every pick.
struct MixName {
    QString name;      // BGMAX-BHCGD-BSLMP and the first three characters of the admixture text
    QString admixture; // REMK followed by HONH, both as stored (trailing blanks included)
};

// Composes the name of a BAEHAP record: an empty BGMAX or BSLMP counts as two blanks, so that
// 25/240/15 gives "25-240-15" and an empty aggregate size "  -240-15", each followed by the
// first three characters of the admixture text.
MixName composeMixName(const dbf::RecordView& design);

// A mortar mix design: its type text and its code.
struct MortarDesign {
    QString name;
    QString code;
};

// The first mix design of `designs` (from its first record, deleted ones as the area shows
// them) whose strength BHCGD reads "1:" followed by `ratio`. Nothing for a null ratio.
std::optional<MortarDesign> findMortarDesign(tables::WorkArea& designs, QChar ratio);

// The mortar ratio digit of a mix name: the character right after its first ":" ("1:3" gives
// 3), or "9" when the name holds no ":".
QString mortarDigit(const QString& mixName);

// Composes the name of record `recno` and stores it in the record's TYPE and HONHWA.
MixName storeMixName(tables::WorkArea& designs, std::uint32_t recno);

} // namespace mixyard

#pragma once

#include "day/MasterTables.h"

#include <QChar>
#include <QString>

#include <optional>

namespace tables {
class Workspace;
}

namespace mixyard {

// A master record found for a code typed on the free issue screen.
struct MasterMatch {
    QString code;      // the record's full code
    QString name;      // the name shown beside the code
    double fly = 0;    // cements: the fly-ash share
    QString admixture; // mix designs: the admixture text as the design holds it
};

// The look-ups of the free issue screen's code and mortar fields, without its window.
namespace freeissuelookup {

// From the first record of the kind's master table in its current order, the first whose code
// begins with `typed` (blanks trimmed). Nothing for an empty text or when no code begins with it.
std::optional<MasterMatch> byCode(tables::Workspace& workspace, MasterKind kind, const QString& typed);

// What a match writes into the print buffer: the code and name fields of the box (SCODE and
// SAHO, ..., SNO and SIMEN with the cement's FLY, BCODE and BHAP with the design's HONHWA).
void writeMatch(tables::Workspace& workspace, MasterKind kind, const MasterMatch& match);

} // namespace freeissuelookup
} // namespace mixyard

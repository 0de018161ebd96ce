/*
 * Turns a finding into a line of text and tells which kinds of finding the repair handles.
 */
#include "Finding.h"

namespace tables {

std::string Finding::line(const std::filesystem::path& base) const
{
    std::error_code ec;
    std::filesystem::path shown = std::filesystem::relative(file, base, ec);
    // A file outside the base would show as a path climbing through "..", so its full path is
    // shown instead.
    if (ec || shown.empty() || *shown.begin() == "..")
        shown = file;
    std::string out = shown.generic_string() + ": ";
    if (record != 0)
        out += "레코드 " + std::to_string(record) + ": ";
    return out + what;
}

bool repairable(FindingKind kind)
{
    switch (kind) {
    case FindingKind::CountBeyondRecords:
    case FindingKind::RecordsAfterCount:
    case FindingKind::TornRecord:
    case FindingKind::NoEndMark:
    case FindingKind::StaleIndex:
    case FindingKind::OrderTotals:
        return true;
    default:
        return false;
    }
}

} // namespace tables

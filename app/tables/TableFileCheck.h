#pragma once

#include "Finding.h"
#include "dbf/Field.h"

#include <filesystem>
#include <vector>

namespace tables {

// Checks one table file on its own: its header against the file's size, a torn last record, the
// end mark, its fields against `layout` (skipped when empty), every record's deletion flag, its
// numbers and dates, and its memo references. Reads only; the table may be open elsewhere.
std::vector<Finding> checkTableFile(const std::filesystem::path& file, const std::vector<dbf::FieldDef>& layout);

// The field differences of `actual` against `expected`, one text each ("SAHO 필드가 C(40)이어야
// 하는데 C(30)입니다"); empty when they agree (names compared without regard to case).
std::vector<std::string> layoutDifferences(const std::vector<dbf::FieldDef>& actual,
                                           const std::vector<dbf::FieldDef>& expected);

// The fields of a table file with their names in UTF-8; throws dbf::Error when it is unreadable.
std::vector<dbf::FieldDef> fieldsOf(const std::filesystem::path& file);

} // namespace tables

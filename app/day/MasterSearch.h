#pragma once

#include <QString>

#include <cstdint>

namespace tables {
class WorkArea;
}

namespace mixyard {

// The searches of the pick-and-maintain forms. Each switches the work area to the order it
// names, leaves the record pointer on the row found and returns its record number; 0 when no
// row matches (the pointer is then past the end, and a pick from there writes nothing).
namespace mastersearch {

// Opening: code order, the first row whose code contains `lookCode` (without surrounding
// blanks) anywhere. An empty look_code finds no row.
std::uint32_t codeContaining(tables::WorkArea& area, const QString& codeField, const QString& codeTag,
                             const QString& lookCode);

// The search boxes: the first row of order `tag` whose key begins with `text` without surrounding
// blanks; an empty text finds the first row.
std::uint32_t keyBeginning(tables::WorkArea& area, const QString& tag, const QString& text);

// The truck number box: code order, the first row whose code ends with `text` (without
// surrounding blanks).
std::uint32_t codeEnding(tables::WorkArea& area, const QString& codeField, const QString& codeTag,
                         const QString& text);

// The mix name box holds its mask's dashes and blanks: what counts is the text up to its first
// blank ("25-240-  " gives "25-240-"; "25-   -  " gives "25-").
QString beforeFirstBlank(const QString& text);

// Esc: from the first row, in the area's current order, the first row whose code begins with
// `lookCode` as it is, trailing blanks included. An empty look_code matches the first row.
// The record pointer is left alone.
std::uint32_t codeBeginningFromTop(tables::WorkArea& area, const QString& codeField, const QString& lookCode);

} // namespace mastersearch
} // namespace mixyard

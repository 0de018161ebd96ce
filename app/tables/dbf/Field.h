#pragma once

#include <cstdint>
#include <string>

namespace dbf {

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
};

// One field descriptor. Names are ASCII (Korean names are stored in code page 949),
// at most 10 bytes on disk, and compared without regard to case.
struct FieldDef {
    std::string name;
    FieldType type = FieldType::Character;
    std::uint8_t length = 1; // bytes on disk
    std::uint8_t decimals = 0;
};

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    bool empty() const { return year == 0 && month == 0 && day == 0; }
    friend bool operator==(const Date&, const Date&) = default;
};

} // namespace dbf

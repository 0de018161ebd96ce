#pragma once

#include "tables/dbf/Record.h"

#include <cmath>

namespace mixyard::reports {

// The fields that decide a ticket's shipped volume, resolved once for a scan: a ticket is shipped
// when its mark CHEK is neither 1 (deleted) nor 5 (returned) and its record is not marked deleted.
struct ShippedFields {
    explicit ShippedFields(const dbf::Schema& s)
        : lube(s.require("LUBE")), chek(s.require("CHEK")), scode(s.require("SCODE"))
    {
    }

    int mark(const dbf::RecordView& r) const { return static_cast<int>(std::lround(r.number(chek))); }
    bool shipped(const dbf::RecordView& r) const
    {
        if (r.deleted())
            return false;
        const int m = mark(r);
        return m != 1 && m != 5;
    }
    // The customer's class is the first digit of its code.
    bool classIs(const dbf::RecordView& r, char digit) const
    {
        const std::string_view code = r.raw(scode);
        return !code.empty() && code.front() == digit;
    }
    bool class2(const dbf::RecordView& r) const { return classIs(r, '2'); }

    int lube, chek, scode;
};

} // namespace mixyard::reports

#pragma once

#include <cstdint>
#include <optional>

namespace tables {
class Workspace;
}

namespace mixyard {

// A ticket's order in the day's schedule: the first order in stored order whose CODE is the
// ticket's, never one carrying the deletion mark (whatever the schedule's restore mode shows).
class OrderBooking {
public:
    explicit OrderBooking(tables::Workspace& workspace) : workspace_(workspace) {}

    std::optional<std::uint32_t> find(int code) const;
    // Adds `volume` to the order's CH and `trucks` to its NUGE, and keeps JAN = YE - CH. An order
    // code that is not in the schedule changes nothing. Returns the order booked on.
    std::optional<std::uint32_t> book(int code, double volume, int trucks);
    void bookOn(std::uint32_t recno, double volume, int trucks);

private:
    tables::Workspace& workspace_;
};

} // namespace mixyard

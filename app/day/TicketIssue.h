#pragma once

#include <array>

namespace mixyard {

struct Plant;
struct ProgramState;

// song_prt / song2_prt: issues the ticket of the plant's queue row named by ip_pos / ip_pos2.
class TicketIssue {
public:
    virtual ~TicketIssue() = default;
    virtual void song_prt(const Plant& plant) = 0;
};

// Until tickets are written and printed: the issue only marks the row issued and counts.
class IssuedFlagOnly : public TicketIssue {
public:
    explicit IssuedFlagOnly(ProgramState& state) : state_(state) {}

    void song_prt(const Plant& plant) override;
    int issued(int plant) const { return issued_[plant == 2 ? 1 : 0]; }

private:
    ProgramState& state_;
    std::array<int, 2> issued_{};
};

} // namespace mixyard

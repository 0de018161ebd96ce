/*
 * Holds the fixed table of the two plants and the rules for choosing between them. Callers get
 * references into that table, so they can keep them, and reach the plant's variables through its
 * member pointers into ProgramState.
 */
#include "Plant.h"

#include "tables/Catalog.h"

#include <cctype>

namespace mixyard {
namespace {

const Plant plants[2] = {
    {1, tables::area::CH_IP1, &ProgramState::bp1_sele, &ProgramState::bp1_on, &ProgramState::batch_count1,
     &ProgramState::ip_pos, 1, &ProgramState::pbsangsan, &ProgramState::sj1_prt, &ProgramState::bpdata1},
    {2, tables::area::CH_IP2, &ProgramState::bp2_sele, &ProgramState::bp2_on, &ProgramState::batch_count2,
     &ProgramState::ip_pos2, 4, &ProgramState::pbsangsan2, &ProgramState::sj2_prt, &ProgramState::bpdata2},
};

} // namespace

const Plant& plant(int number) { return plants[number == 2 ? 1 : 0]; }

// With neither plant selected this falls back to plant 1.
const Plant& selectedPlant(const ProgramState& state) { return plant(state.bp2_sele == 1 ? 2 : 1); }

const Plant& otherPlant(const Plant& p) { return plant(p.number == 1 ? 2 : 1); }

void selectPlant(ProgramState& state, int number)
{
    state.bp1_sele = number == 2 ? 0 : 1;
    state.bp2_sele = number == 2 ? 1 : 0;
}

int plantOfDigit(std::string_view bno)
{
    std::size_t i = 0;
    while (i < bno.size() && bno[i] == ' ')
        ++i;
    if (i < bno.size() && (bno[i] == '+' || bno[i] == '-'))
        ++i;
    // Only the last digit decides the parity.
    int last = 0;
    // The cast is needed because isdigit is undefined for negative char values. " 13" ends with 3
    // and gives plant 1; "" keeps 0 and gives plant 2.
    while (i < bno.size() && std::isdigit(static_cast<unsigned char>(bno[i])))
        last = bno[i++] - '0';
    return last % 2 == 1 ? 1 : 2;
}

} // namespace mixyard

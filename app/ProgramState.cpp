/*
 * Sets the flags and counters of the shared state to their opening values for the shipping screen;
 * fields not assigned here keep what they hold.
 */
#include "ProgramState.h"

namespace mixyard {

void ProgramState::openShippingScreen()
{
    prt_chk = 1;
    head = 0;
    head1 = 0;
    송장인쇄 = 1;
    bp1_sele = 1;
    bp2_sele = 0;
    batch_count1 = 0;
    batch_count2 = 0;
    송장입력수정 = 0;
    회차발행 = 0;
    재발행 = 0;
    삭제복구 = 0;
    임의발행 = 0;
    수정발행 = 0;
    pbsangsan = false;
    pbsangsan2 = false;
    isediting = false;
    bp1_on = 1;
    bp2_on = 1;
}

} // namespace mixyard

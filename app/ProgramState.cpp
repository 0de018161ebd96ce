#include "ProgramState.h"

namespace mixyard {

void ProgramState::openShippingScreen()
{
    prt_chk = 1;
    head = 0;
    head1 = 0;
    songjangInswae = 1;
    bp1_sele = 1;
    bp2_sele = 0;
    batch_count1 = 0;
    batch_count2 = 0;
    songjangIpryeokSujeong = 0;
    hoechaBalhaeng = 0;
    jaeBalhaeng = 0;
    sakjeBokgu = 0;
    imuiBalhaeng = 0;
    sujeongBalhaeng = 0;
    pbsangsan = false;
    pbsangsan2 = false;
    isediting = false;
    bp1_on = 1;
    bp2_on = 1;
}

} // namespace mixyard

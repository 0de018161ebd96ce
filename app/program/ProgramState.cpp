/*
 * Puts the shared state into the shipping screen's opening values and hands the report values to
 * the layouts by name. The names are plain strings, so renaming a member here leaves the layouts'
 * names untouched.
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

QHash<QString, QVariant> ProgramState::reportValues() const
{
    // The values are copied, so the hash is a snapshot: a later change of the state needs a new
    // call.
    QHash<QString, QVariant> v{
        {QStringLiteral("prt_chk"), prt_chk},       {QStringLiteral("finame"), finame},
        {QStringLiteral("start_date"), start_date}, {QStringLiteral("end_date"), end_date},
        {QStringLiteral("lcyy"), lcyy},             {QStringLiteral("tmg1"), tmg1},
        {QStringLiteral("tmg2"), tmg2},             {QStringLiteral("lube_total"), lube_total},
        {QStringLiteral("ga_total"), ga_total},     {QStringLiteral("po_total"), po_total},
        {QStringLiteral("cnt1_total"), cnt1_total}, {QStringLiteral("총회전수"), 총회전수},
        {QStringLiteral("결재칸수"), 결재칸수},
    };
    for (int n = 1; n <= 5; ++n) {
        // A layout with n boxes has n titles, hence m stops at n: 결재32 is 결재[2][1], and there is
        // no 결재23.
        for (int m = 1; m <= n; ++m)
            v.insert(QStringLiteral("결재%1%2").arg(n).arg(m), 결재[n - 1][m - 1]);
    }
    return v;
}

} // namespace mixyard

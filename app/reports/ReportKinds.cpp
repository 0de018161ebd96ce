/*
 * Holds the fixed table of report kinds and finds one by number; the table is built once and lives
 * until the program ends, so pointers into it stay valid.
 */
#include "ReportKinds.h"

namespace mixyard::reports {

const std::vector<ReportKind>& reportKinds()
{
    // The screen adds its kind buttons in this order.
    static const std::vector<ReportKind> kinds = {
        {1, "Command1", "거래처별", "거래처별 출하일보", "ger_SONG"},
        {3, "Command3", "인수증별", "인수증별 출하일보", "INSU_SONG"},
        {4, "Command4", "규 격 별", "규 격 별 출하일보", "TYPE_SONG"},
        {5, "Command5", "차 량 별", "차 량 별 출하일보", "CAR_SONG"},
        {6, "Command7", "거래처상세", "거래처별 상세 출하일보", "SANGSE_SONG"},
        {7, "Command10", "예정현황", "예정별 출하일보", "yejung"},
    };
    return kinds;
}

const ReportKind* reportKind(int number)
{
    for (const ReportKind& kind : reportKinds()) {
        if (kind.number == number)
            return &kind;
    }
    return nullptr;
}

} // namespace mixyard::reports

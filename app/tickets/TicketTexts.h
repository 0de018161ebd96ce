#pragma once

// The texts of ticket issue. The plant digit comes first: "1" + alreadyIssued gives
// "1 호기 이미 발행되었습니다.".

namespace mixyard::texts::tickets {

inline constexpr char alreadyIssued[] = " 호기 이미 발행되었습니다.";
inline constexpr char issueFailed[] = " 호기 송장 발행실패.   확인요.";
// A row whose volume is below zero: plant digit + plantRow + row digit + negativeVolume.
inline constexpr char plantRow[] = " 호기 ";
inline constexpr char negativeVolume[] = " 번 출하량이 0 보다 작아 송장을 발행하지 않았습니다.";
// A write of the issue failed: what the files hold then (%1 the ticket part, %2 the order part,
// %3 the hint when the two disagree, %4 the store's reason).
inline constexpr char issueWriteFailed[] = " 호기 송장 발행 중 쓰기가 실패해 인쇄하지 않았습니다: %1 %2%3 (%4)";
inline constexpr char ticketKept[] = "송장 %1번은 기록했고";
inline constexpr char ticketNotKept[] = "송장은 기록하지 않았고";
inline constexpr char loadBooked[] = "주문 %1에 출하량과 대수를 더했습니다.";
inline constexpr char loadNotBooked[] = "주문 %1의 출하량과 대수는 그대로입니다.";
inline constexpr char rebookHint[] = " 프로그램을 마친 뒤 --repair로 주문 합계를 송장대로 고치십시오.";
// Ticket and booking written, the plant's print buffer not (%1 the number, %2 the order, %3 why).
inline constexpr char bufferNotWritten[] =
    " 호기 송장 %1번은 기록하고 주문 %2에 더했지만 인쇄 버퍼에 쓰지 못해 인쇄하지 않았습니다. 송장 관리에서 "
    "재발행하십시오 (%3)";

} // namespace mixyard::texts::tickets

// The ticket functions of the ticket management screen: the question box's title, the questions,
// the marks (chek_cont) and the status texts of the functions refused.
namespace mixyard::texts::ticketFunctions {

inline constexpr char questionTitle[] = "아니오 예";
inline constexpr char askDelete[] = "삭제 하시겠습니까?";
inline constexpr char askRestore[] = "복구 하시겠습니까?";
inline constexpr char askReturnTrip[] = "회차발행 하시겠습니까?";
inline constexpr char askReissue[] = "재발행 하시겠습니까?";
inline constexpr char askCorrection[] = "수정발행 하시겠습니까?";
inline constexpr char askPlantChange[] = "호기 수정 하시겠습니까?";
inline constexpr char askTangsu[] = "탕수 수정 하시겠습니까?";

inline constexpr char markDeleted[] = "삭제";
inline constexpr char markRestored[] = "복구";
inline constexpr char markReissued[] = "재발";
inline constexpr char markCorrected[] = "수정";
inline constexpr char markPlantChanged[] = "호기";
inline constexpr char markReturned[] = "회차";
inline constexpr char markTangsu[] = "탕수";

inline constexpr char notDeleted[] = "삭제된 송장이 아닙니다. 복구할 것이 없습니다.";
inline constexpr char isDeleted[] = "삭제된 송장입니다. 먼저 복구하세요.";
inline constexpr char isReturned[] = "회차된 송장입니다. 처리할 수 없습니다.";
inline constexpr char noPartnerPlant[] = "호기가 1 에서 8 사이가 아니어서 바꿀 수 없습니다.";

} // namespace mixyard::texts::ticketFunctions

// The free issue screen's print.
namespace mixyard::texts::freeIssue {

inline constexpr char printTitle[] = "종료 확인";
inline constexpr char askPrint[] = "송장 인쇄 하시겠습니까?";
inline constexpr char ownForm[] = "자사";
inline constexpr char otherForm[] = "타사";
inline constexpr char printed[] = "송장 인쇄완료";

} // namespace mixyard::texts::freeIssue

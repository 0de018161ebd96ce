/*
 * Holds the labels as narrow strings that TicketListScreen reads with QString::fromUtf8; the key
 * named in a button's label, such as F2, has to match the key paired with it in buildControls.
 */
#pragma once

// The texts of the ticket management screen.

namespace mixyard::texts::ticketList {

inline constexpr char caption[] = "송장관리";
inline constexpr char hint[] = "제목을 마우스로 찍으면 그 순서데로 정렬 됩니다!!!";
inline constexpr char gridTip[] = "헤더를 클릭하면 그 순으로 정렬됩니다.";
inline constexpr char returnTrip[] = "회차발행(F2)";
inline constexpr char reissue[] = "재발행(F3)";
inline constexpr char correction[] = "수정발행(F4)";
inline constexpr char remove[] = "삭제(Del)";
inline constexpr char restore[] = "복구(Ins)";
inline constexpr char plantChange[] = "호기수정(F5)";
inline constexpr char tangsu[] = "탕수수정(F6)";
inline constexpr char columnWidthsTitle[] = "REPORT1.DOC";

} // namespace mixyard::texts::ticketList

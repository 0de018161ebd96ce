#pragma once

// Every text of the schedule grid (Grid3) besides its headers (ShippingTexts.h), in one place.
// Blanks inside and at the ends of a text belong to it.

namespace mixyard::texts::schedule {

// Messages and the delete question.
inline constexpr char cannotDeleteShipped[] = "출하량이 있는 것은 삭제가 안됩니다.";
inline constexpr char cannotChangeShipped[] = "출하량이 있는 것은 변경이 안됩니다.";
inline constexpr char deleteTitle[] = "아니오 예";
inline constexpr char deleteQuestion[] = "삭제 하시겠습니까?";

// Schedule-work mode (Check4) and restore mode (Check5) in the status line.
inline constexpr char workStarted[] = "예정 작업이 끝나면 예정작업을 다시눌러 주세요.(체크없어짐)";
inline constexpr char workEnded[] = "예정 작업이 끝났습니다.";
inline constexpr char restoreStarted[] = "예정 복구 작업이 끝나면 예정복구를 다시눌러 주세요.(체크없어짐)";
inline constexpr char restoreEnded[] = "예정 복구 작업이 끝났습니다.";

// The code cells' tooltips: a right-click there opens the master form for maintenance.
inline constexpr char customerTip[] = "우측 마우스를 클릭하면 거래처관리 화면이 표시됩니다!!!";
inline constexpr char siteTip[] = "우측 마우스를 클릭하면 현장관리 화면이 표시됩니다!!!";
inline constexpr char aggregateTip[] = "우측 마우스를 클릭하면 골재관리 화면이 표시됩니다!!!";
inline constexpr char cementTip[] = "우측 마우스를 클릭하면 시멘트관리 화면이 표시됩니다!!!";
inline constexpr char mixTip[] = "우측 마우스를 클릭하면 배합관리 화면이 표시됩니다!!!";

// The deletion-mark column of restore mode: the mark of a deleted order.
inline constexpr char deletionMark[] = "*";

} // namespace mixyard::texts::schedule

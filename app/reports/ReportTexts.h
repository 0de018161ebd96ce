#pragma once

// Every text the daily report screen and the approval-box dialog show, character for character.
namespace mixyard::texts::reports {

inline constexpr char caption[] = "일보인쇄";
inline constexpr char greeting[] = "일보 인쇄";
inline constexpr char greetingLine[] = "좋은 기분으로 일을 마치길...!";
inline constexpr char print[] = "인쇄";
inline constexpr char pdf[] = "PDF";
inline constexpr char approvalButton[] = "결재난 수정";
inline constexpr char totalLabel[] = "총합계:";
// Appended directly to the start date, as the next one is to the end date; neither brings a space
// of its own.
inline constexpr char from[] = "부터";
inline constexpr char until[] = "까지";
inline constexpr char unitVolume[] = "m3";
inline constexpr char unitTrips[] = "회";

inline constexpr char previewTitle[] = "미리보기 설정";
inline constexpr char previewQuestion[] = "미리보기로 설정하시겠습니가?";
inline constexpr char exitTitle[] = "일보 인쇄";
inline constexpr char exitQuestion[] = " 일보 확인을 종료하시겠습니까?";
inline constexpr char columnWidthsTitle[] = "REPORT1.DOC";
inline constexpr char pdfSaveTitle[] = "PDF로 저장";
inline constexpr char identityButton[] = "공장 정보";
inline constexpr char xlsx[] = "Excel";
inline constexpr char xlsxSaveTitle[] = "Excel 파일로 저장";
inline constexpr char xlsxFailed[] = "Excel 파일 %1을(를) 쓸 수 없습니다: %2";

// The approval-box dialog.
inline constexpr char approvalCaption[] = "결재";
// The caption names the layout whose boxes the dialog edits (the one last printed): "결재 - " +
// the report's title + " (" + the layout + ")".
inline constexpr char approvalCaptionOf[] = "%1 - %2 (%3)";
inline constexpr char approvalHeading[] = "결재칸 및 양식번호 수정";
inline constexpr char approvalTitleLabel[] = "결재<%1 >";
inline constexpr char approvalCountLabel[] = "결재 칸수";
inline constexpr char approvalDone[] = "완 료";
inline constexpr char approvalCancel[] = "취  소";
inline constexpr char approvalCountRefused[] = "결재 칸수는 1에서 5까지입니다.";

// The titles of a new layout's three boxes.
inline constexpr char defaultTitle1[] = "담  당";
inline constexpr char defaultTitle2[] = "대  리";
inline constexpr char defaultTitle3[] = "실  장";

// %1 takes the file name and %2 the error text. Both are filled by one arg call, so a percent sign
// in the file name is not taken for a place.
inline constexpr char damagedDayFile[] = "전일 누계: 송장 파일 %1을(를) 읽을 수 없습니다: %2";

} // namespace mixyard::texts::reports

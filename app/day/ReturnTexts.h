#pragma once

// The texts of the return-trip, mortar and return-trip issue boxes. Where a text names the
// plant, the plant digit comes first.

namespace mixyard::texts::returns {

inline constexpr char returnButton[] = "회 차";
inline constexpr char mortarButton[] = "몰탈추가";

// The return-trip box hoy.
inline constexpr char returnCaption[] = "회차 생산";
inline constexpr char returnVolumeLabel[] = "회 차 량";
inline constexpr char returnChosenStart[] = " 예정(회차량 : ";
inline constexpr char chosenEnd[] = ")을 선택하세요.";

// The mortar box mol.
inline constexpr char mortarCaption[] = "몰탈추가  생산 입력";
inline constexpr char mortarVolumeLabel[] = "몰 탈 량";
inline constexpr char mortarRatioLabel[] = "몰탈 비율";
inline constexpr char mortarNameLabel[] = "규격명";
inline constexpr char mortarCodeLabel[] = "규격코드";
inline constexpr char mortarVolumeFocus[] = "몰탈량을 입력하세요.";
inline constexpr char mortarRatioFocus[] =
    "몰탈 비율을 입력하세요. 『0』: 취소   (일반이면 『9』로 표시됨) -- 『더블클릭』 배합등록 자료보기";
inline constexpr char mortarConfirmFocus[] = "확인 -- 몰탈추가 취소하려면 몰탈비율을『0』로 하세요. --";
inline constexpr char mortarChosenStart[] = " 호기입력중  예정(몰탈량 : "; // after the plant digit
// The row after the order's row holds another waiting load: the mortar row would overwrite it.
inline constexpr char mortarRowTaken[] = " 호기 다음 줄에 대기중인 예정이 있어 몰탈추가를 할수 없습니다.";

// The return-trip issue box hoycar.
inline constexpr char issueCaption[] = "회차발행";
inline constexpr char issueBoxFocus[] = "『Enter』확인";
inline constexpr char issueTargetFocus[] = "회차할곳의 예정코드를 입력하세요";
inline constexpr char issueTimeFocus[] = "시간을 입력하세요 -- 『-』는 자동";
// The labels of its boxes: the ticket's copies, then the target order (time and plant digit
// take the copies' labels).
inline constexpr char issueOrderLabel[] = "예정No";
inline constexpr char issueCustomerLabel[] = "거래처명";
inline constexpr char issueSiteLabel[] = "현장명";
inline constexpr char issueMixCodeLabel[] = "배합No";
inline constexpr char issueMixLabel[] = "배합명";
inline constexpr char issueVolumeLabel[] = "출하량";
inline constexpr char issueTruckLabel[] = "차번";
inline constexpr char issueDriverLabel[] = "기사명";
inline constexpr char issueTimeLabel[] = "시간";
inline constexpr char issuePlantLabel[] = "호기";
inline constexpr char issueTargetLabel[] = "회차할곳 예정No";
inline constexpr char returnedWord[] = "회차";

} // namespace mixyard::texts::returns

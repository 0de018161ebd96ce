#pragma once

// The texts of the loading queues. Where a text names the plant, the plant digit comes first:
// "1" + issuePrinted gives "1 호기 송장인쇄".

namespace mixyard::texts::queue {

inline constexpr char questionTitle[] = "아니오 예";
inline constexpr char overSchedule[] = "예정 초과 입니다, 계속 출하 하시겠습니까?";
inline constexpr char orderNotFound[] = "예정 번호를 찾을수 없습니다. !!!";
inline constexpr char queueFull[] = " 호기 더이상 입력이 안됨니다. 생산이 끝날때까지 기다리세요.";

// Cell focus.
inline constexpr char numberCell[] = "호기『회차(F3)』『몰탈(F4)』『예정』 중 택일";
inline constexpr char volumeMortarStart[] = " 호기 몰탈(";
inline constexpr char volumeMortarEnd[] = ")추가임 생산량을 입력하세요.";
inline constexpr char volumeReturnStart[] = " 호기 회차량(";
inline constexpr char volumeReturnEnd[] = ")있음 생산량을 입력하세요.";
inline constexpr char volumePlain[] = " 호기 생산량을 입력하세요.";
inline constexpr char printVolume[] = " 호기 송장에 인쇄할량을 입력하세요."; // after " " + digit
inline constexpr char alreadyIssued[] = " 호기 이미 발행된 송장임니다.   !!!!!!!!!!";
inline constexpr char truckCell[] = " 호기 차번호(뒤에서 두자리 이상)를 입력하세요. -- 『공백』이면 차량예정에서 가져옴 --";
inline constexpr char timeCell[] = " 호기 시간을 입력하세요. (『-』는 자동)";
inline constexpr char emptyTime[] = "-   ";
inline constexpr char confirmZero[] = "『0』수정 『";
inline constexpr char confirmDigit[] = "』확인 ";
inline constexpr char confirmMortarStart[] = "『";
inline constexpr char confirmMortarEnd[] = "』몰탈추가";
inline constexpr char confirmCancel[] = "  『 』취소 ";

// Confirming, deleting, issuing by number.
inline constexpr char printQuestion[] = "송장을 인쇄 합니까?";
inline constexpr char issuePrinted[] = " 호기 송장인쇄";
inline constexpr char issuePrintedPlant2Unlinked[] = " 호기 송장인쇄!";
inline constexpr char issueNotPrinted[] = " 호기 송장인쇄안함!";
inline constexpr char deleteQuestion[] = "입력을 삭제 합니까?";
inline constexpr char deleted[] = " 호기 삭제성공";
inline constexpr char selectorStatus[] = "1 호기『1,2,3』   2 호기『4,5,6』";
inline constexpr char selectorDeleteTitle[] = "생산입력 자료 삭제";
inline constexpr char selectorDeleteText[] = " 번 생산 자료를 삭제합니까?";
inline constexpr char selectorIssueTitle[] = "생산입력 자료 인쇄";
inline constexpr char selectorIssueText[] = " 번 생산 자료를 인쇄합니까?";
inline constexpr char plantWord[] = "호기";
inline constexpr char alreadyPrinted[] = " 호기 이미 인쇄 하였슴";
// A delete or an issue by number refused while a panel message is handled: the busy plant first.
inline constexpr char panelBusy[] = " 호기 판넬 처리중 -- 삭제/발행 안됨, 잠시후 다시 하세요.";

// The site name of a mortar row.
inline constexpr char mortarSite[] = "(몰탈추가)";

} // namespace mixyard::texts::queue

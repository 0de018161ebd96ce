#pragma once

// Every text the shipping screen shows, in one place, so that the screen and its tests use the
// same bytes. Blanks inside and at the ends of a text belong to it.

namespace mixyard::texts::shipping {

// The status line `text8` before the first message.
inline constexpr char statusStart[] = "메세지";

// The totals and their captions.
inline constexpr char scheduled[] = "예정";     // Text1
inline constexpr char shipped[] = "출하";       // Text2
inline constexpr char remaining[] = "잔량";     // Text3
inline constexpr char trucks[] = "차";          // Text4
inline constexpr char shipped1[] = "출하1";     // Text5
inline constexpr char shipped2[] = "출하2";     // Text30
inline constexpr char trips1[] = "차1";         // Text16
inline constexpr char trips2[] = "차2";         // Text31
inline constexpr char cubicMetres[] = "m3";     // beside each volume

// The basic ticket settings (the HOCHING record).
inline constexpr char airContent[] = "공기량(%)";  // Text9 and Text10
inline constexpr char plusMinus[] = "±";            // between them
inline constexpr char chloride[] = "염화물";        // Text11
inline constexpr char shipper[] = "출하자 확인";    // Text12
inline constexpr char classMark[] = "표특구분";     // Text13
inline constexpr char sand[] = "모  래";            // Text14
inline constexpr char remark1[] = "비    고 1";     // Text15
inline constexpr char batchVolume1[] = "1호기M3";   // Text7
inline constexpr char batchVolume2[] = "2호기M3";   // Text6
inline constexpr char batchVolumeTip[] = "배치당 루베량을 입력 하세요!!";

// Headings without function.
inline constexpr char headingPlant1[] = "1 호기";
inline constexpr char headingPlant2[] = "2 호기";
inline constexpr char headingTicket[] = "송  장";
inline constexpr char headingProduction[] = "생산";

// Buttons and options.
inline constexpr char exitTip[] = "출하관리 프로그램을 끝냄니다.";  // Command1
// The reload has no button on the screen (Command13 stays hidden): Ctrl+F9 runs it, and the
// status line's tooltip names it with the button's caption and tooltip.
inline constexpr char reloadHint[] = "Ctrl+F9: 데이타읽음 - 옛 데이타를 일어 들임!!!";
inline constexpr char queueEntry1[] = "1 호기 입력";                // Command2
inline constexpr char queueEntry2[] = "2 호기 입력";                // Command3
inline constexpr char ticketManagement[] = "송장관리";              // Command7
inline constexpr char freeIssue[] = "임의발행";                     // Command8
inline constexpr char enlarge[] = "확대";                           // Command9
inline constexpr char shrink[] = "축소";
inline constexpr char enlargeTip[] = "자료를 많이 보이게함";
inline constexpr char dailyReport[] = "일보인쇄";                   // Command10
inline constexpr char moveDown[] = "아래로";                        // Commandgroup2
inline constexpr char moveUp[] = " 위 로";
inline constexpr char pushCompleted[] = " 완결▼ ";
inline constexpr char panelLinked[] = "판넬연결";                   // Optiongroup1, Optiongroup2
inline constexpr char panelUnlinked[] = "연결끊음";
inline constexpr char printOn[] = "인쇄 함";                        // Optiongroup3
inline constexpr char printOff[] = "인쇄안함";
inline constexpr char rowDelete[] = "입력삭제";                     // mda_Cbo
inline constexpr char manualIssue[] = "수동발행";                   // Combo1
inline constexpr char truckListCaption[] = "차량별  현황";
inline constexpr char scheduleWork[] = "예정작업";                  // Check4
inline constexpr char scheduleRestore[] = "예정복구";               // Check5

// The manual-issue marker of a queue: blue while the plant's panel is linked, red otherwise.
inline constexpr char issueAutomatic[] = "자동";
inline constexpr char issueManual[] = "수동";

// The schedule grid (Grid3), in display order.
inline constexpr char colNo[] = "No";
inline constexpr char colCode[] = "CODE";
inline constexpr char colCustomer[] = "거 래 처";
inline constexpr char colSite[] = "현 장 명";
inline constexpr char colAggregate[] = "골재";
inline constexpr char colCement[] = "시멘";
inline constexpr char colMixName[] = "규격명";
inline constexpr char colOrdered[] = "예정량";
inline constexpr char colShipped[] = "출하량";
inline constexpr char colRemaining[] = "잔량";
inline constexpr char colLoads[] = "차수";
inline constexpr char colLastTruck[] = "막차";
inline constexpr char colInterval[] = "간격";
inline constexpr char colTicketForm[] = "송 장 ";
inline constexpr char colTruckView[] = "차량현황";
inline constexpr char scheduleTip[] = "마우스를 공란에 놓고 좌측 마우스를 더블 클릭 하면 예정이 추가 됩니다!!!";

// The loading queues (Grid1 plant 1, Grid5 plant 2).
inline constexpr char colMixCode[] = "규격No";
inline constexpr char colMix[] = "규  격";
inline constexpr char colVolume[] = "m3";
inline constexpr char colPrintVolume[] = "인쇄량";
inline constexpr char colTruck[] = "차번";
inline constexpr char colDriver[] = "기사명";
inline constexpr char colTime[] = "시간";
inline constexpr char colConfirm[] = "확인";

// The truck list (Grid2).
inline constexpr char colTruckCode[] = "코드";
inline constexpr char colTrips[] = "회전수";
inline constexpr char truckListTip[] = "헤더를 클릭하면 그 순으로 정렬됩니다.";

// click_chk: the state of the selected plant's current queue row. The plant digit comes first:
// "1 호기 " + batch count + "벳치 생산중!!!".
inline constexpr char plantWord[] = " 호기 ";
inline constexpr char batchRunning[] = "벳치 생산중!!!";
inline constexpr char rowEmpty[] = " 호기 자료없음!!";
inline constexpr char rowEditing[] = " 호기 자료수정..";

// The exit question (Esc and Command1).
inline constexpr char exitTitle[] = "종료 확인";
inline constexpr char exitText[] = "레미콘 출하 관리 프로그램 1.0\n을 모두 종료하시겠습니까?";

// Failures of the program itself (the name that is missing follows).
inline constexpr char noSuchBox[] = "출하 화면에 이런 칸이 없습니다: ";
inline constexpr char noSuchSetting[] = "기초 자료(HOCHING)에 이런 항목이 없습니다: ";

} // namespace mixyard::texts::shipping

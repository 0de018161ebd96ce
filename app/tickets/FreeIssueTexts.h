#pragma once

// The texts of the free issue screen tepo_song and of its layout upkeep walk. The print's
// question and status texts are in TicketTexts.h (texts::freeIssue).

namespace mixyard::texts::freeIssueScreen {

inline constexpr char caption[] = "송장관리";
inline constexpr char title[] = "임 의 발 행";
inline constexpr char titleFree[] = "임의발행";
inline constexpr char titleCorrection[] = "수정발행";

inline constexpr char date[] = "일    자";
inline constexpr char ticketNumber[] = "송장번호";
inline constexpr char customerCode[] = "거래처코드";
inline constexpr char customerName[] = "거래처명";
inline constexpr char siteCode[] = "현장코드";
inline constexpr char siteName[] = "현장명";
inline constexpr char time[] = "출하시간";
inline constexpr char truck[] = "차 번 호";
inline constexpr char driver[] = "기사명";
inline constexpr char truckCount[] = "차대수";
inline constexpr char volume[] = "출 하 량";
inline constexpr char delivered[] = "출하누계";
inline constexpr char aggregateCode[] = "골재코드";
inline constexpr char aggregateName[] = "골재명";
inline constexpr char cementCode[] = "시멘트코드";
inline constexpr char cementName[] = "시멘트명";
inline constexpr char mixCode[] = "규격코드";
inline constexpr char mixName[] = "규격명";
inline constexpr char ticketClass[] = "송장구분";
inline constexpr char ticketForm[] = "송장종류";
inline constexpr char mortarRatio[] = "몰탈비율";
inline constexpr char mortarMix[] = "몰탈규격";
inline constexpr char mortarVolume[] = "몰탈량";
inline constexpr char shipper[] = "출하자";

inline constexpr char ticketClassTip[] = "1: 일반송장        3:몰탈송장 ";
inline constexpr char ticketFormTip[] = "(자사 송장 : 0      타사송장 : 1)";
inline constexpr char ownForm[] = "자사송장";
inline constexpr char otherForm[] = "타사송장";

inline constexpr char print[] = "송장 인쇄";
inline constexpr char exitTip[] = "임의 발행 종료";

// A date that is no calendar day ("2024.13.45") is not stored.
inline constexpr char badDate[] = "%1: 날짜가 올바르지 않아 저장하지 않았습니다.";

} // namespace mixyard::texts::freeIssueScreen

namespace mixyard::texts::layoutUpkeep {

// The question before each copy: the two layouts' last two characters ("30", "10").
inline constexpr char copyTitle[] = "인쇄 위치 수정(%1->%2 COPY)";
inline constexpr char plant1[] = "1호기 송장 인쇄 위치 수정\n\n";
inline constexpr char plant2[] = "2호기 송장 인쇄 위치 수정\n\n";
inline constexpr char ownToOther[] = "자사송장 --> 타사송장 \n\n";

} // namespace mixyard::texts::layoutUpkeep

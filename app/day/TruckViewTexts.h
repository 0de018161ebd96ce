#pragma once

// What the two truck views show, in one place.

namespace mixyard::texts::truckView {

inline constexpr char caption[] = "차량관리";
inline constexpr char siteTrucksHeading[] = "현장별 차량 현황"; // car_disp
inline constexpr char truckSitesHeading[] = "차량별 현장 현황"; // car_disp1

// car_disp: the order's fields above the list, then the list's columns.
inline constexpr char orderCode[] = "예정코드";
inline constexpr char customerCode[] = "거래처코드";
inline constexpr char customerName[] = "거래처명";
inline constexpr char siteCode[] = "현장코드";
inline constexpr char siteName[] = "현장명";
inline constexpr char mixCode[] = "규격코드";
inline constexpr char mixName[] = "규격명";
inline constexpr char colTruck[] = "차번호";
inline constexpr char colDriver[] = "이  름";
inline constexpr char colTime[] = "시간";
inline constexpr char colVolume[] = "루베";
inline constexpr char colState[] = "구분";

// car_disp1's list.
inline constexpr char colCustomer[] = "거래처";
inline constexpr char colSite[] = "현장명";
inline constexpr char colMix[] = "배합";
inline constexpr char colPlant[] = "호기";

// "총 " + count + " 회" above car_disp1's list, and the truck as "1021호(김철수)".
inline constexpr char countBefore[] = "총 ";
inline constexpr char countAfter[] = " 회";
inline constexpr char truckAfterNumber[] = "호(";
inline constexpr char truckAfterName[] = ")";

// car_disp1's search boxes: by truck number, by driver name.
inline constexpr char numberSearchTip[] = "찾는번호의 일부 또는 전부를 입력 하고 엔터를 치십시오!!!";
inline constexpr char nameSearchTip[] = "찾는 기사명의 일부 또는 전부를 입력 하고 엔터를 치십시오!!!";

// The marker file car_disp leaves in the working folder while it is open.
inline constexpr char markerFile[] = "CARDISP.$$$";
inline constexpr char markerContent[] = "Ye_R";

} // namespace mixyard::texts::truckView

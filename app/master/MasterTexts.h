#pragma once

// The texts the pick-and-maintain forms share. The texts of each form (caption, titles, column
// headers, search boxes) are in its row of the form table, MasterFormTraits.cpp.

namespace mixyard::mastertexts {

inline constexpr char gridToolTip[] = "헤더를 클릭하면 그 순으로 정렬됩니다.";
inline constexpr char codeCellToolTip[] = "추가 하려면 오른쪽 마우스를 클릭하세요";

// Del in a grid cell.
inline constexpr char deleteTitle[] = "삭제";
inline constexpr char deleteQuestion[] = "자료를 지움니까?";

// A full-width customer or site code that is there already.
inline constexpr char codeExists[] = "이미존재";

// The run of consecutive codes ends at the largest code of the width: no code is left to give.
inline constexpr char noCodeLeft[] = "더 이상 부여할 코드가 없습니다. 다른 번호를 입력 하십시오.";

// The mix design form's clean-up of a duplicate code. Lines are separated by a carriage return.
inline constexpr char duplicateTitle[] = "중복코드 삭제";
inline constexpr char duplicateCount[] = "개) 중복된 코드번호임!!!";
inline constexpr char duplicateMustDelete[] = "삭제 해야합니다.";
inline constexpr char duplicateCode[] = "코드:";
inline constexpr char duplicateMixName[] = "규격:";
inline constexpr char duplicateAdmixture[] = "혼화제:";
inline constexpr char duplicateQuestion[] = "삭제 하시겠습니까?";

// A schedule pick whose order another workstation has deleted meanwhile: nothing is written.
inline constexpr char orderGone[] = "선택한 예정이 다른 곳에서 삭제되어 저장하지 않았습니다.";

// The content of a form's marker file.
inline constexpr char markerContent[] = "Ye_R";

} // namespace mixyard::mastertexts

#pragma once

// The texts of ticket issue. The plant digit comes first: "1" + alreadyIssued gives
// "1 호기 이미 발행되었습니다.".

namespace mixyard::texts::tickets {

inline constexpr char alreadyIssued[] = " 호기 이미 발행되었습니다.";
inline constexpr char issueFailed[] = " 호기 송장 발행실패.   확인요.";

} // namespace mixyard::texts::tickets

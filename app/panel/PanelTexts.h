#pragma once

// The texts of the panel link, in one place. The plant digit comes first: "1" + sent.

namespace mixyard::texts::panel {

// data_send.
inline constexpr char sent[] = "호기 자료 전송 성공!";
// The plant's port is one this desk does not have (its desk file): plant digit + the text.
inline constexpr char notAtThisDesk[] = "호기 판넬이 이 자리에 연결되어 있지 않아 전송하지 않았습니다.";
// A row that does not fit the frame: plant digit + plantRow + row digit + the reason.
inline constexpr char plantRow[] = " 호기 ";
inline constexpr char volumeDoesNotFit[] = " 번 생산량이 0 ~ 9.99 m3 를 벗어나 판넬로 전송하지 않았습니다.";
inline constexpr char characterDoesNotFit[] = " 번 규격No 나 차번에 전송할 수 없는 글자가 있어 판넬로 전송하지 않았습니다.";

// bp_comm: plant digit + the text; the batch count stands between batchCounting's two parts.
inline constexpr char strangeMessage[] = " 호기 판넬에서 이상한 내용이 왔습니다.";
inline constexpr char batchPrefix[] = "호기 ";
inline constexpr char batchWeighing[] = "배치 계량중!";
inline constexpr char batchDone[] = " 배치 생산완료!";
inline constexpr char nextTruck[] = "호기 다음차 생산가능!";

} // namespace mixyard::texts::panel

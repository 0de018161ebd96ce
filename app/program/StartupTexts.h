#pragma once

// The texts that start-up, the settings reader and the error handler show, kept in one place
// so that every screen and test compares the same bytes.

namespace mixyard::texts {

// Window captions of the start-up.
inline constexpr char captionPreparing[] = "기초 자료 정리중";
inline constexpr char captionRunning[] = "레미콘 출하관리 시스템";

// Com_Ini: config.chu could not be opened (the blanks at both ends belong to the text).
inline constexpr char configOpenFailed[] = " 환경 화일 열기 실패 ";

// Err_chk: the error box.
inline constexpr char errorTitle[] = "에러 발생";
inline constexpr char errorNumber[] = "이 상  번 호: ";
inline constexpr char errorMessage[] = "이 상  내 용: ";
inline constexpr char errorStatement[] = "발 생  라 인: ";
inline constexpr char errorLine[] = "행   번   호: ";
inline constexpr char errorProcedure[] = "프로그램이름: ";
inline constexpr char errorContinue[] = "계속 하시겠습니까?";
// Messages of failures that carry no Korean text of their own: the system's text follows the first.
inline constexpr char systemError[] = "시스템 오류: ";
inline constexpr char unknownError[] = "알 수 없는 오류가 발생했습니다";
// The marker file could not be made (its path follows the first part).
inline constexpr char markerNotCreated[] = "표시 화일을 만들 수 없습니다: ";

// Marker file left in the working folder while the program runs.
inline constexpr char markerFile[] = "CHUL.$$$";

} // namespace mixyard::texts

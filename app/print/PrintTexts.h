/*
 * Keeps the operator's printing texts as UTF-8 character arrays, which the callers turn into a
 * QString with fromUtf8() and complete with arg(). The placeholder numbers are an agreement with
 * those callers: a sentence may be reordered around %1 and %2, but exchanging the numbers
 * exchanges the values. A text may itself be filled into another one, as the JSON errors are into
 * the message that names the file.
 */
#pragma once

// Every text that printing shows the operator, in one place.

namespace mixyard::texts::print {

// Errors. %1 is the file, the layout or the printer.
inline constexpr char layoutError[] = "인쇄 양식 파일 %1: %2";
inline constexpr char layoutMissing[] = "인쇄 양식 파일이 없습니다: %1";
// For a file that passed the checks on its state but could not be opened; the missing, irregular
// and oversized cases have texts of their own.
inline constexpr char layoutUnreadable[] = "인쇄 양식 파일을 읽을 수 없습니다: %1";
inline constexpr char layoutNotAFile[] = "인쇄 양식이 보통 파일이 아니어서 읽지 않았습니다: %1";
// The 4 MB is plain text here and must follow maxLayoutSize in LayoutStore.cpp, which sets the
// real limit.
inline constexpr char layoutTooLarge[] = "인쇄 양식 파일이 너무 커서 (4 MB 넘음) 읽지 않았습니다: %1";
inline constexpr char layoutUnwritable[] = "인쇄 양식 파일을 저장할 수 없습니다: %1";
// %1 is the parser's offset and %2 its own message. For PLANT.JSON the finished sentence becomes
// %2 of identityUnreadable.
inline constexpr char jsonError[] = "JSON 형식 오류 (%1번째 글자): %2";
inline constexpr char notAnObject[] = "JSON 객체가 아닙니다";
inline constexpr char unknownKey[] = "알 수 없는 키 \"%1\"";
inline constexpr char missingKey[] = "\"%1\" 키가 없습니다";
// %1 is the key and %2 the reason: a number stored under telephone reads "telephone" 값이 잘못되었습니다
// (문자열이 아닙니다).
inline constexpr char badValue[] = "\"%1\" 값이 잘못되었습니다 (%2)";
inline constexpr char itemOutsideBand[] = "항목이 밴드 높이 %1 mm 밖에 있습니다";
inline constexpr char itemAt[] = "%1 밴드 %2번째 항목";
inline constexpr char unknownField[] = "인쇄 양식 %1, %2: 인쇄할 레코드에 \"%3\" 필드가 없습니다";
inline constexpr char unknownSetting[] = "인쇄 양식 %1, %2: 기본 설정(HOCHING)에 \"%3\" 필드가 없습니다";
inline constexpr char unknownChart[] = "인쇄 양식 %1, %2: 그래프 \"%3\"의 자료가 없습니다";
// %1 is the layout, since there is no printer to name in this case.
inline constexpr char noDefaultPrinter[] =
    "기본 프린터가 설정되어 있지 않습니다. 프린터를 설치하고 기본 프린터로 지정하십시오. (양식 %1)";
inline constexpr char printerFailed[] = "프린터 \"%1\"(으)로 인쇄할 수 없습니다. (양식 %2)";
inline constexpr char pdfFailed[] = "PDF 파일을 쓸 수 없습니다: %1";
// Both particle forms are written, 을(를), because the right one depends on the final sound of
// whatever name is filled in.
inline constexpr char identityUnreadable[] = "공장 정보 파일 %1을(를) 읽을 수 없습니다: %2";
inline constexpr char identityUnwritable[] = "공장 정보 파일을 저장할 수 없습니다: %1";
inline constexpr char unknownIdentity[] = "알 수 없는 공장 정보 \"%1\" (%2 중 하나)";

// The plant's identity dialog.
inline constexpr char identityTitle[] = "공장 정보";
// These four labels are matched by position with identityNames() in the dialog, not by their
// constant names.
inline constexpr char identityName[] = "상호";
inline constexpr char identityAddress[] = "주소";
inline constexpr char identityTelephone[] = "전화";
inline constexpr char identityBusinessNumber[] = "사업자등록번호";
inline constexpr char identitySave[] = "저장";
inline constexpr char identityCancel[] = "취소";

// The band names in errors and in the editor.
inline constexpr char headerBand[] = "머리글";
inline constexpr char detailBand[] = "본문";
inline constexpr char summaryBand[] = "요약";

// The layout editor.
inline constexpr char editorTitle[] = "인쇄 양식 편집 - %1";
inline constexpr char editorSave[] = "저장";
inline constexpr char editorClose[] = "닫기";
inline constexpr char editorSaved[] = "저장했습니다: %1";
// The step is written out, not filled in, so a change of the arrow keys' step has to be repeated
// here.
inline constexpr char editorNoSelection[] = "항목을 누르면 선택됩니다. 화살표 키: 0.5 mm 이동";
inline constexpr char editorAskSave[] = "바뀐 내용을 저장하시겠습니까?";
inline constexpr char editorAskSaveTitle[] = "인쇄 양식 편집";
inline constexpr char propId[] = "이름";
inline constexpr char propKind[] = "종류";
inline constexpr char propSource[] = "내용";
inline constexpr char propX[] = "가로 위치 (mm)";
inline constexpr char propY[] = "세로 위치 (mm)";
inline constexpr char propWidth[] = "너비 (mm)";
inline constexpr char propHeight[] = "높이 (mm)";
inline constexpr char propFont[] = "글꼴";
inline constexpr char propSize[] = "글자 크기 (pt)";
inline constexpr char propBold[] = "굵게";
inline constexpr char propAlign[] = "정렬";
// The -1 is likewise fixed text and has to match the value that leaves a number's decimals as they
// are.
inline constexpr char propDecimals[] = "소수 자리 (-1: 그대로)";
inline constexpr char propThousands[] = "천 단위 쉼표";
inline constexpr char propBlankZero[] = "0은 비움";
inline constexpr char propDate[] = "날짜 형식";
inline constexpr char editorAdd[] = "추가";
inline constexpr char editorCopy[] = "복사";
inline constexpr char editorDelete[] = "삭제";
inline constexpr char editorUndo[] = "되돌리기";
inline constexpr char editorRedo[] = "다시 하기";
inline constexpr char editorPick[] = "읽을 값";
inline constexpr char editorBandHeight[] = "%1 높이 (mm)";
inline constexpr char editorPageSize[] = "용지";
inline constexpr char editorLandscape[] = "가로 방향";
inline constexpr char kindText[] = "글자";
inline constexpr char kindField[] = "필드";
inline constexpr char kindValue[] = "값";
inline constexpr char kindSetting[] = "기본 설정";
inline constexpr char kindIdentity[] = "공장 정보";
inline constexpr char kindLine[] = "선";
inline constexpr char kindBox[] = "상자";
inline constexpr char kindApproval[] = "결재칸";
inline constexpr char kindChart[] = "그래프";
inline constexpr char alignLeft[] = "왼쪽";
inline constexpr char alignCenter[] = "가운데";
inline constexpr char alignRight[] = "오른쪽";

} // namespace mixyard::texts::print

/*
 * Keeps the messages and help texts of the windowless commands as UTF-8 character arrays, to be
 * converted with fromUtf8() and completed with arg() where they hold placeholders. Option names,
 * kinds and formats are spelled out inside the sentences, so changing an option means searching
 * these texts as well. What a placeholder stands for differs between texts, and the calling code
 * has to pass its values in the matching order.
 */
#pragma once

// The texts of the commands that run without a window (mixyard --init, --print-pdf, --report,
// ...), in one place. %1 is what was given, quoted as it was typed.

namespace mixyard::texts::commandLine {

// Reading the command line.
inline constexpr char unknownOption[] = "알 수 없는 옵션입니다: %1";
inline constexpr char missingValue[] = "%1 뒤에 값이 없습니다";
inline constexpr char unexpectedValue[] = "%1 은(는) 값을 받지 않습니다";
inline constexpr char unreadable[] = "명령줄을 읽을 수 없습니다: %1";
// The two quotes are literal and show the empty value itself: an empty --date reads --date "": 값이
// 비어 있습니다.
inline constexpr char emptyValue[] = "%1 \"\": 값이 비어 있습니다";
inline constexpr char unexpectedArgument[] = "알 수 없는 인수입니다: \"%1\"";
inline constexpr char printPdfTakesOut[] = "--print-pdf 양식 뒤에 쓸 PDF 파일 이름을 주십시오";
inline constexpr char initOptionsAlone[] = "--demo 와 --force 는 --init 과 함께 씁니다";
inline constexpr char noWorkdir[] = "작업 폴더가 없습니다: \"%1\"";
inline constexpr char reportTakes[] =
    "--report 종류 에는 --date YYYY-MM-DD 와 --pdf 출력.pdf 또는 --xlsx 출력.xlsx 를 함께 주십시오";
inline constexpr char testAnswerTakes[] = "--test-answer 는 yes 나 no 를 받습니다: \"%1\"";

// The help text: Qt's headings and the option descriptions.
inline constexpr char helpUsage[] = "사용법:";
inline constexpr char helpOptions[] = "옵션:";
inline constexpr char helpArguments[] = "인수:";
inline constexpr char helpOptionsWord[] = "[옵션]";
inline constexpr char description[] = "레미콘 출하 사무실 프로그램";
inline constexpr char helpHelp[] = "이 도움말을 보입니다.";
inline constexpr char helpWorkdir[] = "작업 폴더 (없으면 현재 폴더).";
inline constexpr char helpInit[] = "DIR 에 새 작업 폴더를 만듭니다.";
inline constexpr char helpDemo[] = "--init 과 함께: 예제 자료를 넣습니다.";
inline constexpr char helpVersion[] = "프로그램의 판을 보입니다.";
inline constexpr char helpDemoDay[] = "DIR 의 오늘 예정에 예제 주문 몇 개를 넣습니다 (주문이 이미 있으면 그대로 둡니다).";
// %1 is the number of orders and %2 the folder; in the two texts below, %1 is the folder.
inline constexpr char demoDayLaid[] = "예제 주문 %1개를 %2 의 오늘 예정에 넣었습니다";
inline constexpr char demoDayHasOrders[] = "%1 의 오늘 예정에는 이미 주문이 있습니다";
inline constexpr char demoDayFailed[] = "%1 에 예제 주문을 넣지 못했습니다: %2";
inline constexpr char helpForce[] = "--init 과 함께: 기존 설치 위에 다시 만듭니다.";
inline constexpr char helpPrintPdf[] = "송장 양식 LAYOUT 을 인쇄 버퍼로 인쇄해 뒤에 주는 PDF 파일에 씁니다.";
// The list of kinds, which has no 2, is repeated in notAKind; the two must stay alike.
inline constexpr char helpReport[] = "KIND 종류(1, 3, 4, 5, 6, 7)의 일보를 인쇄합니다.";
inline constexpr char helpDate[] = "--report 와 함께: 날짜 YYYY-MM-DD.";
inline constexpr char helpPdf[] = "--report 와 함께: 쓸 PDF 파일.";
inline constexpr char helpExport[] = "뒤에 주는 작업 폴더의 일자 파일을 PostgreSQL 데이터베이스 CONNINFO 로 보냅니다.";
inline constexpr char helpPlant[] = "--export-pg 와 함께: 본사가 이 공장을 부르는 이름.";
inline constexpr char helpFrom[] = "--export-pg 와 함께: 첫 날, YYYY-MM-DD.";
inline constexpr char helpTo[] = "--export-pg 와 함께: 마지막 날, YYYY-MM-DD.";
inline constexpr char exportTakesFolder[] = "--export-pg CONNINFO --plant NAME [--from DATE] [--to DATE] 다음에 작업 폴더 하나를 주십시오";
inline constexpr char helpXlsx[] = "--report 와 함께: 쓸 Excel 파일.";
inline constexpr char helpReload[] = "DIR 을 전송 폴더의 자료로 다시 받습니다 (묻지 않습니다).";
inline constexpr char helpCheck[] = "작업 폴더 DIR 의 모든 테이블을 검사합니다.";
inline constexpr char helpRepair[] = "작업 폴더 DIR 에서 안전하게 고칠 수 있는 것을 고칩니다.";

// --init.
inline constexpr char installRefusedForce[] = "덮어쓰려면 --force 를 붙이십시오";
inline constexpr char installFailed[] = "작업 폴더 %1 을(를) 만들지 못했습니다: %2";
inline constexpr char installed[] = "작업 폴더를 만들었습니다: %1";
// Begins with a blank and is no sentence of its own, so that it can directly follow the text of
// installed.
inline constexpr char installedDemo[] = " (예제 자료 포함)";
inline constexpr char installedForced[] = " (기존 설치 위에)";

// --print-pdf and --report.
inline constexpr char notATicketLayout[] = "--print-pdf 는 송장 양식 SONG1x, SONG2x, SONG3x 만 인쇄합니다: \"%1\"";
inline constexpr char notAKind[] = "--report 는 일보 종류 1, 3, 4, 5, 6, 7 중 하나를 받습니다: \"%1\"";
// %1 the option (--date, --from, --to), %2 what was given.
inline constexpr char notADate[] = "%1 는 YYYY-MM-DD 형식의 날짜를 받습니다: \"%2\"";
// %1 is the option, %2 the date given, %3 and %4 the limits. With a two-digit year, 1926 and 2026
// would lead to the same file name, hence a bounded range.
inline constexpr char dateOutOfRange[] =
    "%1 \"%2\": 일 파일 이름에는 연도가 두 자리로 들어가므로 %3 부터 %4 까지의 날짜만 씁니다";
inline constexpr char fromAfterTo[] = "--from %1 이(가) --to %2 보다 늦습니다";
inline constexpr char noDayFile[] = "%1 의 일 파일이 없습니다: %2";

// The output file of --print-pdf and --report.
inline constexpr char outputEmpty[] = "출력 파일 이름이 비어 있습니다 (\"\")";
// Meant for the bare "-" alone: CommandOutput::check() compares the whole argument, so "./-" is
// still taken as a file name.
inline constexpr char outputDash[] = "출력 파일 이름으로 \"-\" 는 쓸 수 없습니다 (표준 출력으로는 쓰지 않습니다)";
inline constexpr char outputFolder[] = "\"%1\" 은(는) 폴더입니다. 출력 파일 이름을 주십시오";
// %2 is the one extension allowed inside the working folder, such as .pdf, compared without regard
// to letter case. Outside that folder the extension is not checked. The literals join into one
// sentence, so the blanks at their ends are needed.
inline constexpr char outputOwnFile[] =
    "\"%1\" 은(는) 작업 폴더 안에 있어 쓰지 않았습니다: 작업 폴더 안에는 %2 파일만 씁니다 "
    "(테이블, 색인, 인쇄 양식과 설정 파일을 지킵니다)";
// %1 is the resolved path of the output, not the text as typed, and %2 the cause. It serves for a
// temporary file that cannot be made, a writer that fails and a rename that fails.
inline constexpr char outputUnwritable[] = "\"%1\" 을(를) 쓰지 못했습니다: %2";

} // namespace mixyard::texts::commandLine

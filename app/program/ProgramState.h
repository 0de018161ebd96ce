#pragma once

#include "Settings.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

namespace mixyard {

// The rules every table operation and screen relies on, set once at start-up.
namespace rules {
inline constexpr char dateFormat[] = "yyyy/MM/dd"; // year first, four-digit year, slashes
inline constexpr int lockAttempts = 1000;          // a refused lock is retried this often, then it is an error
inline constexpr int refreshIntervalMs = 2000;     // shared tables on screen are re-read from disk this often
inline constexpr int windowWidth = 1020;
inline constexpr int windowHeight = 768;
inline constexpr bool showDeletedRecords = false; // records with the deletion mark are hidden
} // namespace rules

// The program-wide state: declared at start-up, seen by every screen and program for the whole
// run. The names are the system's own; the first values are those of the start-up.
struct ProgramState {
    // Which plant the operator works on; exactly one of the two is 1.
    int bp1_sele = 1;
    int bp2_sele = 0;
    // Panel linked (1, "판넬연결") or not (0, "연결끊음").
    int bp1_on = 1;
    int bp2_on = 1;
    // Batches counted for the load now at the plant.
    int batch_count1 = 0;
    int batch_count2 = 0;
    // A panel message of plant 1 / plant 2 is being handled.
    bool pbsangsan = false;
    bool pbsangsan2 = false;
    // The ticket of queue row n (index n - 1) has been issued.
    std::array<bool, 6> sj1_prt{};
    std::array<bool, 6> sj2_prt{};
    // Batch data of plant 1 / plant 2: one row text for each of the first three queue rows.
    std::array<QString, 3> bpdata1;
    std::array<QString, 3> bpdata2;
    // The plant whose batch data is being built or printed: "1" or "2".
    QString panno;
    // Current row of the plant 1 / plant 2 queue, current record of the day's schedule.
    int ip_pos = 0;
    int ip_pos2 = 0;
    int recpos = 0;
    // The schedule record drawn as the current row.
    int grid3_rec = 0;
    // The truck of the latest ticket (or the truck last typed into a queue): the truck list
    // highlights it.
    QString ccno;
    // Tickets are printed (1, "인쇄 함") or not (0, "인쇄안함").
    int 송장인쇄 = 1;

    // The daily report on screen, as its layouts read it. A value the kind on screen does not
    // compute keeps what an earlier kind left in it.
    int prt_chk = 1;                          // the kind number
    QString finame = QStringLiteral("ger_SONG"); // its layout
    QString start_date, end_date, lcyy;       // yyyy/MM/dd
    double tmg1 = 0, tmg2 = 0;                // month to yesterday: customer class not 2, class 2
    double lube_total = 0, ga_total = 0, po_total = 0;
    double cnt1_total = 0, 총회전수 = 0;
    // The approval boxes of the layout last loaded: 결재칸수 and the titles 결재nm, kept as
    // 결재[n - 1][m - 1].
    int 결재칸수 = 0;
    std::array<std::array<QString, 5>, 5> 결재{};
    // The values above by the names the layouts read them under.
    QHash<QString, QVariant> reportValues() const;
    // The day's schedule and ticket files.
    QString lcyjfname;
    QString lcsjfname;
    // The list shown by the row selectors: "0" to "9".
    QStringList amsx{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                     QStringLiteral("8"), QStringLiteral("9")};
    // Schedule grid mode: 1 normal, 0 schedule work.
    int work = 1;
    // Pick-and-maintain screen mode: false = pick ("선택"), true = maintain ("관리").
    bool isediting = false;

    // Which kind of ticket work is under way (0/1 each):
    int 회차발행 = 0;     // return trip
    int 재발행 = 0;       // re-issue
    int 삭제복구 = 0;     // delete/restore
    int 임의발행 = 0;     // free issue
    int 수정발행 = 0;     // correction
    int 송장입력수정 = 0; // ticket edit

    // How a pick-and-maintain screen was called, by whom and for which code.
    int head = 0;
    int head1 = 0;
    QPointer<QWidget> form_chk;
    QString look_code;
    // Record number of the current row of the open pick-and-maintain screen's grid.
    int now_recno = 0;
    // 1 while a mortar field is being filled: the next mix design pick is the mortar mix.
    int moltal1 = 0;
    // Record number of the ticket chosen in the ticket management work list.
    int so_pos = 1;

    // The open instance of a screen, for enabling and disabling it.
    QPointer<QWidget> ed_name;
    QPointer<QWidget> sujung_name;
    QPointer<QWidget> lsong_name;
    QPointer<QWidget> rview_name;
    QPointer<QWidget> cdis_name;
    QPointer<QWidget> mol_name;

    // config.chu (config_hok to t_majin).
    Settings settings;

    // The first values the shipping screen sets when it opens.
    void openShippingScreen();
};

} // namespace mixyard

#include "DayOpening.h"

#include "CaselessName.h"
#include "Catalog.h"
#include "Workspace.h"
#include "dbf/File.h"
#include "dbf/Index.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace tables {
namespace {

std::string yymmdd(std::chrono::year_month_day day)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02u%02u", static_cast<int>(day.year()) % 100,
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return buf;
}

// Removes the scratch file of a day's file and whatever was made beside it, unless it took its
// place: a failure at any step (a full disk, a refused write) leaves nothing half-made.
class Scratch {
public:
    explicit Scratch(std::filesystem::path path) : path_(std::move(path)) {}
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        for (const char* side : {".DBT", ".PAK"}) {
            std::filesystem::path p = path_;
            std::filesystem::remove(p.replace_extension(side), ignored);
        }
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The caption shown while a table of the shipping screen is opened.
std::string caption(const TableDef& def)
{
    static const std::pair<const TableDef*, const char*> captions[] = {
        {&catalog::CARNO, "차량 자료 초기화 작업중"},
        {&catalog::BAEHAP, "규격 자료 초기화 작업중"},
        {&catalog::GER, "거래처 자료 초기화 작업중"},
        {&catalog::HYUN, "현장 자료 초기화 작업중"},
        {&catalog::HOCHING, "기초 자료 초기화 작업중"},
        {&catalog::GOLJAE, "골재 자료 초기화 작업중"},
        {&catalog::SIMENT, "시멘트 자료 초기화 작업중"},
        {&catalog::SONG_PRT, "1호기 송장인쇄 자료 초기화 작업중"},
        {&catalog::SONG2_PRT, "2호기 송장인쇄 자료 초기화 작업중"},
        {&catalog::SONG3_PRT, "임의 송장인쇄 자료 초기화 작업중"},
    };
    for (const auto& [table, text] : captions) {
        if (table == &def)
            return text;
    }
    return {};
}

} // namespace

const std::vector<ScheduleIndex>& scheduleIndexes()
{
    static const std::vector<ScheduleIndex> indexes = {
        {"A_IDX", "CODE"}, {"B_IDX", "SCODE"}, {"C_IDX", "SAHO"}, {"D_IDX", "BCODE"}, {"E_IDX", "BHAP"},
    };
    return indexes;
}

// Makes a day's file from its template. The file is prepared under a name of its own and
// then linked into place, which fails if another workstation made the file in the meantime:
// nobody ever opens a half-made day file, and an existing one is never replaced.
void createFromTemplate(const std::filesystem::path& templ, const std::filesystem::path& target, bool firstOrder)
{
    std::filesystem::path name = target;
    name += ".new" + std::to_string(getpid());
    const Scratch scratch(name);
    dbf::Table::copyFile(templ, scratch.path());
    {
        dbf::Table t = dbf::Table::open(scratch.path(), {.access = dbf::Access::Exclusive});
        t.zap();
        if (firstOrder) {
            dbf::Record r = t.blank();
            r.setNumber("CODE", 1);
            t.append(r);
        }
    }
    std::error_code ec;
    std::filesystem::create_hard_link(scratch.path(), target, ec);
    if (ec && !std::filesystem::exists(target)) {
        // A file system without hard links. No rename: on a file server a rename over a file
        // that another workstation made and opened in the meantime can delete it. The name is
        // taken by an exclusive create, which fails when the file exists (another workstation
        // made it: that one is kept), and the table is copied into it.
        if (!dbf::File::createNew(target))
            return;
        try {
            dbf::Table::copyFile(scratch.path(), target);
        } catch (...) {
            std::filesystem::remove(target, ec);
            throw;
        }
    }
}

DayFiles DayFiles::forDate(const std::filesystem::path& workdir, std::chrono::year_month_day day)
{
    const std::string stamp = yymmdd(day);
    return {caselessPath(workdir / catalog::YEDBF, "YE" + stamp + ".DBF"),
            caselessPath(workdir / catalog::SODBF, "SO" + stamp + ".DBF")};
}

std::vector<OpeningStep> dayOpeningSteps(Workspace& ws, const std::filesystem::path& workdir,
                                         std::chrono::year_month_day today, DayFiles& files)
{
    std::vector<OpeningStep> steps;
    auto add = [&steps](std::string name, std::string caption, std::function<void()> run) {
        steps.push_back({std::move(name), std::move(run), std::move(caption)});
    };
    add("copy SEDBF\\IM_SONG to SODBF\\IM_SONG", "", [&ws] {
        dbf::Table::copyFile(catalog::IM_SONG_CLEAN.path(ws.workdir()), catalog::IM_SONG.path(ws.workdir()));
    });
    add("form the day's file names", "", [&files, workdir, today] { files = DayFiles::forDate(workdir, today); });
    add("open MADBF\\CH_IP1", "1호기입력 초기화 작업중", [&ws] { ws.open(catalog::CH_IP1); });
    add("open MADBF\\CH_IP2", "2호기입력 초기화 작업중", [&ws] { ws.open(catalog::CH_IP2); });
    add("create the day's schedule", "예정 자료 초기화 작업중", [&ws, &files] {
        if (!std::filesystem::exists(files.schedule))
            createFromTemplate(catalog::YEJUNG.path(ws.workdir()), files.schedule, true);
    });
    add("open the day's schedule", "금일 예정 자료 초기화 작업중", [&ws, &files] {
        WorkArea& a = ws.open(area::CHUL_YEJUNG, "CHUL_YEJUNG", files.schedule);
        const auto idx = ws.workdir() / catalog::IDX;
        std::filesystem::create_directories(idx);
        for (const auto& i : scheduleIndexes()) {
            const auto file = idx / (std::string(i.file) + ".NDX");
            std::filesystem::remove(file); // rebuilt on every opening
            a.table().attach(dbf::Index::ndx(file, i.expression));
        }
        // The tags the reload gave the file (J, K) came with the opening, as its own index.
        a.setOrder("");
        a.goTop();
    });
    add("create the day's ticket file", "송장 자료 초기화 작업중", [&ws, &files] {
        if (!std::filesystem::exists(files.tickets))
            createFromTemplate(catalog::SONGJANG.path(ws.workdir()), files.tickets, false);
    });
    add("open the day's ticket file", "금일 송장 자료 초기화 작업중",
        [&ws, &files] { ws.open(area::CHUL_SONG, "CHUL_SONG", files.tickets); });
    for (const TableDef* def : catalog::shippingTables()) {
        add("open " + def->folder + "\\" + def->file, caption(*def), [&ws, def] { ws.open(*def); });
    }
    return steps;
}

} // namespace tables

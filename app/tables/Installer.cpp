#include "Installer.h"

#include "Catalog.h"
#include "DayOpening.h"
#include "DefaultLayouts.h"
#include "dbf/File.h"
#include "dbf/Index.h"
#include "dbf/Table.h"

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace tables {
namespace {

namespace fs = std::filesystem;

// config.chu for one plant, both serial ports left blank so that none is opened, run mode CHUL.
constexpr char config[] = "111C1"   // positions 1-5: settings, one plant
                          "   "     // 6-8
                          " 9600 N81" // 9-17: port 1 (no port digit), speed, parity, data, stop
                          "   "     // 18-20
                          " 9600 N81" // 21-29: port 2
                          " 1CHUL"  // 30-35: ram_d, company, run mode
                          "   0 ";  // 36-40: as_re, shared drive (blank: G:), t_majin, spare
static_assert(sizeof config - 1 == 40, "config.chu holds 40 fixed positions");

struct Row {
    std::vector<std::pair<const char*, std::string>> values;
};

void fill(dbf::Table& t, const std::vector<Row>& rows)
{
    for (const auto& row : rows) {
        dbf::Record r = t.blank();
        for (const auto& [field, value] : row.values) {
            const int i = r.schema().require(field);
            if (r.schema().field(i).type == dbf::FieldType::Numeric)
                r.setNumber(i, std::stod(value));
            else
                r.setText(i, value);
        }
        t.append(r);
    }
}

void make(const fs::path& dir, const TableDef& def, const std::vector<Row>& rows = {})
{
    const fs::path p = def.path(dir);
    fs::create_directories(p.parent_path());
    dbf::Table::create(p, def.fields);
    dbf::Table t = dbf::Table::open(p, {.access = dbf::Access::Exclusive});
    for (const auto& tag : def.tags)
        t.attach(dbf::Index::tag(tag.name, tag.expression));
    fill(t, rows);
}

std::vector<Row> emptyQueue(const char* bno)
{
    return std::vector<Row>(5, Row{{{"CODE", "0"}, {"BNO", bno}, {"CHK", "0"}}});
}

const std::vector<Row> demoCustomers = {
    {{{"GCODE", "100001"}, {"GERAE", "대한건설(주)"}}},
    {{{"GCODE", "100002"}, {"GERAE", "한빛종합건설"}}},
    {{{"GCODE", "100003"}, {"GERAE", "서해산업개발"}}},
    {{{"GCODE", "200001"}, {"GERAE", "우리레미콘(관납)"}}},
    {{{"GCODE", "200002"}, {"GERAE", "시청 건설과"}}},
    {{{"GCODE", "300001"}, {"GERAE", "현금 거래처"}}},
};

const std::vector<Row> demoSites = {
    {{{"HCODE", "0001"}, {"HYUNJANG", "송도 아파트 신축현장"}}},
    {{{"HCODE", "0002"}, {"HYUNJANG", "중앙로 상가 신축"}}},
    {{{"HCODE", "0003"}, {"HYUNJANG", "남부순환도로 확장공사"}}},
    {{{"HCODE", "0004"}, {"HYUNJANG", "시립도서관 증축"}}},
};

const std::vector<Row> demoTrucks = {
    {{{"CNO", "1021"}, {"NAME", "김철수"}}}, {{{"CNO", "1022"}, {"NAME", "이영호"}}},
    {{{"CNO", "1035"}, {"NAME", "박민수"}}}, {{{"CNO", "2040"}, {"NAME", "최동욱"}}},
    {{{"CNO", "2041"}, {"NAME", "정상훈"}}}, {{{"CNO", "3107"}, {"NAME", "강재원"}}},
};

const std::vector<Row> demoAggregates = {
    {{{"GNO", "1"}, {"GOL", "쇄석 25mm"}}},
    {{{"GNO", "2"}, {"GOL", "쇄석 19mm"}}},
    {{{"GNO", "3"}, {"GOL", "강자갈"}}},
};

const std::vector<Row> demoCements = {
    {{{"SNO", "1"}, {"SIMENT", "보통 포틀랜드"}, {"FLY", "0"}}},
    {{{"SNO", "2"}, {"SIMENT", "플라이애시 시멘트"}, {"FLY", "15"}}},
    {{{"SNO", "3"}, {"SIMENT", "고로슬래그 시멘트"}, {"FLY", "20"}}},
};

Row design(const char* code, const char* gmax, const char* strength, const char* slump, const char* remk,
           const char* honh)
{
    return {{{"BCODE", code}, {"BGMAX", gmax}, {"BHCGD", strength}, {"BSLMP", slump}, {"REMK", remk}, {"HONH", honh}}};
}

// A mortar design: its strength holds the ratio, and its name is there from the start, since a
// mortar found by its ratio is never picked (the pick is what builds a name).
Row mortar(const char* code, const char* ratio)
{
    Row r = design(code, "", ratio, "", "몰탈", "");
    r.values.emplace_back("TYPE", std::string("몰탈 ") + ratio);
    return r;
}

const std::vector<Row> demoDesigns = {
    design("1-180", "25", "180", "80", "", "AE제"),
    design("1-210", "25", "210", "120", "", "AE감수제"),
    design("1-240", "25", "240", "150", "", "AE감수제"),
    design("1-270", "25", "270", "150", "고강도", "고성능감수제"),
    design("2-210", "19", "210", "120", "", "AE제"),
    mortar("9-013", "1:3"),
    mortar("9-015", "1:5"),
};

const std::vector<Row> demoAdmixtures = {
    {{{"HCODE", "01"}, {"HONHWA", "AE제"}}},
    {{{"HCODE", "02"}, {"HONHWA", "AE감수제"}}},
    {{{"HCODE", "03"}, {"HONHWA", "고성능감수제"}}},
};

// The ticket families stay alike: the plant 1 and plant 2 layouts start as copies of SONG3x.
const std::vector<std::pair<std::string_view, std::vector<std::string>>> layoutCopies = {
    {"SONG30", {"SONG10", "SONG20", "SONG30"}},
    {"SONG31", {"SONG11", "SONG21", "SONG31"}},
};

void writeLayouts(const fs::path& dir)
{
    for (const DefaultLayout& layout : defaultLayouts()) {
        std::vector<std::string> names = {std::string(layout.name)};
        for (const auto& [source, copies] : layoutCopies) {
            if (source == layout.name)
                names = copies;
        }
        for (const std::string& name : names) {
            const fs::path file = dir / catalog::PRINT / (name + catalog::layoutExtension);
            dbf::File::open(file, true).writeAt(0, layout.text.data(), layout.text.size());
        }
    }
}

bool installed(const fs::path& dir)
{
    return fs::exists(dir / "config.chu") || fs::exists(dir / catalog::MADBF);
}

// Every folder and file of a fresh installation, laid out below `dir`.
void layOut(const fs::path& dir, bool demo)
{
    for (const char* folder : {catalog::MADBF, catalog::YEDBF, catalog::SODBF, catalog::SEDBF, catalog::GRDBF,
                               catalog::TDBF, catalog::IDX, catalog::PRINT})
        fs::create_directories(dir / folder);
    for (const char* folder : {catalog::MADBF, catalog::YEDBF, catalog::SODBF})
        fs::create_directories(dir / folder / catalog::IMSI);

    make(dir, catalog::YEJUNG);
    make(dir, catalog::SONGJANG);
    make(dir, catalog::IM_SONG_CLEAN);
    make(dir, catalog::IM_SONG);
    make(dir, catalog::IM_YEJUNG);
    make(dir, catalog::CH_IP1, emptyQueue("1"));
    make(dir, catalog::CH_IP2, emptyQueue("2"));
    for (const TableDef* buffer : {&catalog::SONG_PRT, &catalog::SONG2_PRT, &catalog::SONG3_PRT})
        make(dir, *buffer, {Row{}});
    make(dir, catalog::HOCHING,
         {Row{{{"air1", "4.5"}, {"air2", "1.5"}, {"yum", "0.3 이하"}, {"배치수1", "2"}, {"배치수2", "2"}}}});
    make(dir, catalog::SEO);
    for (const TableDef* chart : {&catalog::GRAPH, &catalog::GRAPH1, &catalog::GRAPH2})
        make(dir, *chart, {Row{}});

    make(dir, catalog::GER, demo ? demoCustomers : std::vector<Row>{});
    make(dir, catalog::HYUN, demo ? demoSites : std::vector<Row>{});
    make(dir, catalog::CARNO, demo ? demoTrucks : std::vector<Row>{});
    make(dir, catalog::GOLJAE, demo ? demoAggregates : std::vector<Row>{});
    make(dir, catalog::SIMENT, demo ? demoCements : std::vector<Row>{});
    make(dir, catalog::BAEHAP, demo ? demoDesigns : std::vector<Row>{});
    make(dir, catalog::HONHWA, demo ? demoAdmixtures : std::vector<Row>{});

    writeLayouts(dir);

    dbf::File::open(dir / "config.chu", true).writeAt(0, config, sizeof config - 1);
}

// An installation laid out in a scratch folder inside the working folder and then moved into
// place by renames, which need no room on the disk. A full disk or a refused write while it is
// laid out leaves the working folder as it was; a move that fails puts back what was moved.
class Staging {
public:
    explicit Staging(const fs::path& dir)
        : dir_(dir), scratch_(dir / (".install" + std::to_string(getpid()))),
          replaced_(dir / (".install" + std::to_string(getpid()) + ".old"))
    {
        fs::remove_all(scratch_);
        fs::remove_all(replaced_);
        fs::create_directories(scratch_);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging()
    {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
        fs::remove_all(replaced_, ignored);
    }

    const fs::path& path() const { return scratch_; }

    // Moves every file into the working folder, replacing what is there; config.chu, which
    // marks an installation, comes last.
    void commit()
    {
        std::vector<fs::path> folders, files;
        for (const auto& entry : fs::recursive_directory_iterator(scratch_))
            (entry.is_directory() ? folders : files).push_back(fs::relative(entry.path(), scratch_));
        std::stable_partition(files.begin(), files.end(), [](const fs::path& f) { return f != "config.chu"; });
        try {
            for (const auto& folder : folders) {
                if (fs::create_directory(dir_ / folder))
                    made_.push_back(dir_ / folder);
            }
            for (const auto& file : files)
                move(file);
        } catch (...) {
            putBack();
            throw;
        }
    }

private:
    struct Move {
        fs::path file;
        bool replaced;      // the file that was there waits in replaced_
        bool placed = false; // the new file took its name
    };

    void move(const fs::path& file)
    {
        const fs::path target = dir_ / file;
        const bool replacing = fs::exists(target);
        if (replacing) {
            fs::create_directories((replaced_ / file).parent_path());
            fs::rename(target, replaced_ / file);
        }
        moved_.push_back({file, replacing});
        fs::rename(scratch_ / file, target);
        moved_.back().placed = true;
    }

    void putBack() noexcept
    {
        std::error_code ignored;
        for (auto m = moved_.rbegin(); m != moved_.rend(); ++m) {
            const fs::path target = dir_ / m->file;
            if (m->placed)
                fs::remove(target, ignored);
            if (m->replaced)
                fs::rename(replaced_ / m->file, target, ignored);
        }
        for (auto f = made_.rbegin(); f != made_.rend(); ++f)
            fs::remove(*f, ignored); // only when empty again
    }

    fs::path dir_;
    fs::path scratch_;
    fs::path replaced_;
    std::vector<fs::path> made_;
    std::vector<Move> moved_;
};

} // namespace

void installWorkingFolder(const fs::path& dir, const InstallOptions& options)
{
    if (installed(dir) && !options.overwrite)
        throw InstallRefused(dir.string() + " 에는 이미 작업 폴더가 있습니다");

    const bool existed = fs::exists(dir);
    try {
        fs::create_directories(dir);
        Staging staging(dir);
        layOut(staging.path(), options.demo);
        staging.commit();
    } catch (...) {
        if (!existed) {
            std::error_code ignored;
            fs::remove(dir, ignored); // only when nothing else was put there meanwhile
        }
        throw;
    }
}

namespace {

struct DemoOrder {
    const char* scode;
    const char* saho;
    const char* hcode;
    const char* hyun;
    const char* bcode;
    const char* bhap;
    const char* honhwa;
    double ye;
};

// Of the sample master data: customers, sites, mixes (as their pick names them).
const DemoOrder demoOrders[] = {
    {"100001", "대한건설(주)", "0001", "송도 아파트 신축현장", "1-240", "25-240-150", "AE감수제", 60},
    {"100002", "한빛종합건설", "0002", "중앙로 상가 신축", "1-210", "25-210-120", "AE감수제", 24},
    {"200002", "시청 건설과", "0004", "시립도서관 증축", "1-180", "25-180-80", "AE제", 12},
};

} // namespace

int layDemoDay(const fs::path& dir, std::chrono::year_month_day day)
{
    const DayFiles files = DayFiles::forDate(dir, day);
    if (!fs::exists(files.schedule))
        createFromTemplate(catalog::YEJUNG.path(dir), files.schedule, false);
    dbf::Table schedule = dbf::Table::open(files.schedule);
    bool ordered = false;
    schedule.scan([&](const dbf::RecordView& r) {
        if (!r.deleted() && r.number("YE") > 0)
            ordered = true;
        return !ordered;
    });
    if (ordered)
        return 0;
    // The new day's blank first order, if the day was opened already, becomes order 1.
    std::uint32_t recno = 0;
    int code = 0;
    for (const DemoOrder& o : demoOrders) {
        ++recno;
        ++code;
        dbf::Record r = recno <= schedule.refreshCount() ? schedule.read(recno) : schedule.blank();
        r.setNumber("CODE", code);
        r.setText("SCODE", o.scode);
        r.setText("SAHO", o.saho);
        r.setText("HCODE", o.hcode);
        r.setText("HYUN", o.hyun);
        r.setText("GNO", "1");
        r.setText("GOL", "쇄석 25mm");
        r.setText("SNO", "1");
        r.setText("SIMEN", "보통 포틀랜드");
        r.setText("BCODE", o.bcode);
        r.setText("BHAP", o.bhap);
        r.setText("HONHWA", o.honhwa);
        r.setNumber("YE", o.ye);
        r.setNumber("CH", 0);
        r.setNumber("JAN", o.ye);
        r.setNumber("NUGE", 0);
        r.setNumber("PRT", 0);
        if (r.recno() == 0)
            schedule.append(r);
        else
            schedule.write(r);
    }
    return code;
}

} // namespace tables

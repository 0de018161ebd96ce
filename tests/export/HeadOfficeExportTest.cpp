// The head-office export: two plants' generated months into a private PostgreSQL server, the
// database's report figures against the program's own, reruns, kills, and the failures an office
// meets (a mistyped connection string, a refused login, a server that stops mid-run).

#include "ChildProcess.h"
#include "program/Clock.h"
#include "FolderSnapshot.h"
#include "GeneratedMonth.h"
#include "PgServer.h"
#include "program/ProgramState.h"
#include "TempDir.h"
#include "reports/DailyReport.h"
#include "reports/WorkCopies.h"
#include "tables/Installer.h"
#include "tables/export/ExportedTable.h"
#include "tables/dbf/Table.h"

#include <gtest/gtest.h>

#include <QDate>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The month has 31 days but only the 1st to the 30th are generated. Several expectations below
// repeat these values as literals (30 and 29 unchanged days, 120 added tickets, dates in 2026-12),
// and programFigures names the year and month itself, so a change here has to be carried there
// too.
constexpr year_month month{year(2026), December};
constexpr int days = 30;
constexpr int ticketsPerDay = 150;

struct Result {
    int code;
    std::string out, err;
};

// Starts mixyard --export-pg ARGS with its output into the files named (or nowhere).
pid_t startExport(const std::vector<std::string>& args, const std::string& outFile = "/dev/null",
                  const std::string& errFile = "/dev/null")
{
    // The strings are owned by this vector and argv only points into them, so it has to stay alive
    // and unchanged until execv.
    std::vector<std::string> all{"--export-pg"};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Runs in the child alone. Leaving through _exit skips the exit handlers and stream
        // buffers copied from the test process, and 126 and 127 keep a failed redirection and a
        // failed start apart.
        if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr))
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(MIXYARD_TEST_BIN "/mixyard")};
        for (auto& a : all)
            argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer, and it returns only when the
        // program could not be started.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) // kill(-1) would end every process there is
        throw std::runtime_error("the export could not be started");
    // The caller owns the child and has to collect it: each use here passes the pid to waitExit,
    // also after a kill.
    return pid;
}

std::string slurp(const std::string& file)
{
    // A file that cannot be opened reads as an empty string, so a missing output shows up in the
    // expectation on its text.
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Result runExport(const std::vector<std::string>& args)
{
    TempDir io;
    const std::string outFile = (io.path() / "out").string(), errFile = (io.path() / "err").string();
    // Waiting comes before reading, so both files are complete when slurp opens them. They go away
    // with the temporary folder at the end of the function, which is why the texts are returned
    // and not the paths.
    const int code = waitExit(startExport(args, outFile, errFile));
    return {code, slurp(outFile), slurp(errFile)};
}

double number(const std::string& text)
{
    // An empty cell, as psql prints a null by default, counts as 0. Text that is no number makes
    // stod throw and so fails the test.
    return text.empty() ? 0 : std::stod(text);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // The newline that ends the last row adds no empty line: "1\n2\n" gives two entries, and an
    // empty text gives none.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string iso(year_month_day d)
{
    // Gives for example 2026-12-07, the form in which the queries return a day, so the result
    // serves as a key into the maps of byDay. The double casts are needed because chrono's month
    // and day convert to unsigned only explicitly.
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())))
        .toString(Qt::ISODate)
        .toStdString();
}

// A plant's working folder with a generated month.
struct PlantFolder {
    // The seed makes the two plants' months differ. A skipped day gets no day files; 0 matches no
    // day, since the days count from 1.
    PlantFolder(unsigned seed, int skipped)
    {
        tables::installWorkingFolder(dir.path(), {.demo = true});
        writeGeneratedMonth(dir.path(), month, days, ticketsPerDay, seed, skipped);
    }
    tables::DayFiles day(int d) const { return tables::DayFiles::forDate(dir.path(), month / d); }
    TempDir dir;
};

// The figures the plant's own report prints for a day, as `--report` computes them.
struct ReportFigures {
    std::map<int, double> totals;          // kind -> the total shown (kind 5: trips)
    double ga1 = 0, po1 = 0, cnt3 = 0, ga7 = 0; // class 2 and class 3 of kind 1, tickets of kind 3, class 2 ordered
    double tmg1 = 0, tmg2 = 0;
    std::map<std::string, double> mixRows;   // kind 4: mix code -> shipped
    std::map<std::string, std::vector<double>> truckRows; // kind 5: truck|driver -> shipped, returned, deleted, total, trips
    int customerRows = 0, detailRows = 0, scheduleRows = 0;
};

// Runs the program's own report code on the day's files, with a workspace and a state of its own
// for each call, so nothing carries over from one day to the next. The result is the reference
// against which the database views are measured.
ReportFigures programFigures(const PlantFolder& plant, int d)
{
    ReportFigures f;
    tables::Workspace ws(plant.dir.path());
    mixyard::ProgramState state;
    const auto day = plant.day(d);
    // The state has to name the day's two files before openReportTables is called with it.
    state.lcsjfname = QString::fromStdString(day.tickets.string());
    state.lcyjfname = QString::fromStdString(day.schedule.string());
    // The clock stands at 18:00 of the day reported on, so the figures cannot depend on when the
    // test runs.
    const mixyard::SettableClock clock(QDateTime(QDate(2026, 12, d), QTime(18, 0)));
    mixyard::reports::openReportTables(ws, state);
    mixyard::reports::DailyReport report(ws, state, clock);
    for (int kind : {1, 3, 4, 6, 7, 5}) { // 5 last: it takes zero-volume tickets out of the work list
        const auto& view = report.show(kind);
        f.totals[kind] = view.total;
        // Each pass overwrites these two, so the values compared in the end are those left after
        // kind 5, the last one shown.
        f.tmg1 = state.tmg1;
        f.tmg2 = state.tmg2;
        // The totals in the state are shared between the kinds: ga_total is read after kind 1 and
        // again after kind 7 with another meaning. They have to be copied out right after show,
        // before the next kind replaces them.
        if (kind == 1) {
            f.ga1 = state.ga_total;
            f.po1 = state.po_total;
            f.customerRows = static_cast<int>(view.rows.size());
        }
        if (kind == 3)
            f.cnt3 = state.cnt1_total;
        if (kind == 6)
            f.detailRows = static_cast<int>(view.rows.size());
        if (kind == 7) {
            f.ga7 = state.ga_total;
            f.scheduleRows = static_cast<int>(view.rows.size());
        }
        for (const dbf::Record& r : view.rows) {
            if (kind == 4)
                f.mixRows[r.text("BCODE")] = r.number("출하량");
            // The five values stand in the same order as the columns selected from
            // report_by_truck, because the two maps are later compared whole.
            if (kind == 5)
                f.truckRows[r.text("CNO") + "|" + r.text("NAME")] = {r.number("출하량"), r.number("회차량"),
                                                                   r.number("삭제량"), r.number("총출하량"),
                                                                   r.number("회전수")};
        }
    }
    return f;
}

// A query's rows split into cells, grouped by their first cell (the day).
std::map<std::string, std::vector<std::vector<std::string>>> byDay(const std::string& rows)
{
    std::map<std::string, std::vector<std::vector<std::string>>> out;
    for (const std::string& line : lines(rows)) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        // The row "2026-12-01|A|5" becomes the cells 2026-12-01, A and 5, and ends up as {A, 5}
        // under that day. An empty cell in the middle is kept, but an empty one at the very end
        // yields no element.
        for (std::string c; std::getline(in, c, '|');)
            cells.push_back(c);
        // Taken as a copy, since the erase that follows moves the other cells down over the first.
        const std::string day = cells.front();
        cells.erase(cells.begin());
        out[day].push_back(std::move(cells));
    }
    return out;
}

// One server and two generated folders serve the whole suite, while each test gets a database of
// its own. The folders are shared, so a test that needs to change tables first copies north into a
// temporary folder and works there.
class HeadOfficeExport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new PgServer;
        north = new PlantFolder(1, 0);
        south = new PlantFolder(2, 7); // no day files on the 7th
    }
    static void TearDownTestSuite()
    {
        delete north;
        delete south;
        delete server;
    }

    // A fresh database for each test.
    void SetUp() override
    {
        // The counter lives across tests, giving office1, office2 and so on. No test drops its
        // database, so a name must not come up twice on the same server.
        static int n = 0;
        db = "office" + std::to_string(++n);
        server->psql("CREATE DATABASE " + db);
    }

    std::string conninfo() const { return server->conninfo(db); }
    // The answer is psql's raw text with its final newline, which is why single values are
    // compared with strings such as "2\n".
    std::string sql(const std::string& q) const { return server->psql(q, db); }

    Result exportPlant(const PlantFolder& plant, const std::string& name, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{conninfo(), "--plant", name};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(plant.dir.path().string());
        return runExport(args);
    }

    // Every exported row of a plant, in key order, as one text: equal texts, equal databases.
    std::string digest(const std::string& plant, const std::string& database = "") const
    {
        // Each table is reduced to one md5 over its rows, sorted by their text so that the
        // physical order in the database does not matter. The coalesce gives a table without rows
        // a hash as well instead of a null. An empty database name means the test's own.
        std::string all;
        for (const char* table : {"songjang", "yejung", "ger", "hyun", "baehap", "carno", "goljae", "siment"}) {
            all += server->psql(
                std::string("SELECT md5(coalesce(string_agg(t::text, '|' ORDER BY t::text), '')) FROM mixyard.") +
                    table + " t WHERE plant = '" + plant + "'",
                database.empty() ? db : database);
        }
        return all;
    }

    // Each exported day is whole: the day's rows are all the tickets and orders of one version of
    // its files, never a part. Tickets numbered from 1000 on are the ones added in later rounds, one
    // a round: a day holds the first j of them for some j, and every ticket the month began with.
    void expectDaysWhole(const fs::path& folder, const std::string& name)
    {
        // The cells of a row are: 0 the day, 1 the original tickets, 2 the added tickets, 3 the
        // highest added number (999 if there is none), 4 the orders, 5 the recorded fingerprint.
        const auto lines_ = lines(sql(
            "SELECT d.day, (SELECT count(*) FROM mixyard.songjang s WHERE s.plant = d.plant AND s.day = d.day AND "
            "s.cono < 1000), (SELECT count(*) FROM mixyard.songjang s WHERE s.plant = d.plant AND s.day = d.day AND "
            "s.cono >= 1000), (SELECT coalesce(max(cono), 999) FROM mixyard.songjang s WHERE s.plant = d.plant AND "
            "s.day = d.day AND s.cono >= 1000), (SELECT count(*) FROM mixyard.yejung y WHERE y.plant = d.plant AND "
            "y.day = d.day), d.tickets_print FROM mixyard.days d WHERE plant = '" + name + "' ORDER BY d.day"));
        for (const std::string& line : lines_) {
            std::vector<std::string> cell;
            std::istringstream in(line);
            for (std::string c; std::getline(in, c, '|');)
                cell.push_back(c);
            ASSERT_EQ(cell.size(), 6u) << line;
            // Characters 8 and 9 of the date are the day: "2026-12-07" gives 7.
            const int d = std::stoi(cell[0].substr(8, 2));
            const auto files = tables::DayFiles::forDate(folder, month / d);
            // Counted from the file as it is now, which may already be ahead of the database by
            // the tickets of one or more rounds.
            int base = 0, added = 0;
            dbf::Table t = dbf::Table::open(files.tickets);
            t.scan([&](const dbf::RecordView& r) {
                ++(r.number("CONO") < 1000 ? base : added);
                return true;
            });
            const int extra = std::stoi(cell[2]);
            EXPECT_EQ(std::stoi(cell[1]), base) << line;
            EXPECT_LE(extra, added) << line;
            // Count and maximum together prove that no earlier ticket is missing. With two added
            // tickets the highest must be 1001, so the two are 1000 and 1001; a day that held 1001
            // alone would count 1 and be expected to end at 1000.
            EXPECT_EQ(std::stoi(cell[3]), 999 + extra) << line;
            // The rounds add tickets but leave the schedule alone, so the order count must match
            // in full even for a day still at its old version.
            EXPECT_EQ(std::stoi(cell[4]), static_cast<int>(dbf::Table::open(files.schedule).knownCount())) << line;
            // The recorded fingerprint is the one of the rows that are there.
            const bool current = extra == added;
            // Checked in both directions. A day with all its tickets must carry the file's present
            // fingerprint, and a day that lags behind must carry a different one; otherwise a
            // later run would take it for unchanged and never send the rest.
            EXPECT_EQ(cell[5] == headoffice::readForExport(t, headoffice::ticketsTable(), {name, cell[0]}).fingerprint,
                      current)
                << line;
        }
        // The loop above starts from the rows of mixyard.days and cannot see tickets whose day was
        // never recorded there, so these are looked for separately.
        EXPECT_EQ(sql("SELECT count(*) FROM mixyard.songjang s WHERE plant = '" + name +
                      "' AND NOT EXISTS (SELECT 1 FROM mixyard.days d WHERE d.plant = s.plant AND d.day = s.day)"),
                  "0\n");
    }

    // Makes the database slow to take a day, so that a kill or a stop falls in the middle of a run.
    void slowDays()
    {
        // Every row written to mixyard.days now costs 50 ms, which makes 1.5 s for a month of 30
        // days. The table must already exist, so a test has to complete one export before it calls
        // this.
        sql("CREATE FUNCTION public.slow() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_sleep(0.05); RETURN NEW; END $$");
        sql("CREATE TRIGGER slow BEFORE INSERT OR UPDATE ON mixyard.days FOR EACH ROW EXECUTE FUNCTION public.slow()");
    }

    static PgServer* server;
    static PlantFolder* north;
    static PlantFolder* south;
    std::string db;
};

PgServer* HeadOfficeExport::server = nullptr;
PlantFolder* HeadOfficeExport::north = nullptr;
PlantFolder* HeadOfficeExport::south = nullptr;

TEST_F(HeadOfficeExport, EveryReportFigureOfEveryDayEqualsThePlantsOwn)
{
    const auto before = FolderSnapshot::of(north->dir.path());
    ASSERT_EQ(exportPlant(*north, "북부").code, 0);
    ASSERT_EQ(exportPlant(*south, "남부").code, 0);
    EXPECT_EQ(FolderSnapshot::of(north->dir.path()), before);

    for (const auto& [plant, name] : {std::pair{north, "북부"}, std::pair{south, "남부"}}) {
        const std::string where = " WHERE plant = '" + std::string(name) + "'";
        // With the day split off by byDay, the remaining columns become v[0] to v[8] below in
        // exactly this order.
        auto totals = byDay(sql("SELECT day, lube_total, ga_total, po_total, cnt1_total, trips_total, ordered_total, "
                                "ordered_ga_total, tmg1, tmg2 FROM mixyard.report_totals" + where));
        auto mixes = byDay(sql("SELECT day, bcode, shipped FROM mixyard.report_by_mix" + where));
        auto trucks = byDay(sql("SELECT day, cno, name, shipped, returned, deleted_volume, total, trips "
                                "FROM mixyard.report_by_truck" + where));
        // The counts start from mixyard.days, so a day on which a view has no rows still yields a
        // 0 instead of dropping out of the result.
        auto counts = byDay(sql("SELECT day, (SELECT count(*) FROM mixyard.report_by_customer c WHERE c.plant = "
                                "d.plant AND c.day = d.day), (SELECT count(*) FROM mixyard.report_detail c WHERE "
                                "c.plant = d.plant AND c.day = d.day), (SELECT count(*) FROM mixyard.report_schedule c "
                                "WHERE c.plant = d.plant AND c.day = d.day) FROM mixyard.days d" + where));
        for (int d = 1; d <= days; ++d) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(d));
            const std::string date = iso(month / d);
            if (plant == south && d == 7) {
                // Uses contains because the index operator would itself create the entry it asks
                // about.
                EXPECT_FALSE(totals.contains(date));
                continue;
            }
            ASSERT_EQ(totals[date].size(), 1u);
            std::vector<double> v;
            for (const std::string& cell : totals[date][0])
                v.push_back(number(cell));
            const ReportFigures f = programFigures(*plant, d);
            // These four kinds show the same shipped volume, so one database figure has to match
            // them all. The tolerance of 0.005 is half a unit of the second decimal.
            for (int kind : {1, 3, 4, 6})
                EXPECT_NEAR(v[0], f.totals.at(kind), 0.005) << "kind " << kind;
            EXPECT_NEAR(v[1], f.ga1, 0.005);
            EXPECT_NEAR(v[2], f.po1, 0.005);
            EXPECT_NEAR(v[3], f.cnt3, 0.005);
            EXPECT_NEAR(v[4], f.totals.at(5), 0.005);
            EXPECT_NEAR(v[5], f.totals.at(7), 0.005);
            EXPECT_NEAR(v[6], f.ga7, 0.005);
            EXPECT_NEAR(v[7], f.tmg1, 0.005);
            EXPECT_NEAR(v[8], f.tmg2, 0.005);

            std::map<std::string, double> mix;
            for (const auto& row : mixes[date])
                mix[row[0]] = number(row[1]);
            // Comparing the sizes first catches codes that only the database has. The loop then
            // finds those that only the program has, since a missing code reads as 0.
            EXPECT_EQ(mix.size(), f.mixRows.size());
            for (const auto& [code, shipped] : f.mixRows)
                EXPECT_NEAR(mix[code], shipped, 0.005) << code;
            std::map<std::string, std::vector<double>> truck;
            for (const auto& row : trucks[date]) {
                std::vector<double>& values = truck[row[0] + "|" + row[1]];
                // Cells 0 and 1 are the truck and the driver and already form the key, so the
                // figures start at 2.
                for (std::size_t i = 2; i < row.size(); ++i)
                    values.push_back(number(row[i]));
            }
            // Unlike the figures above, keys and values are compared here exactly, without a
            // tolerance.
            EXPECT_EQ(truck, f.truckRows);
            ASSERT_EQ(counts[date].size(), 1u);
            EXPECT_EQ(std::stoi(counts[date][0][0]), f.customerRows);
            EXPECT_EQ(std::stoi(counts[date][0][1]), f.detailRows);
            EXPECT_EQ(std::stoi(counts[date][0][2]), f.scheduleRows);
        }
    }
    // The two plants share no rows: each is keyed by its own name.
    EXPECT_EQ(sql("SELECT count(DISTINCT plant) FROM mixyard.songjang"), "2\n");
}

TEST_F(HeadOfficeExport, ARerunSendsOnlyWhatChangedAndLeavesTheDatabaseEqualToTheFiles)
{
    TempDir copy;
    fs::copy(north->dir.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto args = [&] { return std::vector<std::string>{conninfo(), "--plant", "북부", copy.path().string()}; };
    ASSERT_EQ(runExport(args()).code, 0);
    const std::string first = digest("북부");

    const Result again = runExport(args());
    EXPECT_EQ(again.code, 0) << again.err;
    // The message says that 0 days were sent and 30 days were unchanged.
    EXPECT_NE(again.out.find("0일을 보냈습니다 (바뀌지 않은 일자 30일)"), std::string::npos) << again.out;
    EXPECT_EQ(digest("북부"), first);

    // The day's work goes on: a new ticket, a deleted one, a restored one, a correction, a load
    // moved to the other plant, an order deleted; and a customer renamed.
    const auto day = tables::DayFiles::forDate(copy.path(), month / 12);
    {
        dbf::Table t = dbf::Table::open(day.tickets);
        // The new ticket is a copy of record 1 with its own number and volume. Record 1 itself
        // stays untouched, so the query further down can take the expected BNO from it.
        dbf::Record added = t.read(1);
        added.setNumber("CONO", 999);
        added.setNumber("LUBE", 2.5);
        t.append(added);
        t.update(2, [](dbf::Record& r) { r.setNumber("CHEK", 1); return true; });
        t.update(3, [](dbf::Record& r) { r.setNumber("CHEK", 0); return true; });
        t.update(4, [](dbf::Record& r) { r.setNumber("LUBE", 1.25); return true; });
        t.update(5, [](dbf::Record& r) { r.setText("BNO", r.text("BNO") == "1" ? "2" : "1"); return true; });
        t.update(6, [](dbf::Record& r) { r.setNumber("CONO", 998); return true; }); // renumbered: 6 is gone
        dbf::Table o = dbf::Table::open(day.schedule);
        o.setDeleted(1, !o.read(1).deleted());
        dbf::Table ger = dbf::Table::open(copy.path() / "MADBF" / "GER.DBF");
        ger.update(1, [](dbf::Record& r) { r.setText("GERAE", "새이름 건설"); return true; });
    }
    // Taken after the edits, so the comparison below measures the export alone.
    const auto files = FolderSnapshot::of(copy.path());
    const Result changed = runExport(args());
    EXPECT_EQ(changed.code, 0) << changed.err;
    // All the ticket and order changes fall on the 12th, so one day is sent and 29 are not. The
    // renamed customer is in a table that belongs to no day and does not add to the count.
    EXPECT_NE(changed.out.find("1일을 보냈습니다 (바뀌지 않은 일자 29일)"), std::string::npos) << changed.out;
    EXPECT_EQ(FolderSnapshot::of(copy.path()), files) << "the export only reads the folder";
    EXPECT_NE(digest("북부"), first);

    // Equal to the files: the same as a first export of the changed folder into an empty database.
    const std::string rerun = digest("북부");
    // The fresh database has never held the old rows, so equal digests show that the rerun also
    // removed what is gone from the files, such as ticket 6, and did not merely add and update.
    server->psql("CREATE DATABASE " + db + "_fresh");
    const Result fresh = runExport({server->conninfo(db + "_fresh"), "--plant", "북부", copy.path().string()});
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(rerun, digest("북부", db + "_fresh"));
    EXPECT_EQ(sql("SELECT lube, chek, bno FROM mixyard.songjang WHERE plant = '북부' AND day = '2026-12-12' AND "
                  "cono = 999"),
              "2.50|0|" + dbf::Table::open(day.tickets).read(1).text("BNO") + "\n");
    EXPECT_EQ(sql("SELECT count(*) FROM mixyard.songjang WHERE plant = '북부' AND day = '2026-12-12' AND cono = 6"),
              "0\n");
    EXPECT_EQ(sql("SELECT gerae FROM mixyard.ger WHERE plant = '북부' AND recno = 1"), "새이름 건설\n");
}

TEST_F(HeadOfficeExport, AKilledExportLeavesEveryDayWholeAndTheNextRunFinishesIt)
{
    TempDir copy;
    fs::copy(north->dir.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::vector<std::string> args{conninfo(), "--plant", "북부", copy.path().string()};
    // This complete first run creates the tables that slowDays needs and gives every day an old
    // version for the kills to fall between.
    ASSERT_EQ(runExport(args).code, 0);
    slowDays();
    // The fixed seed repeats the same waiting times in each test run, though the day a kill lands
    // on still depends on the machine's speed.
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        // Every day changes, so that a kill falls between days already new and days still old.
        for (int d = 1; d <= days; ++d) {
            dbf::Table t = dbf::Table::open(tables::DayFiles::forDate(copy.path(), month / d).tickets);
            dbf::Record extra = t.read(1);
            // Round 0 adds ticket 1000 to each day, round 3 adds 1003. expectDaysWhole relies on
            // this numbering without gaps.
            extra.setNumber("CONO", 1000 + round);
            t.append(extra);
        }
        const pid_t pid = startExport(args);
        // Waits 300 to 1199 ms, less than the 1.5 s that the trigger alone costs a run that sends
        // all 30 days.
        std::this_thread::sleep_for(milliseconds(300 + random() % 900));
        ::kill(pid, SIGKILL);
        // Proves that the signal ended the process: an export that had already finished would
        // report its own exit code instead of 137.
        EXPECT_EQ(waitExit(pid), 128 + SIGKILL) << "round " << round;
        expectDaysWhole(copy.path(), "북부");
        // Counts the days that already hold this round's ticket; fewer than 30 means that the kill
        // really interrupted the run.
        const std::string days = sql("SELECT count(*) FROM mixyard.days d WHERE plant = '북부' AND tickets_print <> "
                                     "'-' AND (SELECT count(*) FROM mixyard.songjang s WHERE s.plant = d.plant AND "
                                     "s.day = d.day AND s.cono = " + std::to_string(1000 + round) + ") = 1");
        EXPECT_LT(std::stoi(days), 30) << "the kill fell after the run; make the days slower";
    }
    const Result finish = runExport(args);
    EXPECT_EQ(finish.code, 0) << finish.err;
    // Four rounds of one ticket on each of 30 days make 120, each present once in spite of the
    // interrupted runs.
    EXPECT_EQ(sql("SELECT count(*) FROM mixyard.songjang WHERE plant = '북부' AND cono >= 1000"), "120\n");
}

TEST_F(HeadOfficeExport, FailuresAreToldInKoreanAndLeaveTheFolderAsItWas)
{
    const auto before = FolderSnapshot::of(north->dir.path());
    const std::string folder = north->dir.path().string();
    const std::string socket = server->socketDir().string();
    struct Case {
        const char* what;
        std::string conninfo;
        int code;
        const char* says;
    };
    // In the first string dbname lacks its equals sign, so libpq refuses it before any connection
    // is tried; hence code 2, as for the bad arguments below. A connection that fails gives 1. The
    // first two strings carry a password so that the error text can be searched for it.
    const Case cases[] = {
        {"a string libpq cannot read", "host=" + socket + " dbname password=geheim99 x", 2, "연결 문자열을 읽을 수 없습니다"},
        {"a wrong password", "host=" + socket + " dbname=" + db + " user=refused password=geheim99", 1,
         "데이터베이스에 연결할 수 없습니다"},
        {"no such database", "host=" + socket + " dbname=nothere user=postgres", 1, "데이터베이스에 연결할 수 없습니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = runExport({c.conninfo, "--plant", "북부", folder});
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("geheim99"), std::string::npos) << "a password is never shown: " << r.err;
    }
    // Three requests refused for their arguments: a blank plant name, a date that does not exist,
    // and a subfolder given in place of the working folder.
    EXPECT_EQ(runExport({conninfo(), "--plant", " ", folder}).code, 2);
    EXPECT_EQ(runExport({conninfo(), "--plant", "북부", "--from", "2026-12-32", folder}).code, 2);
    EXPECT_EQ(runExport({conninfo(), "--plant", "북부", (north->dir.path() / "SODBF").string()}).code, 2);
    // A run that got as far as sending would have left the schema behind, so its absence shows
    // that all the runs above stopped earlier.
    EXPECT_EQ(sql("SELECT count(*) FROM pg_namespace WHERE nspname = 'mixyard'"), "0\n")
        << "nothing was sent for a refused run";
    EXPECT_EQ(FolderSnapshot::of(north->dir.path()), before);
}

TEST_F(HeadOfficeExport, AServerThatStopsMidRunLeavesEveryDayWhole)
{
    const std::string folder = north->dir.path().string();
    const auto before = FolderSnapshot::of(north->dir.path());
    // The schema first (an empty range), then days slow enough to stop the server among them.
    ASSERT_EQ(runExport({conninfo(), "--plant", "북부", "--from", "2026-11-01", "--to", "2026-11-02", folder}).code, 0);
    // Comes after the run over the empty range, which created the tables but no days, so the count
    // polled below starts at 0.
    slowDays();
    TempDir io;
    const std::string errFile = (io.path() / "err").string();
    const pid_t pid = startExport({conninfo(), "--plant", "북부", folder}, "/dev/null", errFile);
    // Another session sees only committed rows, so a count of 3 means three finished days, with
    // most of the month still to come.
    while (std::stoi(sql("SELECT count(*) FROM mixyard.days")) < 3)
        std::this_thread::sleep_for(milliseconds(20));
    server->stop();
    EXPECT_EQ(waitExit(pid), 1);
    const std::string err = slurp(errFile);
    // The text tells the office that the day being sent is still in the database as it was before.
    EXPECT_NE(err.find("이 일자는 데이터베이스에 이전 그대로 있습니다"), std::string::npos) << err;
    // The checks that follow query the database, so the server has to be up again; they then see
    // what survived the stop.
    server->start();
    expectDaysWhole(north->dir.path(), "북부");
    // Fewer than 30 days shows that the stop fell inside the run and not after it.
    EXPECT_LT(std::stoi(sql("SELECT count(*) FROM mixyard.days")), 30);
    const Result finish = exportPlant(*north, "북부");
    EXPECT_EQ(finish.code, 0) << finish.err;
    // No plant is named in the query because this test's database holds only the one.
    EXPECT_EQ(sql("SELECT count(*) FROM mixyard.days"), "30\n");
    EXPECT_EQ(FolderSnapshot::of(north->dir.path()), before);
}

} // namespace

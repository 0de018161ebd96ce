/*
 * Brings the head office database in line with a plant's working folder, sending only what
 * changed. After the arguments are checked, Run prepares the schema, sends the master tables in
 * one transaction and then each day in its own. In both steps a file's fingerprint is compared
 * with the one stored at the last export; on a difference the file is read into COPY text and
 * merged, and the new fingerprint is committed with the rows. An unreadable file is reported and
 * passed over, while a database error ends the run.
 */
#include "HeadOfficeExport.h"

#include "ExportedTable.h"
#include "HeadOfficeSchema.h"
#include "PgConnection.h"
#include "tables/CaselessName.h"
#include "tables/DayOpening.h"
#include "tables/dbf/Table.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace headoffice {

namespace fs = std::filesystem;

namespace {

// A failure that was already told on the terminal, with the day it stopped at.
struct Reported {};

void say(std::FILE* to, const std::string& line)
{
    std::fputs(("mixyard: " + line + "\n").c_str(), to);
    std::fflush(to);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// exportDays looks up stored days by this text, so it must have the form in which the database
// prints day::text, such as 2024-03-05.
std::string isoDate(std::chrono::year_month_day d)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buffer;
}

// The day a file named PPyymmdd.DBF (any case) belongs to.
std::optional<std::chrono::year_month_day> dayOfFile(const std::string& name, const std::string& prefix)
{
    const std::string n = upper(name);
    // Six digits and ".DBF" make the 10. With prefix "SO", so240305.dbf has 12 characters and
    // gives 24, 3 and 5, the year counted from firstYear. The prefix must be in upper case, as the
    // name is by now.
    if (n.size() != prefix.size() + 10 || n.compare(0, prefix.size(), prefix) != 0 ||
        n.compare(prefix.size() + 6, 4, ".DBF") != 0)
        return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const char a = n[prefix.size() + 2 * i], b = n[prefix.size() + 2 * i + 1];
        if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
            return std::nullopt;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    const std::chrono::year_month_day d{std::chrono::year(tables::DayFiles::firstYear + v[0]), std::chrono::month(static_cast<unsigned>(v[1])),
                                        std::chrono::day(static_cast<unsigned>(v[2]))};
    // Digits alone do not make a date: month 13 or February 30 is turned away here.
    if (!d.ok())
        return std::nullopt;
    return d;
}

struct DayFilesFound {
    std::optional<fs::path> tickets, orders;
};

std::map<std::chrono::year_month_day, DayFilesFound> dayFiles(const ExportRequest& r)
{
    std::map<std::chrono::year_month_day, DayFilesFound> days;
    // The member pointer lets one loop fill either slot, so a day has an entry as soon as one of
    // its files is found. Both limits are inclusive, and the map puts the days in date order.
    const auto collect = [&](const char* folder, const char* prefix, std::optional<fs::path> DayFilesFound::*slot) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(r.workdir / folder, ec)) {
            const auto day = dayOfFile(e.path().filename().string(), prefix);
            if (!day || (r.from && *day < *r.from) || (r.to && *day > *r.to) || !e.is_regular_file(ec))
                continue;
            days[*day].*slot = e.path();
        }
    };
    collect(tables::catalog::SODBF, "SO", &DayFilesFound::tickets);
    collect(tables::catalog::YEDBF, "YE", &DayFilesFound::orders);
    return days;
}

// A table file of the folder, opened shared: the desks go on writing while it is read.
std::optional<dbf::Table> openShared(const std::optional<fs::path>& file)
{
    // A missing file is a state of its own, not an error: printOf gives it noFile and readFile no
    // rows, so merge removes what the database still holds for it.
    if (!file)
        return std::nullopt;
    return dbf::Table::open(*file, {.access = dbf::Access::Shared});
}

std::string printOf(std::optional<dbf::Table>& table)
{
    return table ? fingerprintOf(*table) : noFile;
}

ReadTable readFile(std::optional<dbf::Table>& table, const ExportedTable& as, const std::vector<std::string>& leading)
{
    return table ? readForExport(*table, as, leading) : ReadTable{"", noFile, 0};
}

// Lists the columns an update may change; plant and day are left out because they identify the
// row. Prefix "t." gives "t.recno, t.deleted, t.cono" and so on.
std::string columnList(const ExportedTable& t, const char* prefix)
{
    std::string s = std::string(prefix) + "recno, " + prefix + "deleted";
    for (const dbf::FieldDef& f : t.columns())
        s += ", " + std::string(prefix) + columnName(f.name);
    return s;
}

// Makes the database's rows of one plant (and day) of `t` equal to the rows copied in: new keys
// inserted, changed rows updated, unchanged rows left alone, keys no longer in the file removed.
void merge(PgConnection& db, const ExportedTable& t, const ReadTable& rows, const std::vector<std::string>& scope)
{
    // The incoming table serves one merge after another on this connection; rows left from the day
    // before would be inserted again.
    db.exec("TRUNCATE " + t.incoming());
    if (!rows.copyText.empty())
        db.copyIn("COPY " + t.incoming() + " FROM STDIN", rows.copyText);
    // Without statistics the planner takes the fresh rows for none and walks them all for every
    // stored row.
    db.exec("ANALYZE " + t.incoming());
    const std::string conflict = "plant, " + std::string(t.daily ? "day, " : "") + t.key;
    // SELECT * relies on both tables having the same column order, and ON CONFLICT on a unique key
    // over exactly these columns. A key may come in only once, since one statement cannot update a
    // row twice; readForExport sees to that. IS DISTINCT FROM counts two NULLs as equal, so such
    // rows are not rewritten.
    db.exec("INSERT INTO " + t.qualified() + " AS t SELECT * FROM " + t.incoming() + " ON CONFLICT (" + conflict +
            ") DO UPDATE SET (" + columnList(t, "") + ") = ROW(" + columnList(t, "EXCLUDED.") + ") WHERE (" +
            columnList(t, "t.") + ") IS DISTINCT FROM (" + columnList(t, "EXCLUDED.") + ")");
    // Without this limit the delete would take the rows of other plants and days. The scope must
    // hold the plant first, then the day for a day table.
    const std::string where = t.daily ? "t.plant = $1 AND t.day = $2::date" : "t.plant = $1";
    db.exec("DELETE FROM " + t.qualified() + " t WHERE " + where + " AND NOT EXISTS (SELECT 1 FROM " + t.incoming() +
                " i WHERE i.plant = t.plant" + (t.daily ? " AND i.day = t.day" : "") + " AND i." + t.key + " = t." +
                t.key + ")",
            scope);
}

// Two exports of one plant at once take turns, day by day.
void lockPlant(PgConnection& db, const std::string& plant)
{
    // The lock lasts until the transaction ends, so this has to be called inside one, before the
    // first merge.
    db.exec("SELECT pg_advisory_xact_lock(hashtext('mixyard'), hashtext($1))", {plant});
}

class Run {
public:
    Run(const ExportRequest& r, std::FILE* out, std::FILE* err) : r_(r), out_(out), err_(err), db_(r.conninfo) {}

    int go()
    {
        {
            PgTransaction tx(db_);
            // Keeps two exports that start together from running the schema statements at once.
            // This one-key lock does not collide with the two-key lock of lockPlant.
            db_.exec("SELECT pg_advisory_xact_lock(hashtext('mixyard'))");
            db_.exec(schemaStatements());
            tx.commit();
        }
        db_.exec(sessionStatements());
        exportMasters();
        exportDays();
        return failed_ ? 1 : 0;
    }

private:
    void exportMasters()
    {
        std::map<std::string, std::string> stored;
        for (const auto& row : db_.exec("SELECT name, print FROM mixyard.masters WHERE plant = $1", {r_.plant}))
            stored[row[0]] = row[1];
        std::vector<std::pair<const ExportedTable*, ReadTable>> changed;
        for (const ExportedTable& t : masterTables()) {
            try {
                const fs::path file = tables::findCaseless(r_.workdir / t.def->folder, t.def->file + ".DBF");
                auto table = openShared(file.empty() ? std::nullopt : std::optional(file));
                // A table never sent has an empty stored print, which differs even from noFile, so
                // its first run always records it.
                if (stored[t.name] != printOf(table))
                    changed.emplace_back(&t, readFile(table, t, {r_.plant}));
            } catch (const std::exception& e) {
                failed_ = true;
                say(err_, "기초 자료 " + t.def->file + "을(를) 읽을 수 없어 보내지 않습니다: " + e.what());
            }
        }
        if (changed.empty())
            return;
        // All changed masters appear together or not at all. A database error here leaves the
        // method and the days are not tried.
        PgTransaction tx(db_);
        lockPlant(db_, r_.plant);
        for (const auto& [t, rows] : changed) {
            merge(db_, *t, rows, {r_.plant});
            db_.exec("INSERT INTO mixyard.masters (plant, name, print) VALUES ($1, $2, $3) ON CONFLICT (plant, name) "
                     "DO UPDATE SET print = EXCLUDED.print, exported_at = now()",
                     {r_.plant, t->name, rows.fingerprint});
        }
        tx.commit();
        std::string names;
        for (const auto& [t, rows] : changed)
            names += (names.empty() ? "" : ", ") + t->def->file;
        say(out_, "기초 자료를 보냈습니다: " + names);
    }

    void exportDays()
    {
        std::map<std::string, std::pair<std::string, std::string>> stored;
        for (const auto& row :
             db_.exec("SELECT day::text, tickets_print, orders_print FROM mixyard.days WHERE plant = $1", {r_.plant}))
            stored[row[0]] = {row[1], row[2]};
        int sent = 0, unchanged = 0;
        for (const auto& [day, files] : dayFiles(r_)) {
            const std::string date = isoDate(day);
            // Filled before the transaction begins, so the plant's lock is not held while files
            // are read.
            ReadTable tickets, orders;
            try {
                auto ticketFile = openShared(files.tickets);
                auto orderFile = openShared(files.orders);
                const auto it = stored.find(date);
                // Both prints must match. If only the orders changed, the tickets are merged too,
                // but their equal rows stay untouched.
                if (it != stored.end() && it->second == std::pair(printOf(ticketFile), printOf(orderFile))) {
                    ++unchanged;
                    continue;
                }
                // Read again for the rows: what is stored with them is the fingerprint of the very
                // records sent, also when a desk appended in between.
                tickets = readFile(ticketFile, ticketsTable(), {r_.plant, date});
                orders = readFile(orderFile, ordersTable(), {r_.plant, date});
            } catch (const std::exception& e) {
                failed_ = true;
                say(err_, date + ": 일자 파일을 읽을 수 없어 보내지 않습니다: " + e.what());
                continue;
            }
            try {
                PgTransaction tx(db_);
                lockPlant(db_, r_.plant);
                merge(db_, ticketsTable(), tickets, {r_.plant, date});
                merge(db_, ordersTable(), orders, {r_.plant, date});
                db_.exec("INSERT INTO mixyard.days (plant, day, tickets_print, orders_print) VALUES ($1, $2, $3, $4) "
                         "ON CONFLICT (plant, day) DO UPDATE SET tickets_print = EXCLUDED.tickets_print, "
                         "orders_print = EXCLUDED.orders_print, exported_at = now()",
                         {r_.plant, date, tickets.fingerprint, orders.fingerprint});
                tx.commit();
            } catch (const PgError& e) {
                // Days committed earlier stay in the database. Reported carries no text, so that
                // the caller does not print the error a second time.
                say(err_, date + ": " + e.what() + " (이 일자는 데이터베이스에 이전 그대로 있습니다)");
                throw Reported{};
            }
            ++sent;
            say(out_, date + ": 송장 " + std::to_string(tickets.rows) + "건, 예정 " + std::to_string(orders.rows) +
                          "건을 보냈습니다");
        }
        // Days that could not be read are in neither count; they show in the exit code.
        say(out_, "본사 데이터베이스에 " + std::to_string(sent) + "일을 보냈습니다 (바뀌지 않은 일자 " +
                      std::to_string(unchanged) + "일)");
    }

    const ExportRequest& r_;
    std::FILE* out_;
    std::FILE* err_;
    PgConnection db_;
    bool failed_ = false;
};

} // namespace

int exportToHeadOffice(const ExportRequest& request, std::FILE* out, std::FILE* err)
{
    if (request.plant.find_first_not_of(' ') == std::string::npos) {
        say(err, "--export-pg 에는 --plant 이름이 필요합니다 (본사가 이 공장을 부르는 이름)");
        return 2;
    }
    // A wrong folder would otherwise look like one whose files are all missing, and the plant's
    // master rows would be deleted.
    for (const char* folder : {tables::catalog::SODBF, tables::catalog::YEDBF, tables::catalog::MADBF}) {
        if (!fs::is_directory(request.workdir / folder)) {
            say(err, "작업 폴더가 아닙니다 (" + std::string(folder) + " 폴더가 없습니다): " + request.workdir.string());
            return 2;
        }
    }
    if (!PgConnection::parses(request.conninfo)) {
        say(err, "데이터베이스 연결 문자열을 읽을 수 없습니다 (예: \"host=서버 dbname=본사 user=출하\")");
        return 2;
    }
    try {
        return Run(request, out, err).go();
    } catch (const PgError& e) {
        say(err, e.what());
        return 1;
    } catch (const Reported&) {
        return 1;
    }
}

} // namespace headoffice

/*
 * Builds the SQL text that sets up the head-office database; nothing here talks to a server. The
 * permanent tables and the temporary ones are both generated from allTables(), so an entry added
 * to that list appears in both. The temporary tables copy the shape of the permanent ones, so
 * sessionStatements() can only run on a database where schemaStatements() has run before. The
 * statements are written to be repeatable: what exists is kept or, for views, replaced.
 */
#include "HeadOfficeSchema.h"

#include "ExportedTable.h"

namespace headoffice {

namespace {

// A numeric field of length 6 with 2 decimals becomes numeric(6,2). That leaves room for every
// value the file can hold: dBASE counts the decimal point within the length, so the field stops at
// 999.99 while the column reaches 9999.99. Types without a case of their own become text, which
// drops the field's width.
std::string columnType(const dbf::FieldDef& f)
{
    switch (f.type) {
    case dbf::FieldType::Numeric:
        return "numeric(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
    case dbf::FieldType::Date:
        return "date";
    case dbf::FieldType::Logical:
        return "boolean";
    default:
        return "text";
    }
}

// The definition starts with the columns the export adds itself, followed by the file's fields.
// t.key is placed in the SQL as it stands and compared with columnName() results, so it must
// already be in that form. A table that exists is left as it is.
std::string createTable(const ExportedTable& t)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS " + t.qualified() + " (\n  plant text NOT NULL,\n";
    if (t.daily)
        sql += "  day date NOT NULL,\n";
    // Both are NOT NULL for every table. The views filter on NOT deleted, and a NULL there would
    // silently drop the row.
    sql += "  recno integer NOT NULL,\n  deleted boolean NOT NULL";
    for (const dbf::FieldDef& f : t.columns()) {
        const std::string name = columnName(f.name);
        // Among the file's fields only the key refuses NULL. The others may hold it, which is why
        // the views write coalesce(chek, 0): NULL NOT IN (1, 5) is not true, so an unmarked ticket
        // would otherwise not count as shipped.
        sql += ",\n  " + name + " " + columnType(f) + (name == t.key ? " NOT NULL" : "");
    }
    // With key k, a daily table is keyed (plant, day, k) and a master table (plant, k). The
    // t.daily test must match the one above, or the key would name a day column that does not
    // exist.
    sql += ",\n  PRIMARY KEY (plant, " + std::string(t.daily ? "day, " : "") + t.key + ")\n);\n";
    return sql;
}

// The shipped-volume rule of the reports: a ticket is shipped unless its mark is 1 (deleted) or 5
// (returned) or its record carries the deletion mark. A customer's class is the first character of
// its code.
constexpr const char* views = R"sql(
CREATE OR REPLACE VIEW mixyard.shipped_tickets AS
  SELECT * FROM mixyard.songjang WHERE NOT deleted AND coalesce(chek, 0) NOT IN (1, 5);

-- By customer (kind 1) and by receipt (kind 3): one row per order, customer, site and mix.
CREATE OR REPLACE VIEW mixyard.report_by_customer AS
  SELECT plant, day, code, scode, saho, hcode, hyun, bcode, bhap,
         sum(lube) AS shipped, count(*) AS tickets
  FROM mixyard.shipped_tickets
  GROUP BY plant, day, code, scode, saho, hcode, hyun, bcode, bhap;

-- By mix (kind 4): the mix's name as its first ticket of the day holds it.
CREATE OR REPLACE VIEW mixyard.report_by_mix AS
  SELECT plant, day, bcode, (array_agg(bhap ORDER BY recno))[1] AS bhap, sum(lube) AS shipped
  FROM mixyard.shipped_tickets
  GROUP BY plant, day, bcode;

-- By vehicle (kind 5): every ticket with a volume, shipped, returned or deleted.
CREATE OR REPLACE VIEW mixyard.report_by_truck AS
  SELECT plant, day, cno, name,
         sum(lube) AS total,
         coalesce(sum(lube) FILTER (WHERE coalesce(chek, 0) NOT IN (1, 5)), 0) AS shipped,
         coalesce(sum(lube) FILTER (WHERE chek = 5), 0) AS returned,
         count(*) FILTER (WHERE chek = 5) AS returned_tickets,
         coalesce(sum(lube) FILTER (WHERE chek = 1), 0) AS deleted_volume,
         count(*) FILTER (WHERE chek = 1) AS deleted_tickets,
         count(*) FILTER (WHERE coalesce(chek, 0) NOT IN (1, 5)) AS trips
  FROM mixyard.songjang
  WHERE NOT deleted AND coalesce(lube, 0) <> 0
  GROUP BY plant, day, cno, name;

-- Customer detail (kind 6): one row per shipped ticket.
CREATE OR REPLACE VIEW mixyard.report_detail AS
  SELECT plant, day, scode, saho, hcode, hyun, bcode, bhap, cono, cno, name, time, lube AS shipped
  FROM mixyard.shipped_tickets;

-- The schedule (kind 7): the day's orders without those carrying the deletion mark.
CREATE OR REPLACE VIEW mixyard.report_schedule AS
  SELECT plant, day, code, scode, saho, hcode, hyun, bcode, bhap, ye, ch, jan, nuge
  FROM mixyard.yejung WHERE NOT deleted;

-- The totals each daily report prints, one row per plant and exported day; tmg1 and tmg2 are the
-- month to yesterday (customers of other classes, of class 2).
CREATE OR REPLACE VIEW mixyard.report_totals AS
  SELECT d.plant, d.day,
         coalesce(s.shipped, 0) AS lube_total,
         coalesce(s.class2, 0) AS ga_total,
         coalesce(s.class3, 0) AS po_total,
         coalesce(s.tickets, 0) AS cnt1_total,
         coalesce(s.trips, 0) AS trips_total,
         coalesce(o.ordered, 0) AS ordered_total,
         coalesce(o.ordered2, 0) AS ordered_ga_total,
         coalesce(m.others, 0) AS tmg1,
         coalesce(m.class2, 0) AS tmg2
  FROM mixyard.days d
  LEFT JOIN (SELECT plant, day, sum(lube) AS shipped,
                    sum(lube) FILTER (WHERE left(scode, 1) = '2') AS class2,
                    sum(lube) FILTER (WHERE left(scode, 1) = '3') AS class3,
                    count(*) AS tickets, count(*) FILTER (WHERE lube > 0) AS trips
             FROM mixyard.shipped_tickets GROUP BY plant, day) s USING (plant, day)
  LEFT JOIN (SELECT plant, day, sum(ye) AS ordered, sum(ye) FILTER (WHERE left(scode, 1) = '2') AS ordered2
             FROM mixyard.report_schedule GROUP BY plant, day) o USING (plant, day)
  LEFT JOIN LATERAL (SELECT sum(lube) FILTER (WHERE left(scode, 1) IS DISTINCT FROM '2') AS others,
                            sum(lube) FILTER (WHERE left(scode, 1) = '2') AS class2
                     FROM mixyard.shipped_tickets p
                     WHERE p.plant = d.plant AND p.day >= date_trunc('month', d.day)::date AND p.day < d.day) m
    ON true;

-- Head office's sums over every plant: shipped volume and loads by day and by month, per
-- customer, site and mix.
CREATE OR REPLACE VIEW mixyard.shipped_by_day AS
  SELECT plant, day, scode, saho, hcode, hyun, bcode, bhap, sum(lube) AS shipped, count(*) AS loads
  FROM mixyard.shipped_tickets
  GROUP BY plant, day, scode, saho, hcode, hyun, bcode, bhap;

CREATE OR REPLACE VIEW mixyard.shipped_by_month AS
  SELECT plant, date_trunc('month', day)::date AS month, scode, saho, hcode, hyun, bcode, bhap,
         sum(shipped) AS shipped, sum(loads) AS loads
  FROM mixyard.shipped_by_day
  GROUP BY plant, month, scode, saho, hcode, hyun, bcode, bhap;
)sql";

} // namespace

std::string schemaStatements()
{
    // The schema comes first because the bookkeeping tables and the views are created inside it by
    // name.
    std::string sql = "CREATE SCHEMA IF NOT EXISTS mixyard;\n";
    for (const ExportedTable* t : allTables())
        sql += createTable(*t);
    // What was exported, by the fingerprints of the files it came from: a rerun skips what did not
    // change. Written in the same transaction as the rows.
    sql += "CREATE TABLE IF NOT EXISTS mixyard.days (\n  plant text NOT NULL,\n  day date NOT NULL,\n"
           "  tickets_print text NOT NULL,\n  orders_print text NOT NULL,\n"
           "  exported_at timestamptz NOT NULL DEFAULT now(),\n  PRIMARY KEY (plant, day)\n);\n"
           "CREATE TABLE IF NOT EXISTS mixyard.masters (\n  plant text NOT NULL,\n  name text NOT NULL,\n"
           "  print text NOT NULL,\n  exported_at timestamptz NOT NULL DEFAULT now(),\n"
           "  PRIMARY KEY (plant, name)\n);\n";
    // Views go last, since they read songjang, yejung and days, and within the text each view
    // follows those it selects from. PostgreSQL lets CREATE OR REPLACE VIEW add columns only at
    // the end; renaming, reordering or retyping one needs a DROP first. In report_totals the month
    // sums stop before the day itself: for 15 March they cover the 1st to the 14th, and on the 1st
    // the range is empty, so coalesce gives 0.
    sql += views;
    return sql;
}

// INCLUDING INDEXES brings the primary key along, so two rows with the same key already fail while
// being copied in, before any merge. Temporary tables are visible only to their own connection and
// vanish with it. On a second run over the same connection, IF NOT EXISTS keeps the tables
// together with whatever rows they still hold.
std::string sessionStatements()
{
    std::string sql;
    for (const ExportedTable* t : allTables())
        sql += "CREATE TEMP TABLE IF NOT EXISTS in_" + t->name + " (LIKE " + t->qualified() + " INCLUDING INDEXES);\n";
    return sql;
}

} // namespace headoffice

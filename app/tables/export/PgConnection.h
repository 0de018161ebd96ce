#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;

namespace headoffice {

// A failure talking to the database server. what() is the Korean line for the terminal; the
// server's own words follow it. A connection string is never part of it (it may hold a password).
class PgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One connection to a PostgreSQL server through libpq. Every statement runs with its values as
// parameters, never spliced into the SQL text.
class PgConnection {
public:
    // Refuses a connection string libpq cannot parse before anything is sent anywhere.
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement (or, without parameters, several separated by semicolons); returns the
    // rows of the last one as text, a NULL as an empty string.
    std::vector<std::vector<std::string>> exec(const std::string& sql, const std::vector<std::string>& params = {});
    // COPY ... FROM STDIN with `data` in COPY's text format.
    void copyIn(const std::string& copySql, std::string_view data);

    // Whether a connection string is one libpq can parse.
    static bool parses(const std::string& conninfo);

private:
    [[noreturn]] void fail(const std::string& what) const;

    pg_conn* conn_ = nullptr;
};

// A transaction that rolls back unless committed.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& db);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void commit();

private:
    PgConnection& db_;
    bool open_ = true;
};

} // namespace headoffice

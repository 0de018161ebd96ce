#include "PgConnection.h"

#include <libpq-fe.h>

#include <memory>

namespace headoffice {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's own message, without its trailing newline.
std::string serverWords(const pg_conn* conn)
{
    std::string m = conn ? PQerrorMessage(conn) : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
        m.pop_back();
    return m;
}

} // namespace

bool PgConnection::parses(const std::string& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    // The parser's message may quote part of the string, a password among it: it is not shown.
    PQfreemem(error);
    if (!options)
        return false;
    PQconninfoFree(options);
    return true;
}

PgConnection::PgConnection(const std::string& conninfo)
{
    if (!parses(conninfo))
        throw PgError("데이터베이스 연결 문자열을 읽을 수 없습니다 (예: \"host=서버 dbname=본사 user=출하\")");
    // Keywords rather than the string itself, so that client_encoding cannot be overridden by it.
    const char* keys[] = {"dbname", "client_encoding", "application_name", nullptr};
    const char* values[] = {conninfo.c_str(), "UTF8", "mixyard", nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string words = serverWords(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError("데이터베이스에 연결할 수 없습니다: " + words);
    }
    // Notices (an object that already exists, say) are not the operator's business.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

void PgConnection::fail(const std::string& what) const
{
    if (PQstatus(conn_) != CONNECTION_OK)
        throw PgError("데이터베이스와의 연결이 끊겼습니다: " + serverWords(conn_));
    throw PgError(what + ": " + serverWords(conn_));
}

std::vector<std::vector<std::string>> PgConnection::exec(const std::string& sql, const std::vector<std::string>& params)
{
    Result r;
    if (params.empty()) {
        r.reset(PQexec(conn_, sql.c_str()));
    } else {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const std::string& p : params)
            values.push_back(p.c_str());
        r.reset(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0));
    }
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail("데이터베이스가 명령을 거부했습니다");
    std::vector<std::vector<std::string>> rows;
    const int n = PQntuples(r.get()), columns = PQnfields(r.get());
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < columns; ++c)
            row.emplace_back(PQgetvalue(r.get(), i, c), static_cast<std::size_t>(PQgetlength(r.get(), i, c)));
    }
    return rows;
}

void PgConnection::copyIn(const std::string& copySql, std::string_view data)
{
    Result start(PQexec(conn_, copySql.c_str()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN)
        fail("데이터베이스가 자료 받기를 거부했습니다");
    constexpr std::size_t chunk = 1 << 20;
    for (std::size_t at = 0; at < data.size(); at += chunk) {
        const std::string_view part = data.substr(at, chunk);
        if (PQputCopyData(conn_, part.data(), static_cast<int>(part.size())) != 1)
            fail("자료를 보내지 못했습니다");
    }
    if (PQputCopyEnd(conn_, nullptr) != 1)
        fail("자료를 보내지 못했습니다");
    Result end(PQgetResult(conn_));
    const bool ok = end && PQresultStatus(end.get()) == PGRES_COMMAND_OK;
    // Drain what else the COPY left, so that the connection is ready for the next statement.
    while (Result more{PQgetResult(conn_)}) {
    }
    if (!ok)
        fail("데이터베이스가 자료를 거부했습니다");
}

PgTransaction::PgTransaction(PgConnection& db) : db_(db)
{
    db_.exec("BEGIN");
}

PgTransaction::~PgTransaction()
{
    if (!open_)
        return;
    try {
        db_.exec("ROLLBACK");
    } catch (const PgError&) {
        // The connection is gone: the server rolls the transaction back itself.
    }
}

void PgTransaction::commit()
{
    db_.exec("COMMIT");
    open_ = false;
}

} // namespace headoffice

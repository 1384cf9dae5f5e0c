#pragma once
// One session with a PostgreSQL server through libpq: logon with a user and
// password over any libpq connection URI (a Unix-socket host included),
// statements with positional parameters ($1, $2, ...) sent apart from their
// text, rows read as the data-access layer's values, and every failure as a
// db::DbError in the server words the module relies on (ServerErrors.h).
#include "platform/db/Driver.h"
#include "platform/db/Value.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;

namespace pgdb {

struct PgResult {
    std::vector<std::string> columns;
    // Type class, precision and scale of each column, as the host's driver
    // reports them (numeric(p,s), varchar(n), timestamp...).
    std::vector<db::ColumnInfo> described;
    std::vector<std::vector<db::Value>> rows;
    long long rowsAffected = 0;
};

class PgSession {
public:
    // Refused logons are ORA-01017, an unreachable server ORA-12541. An empty
    // user or password leaves them to the URI and libpq's own sources.
    PgSession(const std::string& uri, const std::string& user, const std::string& password);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // Runs one statement; parameters travel as text, NULL for a null value;
    // numbers are declared numeric and dates timestamp, texts are left for the
    // server to read as the statement needs them.
    PgResult run(const std::string& sql, const std::vector<db::Value>& parameters = {});

    // The same, with the statement prepared once per text and parameter types
    // and kept for the session, so that the server parses it once and may
    // keep its plan. For the statements a session repeats.
    PgResult runPrepared(const std::string& sql, const std::vector<db::Value>& parameters);

    // A command without parameters or rows (SAVEPOINT, RELEASE, BEGIN) sent
    // with the next statement, in the same round trip, instead of on its own.
    // A failure of it is the failure of that statement.
    void defer(std::string command);
    // A statement, prepared and kept as runPrepared does, sent likewise with
    // the next statement; its rows and count are not read.
    void deferPrepared(std::string sql, std::vector<db::Value> parameters);
    // Forgets the deferred commands (before a ROLLBACK, which makes them moot).
    void discardDeferred() { deferred_.clear(); }
    // Forgets what was deferred after the last deferred `command`, or all when
    // none is waiting (before a ROLLBACK TO SAVEPOINT, which undoes it).
    void discardDeferredAfter(const std::string& command);
    bool holdsDeferredStatements() const {
        return std::any_of(deferred_.begin(), deferred_.end(), [](const Deferred& d) { return d.prepared; });
    }

    const std::string& user() const { return user_; }

    // Runs a "COPY ... FROM STDIN" statement, sending the data `next` puts
    // into its argument, chunk after chunk, until it returns false; returns
    // the rows copied. An exception of `next` ends the copy, the server
    // undoing it, and travels on.
    long long copyIn(const std::string& sql, const std::function<bool(std::string& chunk)>& next);

    // The SCRAM verifier of `password` for `role`, computed here by libpq so
    // that the clear password never reaches the server.
    std::string passwordVerifier(const std::string& role, const std::string& password);

private:
    struct Deferred {
        std::string sql;
        std::vector<db::Value> parameters;
        bool prepared = false;
    };
    PgResult exchange(Deferred statement);
    void flushDeferred();

    struct Closer {
        void operator()(pg_conn* c) const;
    };
    std::unique_ptr<pg_conn, Closer> conn_;
    std::string user_;
    std::vector<Deferred> deferred_;
    // Prepared statements by text and parameter types, named by a counter.
    std::unordered_map<std::string, std::string> prepared_;
    long long preparedCount_ = 0;
};

}  // namespace pgdb

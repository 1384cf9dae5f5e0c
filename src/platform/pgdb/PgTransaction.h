#pragma once
// One transaction on a PostgreSQL session: begun on construction, undone on
// every path out of the scope unless committed.
#include "platform/pgdb/PgSession.h"

namespace pgdb {

class PgTransaction {
public:
    explicit PgTransaction(PgSession& session) : session_(session) { session_.run("BEGIN"); }
    ~PgTransaction() {
        if (open_)
            rollback();
    }
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    void commit() {
        open_ = false;
        session_.run("COMMIT");
    }

private:
    void rollback() noexcept {
        // A ROLLBACK that fails has lost the connection, and the server undoes
        // the transaction of a lost connection by itself: the error that ended
        // the scope is the one the caller reports.
        try {
            session_.run("ROLLBACK");
        } catch (const std::exception&) {
        }
    }

    PgSession& session_;
    bool open_ = true;
};

}  // namespace pgdb

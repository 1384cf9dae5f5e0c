#pragma once
// RAII over the SQLite C API for the engine: connections closed and
// statements finalized on every path; failures raised as server errors.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace hostdb::sql {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Process-wide settings of the library, applied before the first connection
// opens (later calls change nothing): no memory statistics, whose global lock
// every allocation of every connection would otherwise take.
void configureLibrary();

// Opens `file` with `flags` (SQLITE_OPEN_*); throws the server error text
// `failure` when it cannot be opened.
DbHandle open(const std::string& file, int flags, const std::string& failure);

// Prepares one statement; a failure raises its server error.
StmtHandle prepare(sqlite3* db, std::string_view sql, unsigned flags = 0);

// Runs statements without results; a failure raises its server error.
void exec(sqlite3* db, const std::string& sql);

// Steps a statement that yields no rows (or whose rows are ignored) and
// resets it; a failure raises its server error.
void runToEnd(sqlite3_stmt* stmt);

std::string columnText(sqlite3_stmt* stmt, int index);

// Resets a statement and clears its bindings when the scope ends.
class ResetGuard {
public:
    explicit ResetGuard(sqlite3_stmt* s) : stmt_(s) {}
    ~ResetGuard() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;
private:
    sqlite3_stmt* stmt_;
};

}  // namespace hostdb::sql

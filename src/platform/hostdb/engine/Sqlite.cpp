#include "platform/hostdb/engine/Sqlite.h"

#include "platform/hostdb/engine/OraError.h"

namespace hostdb::sql {

void configureLibrary() {
    // sqlite3_config only works before the library initializes; once it has,
    // it refuses and the defaults stay, which only costs speed.
    static const int applied = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)applied;
}

DbHandle open(const std::string& file, int flags, const std::string& failure) {
    configureLibrary();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK)
        raise(failure);
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

StmtHandle prepare(sqlite3* db, std::string_view sql, unsigned flags) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr);
    StmtHandle stmt(raw);
    if (rc != SQLITE_OK)
        raise(oracleMessage(db, rc));
    return stmt;
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        raise(oracleMessage(rc, message));
    }
}

void runToEnd(sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const std::string message = oracleMessage(sqlite3_db_handle(stmt), rc);
        sqlite3_reset(stmt);
        raise(message);
    }
    sqlite3_reset(stmt);
}

std::string columnText(sqlite3_stmt* stmt, int index) {
    const auto* p = sqlite3_column_text(stmt, index);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt, index)) : std::string();
}

}  // namespace hostdb::sql

#include "platform/hostdb/objects/ObjectContext.h"

#include "platform/hostdb/engine/OraError.h"

#include <stdexcept>

namespace hostdb::objects {

sqlite3_stmt* ObjectContext::statement(const char* sql) {
    for (const auto& [key, stmt] : cache_)
        if (key == sql)
            return stmt;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        throw std::runtime_error(message);
    }
    cache_.emplace_back(sql, stmt);
    return stmt;
}

void ObjectContext::releaseStatements() {
    if (cache_.empty())
        return;
    // Only statements the connection still holds: a caller that finalized
    // every statement of the connection before closing it took ours too.
    for (sqlite3_stmt* live = sqlite3_next_stmt(db_, nullptr); live;) {
        sqlite3_stmt* next = sqlite3_next_stmt(db_, live);
        for (const auto& entry : cache_)
            if (entry.second == live)
                sqlite3_finalize(live);
        live = next;
    }
    cache_.clear();
}

Query::Query(ObjectContext& context, const char* sql) : db_(context.db()), stmt_(context.statement(sql)) {}

Query::~Query() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Query& Query::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Query& Query::bind(int index, const std::string& value) {
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Query& Query::bindValue(int index, sqlite3_value* value) {
    sqlite3_bind_value(stmt_, index, value);
    return *this;
}

bool Query::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // In the server's words, so that a busy or damaged file reads the same
    // inside a server function as anywhere else.
    raise(oracleMessage(db_, rc));
}

}  // namespace hostdb::objects

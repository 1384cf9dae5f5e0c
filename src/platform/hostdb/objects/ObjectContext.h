#pragma once
// What the server objects of one connection share: the session they serve and
// the statements they run over the backing tables, prepared once per
// connection and reused by every call (the worksheet statement calls each
// object once per item).
//
// Closing: a connection cannot close while statements of its own are
// unfinalized. SQLite disconnects every virtual table at the start of a close,
// before it checks for such statements, so the table functions' disconnect
// releases the cache; registration connects one of them for that purpose.
#include "platform/hostdb/SessionState.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace hostdb::objects {

class ObjectContext {
public:
    ObjectContext(sqlite3* db, SessionState* state) : db_(db), state_(state) {}
    ~ObjectContext() { releaseStatements(); }
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    sqlite3* db() const { return db_; }
    SessionState& state() const { return *state_; }

    // The statement of `sql`, a constant whose address is its key; prepared
    // on first use. Throws std::runtime_error with SQLite's message.
    sqlite3_stmt* statement(const char* sql);
    // Finalizes every cached statement; they are prepared again when needed.
    void releaseStatements();

private:
    sqlite3* db_;
    SessionState* state_;
    std::vector<std::pair<const char*, sqlite3_stmt*>> cache_;
};

// A cached statement in use: bound, stepped, and reset with its bindings
// cleared on every path out of the scope.
class Query {
public:
    Query(ObjectContext& context, const char* sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, double value);
    Query& bind(int index, const std::string& value);
    Query& bindValue(int index, sqlite3_value* value);
    bool step();   // true while a row is available
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

}  // namespace hostdb::objects

/*
 * Keeps one row per logged-on session in the SESSIONS table of SYSTEM.db. registerSession inserts
 * the row and stores its key in state.sid; publishSession and unregisterSession find the row again
 * by that key. Each operation opens the file anew, so the processes share nothing but the table.
 */
#include "platform/hostdb/SessionRegistry.h"

#include "platform/hostdb/SessionState.h"
#include "platform/hostdb/engine/Sqlite.h"
#include "platform/hostdb/engine/SystemDb.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace hostdb {

namespace {

using Db = sql::DbHandle;
using Stmt = sql::StmtHandle;

// Opens without the create flag, so a missing SYSTEM.db is an error and not a new empty file. A
// locked file is retried for up to 10 seconds. AUTOINCREMENT hands out keys from 1 and does not
// reuse them, which leaves 0 free to mean "not registered".
Db openSystem(const std::string& folder) {
    Db db = sql::open(SystemDb::path(folder), SQLITE_OPEN_READWRITE, "session list: cannot open " + folder);
    sqlite3_busy_timeout(db.get(), 10000);
    sql::exec(db.get(),
              "CREATE TABLE IF NOT EXISTS SESSIONS(SID INTEGER PRIMARY KEY AUTOINCREMENT, PID INTEGER NOT NULL, "
              "USERNAME TEXT, ROLE_ENABLED INTEGER, NLS_SET INTEGER, EMPRESA REAL)");
    return db;
}

// Signal 0 only tests whether the process exists; EPERM means it does but belongs to another user.
// Zero and negative numbers are ruled out first because kill would take them as process groups.
bool processAlive(long long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

std::vector<SessionInfo> listSessions(const std::string& folder) {
    Db db = openSystem(folder);
    Stmt q = sql::prepare(db.get(), "SELECT SID, PID, USERNAME, ROLE_ENABLED, NLS_SET, EMPRESA FROM SESSIONS ORDER BY SID");
    std::vector<SessionInfo> list;
    while (sqlite3_step(q.get()) == SQLITE_ROW) {
        SessionInfo s;
        s.sid = sqlite3_column_int64(q.get(), 0);
        s.pid = sqlite3_column_int64(q.get(), 1);
        // A NULL name leaves the user empty, since a std::string cannot be built from a null
        // pointer.
        if (auto* u = sqlite3_column_text(q.get(), 2))
            s.user = reinterpret_cast<const char*>(u);
        s.roleEnabled = sqlite3_column_int(q.get(), 3) != 0;
        s.nlsSet = sqlite3_column_int(q.get(), 4) != 0;
        s.empresa = sqlite3_column_double(q.get(), 5);
        // Rows of dead processes are skipped here, not deleted.
        if (processAlive(s.pid))
            list.push_back(s);
    }
    return list;
}

void registerSession(SessionState& state) {
    Db db = openSystem(state.folder);
    Stmt q = sql::prepare(db.get(), "INSERT INTO SESSIONS(PID, USERNAME, ROLE_ENABLED, NLS_SET, EMPRESA) VALUES (?,?,?,?,?)");
    sqlite3_bind_int64(q.get(), 1, getpid());
    sqlite3_bind_text(q.get(), 2, state.user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(q.get(), 3, state.roleEnabled);
    sqlite3_bind_int(q.get(), 4, state.nlsSet);
    sqlite3_bind_double(q.get(), 5, state.empresa);
    if (sqlite3_step(q.get()) != SQLITE_DONE)
        throw std::runtime_error(std::string("session list: ") + sqlite3_errmsg(db.get()));
    // The row id is kept per connection, so inserts by other processes cannot change it.
    state.sid = sqlite3_last_insert_rowid(db.get());
}

// Writes only what can change after logon; the process and user stay as registered. Without a
// registered row it does nothing.
void publishSession(const SessionState& state) {
    if (state.sid == 0)
        return;
    Db db = openSystem(state.folder);
    Stmt q = sql::prepare(db.get(), "UPDATE SESSIONS SET ROLE_ENABLED = ?, NLS_SET = ?, EMPRESA = ? WHERE SID = ?");
    sqlite3_bind_int(q.get(), 1, state.roleEnabled);
    sqlite3_bind_int(q.get(), 2, state.nlsSet);
    sqlite3_bind_double(q.get(), 3, state.empresa);
    sqlite3_bind_int64(q.get(), 4, state.sid);
    sqlite3_step(q.get());
}

void unregisterSession(const SessionState& state) {
    if (state.sid == 0)
        return;
    Db db = openSystem(state.folder);
    Stmt q = sql::prepare(db.get(), "DELETE FROM SESSIONS WHERE SID = ?");
    sqlite3_bind_int64(q.get(), 1, state.sid);
    sqlite3_step(q.get());
}

}  // namespace hostdb

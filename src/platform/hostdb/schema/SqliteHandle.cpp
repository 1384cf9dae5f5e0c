/*
 * Opens SQLite connections and runs statements on them, turning failure codes from open, exec,
 * prepare and step into exceptions. A Statement is prepared on a Database's handle, bound, then
 * either stepped row by row with its columns read between steps, or run to its end and used again
 * with new bindings.
 */
#include "platform/hostdb/schema/SqliteHandle.h"

#include "platform/hostdb/engine/Sqlite.h"

#include <stdexcept>

namespace hostdb::sqlite {

namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

Database::Database(const std::string& file) {
    sql::configureLibrary();
    // NOMUTEX drops the connection's own lock, so two threads must not use one connection at the
    // same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // the text is copied first.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + file + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
}

Database::~Database() { close(); }

void Database::close() {
    if (db_) {
        // With close_v2, a statement still open delays the real close until it is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::exec(const std::string& sql) {
    char* error = nullptr;
    // Execution stops at the first failing statement; the effects of those before it are not
    // undone here.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw std::runtime_error(message + " (in: " + sql.substr(0, 200) + ")");
    }
}

void Database::attach(const std::string& file, const std::string& schema) {
    Statement s(*this, "ATTACH DATABASE ?1 AS \"" + schema + "\"");
    s.bind(1, file).run();
}

Statement::Statement(const Database& db, const std::string& sql) : Statement(db.handle(), sql) {}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    // Only the first statement in the text is compiled. On failure stmt_ stays null, so the throw
    // leaks nothing.
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        fail(db_, "cannot prepare \"" + sql.substr(0, 200) + "\"");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be a temporary.
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, const char* value) {
    if (!value)
        return bindNull(index);
    sqlite3_bind_text(stmt_, index, value, -1, SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw std::runtime_error(message);
}

void Statement::run() {
    // Rows are discarded. The reset afterwards also clears the bindings, so each run needs all its
    // values bound again.
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string Statement::columnText(int index) const {
    // The text is fetched before its byte count because the fetch may convert the value. NULL
    // comes back as an empty string; columnIsNull tells them apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return text ? std::string(text, sqlite3_column_bytes(stmt_, index)) : std::string();
}

}  // namespace hostdb::sqlite

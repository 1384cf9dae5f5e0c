#pragma once
// Small RAII wrappers over the SQLite C API for the code that builds the
// stand-in's files (schema, demo data) outside any session. Every failure is
// a std::runtime_error carrying SQLite's message.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace hostdb::sqlite {

class Database {
public:
    // Opens (creating when missing) the file, or ":memory:".
    explicit Database(const std::string& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs one or more statements without results.
    void exec(const std::string& sql);
    // Attaches `file` under `schema` (the file name travels as a bound value).
    void attach(const std::string& file, const std::string& schema);
    void close();

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(const Database& db, const std::string& sql);
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by 1-based position.
    Statement& bind(int index, double value);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, const std::string& value);
    Statement& bind(int index, const char* value);
    Statement& bindNull(int index);

    // True while a row is available.
    bool step();
    // Runs a statement without results and resets it for the next bindings.
    void run();
    void reset();

    double columnDouble(int index) const { return sqlite3_column_double(stmt_, index); }
    std::int64_t columnInt(int index) const { return sqlite3_column_int64(stmt_, index); }
    std::string columnText(int index) const;
    bool columnIsNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace hostdb::sqlite

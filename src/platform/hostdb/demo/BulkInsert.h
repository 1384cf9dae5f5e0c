/*
 * Fills tables quickly by preparing one INSERT per table and running it again for each row. The
 * constructor builds the SQL text with one placeholder per column, insert picks a bindOne overload
 * for each value by its type, and the row counter moves only once the statement has run.
 */
#pragma once
// One prepared INSERT reused for many rows: insert(a, b, c...) binds the
// values by position (std::nullopt / nullptr for NULL) and runs it.
#include "platform/hostdb/schema/SqliteHandle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostdb::demo {

// A whole number or NULL (a flag column left empty).
struct Flag {
    int value;
    bool null = false;
    static Flag none() { return {0, true}; }
};

class BulkInsert {
public:
    BulkInsert(const sqlite::Database& db, const std::string& table, std::initializer_list<const char*> columns)
        : statement_(db, text(table, columns)) {}

    // Pass one value per column, in the order given to the constructor. The fold over the comma
    // operator runs left to right, so the first value gets index 1, as SQLite counts.
    template <class... Values>
    void insert(const Values&... values) {
        int index = 0;
        (bindOne(++index, values), ...);
        statement_.run();
        ++rows_;
    }
    std::int64_t rows() const { return rows_; }

private:
    // Static because it runs before statement_ exists. Table "T" with columns "A" and "B" gives
    // "INSERT INTO T (A, B) VALUES (?, ?)"; names go in unquoted.
    static std::string text(const std::string& table, std::initializer_list<const char*> columns) {
        std::string names, marks;
        for (const char* c : columns) {
            names += (names.empty() ? "" : ", ") + std::string(c);
            marks += marks.empty() ? "?" : ", ?";
        }
        return "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    }
    // All three integer widths have an overload: without an exact match, a long would be ambiguous
    // between the others and double.
    void bindOne(int i, int v) { statement_.bind(i, static_cast<std::int64_t>(v)); }
    void bindOne(int i, long v) { statement_.bind(i, static_cast<std::int64_t>(v)); }
    void bindOne(int i, long long v) { statement_.bind(i, static_cast<std::int64_t>(v)); }
    void bindOne(int i, double v) { statement_.bind(i, v); }
    void bindOne(int i, const char* v) { statement_.bind(i, v); }
    void bindOne(int i, const std::string& v) { statement_.bind(i, v); }
    void bindOne(int i, Flag v) {
        if (v.null)
            statement_.bindNull(i);
        else
            statement_.bind(i, static_cast<std::int64_t>(v.value));
    }
    void bindOne(int i, std::nullopt_t) { statement_.bindNull(i); }
    void bindOne(int i, std::nullptr_t) { statement_.bindNull(i); }
    template <class T>
    void bindOne(int i, const std::optional<T>& v) {
        // A filled optional goes back through the overload of its own type.
        if (v)
            bindOne(i, *v);
        else
            statement_.bindNull(i);
    }

    sqlite::Statement statement_;
    std::int64_t rows_ = 0;
};

}  // namespace hostdb::demo

#pragma once
// One statement of the host's dialect, rewritten for its target: the text, and
// what each of its positional parameters (?1..?n, $1..$n) stands for.
#include <string>
#include <vector>

namespace dialect {

// The SQL a statement is rewritten into: the stand-in's SQLite, or a
// PostgreSQL server holding the same owners (its helper functions and
// operators live in the schema kaldo_sys, ahead of pg_catalog on the
// session's search path).
enum class SqlTarget { Sqlite, Postgres };

enum class SlotKind {
    Named,        // a :bind of the caller, by upper-case name ("EMPRESA", "1")
    Sysdate,      // the server clock, one value per execution of the statement
    User,         // the session's user
    RecordField,  // r.col of a cursor FOR loop: record and column, upper case
};

struct BindSlot {
    SlotKind kind;
    std::string name;    // bind name, or the loop record
    std::string field;   // the record's column
    bool operator==(const BindSlot&) const = default;
};

enum class StatementKind { Query, Insert, Update, Delete };

struct Translation {
    StatementKind kind = StatementKind::Query;
    std::string sql;
    std::vector<BindSlot> slots;   // slot k is parameter ?(k+1)
    // Result columns of a query known to be dates although SQLite cannot
    // tell (SYSDATE, TRUNC(SYSDATE)...), by position; shorter than the result
    // when the select list holds a '*'.
    std::vector<bool> dateColumns;
    // The query's own level joins members with UNION, INTERSECT or MINUS:
    // each column must keep one type across them.
    bool setOperator = false;
};

}  // namespace dialect

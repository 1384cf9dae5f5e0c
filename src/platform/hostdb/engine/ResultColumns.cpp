#include "platform/hostdb/engine/ResultColumns.h"

#include "platform/dialect/DateFormat.h"
#include "platform/dialect/Decimal.h"
#include "platform/hostdb/engine/OraError.h"
#include "platform/text/Numbers.h"

#include <cstdio>

namespace hostdb {

namespace {

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// "(p,s)" or "(p)" after a type name; -1 for what is missing.
std::pair<int, int> precisionScale(const std::string& type) {
    int p = -1, s = -1;
    const size_t open = type.find('(');
    if (open != std::string::npos)
        std::sscanf(type.c_str() + open, "(%d ,%d", &p, &s) >= 1 || (p = -1);
    return {p, s};
}

}  // namespace

db::ColumnInfo declaredColumn(const char* declared) {
    db::ColumnInfo c;
    const std::string type = text::upper(text::trim(declared ? declared : ""));
    if (type.empty())
        return c;
    if (startsWith(type, "NUMBER") || startsWith(type, "NUMERIC") || startsWith(type, "DECIMAL")) {
        const auto [p, s] = precisionScale(type);
        if (p < 0) {
            c.type = db::FieldType::Double;
        } else if (s > 0) {
            c.type = db::FieldType::FmtBcd;
            c.precision = p;
            c.scale = s;
        } else {
            c.type = db::FieldType::Bcd;
            c.precision = p;
            c.scale = 0;
        }
    } else if (type == "INTEGER" || type == "INT" || type == "SMALLINT") {
        c.type = db::FieldType::Bcd;
        c.precision = 38;
    } else if (type == "DATE" || startsWith(type, "TIMESTAMP")) {
        c.type = db::FieldType::DateTime;
    } else if (type.find("CHAR") != std::string::npos || type.find("TEXT") != std::string::npos ||
               type.find("CLOB") != std::string::npos) {
        c.type = db::FieldType::Text;
        c.precision = std::max(0, precisionScale(type).first);
    } else if (type == "REAL" || startsWith(type, "FLOAT") || startsWith(type, "DOUBLE") || startsWith(type, "BINARY_")) {
        c.type = db::FieldType::Double;
    }
    return c;
}

db::ColumnInfo describeColumn(sqlite3_stmt* stmt, int index, bool isDate) {
    db::ColumnInfo c = declaredColumn(sqlite3_column_decltype(stmt, index));
    if (c.type == db::FieldType::Unknown && isDate)
        c.type = db::FieldType::DateTime;
    const char* name = sqlite3_column_name(stmt, index);
    c.name = name ? name : "";
    return c;
}

db::Value columnValue(sqlite3_stmt* stmt, int index, db::FieldType type) {
    const bool date = type == db::FieldType::DateTime;
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        return date ? db::Value::dateTime(dialect::checkedDate(static_cast<double>(sqlite3_column_int64(stmt, index))))
                    : db::Value::integer(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT:
        return date ? db::Value::dateTime(dialect::checkedDate(sqlite3_column_double(stmt, index)))
                    : db::Value::number(dialect::checkedNumber(sqlite3_column_double(stmt, index)));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        return db::Value::text(std::string(p ? p : "", sqlite3_column_bytes(stmt, index)));
    }
    default:
        return db::Value();
    }
}

void settleColumnTypes(std::vector<db::ColumnInfo>& columns, const std::vector<std::vector<db::Value>>& rows) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].type != db::FieldType::Unknown)
            continue;
        for (const auto& row : rows) {
            const db::ValueKind k = row[i].kind();
            if (k == db::ValueKind::Null)
                continue;
            columns[i].type = k == db::ValueKind::Text ? db::FieldType::Text : db::FieldType::Double;
            break;
        }
    }
}

namespace {

enum class TypeGroup { None, Text, Number, Date };

TypeGroup declaredGroup(db::FieldType type) {
    switch (type) {
    case db::FieldType::Text: return TypeGroup::Text;
    case db::FieldType::DateTime: return TypeGroup::Date;
    case db::FieldType::Unknown: return TypeGroup::None;
    default: return TypeGroup::Number;
    }
}

TypeGroup valueGroup(const db::Value& v) {
    switch (v.kind()) {
    case db::ValueKind::Null: return TypeGroup::None;
    case db::ValueKind::Text: return TypeGroup::Text;
    case db::ValueKind::DateTime: return TypeGroup::Date;
    default: return TypeGroup::Number;
    }
}

}  // namespace

void checkSetOperatorTypes(const std::vector<db::ColumnInfo>& columns, const std::vector<std::vector<db::Value>>& rows) {
    for (size_t i = 0; i < columns.size(); ++i) {
        TypeGroup group = declaredGroup(columns[i].type);
        for (const auto& row : rows) {
            const TypeGroup g = i < row.size() ? valueGroup(row[i]) : TypeGroup::None;
            if (g == TypeGroup::None)
                continue;
            if (group == TypeGroup::None)
                group = g;
            else if (g != group)
                raise(ora::kSetOperatorTypes);
        }
    }
}

}  // namespace hostdb

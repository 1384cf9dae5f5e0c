#pragma once
// Result columns as the host's driver reports them: the type class,
// precision and scale of each column from its declared type (NUMBER(p,s),
// DATE, VARCHAR2(n)), dates as date-time values; columns SQLite cannot
// describe (expressions) take their type from their values.
#include "platform/db/Driver.h"

#include <sqlite3.h>

#include <vector>

namespace hostdb {

// `isDate`: the translator knows the column holds dates (SYSDATE...).
db::ColumnInfo describeColumn(sqlite3_stmt* stmt, int index, bool isDate);
db::ColumnInfo declaredColumn(const char* declaredType);

// The value of a result column. A number beyond NUMBER's range is the
// server's ORA-01426, a date outside its calendar ORA-01841: neither can
// leave the server.
db::Value columnValue(sqlite3_stmt* stmt, int index, db::FieldType type);

// Gives the columns still of unknown type the type of their first value.
void settleColumnTypes(std::vector<db::ColumnInfo>& columns, const std::vector<std::vector<db::Value>>& rows);

// The members of UNION, INTERSECT or MINUS give each column one type (text,
// number or date): a column whose values (or declared type) mix them is
// "ORA-01790: expression must have same datatype as corresponding
// expression". The server refuses such a query before it runs; here the
// rows show it.
void checkSetOperatorTypes(const std::vector<db::ColumnInfo>& columns, const std::vector<std::vector<db::Value>>& rows);

}  // namespace hostdb

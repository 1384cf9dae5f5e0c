#pragma once
// Statements run by tests through the data-access layer, as the module runs
// them: named binds, all rows read.
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using SqlRows = std::vector<std::vector<db::Value>>;

// Every row of a query.
SqlRows queryRows(db::Connection& c, const std::string& sql, const db::BindList& binds = {});
// The first column of the first row; null without rows.
db::Value scalar(db::Connection& c, const std::string& sql, const db::BindList& binds = {});
// Runs a statement or block; the rows affected.
std::int64_t exec(db::Connection& c, const std::string& sql, const db::BindList& binds = {});
// The server's message of the failure of the query `sql`, or "" when it succeeds.
std::string errorOf(db::Connection& c, const std::string& sql, const db::BindList& binds = {});

}  // namespace testsupport

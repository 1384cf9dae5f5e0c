#pragma once
// Registration of the server objects' implementations on one connection.
// Each throws std::runtime_error when SQLite refuses a registration.
#include "platform/hostdb/objects/ObjectContext.h"

#include <cmath>
#include <memory>
#include <optional>

namespace hostdb::objects {

void registerScalarObjects(sqlite3* db, const std::shared_ptr<ObjectContext>& context);
void registerTableFunctions(sqlite3* db, const std::shared_ptr<ObjectContext>& context);

// A numeric argument: nullopt for NULL; text that is no number is the
// server's conversion error.
std::optional<double> numberArgument(sqlite3_value* value);

// Where a date argument is compared with stored dates "up to that day", the
// whole day counts, whatever its time of day: the first moment after it.
inline double endOfDay(double days) { return std::floor(days) + 1; }

}  // namespace hostdb::objects

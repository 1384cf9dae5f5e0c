#pragma once
// Registration of the server objects' implementations on one connection.
// Each throws std::runtime_error when SQLite refuses a registration.
#include "platform/hostdb/objects/ObjectContext.h"

#include <memory>
#include <optional>

namespace hostdb::objects {

void registerScalarObjects(sqlite3* db, const std::shared_ptr<ObjectContext>& context);
void registerTableFunctions(sqlite3* db, const std::shared_ptr<ObjectContext>& context);

// A numeric argument: nullopt for NULL; text that is no number is the
// server's conversion error.
std::optional<double> numberArgument(sqlite3_value* value);

}  // namespace hostdb::objects

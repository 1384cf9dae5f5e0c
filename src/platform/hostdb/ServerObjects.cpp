/*
 * Creates one context per SQLite connection and shares it between the scalar objects and the table
 * functions registered there.
 */
#include "platform/hostdb/ServerObjects.h"

#include "platform/hostdb/objects/Registration.h"

#include <sqlite3.h>

namespace hostdb {

void registerServerObjects(sqlite3* db, SessionState* state) {
    auto context = std::make_shared<objects::ObjectContext>(db, state);
    objects::registerScalarObjects(db, context);
    objects::registerTableFunctions(db, context);
}

}  // namespace hostdb

#pragma once
// The server's objects on the stand-in: implemented in C++ over its backing
// tables and registered on each SQLite connection under the names the
// dialect calls them by (dialect/ServerObjects.h).
#include "platform/dialect/ServerObjects.h"
#include "platform/hostdb/SessionState.h"

struct sqlite3;

namespace hostdb {

using dialect::findServerObject;
using dialect::ServerObject;
using dialect::ServerObjectKind;
using dialect::serverObjects;

// Registers every object on one connection whose owners are attached under
// their names. `state` outlives the connection.
void registerServerObjects(sqlite3* db, SessionState* state);

}  // namespace hostdb

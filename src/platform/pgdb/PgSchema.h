#pragma once
// The host database's owners, tables, indexes, views and sequences created on
// a PostgreSQL server from the same description the stand-in uses: each owner
// a schema, the Oracle column types as their PostgreSQL counterparts, and the
// role KALDO_USER as the only way to reach the tables.
#include <string>
#include <vector>

namespace pgdb {

class PgSession;

// The statements that create one owner's objects on the server, translated
// from the stand-in's description.
std::vector<std::string> ownerStatementsForServer(const std::string& owner);

// Creates every owner with its objects and sequences, and the role guarding
// them, in one transaction. Fails when the server already has an owner's schema.
void installSchema(PgSession& admin);

}  // namespace pgdb

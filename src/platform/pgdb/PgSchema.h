#pragma once
// The host database's owners, tables, indexes, views and sequences created on
// a PostgreSQL server from the same description the stand-in uses: each owner
// a schema, the Oracle column types as their PostgreSQL counterparts, and the
// role KALDO_USER as the only way to reach the tables. Beside them the schema
// kaldo_sys, the administrator's own, holds what the stand-in keeps in its
// server file:
//   server_clock(only_row, offset_days)    the clock's offset in days (one row),
//                                          set with kaldo_sys.set_clock_offset(days),
//                                          which writes it into clock_offset_days(),
//                                          read by kaldo_sys.sysdate()
//   role_password(role_name, password_hash) the role's password, bcrypt-hashed
//                                          (pgcrypto), checked by
//                                          kaldo_sys.check_role_password(role, password)
// Users are login roles; the companies each may see stay in the host's table
// KALDO.EMPRESAS_PERMITIDAS_USUARIO, which only the administrator writes.
#include <string>
#include <vector>

namespace pgdb {

class PgSession;

// The statements that create one owner's objects on the server, translated
// from the stand-in's description.
std::vector<std::string> ownerStatementsForServer(const std::string& owner);

// Creates every owner with its objects and sequences, the role guarding
// them and the schema kaldo_sys, in one transaction. Fails, changing nothing,
// when the server already has one of these schemas.
void installSchema(PgSession& admin);

// The same, inside a transaction the caller holds.
void createServerContract(PgSession& admin);

// Whether the database holds the schema kaldo_sys, made by installSchema.
bool hasServerContract(PgSession& admin);

// The server's name of a host database name ("KALDO_VEN" -> "kaldo_ven");
// throws std::invalid_argument for anything but an unquoted Oracle
// identifier (letters, digits, _, $ and #, not beginning with a digit).
std::string serverName(const std::string& oracleName);

}  // namespace pgdb

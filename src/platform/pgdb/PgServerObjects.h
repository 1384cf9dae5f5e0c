#pragma once
// The host's procedures, functions and table functions (the stand-in's
// server objects, dialect::serverObjects()) as functions of the schema
// kaldo_sys on a PostgreSQL server, each named after the stand-in's
// registered name in lower case:
//   KALDO_MAT.CUSTO_MEDIO(a, b, c)  ->  (SELECT * FROM kaldo_sys.kaldo_mat__custo_medio(a, b, c))
//   TABLE(KALDO_MAT.PKG_X.PPL_Y(a)) ->  kaldo_sys.kaldo_mat__pkg_x__ppl_y(a) in a FROM list
//   BEGIN KALDO.SET_NLS_PARAMETERS; END; -> SELECT kaldo_sys.kaldo__set_nls_parameters()
// Numbers are numeric, dates timestamp; a table function returns the
// stand-in's result columns in the same order, a scalar function one row of
// one column. The functions run with the
// caller's rights, and only the role kaldo_user may execute them.
//
// What the stand-in keeps in its session state lives in session settings:
// the current company in `kaldo.empresa`, and `kaldo.nls_set` once the
// session's national-language parameters were set.
#include <string>
#include <vector>

namespace dialect {
struct ServerObject;
}

namespace pgdb {

class PgSession;

// The qualified name of the function of one server object, as the dialect
// calls it (dialect::postgresName).
std::string serverObjectFunction(const dialect::ServerObject& object);

// The statements that create (or replace) every server object, its helpers
// and their privileges. kaldo_sys and the role kaldo_user must be reachable:
// the schema is created when missing.
std::vector<std::string> serverObjectStatements();

// Runs those statements in the caller's transaction.
void installServerObjects(PgSession& admin);

}  // namespace pgdb

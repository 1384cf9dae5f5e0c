#pragma once
// The server's procedures, functions and table functions by name. The
// dialect turns an Oracle call of `oracleName` into a call of the object as
// its target knows it: `sqliteName` on the stand-in (registered on each
// connection), kaldo_sys.<sqliteName in lower case> on PostgreSQL:
//   scalar function   KALDO_MAT.CUSTO_MEDIO(a, b, c)        -> KALDO_MAT__CUSTO_MEDIO(a, b, c)
//   without arguments KALDO.PKG_KALDO.Get_Empresa           -> KALDO__PKG_KALDO__GET_EMPRESA()
//   table function    TABLE(KALDO_MAT.PKG_X.PPL_Y(a, b))    -> KALDO_MAT__PKG_X__PPL_Y(a, b)   (a table-valued function)
//   procedure         BEGIN KALDO.SET_NLS_PARAMETERS; END;  -> SELECT KALDO__SET_NLS_PARAMETERS()
#include <span>
#include <string>

namespace dialect {

enum class ServerObjectKind { ScalarFunction, Procedure, TableFunction };

struct ServerObject {
    const char* oracleName;   // upper case, owner-qualified: "KALDO_MAT.CUSTO_MEDIO"
    ServerObjectKind kind;
    const char* sqliteName;   // "KALDO_MAT__CUSTO_MEDIO"
};

// Every server object of the host database, sorted by oracleName.
std::span<const ServerObject> serverObjects();
// The object named (without regard to case), or nullptr.
const ServerObject* findServerObject(const std::string& oracleName);

// Its function on PostgreSQL: "kaldo_sys." and the registered name in lower
// case, cut to the server's 63 bytes of a name (the server would cut a
// longer one the same way, with a notice at every statement).
std::string postgresName(const ServerObject& object);

}  // namespace dialect

#pragma once
// The server's procedures, functions and table functions, implemented in C++
// over the stand-in's backing tables and registered on each SQLite connection.
// The dialect translator turns an Oracle call of `oracleName` into a call of
// `sqliteName`:
//   scalar function   KALDO_MAT.CUSTO_MEDIO(a, b, c)        -> KALDO_MAT__CUSTO_MEDIO(a, b, c)
//   without arguments KALDO.PKG_KALDO.Get_Empresa           -> KALDO__PKG_KALDO__GET_EMPRESA()
//   table function    TABLE(KALDO_MAT.PKG_X.PPL_Y(a, b))    -> KALDO_MAT__PKG_X__PPL_Y(a, b)   (a table-valued function)
//   procedure         BEGIN KALDO.SET_NLS_PARAMETERS; END;  -> SELECT KALDO__SET_NLS_PARAMETERS()
#include "platform/hostdb/SessionState.h"

#include <span>
#include <string>

struct sqlite3;

namespace hostdb {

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

// Registers every object on one connection whose owners are attached under
// their names. `state` outlives the connection.
void registerServerObjects(sqlite3* db, SessionState* state);

}  // namespace hostdb

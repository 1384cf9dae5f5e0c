#pragma once
// Small reads from the database that the screens use: a single value, the
// current company, the next value of a sequence and the server's date-time.
// Each runs one temporary statement on the given connection.
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <string>

namespace data {

// "SELECT <coluna> FROM <tabela> WHERE <colunaChave> = :1" [+ "AND (<condicao>)"],
// :1 bound to `valorChave`. The first column of the first row as text, or
// null when there is no row. Table, columns and condition are program texts,
// never user input.
db::Value BuscaValor(db::Connection& connection, const std::string& tabela, const std::string& coluna,
                     const std::string& colunaChave, const std::string& condicao, const db::Value& valorChave);

// The connection's current company (KALDO.PKG_KALDO.Get_Empresa) as an integer.
db::Value EmpresaAtual(db::Connection& connection);

// The next value of a schema-qualified sequence. Any failure becomes
// "Sequence <name> não existe!".
double ProximoSequencial(db::Connection& connection, const std::string& sequencia);

// The server's date and time (SYSDATE), days since 1899-12-30.
double DataServidor(db::Connection& connection);

}  // namespace data

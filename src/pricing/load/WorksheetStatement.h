#pragma once
// MainTable: the worksheet statement. One row per listed price item of the
// reference table with every figure computed by the server, ordered by
// family, line and product. Binds codigo_almoxarifado, codigo_empresa,
// sequencial_tabela_preco, meses and base.
#include <string>

namespace pricing {

std::string WorksheetSql();

}  // namespace pricing

#pragma once
// Opening the screen and choosing its warehouse and reference price table:
// the default warehouse, resolving a typed or picked warehouse to its name
// and company, resolving a table number to its key, description and formula
// validity, Q_TabelaPreco, and the statements the two lookups list.
#include "pricing/PricingContext.h"

#include <optional>
#include <string>

namespace pricing {

// The arguments the lookup dialog's Open receives from this screen.
struct LookupRequest {
    std::string sql;
    int resultField = 1;
    int defaultField = 2;
    int defaultOperator = 3;     // "Contendo"
    bool wordSearch = true;      // pgWordSearch
    std::string orderField;      // empty: the statement's own order
};

// Opening: the server date as the history period, Alteracao and
// vFormulaValida false, grouping by family and group, the default warehouse
// of the host's current company, the warehouse resolved; the focus goes to
// the table number when a warehouse is there, else to the warehouse.
void FormShow(PricingContext& ctx);

// Resolves edtAlmoxarifado: lblDescAlmoxarifado and vEmpresaAlmoxarifado.
// False when the warehouse was not found (message shown, focus back).
bool edtAlmoxarifadoExit(PricingContext& ctx);

// Resolves edtNumeroTabela: lblTabelaPreco, vSequencialTabelaPreco,
// vFormulaValida, then reopens Q_TabelaPreco. False on a refusal (message
// shown, focus set) and for an empty table number.
bool edtNumeroTabelaExit(PricingContext& ctx);

// The warehouse lookup: active warehouses of every company.
LookupRequest AlmoxarifadoLookup();
// Applies what the warehouse lookup returned (null: cancelled, nothing changes).
void AlmoxarifadoEscolhido(PricingContext& ctx, const db::Value& escolhido);

// The table lookup of the warehouse's company. Refuses (message, focus,
// edtNumeroTabela cleared, nullopt) while no warehouse is typed; otherwise
// gives the focus to the table edit and returns the request.
std::optional<LookupRequest> NumeroTabelaLookup(PricingContext& ctx);
// Applies what the table lookup returned (null: cancelled, nothing changes).
void NumeroTabelaEscolhida(PricingContext& ctx, const db::Value& escolhido);

// Q_TabelaPreco's text (binds CODIGO_EMPRESA and SEQUENCIAL_TABELA_PRECO).
std::string TabelaPrecoSql();

// The warning about a table whose formulas are marked invalid, on two lines:
// "A tabela selecionada contém erros nas fórmulas." and "Verifique as
// fórmulas da Tabela "<numero> - <descricao>"."
std::string MensagemFormulasInvalidas(const std::string& numero, const std::string& descricao);

}  // namespace pricing

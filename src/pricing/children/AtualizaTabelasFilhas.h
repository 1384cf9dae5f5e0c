#pragma once
// Repricing of the direct child tables of a table, product by product, from
// each child table's price formula: adjustment records, insertions, updates
// and deletions as the company's switches allow.
#include "pricing/children/ChildItemDecision.h"
#include "pricing/children/ChildPriceEvaluator.h"
#include "pricing/children/ChildWriteSink.h"

#include <string>

namespace pricing {
class Progress;
}

namespace pricing::children {

// The screen state that a repricing reads and keeps up to date.
struct RepricingState {
    bool& vAtualizouFilha;       // at least one child-table row was processed
    double& tabela_preco;        // child table whose adjustment header is open
    double& vid_ajuste_preco;    // that header's key
};

struct RepricingContext {
    db::Connection& connection;
    ChildPriceEvaluator& evaluator;
    data::Messages& messages;            // where the evaluator shows a formula it refuses
    ChildWriteSink& sink;
    double vEmpresaAlmoxarifado;         // whose sales switches apply
    std::string tipoPrecoReferencia;     // TIPO_PRECO of Q_TabelaPreco's current row, "" for none
};

// Reprices the direct child tables of `sequencialTabelaBase` that are not
// cancelled and follow their base (CANCELADO 0, ATUALIZA_CONFORME_TABELA_BASE
// 1), in ascending key order; every other direct child table is left as it is
// and reported to the sink with the reason. `progress` non-null: one step per
// child table repriced (the application and the undo). Null: no progress, and
// vAtualizouFilha cleared before each child table. A failing child table is
// reported to the sink with its message and the next one is repriced. Returns
// vAtualizouFilha. Failures outside a child table (the switches, the
// child-table statement) reach the caller.
bool AtualizaTabelasFilhas(RepricingContext& context, RepricingState& state, const db::Value& sequencialTabelaBase,
                           Progress* progress);

// One product: decides its writes, hands them to the sink, and marks the
// row's child table as the one whose header is open.
void AtualizaItemTabelaFilha(const ChildItemRow& row, double valor, const CompanySwitches& switches,
                             const std::string& tipoPrecoReferencia, AdjustmentState& adjustment,
                             ChildWriteSink& sink);

// Why a direct child table with these CANCELADO and
// ATUALIZA_CONFORME_TABELA_BASE is not repriced, as the user reads it; empty
// when it is (0 and 1; a null counts as neither).
std::string childTableLeftAlone(const db::Value& cancelado, const db::Value& atualizaConformeTabelaBase);

// "Falha no preço do produto de código <code> da tabela <number> -> <message>";
// without a product (the child table failed before its first product):
// "Falha no preço dos produtos da tabela <number> -> <message>".
std::string childTableFailureMessage(const std::string& codigoProduto, const std::string& numeroTabela,
                                     const std::string& message);

}  // namespace pricing::children

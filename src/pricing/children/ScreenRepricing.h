#pragma once
// The child-table repricing as the pricing screen runs it: on the screen's
// connection and state, with its messages, executing every write.
#include "pricing/PricingContext.h"
#include "pricing/children/AtualizaTabelasFilhas.h"

namespace pricing::children {

// Reprices the direct child tables of `sequencialTabelaBase` for the
// company vEmpresaAlmoxarifado, with the TIPO_PRECO of Q_TabelaPreco's
// current row. `progress` null is the undo's form. Returns vAtualizouFilha.
bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator,
                           const db::Value& sequencialTabelaBase, Progress* progress);

// TIPO_PRECO of Q_TabelaPreco's current row; "" when it holds no row.
std::string tipoPrecoReferencia(const PricingContext& ctx);

}  // namespace pricing::children

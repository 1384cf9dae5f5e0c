#pragma once
// The child-table repricing as the pricing screen runs it: on the screen's
// connection and state, with its messages, executing every write.
#include "platform/db/CommitGroup.h"
#include "pricing/PricingContext.h"
#include "pricing/children/AtualizaTabelasFilhas.h"

namespace pricing::children {

// Reprices the direct child tables of `sequencialTabelaBase` for the
// company vEmpresaAlmoxarifado, with the TIPO_PRECO of Q_TabelaPreco's
// current row, its writes in `group` (the caller's operation commits it).
// `progress` may be null (see AtualizaTabelasFilhas.h). Returns vAtualizouFilha.
bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator,
                           const db::Value& sequencialTabelaBase, Progress* progress, db::CommitGroup& group);

// The same as an operation of its own: its writes in a commit group of
// their own, committed before any message is shown and at the end.
bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator,
                           const db::Value& sequencialTabelaBase, Progress* progress);

// TIPO_PRECO of Q_TabelaPreco's current row; "" when it holds no row.
std::string tipoPrecoReferencia(const PricingContext& ctx);

}  // namespace pricing::children

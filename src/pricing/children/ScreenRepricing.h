#pragma once
// The child-table repricing as the pricing screen runs it: on the screen's
// connection and state, with its messages, executing every write.
#include "platform/db/CommitGroup.h"
#include "pricing/PricingContext.h"
#include "pricing/children/AtualizaTabelasFilhas.h"

#include <optional>
#include <string>

namespace pricing::children {

// The table whose direct children are repriced, and what the repricing reads
// of it.
struct TabelaReprecificada {
    db::Value sequencialTabelaPreco;
    double empresa = 0;      // whose sales switches apply
    std::string tipoPreco;   // TIPO_PRECO of its Q_TabelaPreco row; "" when it has none
};

// Reprices the direct child tables of `tabela` (those that follow it), its
// writes in `group` (the caller's operation commits it). `progress` null is
// the undo's form. Returns vAtualizouFilha.
bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator, const TabelaReprecificada& tabela,
                           Progress* progress, db::CommitGroup& group);

// The same as an operation of its own: its writes in a commit group of
// their own, committed before any message is shown and at the end.
bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator, const TabelaReprecificada& tabela,
                           Progress* progress);

// The worksheet's table as it was loaded (vPlanilhaCarregada), with the
// TIPO_PRECO of Q_TabelaPreco's current row.
TabelaReprecificada TabelaDaPlanilha(const PricingContext& ctx);

// Any table by its key: the company that owns it unless `empresa` names
// another, and the TIPO_PRECO of the row Q_TabelaPreco gives for it and that
// company. Fails when the table does not exist.
TabelaReprecificada TabelaPorChave(db::Connection& connection, const db::Value& sequencialTabelaPreco,
                                   std::optional<double> empresa = std::nullopt);

}  // namespace pricing::children

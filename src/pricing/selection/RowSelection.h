#pragma once
// The selection commands of the worksheet: mark or unmark every admitted row
// ("Selecionar Todos" / "Desmarcar Todos") and invert the selection; and the
// walks over the admitted rows that every command on them uses.
#include "pricing/PricingContext.h"

#include <functional>

namespace pricing {

// Sets SELECIONA to `Valor` (1 or 0) on every admitted row that holds
// another value; each changed row is posted through the before-post rule.
void MarcaTodos(PricingContext& ctx, int Valor);

// SELECIONA becomes 0 where it was 1, and 1 otherwise, on every admitted row.
void InverteSelecao(PricingContext& ctx);

// Calls `visit` with every admitted row (filter applied, collapsed groups
// included) in the grid's order, made current after being located again by
// its key; rows that cannot be located are skipped. Callers that change rows
// hold a BulkUpdate around the walk.
void PercorreAdmitidas(PricingContext& ctx, const std::function<void(Worksheet&)>& visit);

// The same, for the admitted rows whose SELECIONA is 1.
void PercorreSelecionadas(PricingContext& ctx, const std::function<void(Worksheet&)>& visit);

}  // namespace pricing

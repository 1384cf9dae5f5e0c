#pragma once
// The selection commands of the worksheet: mark or unmark every admitted row
// ("Selecionar Todos" / "Desmarcar Todos") and invert the selection.
#include "pricing/PricingContext.h"

namespace pricing {

// Sets SELECIONA to `Valor` (1 or 0) on every admitted row that holds
// another value; each changed row is posted through the before-post rule.
void MarcaTodos(PricingContext& ctx, int Valor);

// SELECIONA becomes 0 where it was 1, and 1 otherwise, on every admitted row.
void InverteSelecao(PricingContext& ctx);

}  // namespace pricing

#pragma once
// The rounding rule of the screen ("Arredondamento", ScreenInputs) on the
// worksheet's adjusted prices.
#include "pricing/PricingContext.h"

namespace pricing {

// The adjusted price that a calculated price leads to: the calculated price
// through the rule in force, or unchanged when there is none (an empty or
// non-positive price stays as it is).
db::Value AjustadoDoCalculado(const PricingContext& ctx, const db::Value& calculado);

// AJUSTADO of every selected admitted row through the rule in force, its
// MARGEM_AJUSTADA following; rows already on the rule are not touched.
// Nothing happens without a rule. Returns the number of rows changed.
int ArredondaAjustados(PricingContext& ctx);

}  // namespace pricing

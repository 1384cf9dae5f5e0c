#pragma once
// Loading the worksheet (the search button on the worksheet page) and
// regrouping it.
#include "pricing/PricingContext.h"

namespace pricing {

// Checks the inputs (warehouse, table, months), asks before discarding
// adjustments, then fills MemPlanilha from MainTable. False when a check or
// the confirmation stopped it (the worksheet untouched). A database error is
// raised with the server's message after the wait text is gone; the
// worksheet is then empty and Alteracao keeps its value.
bool CarregaPlanilha(PricingContext& ctx);

// Regroups the view by cbAgrupamento (no item chosen: grouping unchanged),
// then expands every group.
void Reagrupa(PricingContext& ctx);

}  // namespace pricing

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

// Records the chosen table (vSequencialTabelaPreco, vNumeroTabela,
// lblTabelaPreco) and company (vEmpresaAlmoxarifado) as what the worksheet
// holds. CarregaPlanilha does it after every load; a worksheet filled
// otherwise (the tests) does it itself.
void MarcaPlanilhaCarregada(PricingContext& ctx);

// Whether the table and company the fields name (as resolved, and the table
// number as typed) are still those the worksheet was loaded with. When not,
// shows the warning "A planilha foi carregada para a tabela <n> - <descrição>.
// Localize novamente antes de aplicar preços." and returns false.
bool VerificaPlanilhaCarregada(PricingContext& ctx);

}  // namespace pricing

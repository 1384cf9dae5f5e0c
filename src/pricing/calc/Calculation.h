#pragma once
// Margins and prices of the worksheet rows: the row recalculation, the
// before-post rule, the count of selected rows and the two bulk commands of
// the parameter panel ("&Aplicar Margem", "&Recalcular Ajustado"). Nothing
// here touches the database.
#include "pricing/PricingContext.h"

namespace pricing {

// value × 10^decimals rounded to the nearest integer, ties to even, in
// extended precision, then scaled back (4 for margins, 5 when prices are
// compared).
double RoundDecimals(double value, int decimals);

// The row's base value by the base choice in force now (cbBaseCalculo), not
// the one the worksheet was loaded with; null reads 0.
double ValorBase(const PricingContext& ctx, int row);
// base + (margem × base) / 100.
double PrecoCalculado(double base, double margem);
// 0 when baseCalculo <= 0, else ((ajustado / baseCalculo) − 1) × 100 to 4 decimals.
double MargemAjustada(double ajustado, double baseCalculo);

// Number of selected rows (SELECIONA 1) among the rows the grid admits.
int ContaSelecionados(PricingContext& ctx);

// Recalculates the current row, which must be in edit: CALCULADO, then
// AJUSTADO when `CopiaCalculado` (the calculated price through the rounding
// rule in force, if any), then MARGEM_AJUSTADA. Sets Alteracao.
void RecalculaLinha(PricingContext& ctx, bool CopiaCalculado);

// The worksheet's before-post rule: while Alteracao, RecalculaLinha(false).
void MemPlanilhaBeforePost(PricingContext& ctx);

// A "Marg. %" or "Ajustado" cell changed in the grid.
inline void MarcaAlteracao(PricingContext& ctx) { ctx.state.Alteracao = true; }

// "&Aplicar Margem": the margin of edtMargem on every selected admitted row.
// Refusals are shown through ctx.messages; false when refused or when the
// worksheet is empty.
bool AplicaMargem(PricingContext& ctx);

// "&Recalcular Ajustado": AJUSTADO := CALCULADO on every selected admitted
// row, through the rounding rule in force, if any.
bool RecalculaAjustado(PricingContext& ctx);

}  // namespace pricing

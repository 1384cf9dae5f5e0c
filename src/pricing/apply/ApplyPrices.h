#pragma once
// "Aplicar &Preços": the adjusted prices of the selected worksheet rows into
// the reference table, with the pricing history, then the child tables
// repriced from their formulas.
#include "pricing/PricingContext.h"
#include "pricing/Progress.h"
#include "pricing/children/ChildPriceEvaluator.h"

namespace pricing {

// What an application left behind, for the caller to show.
struct AplicacaoPrecos {
    // Key of the application's history entry; 0 until it is written.
    double idHistorico = 0;
};

// The command, on the table and company the worksheet was loaded with.
// Refusals and the declined confirmation show their messages and write
// nothing (false); the work starts (progress.working()) only once the
// confirmation is answered. With margin limits in force the confirmation
// names the selected rows outside them and may leave them out
// (limits/ConfirmacaoLimites.h). Each applied row writes its price and its
// history row together, as one unit of the connection's commit group
// (OperationCommits.h); a failure part-way leaves what was written, keeps
// Alteracao, shows no success message and reaches the caller. Child tables
// that fail are reported one by one and the command still succeeds (true).
// `aplicacao`, when given, receives the history key as soon as it is taken.
bool btnAplicarPrecosClick(PricingContext& ctx, children::ChildPriceEvaluator& evaluator, Progress& progress,
                           AplicacaoPrecos* aplicacao = nullptr);

// The command's refusals before its confirmation, in order, each shown with
// its message: an empty worksheet (silently), fields that name another table
// or company than the worksheet's (VerificaPlanilhaCarregada), formulas not
// valid, no row selected, an adjusted price not greater than zero. True when
// none applies.
bool VerificaAplicacao(PricingContext& ctx);

// True when a selected admitted row has an AJUSTADO that is not greater than
// zero (an empty value reads as 0).
bool ExisteAjustadoInvalido(PricingContext& ctx);

}  // namespace pricing

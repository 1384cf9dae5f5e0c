#pragma once
// The history page's commands: the search of a period (LocalizaHistorico),
// the count of marked entries and the undo of one application.
#include "pricing/PricingContext.h"
#include "pricing/Progress.h"
#include "pricing/children/ChildPriceEvaluator.h"
#include "pricing/history/HistoryList.h"

#include <optional>

namespace pricing::history {

// Lists the applications of the period inputs.Data..inputs.DataFinal (a
// date of 0 is an empty editor). Refuses an empty or inverted period with
// its warning, the focus to Data, and the lists unchanged; returns false then.
bool LocalizaHistorico(PricingContext& ctx, HistoryList& list, HistoryView& view);

// The number of marked entries among those the list admits.
int ContaHistoricosSelecionados(HistoryList& list, HistoryView& view);

// "&Desfazer Atualização": with exactly one marked entry and the user's
// confirmation, restores the entry's previous prices and deletes it in one
// block (one unit of the commit group), reprices the child tables of its
// reference table again (one progress step per child table) with the sales
// switches of the company that owns that table, or of `empresa` when given,
// lists the period again and tells the user that the undo is done. Returns
// whether the undo ran. A failing block changes nothing and its error reaches
// the caller with the lists unchanged.
bool btnDesfazerAtualizacaoClick(PricingContext& ctx, HistoryList& list, HistoryView& view,
                                 children::ChildPriceEvaluator& evaluator, Progress& progress,
                                 std::optional<double> empresa = std::nullopt);

inline constexpr const char* kDesfazerConcluido = "Atualização desfeita com sucesso!";

// The day (time cut off) of an application, or nullopt when there is none;
// the CLI finds the period of the entry it is asked to undo with it.
std::optional<double> DataDoHistorico(db::Connection& connection, double idHistorico);

}  // namespace pricing::history

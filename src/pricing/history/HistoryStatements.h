#pragma once
// The statements of the pricing history, line by line.
#include <string>
#include <vector>

namespace pricing::history {

// Q_Historico: the applications whose day lies in :DATAINI..:DATAFIM.
const std::vector<std::string>& historicoLines();
// Q_HistoricoProduto: the product rows of those applications.
const std::vector<std::string>& historicoProdutoLines();
// The undo of one application (:ID_HISTORICO_PRECIFICACAO): previous prices
// back, product rows and entry deleted, all in one committed block.
const std::vector<std::string>& desfazerLines();

}  // namespace pricing::history

#pragma once
// The three blocks that applying prices sends itself, line by line. Each
// commits on its own.
#include <string>
#include <vector>

namespace pricing::apply {

// The application's history entry (:ID_HISTORICO_PRECIFICACAO,
// :SEQUENCIAL_TABELA_PRECO, :ATUALIZOU_FILHA).
const std::vector<std::string>& historyHeaderBlock();
// The reference item's price, as the applied row's block sets it (its first
// statement, :PRECO, :SEQUENCIAL_ITEM_PRECO).
const std::vector<std::string>& appliedPriceUpdate();
// One applied row: the reference item's price and its history row together.
const std::vector<std::string>& appliedRowBlock();
// The entry's child-table flag set to 1 (:ID_HISTORICO_PRECIFICACAO).
const std::vector<std::string>& historyFlagBlock();

}  // namespace pricing::apply

#pragma once
// The path of one product's price through the applications of the history
// page's period: the price before its first application, then the adjusted
// price each application set, by date. The points are computed here; a chart
// only draws them.
#include "pricing/history/HistoryList.h"

#include <optional>
#include <string>
#include <vector>

namespace pricing::history {

struct PontoPreco {
    double data = 0;    // days since 1899-12-30, the time of day as the fraction
    double preco = 0;
    bool operator==(const PontoPreco&) const = default;
};

struct CaminhoPreco {
    std::string codigoProduto, descricaoProduto;
    // PRECO_ANTERIOR of the first application, at its date; none when there
    // is no application or it recorded none.
    std::optional<PontoPreco> precoInicial;
    // Date and PRECO_AJUSTADO of each application of the price item, in date
    // order (the same date: in the order they were written).
    std::vector<PontoPreco> aplicacoes;

    bool vazio() const { return aplicacoes.empty(); }
    // The price as a line of steps: the previous price, then at each date a
    // rise or fall to the price that application set, held up to the next one.
    std::vector<PontoPreco> degraus() const;
    // Lowest and highest price of the path (0 when empty).
    double menorPreco() const;
    double maiorPreco() const;
};

// The path of the price item (SEQUENCIAL_ITEM_PRECO) of `products[produto]`
// through every application of `entries` that holds a row of it. Rows without
// an adjusted price or whose application is not in `entries` are left out;
// a position out of range gives an empty path.
CaminhoPreco MontaCaminho(const std::vector<HistoryEntry>& entries, const std::vector<HistoryProduct>& products,
                          int produto);

}  // namespace pricing::history

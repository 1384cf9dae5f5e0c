#include "pricing/history/CaminhoPreco.h"

#include <algorithm>
#include <map>

namespace pricing::history {

std::vector<PontoPreco> CaminhoPreco::degraus() const {
    std::vector<PontoPreco> pontos;
    if (precoInicial)
        pontos.push_back(*precoInicial);
    for (const PontoPreco& a : aplicacoes) {
        // The price held up to this application's date.
        if (!pontos.empty() && pontos.back().data != a.data)
            pontos.push_back({a.data, pontos.back().preco});
        pontos.push_back(a);
    }
    return pontos;
}

double CaminhoPreco::menorPreco() const {
    double menor = aplicacoes.empty() ? 0 : aplicacoes.front().preco;
    for (const PontoPreco& p : degraus())
        menor = std::min(menor, p.preco);
    return menor;
}

double CaminhoPreco::maiorPreco() const {
    double maior = aplicacoes.empty() ? 0 : aplicacoes.front().preco;
    for (const PontoPreco& p : degraus())
        maior = std::max(maior, p.preco);
    return maior;
}

CaminhoPreco MontaCaminho(const std::vector<HistoryEntry>& entries, const std::vector<HistoryProduct>& products,
                          int produto) {
    CaminhoPreco caminho;
    if (produto < 0 || produto >= static_cast<int>(products.size()))
        return caminho;
    const HistoryProduct& escolhido = products[static_cast<size_t>(produto)];
    caminho.codigoProduto = escolhido.CODIGO_PRODUTO.asText();
    caminho.descricaoProduto = escolhido.DESCRICAO_PRODUTO.asText();
    const std::string item = escolhido.SEQUENCIAL_ITEM_PRECO.asText();

    std::map<std::string, const HistoryEntry*> entradaDe;
    for (const HistoryEntry& e : entries)
        entradaDe.emplace(e.ID_HISTORICO_PRECIFICACAO.asText(), &e);
    struct Linha {
        double data, entrada, ordem;
        const HistoryProduct* produto;
    };
    std::vector<Linha> linhas;
    for (const HistoryProduct& p : products) {
        if (p.SEQUENCIAL_ITEM_PRECO.asText() != item || p.PRECO_AJUSTADO.isNull())
            continue;
        const auto e = entradaDe.find(p.ID_HISTORICO_PRECIFICACAO.asText());
        if (e == entradaDe.end())
            continue;
        linhas.push_back({e->second->DATA.asDateTime(), e->second->ID_HISTORICO_PRECIFICACAO.asDouble(),
                          p.HIST_PRECIFICACAO_PROD.asDouble(), &p});
    }
    std::sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
        if (a.data != b.data)
            return a.data < b.data;
        return a.entrada != b.entrada ? a.entrada < b.entrada : a.ordem < b.ordem;
    });
    for (const Linha& l : linhas)
        caminho.aplicacoes.push_back({l.data, l.produto->PRECO_AJUSTADO.asDouble()});
    if (!linhas.empty() && !linhas.front().produto->PRECO_ANTERIOR.isNull())
        caminho.precoInicial = PontoPreco{linhas.front().data, linhas.front().produto->PRECO_ANTERIOR.asDouble()};
    return caminho;
}

}  // namespace pricing::history

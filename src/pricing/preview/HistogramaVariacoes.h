#pragma once
// The price changes of a preview of the child tables as a histogram: the
// change in percent of every product that keeps a price it had (updated or
// unchanged), counted in buckets of one width, the below-cost prices counted
// apart, and where the threshold falls. Everything a chart shows is computed
// here; the chart only draws it.
#include "pricing/preview/ChildTablesPreview.h"

#include <string>
#include <vector>

namespace pricing {

struct FaixaHistograma {
    // The changes of a bucket lie between `de` and `ate` (percent); one that
    // falls on a boundary counts in the bucket nearer to 0 (so +20 % is in
    // the bucket up to 20, inside a threshold of 20 %), and 0 counts in the
    // bucket from 0 upwards. An open bucket collects the changes far from the
    // others: every change below `ate` (abertaAbaixo) or above `de`
    // (abertaAcima).
    double de = 0, ate = 0;
    bool abertaAbaixo = false, abertaAcima = false;
    int normais = 0;          // products whose new price is not below their cost
    int abaixoDoCusto = 0;    // products whose new price is below PRECO_CUSTO
    int total() const { return normais + abaixoDoCusto; }
};

struct HistogramaVariacoes {
    // Ascending and contiguous; an open bucket can only be the first or the last.
    std::vector<FaixaHistograma> faixas;
    double largura = 0;   // of the buckets that are not open, percent
    double limite = 0;    // the threshold, percent: marked at -limite and +limite
    int produtos = 0;     // products counted

    bool vazio() const { return faixas.empty(); }
    // A percentage on the axis where bucket i is drawn from i - 0.5 to
    // i + 0.5 (one bar per bucket); meant for the threshold, which always
    // lies within the buckets that are not open.
    double posicao(double percentual) const;
    // The highest count of one bucket (0 when empty).
    int maiorContagem() const;
};

// The histogram of the changes of the products of `tabelas`. The buckets
// cover both ends of the threshold and every change, their width 1, 2, 2.5
// or 5 times a power of ten (0.01 at least) so that there are at most
// `maxFaixas` of them, 0 on a boundary and, unless that leaves fewer than a
// quarter of them, the threshold too. Changes far from the bulk (beyond
// three interquartile ranges from the quartiles) and beyond the threshold go
// to an open bucket at each end, so that one extreme change does not squeeze
// all the others into one bar.
HistogramaVariacoes MontaHistograma(const std::vector<const TabelaPrevia*>& tabelas, double limite,
                                    int maxFaixas = 20);

// For one child table of the preview, or for all of them when `tabela` is null,
// with the preview's threshold.
HistogramaVariacoes MontaHistograma(const PreviaFilhas& previa, const TabelaPrevia* tabela, int maxFaixas = 20);

// The caption of a bucket in the locale's notation: "15 a 20", "-2,5 a 0",
// "< -60", "> 60".
std::string rotuloFaixa(const HistogramaVariacoes& histograma, const FaixaHistograma& faixa);

}  // namespace pricing

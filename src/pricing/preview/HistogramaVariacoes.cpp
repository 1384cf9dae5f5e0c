#include "pricing/preview/HistogramaVariacoes.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace pricing {

namespace {

// Binary noise of a division: 20 / 5 may read as 3.9999999999999996.
constexpr double kRuido = 1e-9;
// Changes are shown with two decimals: narrower buckets tell nothing more.
constexpr double kLarguraMinima = 0.01;

// The bucket k, from k * w to (k + 1) * w, that holds `v`: on a boundary the
// one nearer to 0, and 0 itself in bucket 0. Far changes (a price that
// went from 0,0001 to 10) are held to a range that a whole number keeps.
long long indiceFaixa(double v, double w) {
    const double q = std::clamp(v / w, -1e15, 1e15);
    if (q > kRuido)
        return static_cast<long long>(std::ceil(q - kRuido)) - 1;
    if (q < -kRuido)
        return static_cast<long long>(std::floor(q + kRuido));
    return 0;
}

// The width of the buckets for [lo, hi]: 1, 2, 2.5 or 5 times a power of
// ten, at most `maxFaixas` buckets (at least 2: lo <= 0 <= hi). The narrowest
// that puts the threshold on a boundary, so that no bar mixes changes inside
// and beyond it, as long as it leaves a quarter of the buckets; else the
// narrowest.
double larguraPara(double lo, double hi, double limite, int maxFaixas) {
    const double span = std::max(hi - lo, kLarguraMinima);
    const long long minimo = std::max(2, maxFaixas / 4);
    double estreita = 0;
    double potencia = std::pow(10.0, std::floor(std::log10(span / maxFaixas)));
    for (int tentativa = 0; tentativa < 20; ++tentativa, potencia *= 10)
        for (double m : {1.0, 2.0, 2.5, 5.0}) {
            const double w = std::max(m * potencia, kLarguraMinima);
            const long long faixas = indiceFaixa(hi, w) - indiceFaixa(lo, w) + 1;
            if (faixas > maxFaixas)
                continue;
            if (estreita == 0)
                estreita = w;
            if (faixas < minimo)
                return estreita;
            const double q = limite / w;
            if (std::fabs(q - std::round(q)) < kRuido * std::max(1.0, q))
                return w;
        }
    return estreita > 0 ? estreita : span;
}

// The p-quantile of sorted values, interpolated between neighbours.
double quantil(const std::vector<double>& ordenados, double p) {
    const double pos = p * static_cast<double>(ordenados.size() - 1);
    const auto i = static_cast<size_t>(pos);
    if (i + 1 >= ordenados.size())
        return ordenados.back();
    return ordenados[i] + (pos - static_cast<double>(i)) * (ordenados[i + 1] - ordenados[i]);
}

// Decimals that show every multiple of `largura` exactly (2.5 needs one).
int casasDe(double largura) {
    for (int d = 0; d < 6; ++d) {
        const double escalado = largura * std::pow(10.0, d);
        if (std::fabs(escalado - std::round(escalado)) < 1e-6)
            return d;
    }
    return 6;
}

}  // namespace

double HistogramaVariacoes::posicao(double percentual) const {
    if (faixas.empty() || largura <= 0)
        return 0;
    const size_t primeira = faixas.front().abertaAbaixo ? 1 : 0;
    if (primeira >= faixas.size())
        return 0;
    return static_cast<double>(primeira) + (percentual - faixas[primeira].de) / largura - 0.5;
}

int HistogramaVariacoes::maiorContagem() const {
    int maior = 0;
    for (const FaixaHistograma& f : faixas)
        maior = std::max(maior, f.total());
    return maior;
}

HistogramaVariacoes MontaHistograma(const std::vector<const TabelaPrevia*>& tabelas, double limite, int maxFaixas) {
    HistogramaVariacoes h;
    h.limite = std::fabs(limite);
    struct Variacao {
        double percentual;
        bool abaixoDoCusto;
    };
    std::vector<Variacao> variacoes;
    for (const TabelaPrevia* t : tabelas)
        for (const ProdutoPrevia& p : t->produtos)
            if (p.variacao && std::isfinite(*p.variacao))
                variacoes.push_back({*p.variacao, p.abaixoDoCusto});
    if (variacoes.empty())
        return h;

    std::vector<double> ordenados;
    ordenados.reserve(variacoes.size());
    for (const Variacao& v : variacoes)
        ordenados.push_back(v.percentual);
    std::sort(ordenados.begin(), ordenados.end());
    const double q1 = quantil(ordenados, 0.25), q3 = quantil(ordenados, 0.75), iqr = q3 - q1;
    const double lo = std::min({std::max(ordenados.front(), q1 - 3 * iqr), -h.limite, 0.0});
    const double hi = std::max({std::min(ordenados.back(), q3 + 3 * iqr), h.limite, 0.0});
    const int abertas = (ordenados.front() < lo ? 1 : 0) + (ordenados.back() > hi ? 1 : 0);
    h.largura = larguraPara(lo, hi, h.limite, std::max(maxFaixas, 4) - abertas);
    const long long kLo = indiceFaixa(lo, h.largura), kHi = indiceFaixa(hi, h.largura);

    FaixaHistograma abaixo, acima;
    abaixo.abertaAbaixo = true;
    abaixo.de = abaixo.ate = static_cast<double>(kLo) * h.largura + 0.0;
    acima.abertaAcima = true;
    acima.de = acima.ate = static_cast<double>(kHi + 1) * h.largura + 0.0;
    std::vector<FaixaHistograma> regulares(static_cast<size_t>(kHi - kLo + 1));
    for (size_t i = 0; i < regulares.size(); ++i) {
        const auto k = static_cast<double>(kLo + static_cast<long long>(i));
        // + 0.0: no "-0" on a caption.
        regulares[i].de = k * h.largura + 0.0;
        regulares[i].ate = (k + 1) * h.largura + 0.0;
    }
    for (const Variacao& v : variacoes) {
        const long long k = indiceFaixa(v.percentual, h.largura);
        FaixaHistograma* f = k < kLo ? &abaixo : k > kHi ? &acima : &regulares[static_cast<size_t>(k - kLo)];
        ++(v.abaixoDoCusto ? f->abaixoDoCusto : f->normais);
    }
    if (abaixo.total() > 0)
        h.faixas.push_back(abaixo);
    h.faixas.insert(h.faixas.end(), regulares.begin(), regulares.end());
    if (acima.total() > 0)
        h.faixas.push_back(acima);
    h.produtos = static_cast<int>(variacoes.size());
    return h;
}

HistogramaVariacoes MontaHistograma(const PreviaFilhas& previa, const TabelaPrevia* tabela, int maxFaixas) {
    std::vector<const TabelaPrevia*> tabelas;
    if (tabela)
        tabelas.push_back(tabela);
    else
        for (const TabelaPrevia& t : previa.tabelas)
            tabelas.push_back(&t);
    return MontaHistograma(tabelas, previa.limite, maxFaixas);
}

std::string rotuloFaixa(const HistogramaVariacoes& histograma, const FaixaHistograma& faixa) {
    const int casas = casasDe(histograma.largura);
    auto numero = [casas](double v) { return text::formatFixed(v, casas, true); };
    if (faixa.abertaAbaixo)
        return "< " + numero(faixa.ate);
    if (faixa.abertaAcima)
        return "> " + numero(faixa.de);
    return numero(faixa.de) + " a " + numero(faixa.ate);
}

}  // namespace pricing

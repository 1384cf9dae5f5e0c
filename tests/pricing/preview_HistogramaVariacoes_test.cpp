// The histogram of the price changes of a preview: a table of cases (bucket
// widths, boundaries, the threshold's place, open buckets for far changes,
// captions in the locale), then which products it counts.
#include "platform/text/Numbers.h"
#include "pricing/preview/HistogramaVariacoes.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using pricing::FaixaHistograma;
using pricing::HistogramaVariacoes;
using pricing::ProdutoPrevia;
using pricing::TabelaPrevia;

ProdutoPrevia produto(std::optional<double> variacao, bool abaixoDoCusto = false) {
    ProdutoPrevia p;
    p.variacao = variacao;
    p.abaixoDoCusto = abaixoDoCusto;
    return p;
}

// Width, bucket count, the first and last captions, then every bucket that
// holds something: "caption=not below cost+below cost".
std::string descreve(const HistogramaVariacoes& h) {
    if (h.vazio())
        return "vazio";
    std::string s = "w=" + text::formatNumber(h.largura) + "; " + std::to_string(h.faixas.size()) +
                    " faixas: " + pricing::rotuloFaixa(h, h.faixas.front()) + " .. " +
                    pricing::rotuloFaixa(h, h.faixas.back());
    for (const FaixaHistograma& f : h.faixas)
        if (f.total() > 0)
            s += "; " + pricing::rotuloFaixa(h, f) + "=" + std::to_string(f.normais) + "+" +
                 std::to_string(f.abaixoDoCusto);
    return s;
}

struct Caso {
    const char* name;
    std::vector<std::pair<double, bool>> variacoes;   // percent, below cost
    double limite;
    int maxFaixas;
    const char* esperado;
    // Where the threshold is drawn: -limite and +limite on the bars' axis.
    double posicaoMenos, posicaoMais;
};

class HistogramaTest : public ::testing::TestWithParam<Caso> {};

TEST_P(HistogramaTest, BucketsCountsAndThreshold) {
    const testsupport::LocaleGuard brasil(text::FormatSettings::brazilian());
    const Caso& c = GetParam();
    TabelaPrevia t;
    for (auto [v, abaixo] : c.variacoes)
        t.produtos.push_back(produto(v, abaixo));
    const HistogramaVariacoes h = pricing::MontaHistograma({&t}, c.limite, c.maxFaixas);
    EXPECT_EQ(descreve(h), c.esperado);
    EXPECT_LE(static_cast<int>(h.faixas.size()), c.maxFaixas);
    if (h.vazio())
        return;
    EXPECT_EQ(h.produtos, static_cast<int>(c.variacoes.size()));
    EXPECT_DOUBLE_EQ(h.posicao(-c.limite), c.posicaoMenos);
    EXPECT_DOUBLE_EQ(h.posicao(c.limite), c.posicaoMais);
    // Contiguous: each bucket starts where the one before ends.
    for (size_t i = 1; i < h.faixas.size(); ++i)
        EXPECT_DOUBLE_EQ(h.faixas[i].de, h.faixas[i - 1].ate) << i;
}

INSTANTIATE_TEST_SUITE_P(Casos, HistogramaTest,
    ::testing::Values(
        Caso{"changes_inside_the_threshold_cover_it_both_ways",
             {{1, false}, {3, false}, {3, false}, {7, false}, {12, true}}, 20, 20,
             "w=2; 20 faixas: -20 a -18 .. 18 a 20; 0 a 2=1+0; 2 a 4=2+0; 6 a 8=1+0; 10 a 12=0+1", -0.5, 19.5},
        Caso{"a_change_on_a_boundary_counts_nearer_zero",
             {{-20, false}, {20, false}, {0, false}, {5, false}, {-5, false}}, 20, 8,
             "w=5; 8 faixas: -20 a -15 .. 15 a 20; -20 a -15=1+0; -5 a 0=1+0; 0 a 5=2+0; 15 a 20=1+0", -0.5, 7.5},
        Caso{"a_far_rise_goes_to_an_open_bucket",
             {{2, false}, {2, false}, {3, false}, {3, false}, {4, false}, {4, false}, {900, true}}, 10, 20,
             "w=2; 11 faixas: -10 a -8 .. > 10; 0 a 2=2+0; 2 a 4=4+0; > 10=0+1", -0.5, 9.5},
        Caso{"a_far_fall_goes_to_an_open_bucket_first",
             {{-95, false}, {1, false}, {1, false}, {2, false}, {2, false}, {3, false}}, 5, 20,
             "w=1; 11 faixas: < -5 .. 4 a 5; < -5=1+0; 0 a 1=2+0; 1 a 2=2+0; 2 a 3=1+0", 0.5, 10.5},
        Caso{"no_threshold_and_small_changes_take_decimal_buckets",
             {{0.3, false}, {0.6, false}, {1.1, false}}, 0, 20,
             "w=0,1; 11 faixas: 0,0 a 0,1 .. 1,0 a 1,1; 0,2 a 0,3=1+0; 0,5 a 0,6=1+0; 1,0 a 1,1=1+0", -0.5, -0.5},
        Caso{"a_wider_bucket_puts_the_threshold_on_a_boundary",
             {{-4.5, false}, {-2, false}, {0.5, false}, {1.5, false}, {3, false}, {10, true}}, 2.5, 20,
             "w=2,5; 6 faixas: -5,0 a -2,5 .. 7,5 a 10,0; -5,0 a -2,5=1+0; -2,5 a 0,0=1+0; 0,0 a 2,5=2+0; "
             "2,5 a 5,0=1+0; 7,5 a 10,0=0+1",
             0.5, 2.5},
        Caso{"the_threshold_inside_a_bucket_rather_than_too_few_buckets",
             {{-1, false}, {2, false}, {5, false}, {12, false}, {30, false}}, 0.3, 20,
             "w=2; 16 faixas: -2 a 0 .. 28 a 30; -2 a 0=1+0; 0 a 2=1+0; 4 a 6=1+0; 10 a 12=1+0; 28 a 30=1+0",
             0.35, 0.65},
        Caso{"width_of_two_and_a_half",
             {{1, false}}, 25, 20,
             "w=2,5; 20 faixas: -25,0 a -22,5 .. 22,5 a 25,0; 0,0 a 2,5=1+0", -0.5, 19.5},
        Caso{"absurd_changes_both_ways_stay_in_the_open_buckets",
             {{-1e300, false}, {1, false}, {2, false}, {3, false}, {1e300, false}}, 20, 18,
             "w=2,5; 18 faixas: < -20,0 .. > 20,0; < -20,0=1+0; 0,0 a 2,5=2+0; 2,5 a 5,0=1+0; > 20,0=1+0", 0.5,
             16.5},
        Caso{"every_change_equal_and_no_threshold",
             {{0, false}, {0, true}}, 0, 20,
             "w=0,01; 1 faixas: 0,00 a 0,01 .. 0,00 a 0,01; 0,00 a 0,01=1+1", -0.5, -0.5},
        Caso{"nothing_with_a_change", {}, 20, 20, "vazio", 0, 0}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.name); });

// Only products with a change count (inserted and deleted ones have none);
// one child table or all of them, with the preview's threshold.
TEST(Histograma, CountsTheProductsWithAChangeOfOneTableOrOfAll) {
    pricing::PreviaFilhas previa;
    previa.limite = 10;
    previa.tabelas.resize(2);
    previa.tabelas[0].produtos = {produto(4), produto(std::nullopt, true), produto(-3, true)};
    previa.tabelas[1].produtos = {produto(6), produto(std::nullopt)};

    const HistogramaVariacoes uma = pricing::MontaHistograma(previa, &previa.tabelas[0]);
    EXPECT_EQ(uma.produtos, 2);
    EXPECT_EQ(uma.limite, 10);
    int normais = 0, abaixo = 0;
    for (const FaixaHistograma& f : uma.faixas) {
        normais += f.normais;
        abaixo += f.abaixoDoCusto;
    }
    EXPECT_EQ(normais, 1);
    EXPECT_EQ(abaixo, 1);

    const HistogramaVariacoes todas = pricing::MontaHistograma(previa, nullptr);
    EXPECT_EQ(todas.produtos, 3);
    EXPECT_EQ(todas.maiorContagem(), 1);

    previa.tabelas[1].produtos.clear();
    EXPECT_TRUE(pricing::MontaHistograma(previa, &previa.tabelas[1]).vazio());
}

}  // namespace

// The rounding rule of adjusted prices: a table of cases, the reading of a
// rule from text, and the rule in the worksheet's commands.
#include "calc_RowBuilder.h"
#include "pricing/PricingContext.h"
#include "pricing/calc/Calculation.h"
#include "pricing/rounding/AjustadosArredondados.h"
#include "pricing/rounding/RegraArredondamento.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace pricing;
using testpricing::addRow;
using testpricing::num;
using WF = WorksheetField;
using D = DirecaoArredondamento;

struct Caso {
    const char* name;
    const char* passo;
    const char* terminacao;   // "" for none
    D direcao;
    double preco;
    double esperado;
};

class RegraTest : public ::testing::TestWithParam<Caso> {};

TEST_P(RegraTest, GivesThePriceOfTheRule) {
    const Caso& c = GetParam();
    const RegraArredondamento regra = RegraArredondamento::le(c.passo, c.terminacao, c.direcao);
    // Exact: the double nearest to the decimal result, nothing else.
    EXPECT_EQ(regra.aplica(c.preco), c.esperado) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Casos, RegraTest,
    ::testing::Values(
        // The examples of the rule.
        Caso{"ending_99_nearest_goes_down", "1", "0.99", D::Proximo, 12.40, 11.99},
        Caso{"ending_99_nearest_goes_up", "1", "0.99", D::Proximo, 12.60, 12.99},
        Caso{"ending_09_up", "0.10", "0.09", D::Acima, 12.43, 12.49},
        Caso{"step_005_nearest", "0.05", "", D::Proximo, 10.7893, 10.80},
        // Halves go up when nearest.
        Caso{"half_of_step_goes_up", "0.05", "", D::Proximo, 10.775, 10.80},
        Caso{"half_between_endings_goes_up", "1", "0.99", D::Proximo, 12.49, 12.99},
        Caso{"decimal_half_that_binary_puts_below", "0.01", "", D::Proximo, 1.005, 1.01},
        Caso{"just_below_half_goes_down", "0.05", "", D::Proximo, 10.7749, 10.75},
        // Each direction without an ending.
        Caso{"step_010_up", "0.10", "", D::Acima, 12.43, 12.50},
        Caso{"step_010_down", "0.10", "", D::Abaixo, 12.47, 12.40},
        Caso{"step_050_nearest", "0.50", "", D::Proximo, 7.26, 7.50},
        Caso{"step_1_up_from_a_ten_thousandth", "1", "", D::Acima, 12.0001, 13},
        // Each direction with an ending.
        Caso{"ending_99_down", "1", "0.99", D::Abaixo, 12.98, 11.99},
        Caso{"ending_90_up", "1", "0.90", D::Acima, 12.91, 13.90},
        Caso{"ending_09_nearest", "0.10", "0.09", D::Proximo, 12.43, 12.39},
        // Nothing lies below: the smallest value of the rule.
        Caso{"down_below_the_first_ending", "1", "0.99", D::Abaixo, 0.50, 0.99},
        Caso{"nearest_below_the_first_ending", "1", "0.99", D::Proximo, 0.10, 0.99},
        Caso{"down_below_the_step_without_ending", "1", "", D::Abaixo, 0.30, 1},
        Caso{"nearest_below_half_a_step_without_ending", "1", "", D::Proximo, 0.30, 1},
        // Prices already on the rule stay.
        Caso{"on_the_ending_up", "1", "0.99", D::Acima, 12.99, 12.99},
        Caso{"on_the_ending_down", "1", "0.99", D::Abaixo, 12.99, 12.99},
        Caso{"on_the_step_nearest", "0.05", "", D::Proximo, 10.85, 10.85},
        Caso{"on_the_first_ending", "1", "0.99", D::Abaixo, 0.99, 0.99},
        Caso{"binary_noise_is_not_above", "0.10", "", D::Acima, 0.1 + 0.2, 0.30},
        // Zero and negative prices stay.
        Caso{"zero", "1", "0.99", D::Proximo, 0.0, 0.0},
        Caso{"zero_up", "0.05", "", D::Acima, 0.0, 0.0},
        Caso{"negative", "1", "0.99", D::Acima, -5.37, -5.37},
        // Large prices keep every digit.
        Caso{"large_nearest_ending", "1", "0.99", D::Proximo, 98765432109.8765, 98765432109.99},
        Caso{"large_up_step", "0.05", "", D::Acima, 98765432109.8765, 98765432109.90},
        Caso{"large_down_step_1000", "1000", "999.99", D::Abaixo, 98765432109.8765, 98765431999.99}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegraArredondamento, ReadsAmountsExactlyWithTheSeparatorGiven) {
    EXPECT_EQ(RegraArredondamento::le("0,10", "0,09", D::Acima, ',').passo(), 1000);
    EXPECT_EQ(RegraArredondamento::le("0,10", "0,09", D::Acima, ',').terminacao(), 900);
    EXPECT_EQ(RegraArredondamento::le(" 1 ", "", D::Acima).terminacao(), 0);
    EXPECT_EQ(RegraArredondamento::le("0.05000", "", D::Acima).passo(), 500);   // zeros past the fourth decimal
    EXPECT_EQ(RegraArredondamento::le("0.0001", "", D::Acima).passo(), 1);
    EXPECT_EQ(RegraArredondamento::le(".5", "", D::Acima).passo(), 5000);
}

TEST(RegraArredondamento, RefusesWhatIsNoRule) {
    struct Ruim {
        const char* passo;
        const char* terminacao;
        const char* mensagem;
    };
    const Ruim casos[] = {
        {"0", "", "O passo do arredondamento deve ser maior que zero."},
        {"1", "1", "O final do arredondamento deve ser menor que o passo."},
        {"0.10", "0.15", "O final do arredondamento deve ser menor que o passo."},
        {"0.00001", "", "O passo do arredondamento \"0.00001\" não é um valor válido (use até quatro casas decimais)."},
        {"-1", "", "O passo do arredondamento \"-1\" não é um valor válido (use até quatro casas decimais)."},
        {"1", "abc", "O final do arredondamento \"abc\" não é um valor válido (use até quatro casas decimais)."},
        {"", "", "O passo do arredondamento \"\" não é um valor válido (use até quatro casas decimais)."},
        {"1,5", "", "O passo do arredondamento \"1,5\" não é um valor válido (use até quatro casas decimais)."},
        {"1e3", "", "O passo do arredondamento \"1e3\" não é um valor válido (use até quatro casas decimais)."},
        {".", "", "O passo do arredondamento \".\" não é um valor válido (use até quatro casas decimais)."},
    };
    for (const Ruim& c : casos) {
        SCOPED_TRACE(c.passo);
        try {
            RegraArredondamento::le(c.passo, c.terminacao, D::Proximo);
            ADD_FAILURE() << "accepted";
        } catch (const RegraArredondamentoInvalida& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
}

TEST(RegraArredondamento, EmptyPriceStaysEmptyAndPricesOutOfRangeAreRefused) {
    const RegraArredondamento regra = RegraArredondamento::le("1", "0.99", D::Proximo);
    EXPECT_EQ(regra.aplica(std::optional<double>()), std::nullopt);
    EXPECT_EQ(regra.aplica(std::optional<double>(3.2)), std::optional<double>(2.99));
    EXPECT_THROW(regra.aplica(1e15), RegraArredondamentoInvalida);
    EXPECT_THROW(regra.aplica(std::numeric_limits<double>::quiet_NaN()), RegraArredondamentoInvalida);
}

TEST(RegraArredondamento, EveryResultLiesOnTheRuleAndFollowsItsDirection) {
    // Every price from 0.0001 to 3.0000 on three rules: the result is on the
    // rule, is positive, keeps the direction, and no value of the rule lies
    // nearer (for nearest).
    const RegraArredondamento regras[] = {RegraArredondamento::le("0.25", "0.09", D::Proximo),
                                          RegraArredondamento::le("0.25", "0.09", D::Acima),
                                          RegraArredondamento::le("0.25", "", D::Abaixo)};
    for (const RegraArredondamento& r : regras) {
        for (std::int64_t v = 1; v <= 30000; ++v) {
            const std::int64_t x = r.aplicaEscalado(v);
            ASSERT_GT(x, 0);
            ASSERT_EQ((x - r.terminacao()) % r.passo(), 0) << v;
            const std::int64_t primeiro = r.terminacao() > 0 ? r.terminacao() : r.passo();
            if (r.direcao() == D::Acima) {
                ASSERT_GE(x, v);
            }
            if (r.direcao() == D::Abaixo && v >= primeiro) {
                ASSERT_LE(x, v);
            }
            if (r.direcao() == D::Proximo) {
                for (std::int64_t outro : {x - r.passo(), x + r.passo()}) {
                    if (outro <= 0)
                        continue;
                    const std::int64_t d = std::llabs(outro - v), dx = std::llabs(x - v);
                    ASSERT_TRUE(dx < d || (dx == d && x > outro)) << v;
                }
            }
        }
    }
}

TEST(RegraArredondamento, TextOfScaledAmounts) {
    EXPECT_EQ(textoEscalado(10000), "1.00");
    EXPECT_EQ(textoEscalado(500), "0.05");
    EXPECT_EQ(textoEscalado(125), "0.0125");
    EXPECT_EQ(textoEscalado(129900), "12.99");
    EXPECT_EQ(direcaoDaPalavra("up"), D::Acima);
    EXPECT_EQ(direcaoDaPalavra("Up"), std::nullopt);
    EXPECT_EQ(palavraDaDirecao(D::Abaixo), "down");
}

class ArredondamentoNaPlanilhaTest : public ::testing::Test {
protected:
    ArredondamentoNaPlanilhaTest() : ctx(connection, messages) {}

    void addLinha(double key, double base, double ajustado, bool selected) {
        addRow(ctx.MemPlanilha, key,
               {{WF::SELECIONA, num(selected ? 1 : 0)}, {WF::ULTIMA_ENTRADA, num(base)},
                {WF::BASE_CALCULO, num(base)}, {WF::MARGEM, num(0)}, {WF::CALCULADO, num(base)},
                {WF::AJUSTADO, num(ajustado)}, {WF::MARGEM_AJUSTADA, num(MargemAjustada(ajustado, base))}});
    }
    double field(int row, WF f) { return ctx.MemPlanilha.asFloat(row, f); }

    db::Connection connection;
    testsupport::ScriptedMessages messages;
    PricingContext ctx;
};

TEST_F(ArredondamentoNaPlanilhaTest, RecalculateAdjustedRoundsTheCalculatedPrice) {
    addLinha(1, 7.9921, 7.9921, true);    // 35 % gives 10.789335, shown as 10,7893
    addLinha(2, 9.6613, 9.6613, false);   // not selected
    ctx.inputs.edtMargem = 35;
    ASSERT_TRUE(AplicaMargem(ctx));
    EXPECT_EQ(field(0, WF::CALCULADO), PrecoCalculado(7.9921, 35));

    ctx.inputs.arredondamento = RegraArredondamento::le("1", "0.99", D::Proximo);
    ASSERT_TRUE(RecalculaAjustado(ctx));
    EXPECT_EQ(field(0, WF::AJUSTADO), 10.99);
    EXPECT_EQ(field(0, WF::CALCULADO), PrecoCalculado(7.9921, 35));   // the calculated price keeps its value
    EXPECT_EQ(field(0, WF::MARGEM_AJUSTADA), MargemAjustada(10.99, 7.9921));
    EXPECT_EQ(field(1, WF::AJUSTADO), 9.6613);
}

TEST_F(ArredondamentoNaPlanilhaTest, WithoutARuleTheAdjustedPriceIsTheCalculatedOne) {
    addLinha(1, 7.9921, 7.9921, true);
    ctx.inputs.edtMargem = 35;
    ASSERT_TRUE(AplicaMargem(ctx));
    ASSERT_TRUE(RecalculaAjustado(ctx));
    EXPECT_EQ(field(0, WF::AJUSTADO), PrecoCalculado(7.9921, 35));
    EXPECT_EQ(ArredondaAjustados(ctx), 0);
    EXPECT_EQ(field(0, WF::AJUSTADO), PrecoCalculado(7.9921, 35));
}

TEST_F(ArredondamentoNaPlanilhaTest, LeavingTheMarginColumnRoundsTheCopiedPrice) {
    addLinha(1, 10, 10, false);
    ctx.inputs.arredondamento = RegraArredondamento::le("0.10", "0.09", D::Acima);
    Worksheet& w = ctx.MemPlanilha;
    w.setCurrentRow(0);
    w.edit();
    w.setFloat(WF::MARGEM, 24.3);
    RecalculaLinha(ctx, true);
    EXPECT_EQ(w.asFloat(WF::CALCULADO), 12.43);
    EXPECT_EQ(w.asFloat(WF::AJUSTADO), 12.49);
    // The before-post rule does not copy, so a price typed stays as typed.
    w.setFloat(WF::AJUSTADO, 12.44);
    w.post();
    EXPECT_EQ(field(0, WF::AJUSTADO), 12.44);
}

TEST_F(ArredondamentoNaPlanilhaTest, RoundingTheAdjustedPricesOfTheSelectedRows) {
    addLinha(1, 8, 10.7893, true);
    addLinha(2, 8, 12.99, true);     // on the rule
    addLinha(3, 8, 10.7893, false);
    addLinha(4, 8, 0, true);         // zero stays
    ctx.inputs.arredondamento = RegraArredondamento::le("1", "0.99", D::Abaixo);
    EXPECT_EQ(ArredondaAjustados(ctx), 1);
    EXPECT_EQ(field(0, WF::AJUSTADO), 9.99);
    EXPECT_EQ(field(0, WF::MARGEM_AJUSTADA), MargemAjustada(9.99, 8));
    EXPECT_EQ(field(1, WF::AJUSTADO), 12.99);
    EXPECT_EQ(field(2, WF::AJUSTADO), 10.7893);
    EXPECT_EQ(field(3, WF::AJUSTADO), 0);
    EXPECT_TRUE(ctx.state.Alteracao);
    EXPECT_EQ(ctx.defaultView().suspendDepth(), 0);
}

}  // namespace

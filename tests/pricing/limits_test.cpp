// Margin limits before an application: which rows lie outside and why, the
// question that names them, and what each answer leads to.
#include "calc_RowBuilder.h"
#include "pricing/PricingContext.h"
#include "pricing/limits/ConfirmacaoLimites.h"
#include "pricing/limits/LimitesMargem.h"
#include "pricing/limits/VerificacaoLimites.h"
#include "support/LocaleGuard.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

using namespace pricing;
using testpricing::addRow;
using testpricing::num;
using WF = WorksheetField;
using M = MotivoForaDosLimites;

struct CasoMotivo {
    const char* name;
    LimitesMargem limites;
    double ajustado, base, margemAjustada;
    std::optional<M> esperado;
};

class MotivoTest : public ::testing::TestWithParam<CasoMotivo> {};

TEST_P(MotivoTest, NamesTheFirstReasonThatApplies) {
    const CasoMotivo& c = GetParam();
    EXPECT_EQ(MotivoFora(c.limites, c.ajustado, c.base, c.margemAjustada), c.esperado) << c.name;
}

const LimitesMargem kTodos{10.0, 50.0, true};

INSTANTIATE_TEST_SUITE_P(Casos, MotivoTest,
    ::testing::Values(
        CasoMotivo{"inside", kTodos, 12, 10, 20, std::nullopt},
        CasoMotivo{"below_cost_before_minimum", kTodos, 9.99, 10, -0.1, M::AbaixoDoCusto},
        CasoMotivo{"at_cost_is_not_below", LimitesMargem{std::nullopt, std::nullopt, true}, 10, 10, 0, std::nullopt},
        CasoMotivo{"below_minimum", kTodos, 10.5, 10, 5, M::AbaixoDaMargemMinima},
        CasoMotivo{"at_minimum_is_inside", kTodos, 11, 10, 10, std::nullopt},
        CasoMotivo{"above_maximum", kTodos, 16, 10, 60, M::AcimaDaMargemMaxima},
        CasoMotivo{"at_maximum_is_inside", kTodos, 15, 10, 50, std::nullopt},
        CasoMotivo{"below_cost_without_guard_is_below_minimum", LimitesMargem{10.0, std::nullopt, false}, 9, 10, -10,
                   M::AbaixoDaMargemMinima},
        CasoMotivo{"no_base_no_judgement", kTodos, 0.5, 0, 0, std::nullopt},
        CasoMotivo{"negative_base_no_judgement", kTodos, 0.5, -3, 0, std::nullopt},
        CasoMotivo{"no_limits", LimitesMargem{}, 1, 10, -90, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LimitesMargem, ALowerLimitAboveTheUpperIsAProblem) {
    EXPECT_EQ(ProblemaDosLimites(LimitesMargem{30.0, 20.0, false}),
              "A margem mínima não pode ser maior que a margem máxima.");
    EXPECT_EQ(ProblemaDosLimites(LimitesMargem{20.0, 20.0, false}), "");
    EXPECT_EQ(ProblemaDosLimites(LimitesMargem{30.0, std::nullopt, true}), "");
    EXPECT_FALSE(LimitesMargem{}.ativos());
    EXPECT_TRUE((LimitesMargem{std::nullopt, std::nullopt, true}.ativos()));
}

// Answers from a script and remembers what it was shown.
struct DecisaoScript : DecisaoLimites {
    EscolhaLimites escolhe(const std::string& texto, const ForaDosLimites& fora) override {
        perguntas.push_back(texto);
        linhasPerguntadas = fora.linhas.size();
        return resposta;
    }
    void mostraForaDosLimites(const ForaDosLimites& fora) override { mostradas = fora.linhasDaPlanilha(); }
    EscolhaLimites resposta = EscolhaLimites::Voltar;
    std::vector<std::string> perguntas;
    size_t linhasPerguntadas = 0;
    std::vector<int> mostradas;
};

class ConfirmacaoTest : public ::testing::Test {
protected:
    ConfirmacaoTest() : ctx(connection, messages) { ctx.decisaoLimites = &decisao; }

    void addLinha(double codigo, double base, double ajustado, bool selected = true) {
        const double margem = base > 0 ? (ajustado / base - 1) * 100 : 0;
        addRow(ctx.MemPlanilha, codigo,
               {{WF::SELECIONA, num(selected ? 1 : 0)}, {WF::CODIGO_PRODUTO, num(codigo)},
                {WF::DESCRICAO_PRODUTO, db::Value::text("PRODUTO " + std::to_string(static_cast<int>(codigo)))},
                {WF::BASE_CALCULO, num(base)}, {WF::AJUSTADO, num(ajustado)}, {WF::MARGEM_AJUSTADA, num(margem)}});
    }

    testsupport::LocaleGuard locale{text::FormatSettings::brazilian()};
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    DecisaoScript decisao;
    PricingContext ctx;
    std::vector<int> deixadas;
    const std::string pergunta = "Confirma?";
};

TEST_F(ConfirmacaoTest, CountsAndNamesTheRowsOutsideInTheGridsOrder) {
    addLinha(1, 10, 9);        // below cost
    addLinha(2, 10, 12);       // inside
    addLinha(3, 10, 20);       // above the maximum
    addLinha(4, 10, 8, false); // below cost, not selected
    addLinha(5, 10, 9.5);      // below cost
    ctx.inputs.limites = LimitesMargem{std::nullopt, 50.0, true};
    const ForaDosLimites fora = VerificaLimites(ctx, ctx.inputs.limites);
    EXPECT_EQ(fora.resumo(), "2 produtos abaixo do custo, 1 produto acima da margem máxima");
    EXPECT_EQ(fora.linhasDaPlanilha(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(PerguntaComLimites(pergunta, fora),
              "Confirma?\n\nFora dos limites: 2 produtos abaixo do custo, 1 produto acima da margem máxima.\n"
              "1 - PRODUTO 1: Ajustado 9,0000, Base 10,0000, Marg.Aj. -10,0000% (abaixo do custo)\n"
              "3 - PRODUTO 3: Ajustado 20,0000, Base 10,0000, Marg.Aj. 100,0000% (acima da margem máxima)\n"
              "5 - PRODUTO 5: Ajustado 9,5000, Base 10,0000, Marg.Aj. -5,0000% (abaixo do custo)");
    EXPECT_EQ(ctx.defaultView().suspendDepth(), 0);
}

TEST_F(ConfirmacaoTest, NamesTenRowsAndCountsTheRest) {
    for (int i = 1; i <= 12; ++i)
        addLinha(i, 10, 9);
    const ForaDosLimites fora = VerificaLimites(ctx, LimitesMargem{std::nullopt, std::nullopt, true});
    const std::string texto = PerguntaComLimites(pergunta, fora);
    EXPECT_NE(texto.find("10 - PRODUTO 10"), std::string::npos);
    EXPECT_EQ(texto.find("11 - PRODUTO 11"), std::string::npos);
    EXPECT_EQ(texto.substr(texto.rfind('\n') + 1), "... e mais 2 produtos.");
}

TEST_F(ConfirmacaoTest, WithoutLimitsOrRowsOutsideThePlainQuestionIsAsked) {
    addLinha(1, 10, 9);
    messages.answers = {true, false};
    EXPECT_TRUE(ConfirmaAplicacao(ctx, pergunta, deixadas));          // no limits: the row below cost is not looked at
    ctx.inputs.limites.margemMaxima = 50;
    EXPECT_FALSE(ConfirmaAplicacao(ctx, pergunta, deixadas));         // no row outside these limits
    EXPECT_EQ(messages.texts(data::MessageKind::Confirmation), (std::vector<std::string>{pergunta, pergunta}));
    EXPECT_TRUE(decisao.perguntas.empty());
    EXPECT_TRUE(deixadas.empty());
}

TEST_F(ConfirmacaoTest, EachAnswerToRowsOutside) {
    addLinha(1, 10, 9);
    addLinha(2, 10, 12);
    ctx.inputs.limites.abaixoDoCusto = true;

    decisao.resposta = EscolhaLimites::AplicarTodos;
    EXPECT_TRUE(ConfirmaAplicacao(ctx, pergunta, deixadas));
    EXPECT_TRUE(deixadas.empty());

    decisao.resposta = EscolhaLimites::AplicarDentro;
    EXPECT_TRUE(ConfirmaAplicacao(ctx, pergunta, deixadas));
    EXPECT_EQ(deixadas, std::vector<int>{0});

    decisao.resposta = EscolhaLimites::Voltar;
    EXPECT_FALSE(ConfirmaAplicacao(ctx, pergunta, deixadas));
    EXPECT_EQ(decisao.mostradas, std::vector<int>{0});
    EXPECT_TRUE(deixadas.empty());

    ASSERT_EQ(decisao.perguntas.size(), 3u);
    EXPECT_EQ(decisao.perguntas[0].rfind("Confirma?\n\nFora dos limites: 1 produto abaixo do custo.", 0), 0u);
    EXPECT_TRUE(messages.shown.empty()) << "the choice replaces the plain question";
}

TEST_F(ConfirmacaoTest, TheRowsInsideChosenWhenNoneIsInsideIsRefused) {
    addLinha(1, 10, 9);
    addLinha(2, 10, 8);
    addLinha(3, 10, 12, false);
    ctx.inputs.limites.abaixoDoCusto = true;
    decisao.resposta = EscolhaLimites::AplicarDentro;
    EXPECT_FALSE(ConfirmaAplicacao(ctx, pergunta, deixadas));
    EXPECT_EQ(messages.texts(data::MessageKind::Warning),
              std::vector<std::string>{"Nenhum dos produtos selecionados está dentro dos limites."});
}

TEST_F(ConfirmacaoTest, WithoutADecisionThePlainQuestionNamesTheRows) {
    ctx.decisaoLimites = nullptr;
    addLinha(1, 10, 9);
    ctx.inputs.limites.abaixoDoCusto = true;
    messages.answers = {true};
    EXPECT_TRUE(ConfirmaAplicacao(ctx, pergunta, deixadas));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("1 produto abaixo do custo"), std::string::npos);
    EXPECT_TRUE(deixadas.empty());
}

}  // namespace

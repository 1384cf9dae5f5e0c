// "Testar Fórmula": the result, the error value or the syntax message with
// its position, for a formula over given variables.
#include "pricing/preview/FormulaCheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CheckCase {
    const char* name;
    const char* formula;
    std::optional<double> price;
    int syntaxPosition;   // 0: none
    bool error;
};

class FormulaCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(FormulaCheck, GivesPriceErrorOrWhereTheSyntaxFails) {
    const CheckCase& c = GetParam();
    pricing::LinhaFormula linha;
    linha.valor("preco_base") = 50;
    linha.valor("percentual_margem") = 10;
    linha.formula = c.formula;
    linha.codigoProduto = "1001";
    linha.numeroTabela = "10";
    const pricing::ResultadoTesteFormula r = pricing::TestaFormula(linha);
    ASSERT_EQ(r.preco.has_value(), c.price.has_value()) << r.erro;
    if (c.price) {
        EXPECT_NEAR(*r.preco, *c.price, 1e-9);
    }
    EXPECT_EQ(r.posicaoSintaxe, c.syntaxPosition) << r.erro;
    EXPECT_EQ(!r.erro.empty(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaCheck,
    testing::Values(CheckCase{"Margin", "preco_base * (1 + percentual_margem / 100)", 55.0, 0, false},
                    CheckCase{"SeveralLines", "preco_base\r\n  * 2", 100.0, 0, false},
                    CheckCase{"BlankIsTheBasePrice", "  ", 50.0, 0, false},
                    CheckCase{"ErrorValue", "preco_base / 0", std::nullopt, 0, true},
                    CheckCase{"SyntaxFailsAtTheSecondOperator", "preco_base * * 2", std::nullopt, 14, true},
                    CheckCase{"UnknownName", "preco_bsae * 2", std::nullopt, 0, true}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace

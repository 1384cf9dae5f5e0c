// JuntaLinhas, DefineNome and PreparaPlanilhaFormula on the formula workbook.
#include "platform/formula/Workbook.h"
#include "pricing/formula/PriceFormulas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using formula::CellAddress;
using formula::Workbook;

struct Joined {
    const char* name;
    std::string text;
    std::string expected;
};
void PrintTo(const Joined& j, std::ostream* os) { *os << j.name; }

class FormulaJuntaLinhas : public ::testing::TestWithParam<Joined> {};

TEST_P(FormulaJuntaLinhas, GivesOneLine) { EXPECT_EQ(pricing::JuntaLinhas(GetParam().text), GetParam().expected); }

const Joined joined[] = {
    {"EmptyLineGivesTwoSpaces", "a\n\nb", "a  b"},
    {"CarriageReturnLineFeedIsOneEnd", "a\r\nb", "a b"},
    {"CarriageReturnAlone", "a\rb", "a b"},
    {"LineFeedThenCarriageReturnAreTwoEnds", "a\n\rb", "a  b"},
    {"LinesAreTrimmed", "  a \t\n  b  ", "a b"},
    {"ControlCharactersAreTrimmed", "\ta\x01\r\n\x02 b", "a b"},
    {"TrailingLineBreak", "a\r\n", "a"},
    {"SingleLineUnchanged", "preco_base * 1.1", "preco_base * 1.1"},
    {"Empty", "", ""},
    {"OnlyBlankLines", "\n  \r\n\t", ""},
    {"BlanksInsideALineKept", "a   b\nc", "a   b c"},
};
INSTANTIATE_TEST_SUITE_P(Texts, FormulaJuntaLinhas, ::testing::ValuesIn(joined),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaDefineNome, BindsTheNameLabelsItAndGivesFormulaOrValue) {
    Workbook xls;
    pricing::DefineNome(xls, 0, "preco_base", "B", 8, 0, "", 0);
    pricing::DefineNome(xls, 0, "valor", "B", 12, 0, "preco_base *\r\n 2", 0);
    pricing::DefineNome(xls, 0, "frete_kg", "C", 9, -1, "", 2.5);
    EXPECT_EQ(xls.nameReference(xls.findName("preco_base")), "Sheet1!$B$8");
    EXPECT_EQ(xls.nameReference(xls.findName("frete_kg")), "Sheet1!$C$9");

    const CellAddress label{0, 0, 8};
    EXPECT_EQ(xls.cellValue(label).asText(), "preco_base:");
    EXPECT_EQ(xls.cellFontColor(label), formula::fontBlue);
    EXPECT_TRUE(xls.cellValue({0, 1, 8}).isEmpty());   // a value of 0 gives no value
    EXPECT_TRUE(xls.cellValue({0, 0, 9}).isEmpty());   // label column -1: no label
    EXPECT_EQ(xls.cellValue({0, 2, 9}).asNumber(), 2.5);
    EXPECT_EQ(xls.cellFormula({0, 1, 12}), "preco_base * 2");
}

TEST(FormulaDefineNome, RefusesANameDefinedTwice) {
    Workbook xls;
    pricing::DefineNome(xls, 0, "valor", "B", 12, 0, "", 0);
    EXPECT_THROW(pricing::DefineNome(xls, 0, "VALOR", "B", 13, 0, "", 0), formula::WorkbookError);
}

struct NameRow {
    const char* name;
    int row;
};

// The names and rows of the formula worksheet, as the price formulas use them.
constexpr NameRow sixteen[] = {
    {"percentual_comissao", 2},   {"percentual_margem", 3},      {"percentual_investimento", 4},
    {"percentual_taxa_contratual", 5}, {"percentual_prazo_pagto", 6}, {"percentual_imposto", 7},
    {"preco_base", 8},            {"frete_kg", 9},               {"frete_tonelada", 10},
    {"quilometragem", 11},        {"valor", 12},                 {"permite_desconto", 13},
    {"venda_liberada", 14},       {"sob_consulta", 15},          {"permite_alterar_preco", 16},
    {"forma_apuracao", 17},
};

TEST(FormulaPreparaPlanilha, DefinesTheSixteenNamesWithLabels) {
    Workbook xls;
    pricing::PreparaPlanilhaFormula(xls);
    for (const auto& v : sixteen) {
        const int i = xls.findName(v.name);
        ASSERT_GE(i, 0) << v.name;
        EXPECT_EQ(xls.nameReference(i), "Sheet1!$B$" + std::to_string(v.row)) << v.name;
        EXPECT_EQ(xls.cellValue({0, 0, v.row}).asText(), std::string(v.name) + ":");
        EXPECT_EQ(xls.cellFontColor({0, 0, v.row}), formula::fontBlue);
        EXPECT_TRUE(xls.cellValue({0, 1, v.row}).isEmpty()) << v.name;
    }
    EXPECT_LT(xls.findName("percentual_comissao_x"), 0);
}

TEST(FormulaPreparaPlanilha, EmptiesTheSheetAndKeepsTheNames) {
    Workbook xls;
    pricing::PreparaPlanilhaFormula(xls);
    xls.setNameValue("preco_base", 10);
    xls.setNameFormula("valor", "preco_base*2");
    EXPECT_EQ(xls.nameAsNumber("valor"), 20);

    pricing::PreparaPlanilhaFormula(xls);   // must not define the names again
    EXPECT_TRUE(xls.cellValue({0, 1, 8}).isEmpty());
    EXPECT_EQ(xls.cellFormula({0, 1, 12}), "");
    // Labels are written only when a name is defined, so they are gone too.
    EXPECT_TRUE(xls.cellValue({0, 0, 8}).isEmpty());
    EXPECT_EQ(xls.nameReference(xls.findName("preco_base")), "Sheet1!$B$8");
    EXPECT_THROW(xls.nameAsNumber("valor"), formula::WorkbookError);
}

}  // namespace

// Pricing one child-item row through the formula workbook: CarregaVariaveis
// and CalculaPrecoFormula over rows served by a canned driver.
#include "platform/db/Connection.h"
#include "platform/db/Driver.h"
#include "platform/db/Statement.h"
#include "platform/formula/Workbook.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"
#include "pricing/formula/PriceFormulas.h"
#include "support/CannedDriver.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using db::Value;
using Row = std::map<std::string, Value>;

// The columns of the child-item statement that pricing reads.
const std::vector<db::ColumnInfo>& childItemColumns() {
    static const std::vector<db::ColumnInfo> columns = [] {
        std::vector<db::ColumnInfo> c;
        for (const auto& v : pricing::variaveisFormula())
            if (!v.coluna.empty())
                c.push_back({std::string(v.coluna), db::FieldType::Double, 0, 0});
        c.push_back({"FORMULA", db::FieldType::Text, 0, 0});
        c.push_back({"CODIGO_PRODUTO", db::FieldType::Int64, 0, 0});
        c.push_back({"NUMERO_TABELA", db::FieldType::Int64, 0, 0});
        return c;
    }();
    return columns;
}

class FormulaEvaluation : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings = text::formatSettings();
        text::setFormatSettings(text::FormatSettings{});
        q.setText("SELECT /*PRG#7679*/ TMP.* FROM child_items TMP");
    }
    void TearDown() override {
        db::overrideDriver("CannedFormulaRows", nullptr);
        text::setFormatSettings(savedSettings);
    }
    // Opens the child-item statement on these rows; absent columns are null.
    db::Statement& rows(const std::vector<Row>& given) {
        testsupport::CannedResult result{childItemColumns(), {}};
        for (const Row& r : given) {
            std::vector<Value> values;
            for (const auto& c : result.columns) {
                auto it = r.find(c.name);
                values.push_back(it == r.end() ? Value() : it->second);
            }
            result.rows.push_back(std::move(values));
        }
        connection.close();
        testsupport::openCanned(connection, "CannedFormulaRows", std::move(result));
        q.open();
        return q;
    }
    // The price of the current row, or the failure's message.
    std::string price() {
        try {
            return "price " + std::to_string(pricing::CalculaPrecoFormula(xls, q, messages));
        } catch (const formula::WorkbookError& e) {
            return std::string("failure ") + e.what();
        }
    }

    text::FormatSettings savedSettings;
    db::Connection connection;
    db::Statement q{connection};
    formula::Workbook xls;
    testsupport::ScriptedMessages messages;
};

Row product(std::string formula, double precoBase, double margem = 0) {
    return {{"FORMULA", Value::text(std::move(formula))},
            {"PRECO_BASE", Value::number(precoBase)},
            {"PERCENTUAL_MARGEM", Value::number(margem)},
            {"CODIGO_PRODUTO", Value::integer(4711)},
            {"NUMERO_TABELA", Value::integer(12)}};
}

TEST_F(FormulaEvaluation, FormulaOnThreeLinesIsJoinedAndPrices) {
    rows({product("preco_base *\r\n( 1 +\r\npercentual_margem / 100 )", 10, 20)});
    EXPECT_DOUBLE_EQ(pricing::CalculaPrecoFormula(xls, q, messages), 12);
    EXPECT_EQ(xls.cellFormula(xls.nameCell(xls.findName("valor"))), "preco_base * ( 1 + percentual_margem / 100 )");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FormulaEvaluation, EveryVariableIsLoadedFromItsColumn) {
    double value = 1.25;
    for (const auto& v : pricing::variaveisFormula()) {
        if (v.coluna.empty())
            continue;
        Row r = product(text::upper(v.nome) + " + 0", 0);
        r.erase("PRECO_BASE");
        r[std::string(v.coluna)] = Value::number(value);
        rows({r});
        EXPECT_EQ(pricing::CalculaPrecoFormula(xls, q, messages), value) << v.nome << " from " << v.coluna;
        value += 1.5;
    }
}

TEST_F(FormulaEvaluation, NullColumnsLoadAsZero) {
    rows({{{"FORMULA", Value::text("percentual_comissao + frete_kg + quilometragem + forma_apuracao + preco_base")}},
          {}});
    EXPECT_EQ(price(), "price 0.000000");
    EXPECT_EQ(formula::describe(xls.nameValue("frete_kg")), "number 0");
    q.next();   // no formula and no base price: valor is the base price 0
    EXPECT_EQ(price(), "price 0.000000");
}

struct Blank {
    const char* name;
    Value formula;
    double precoBase;
    bool brazilian;
};
void PrintTo(const Blank& b, std::ostream* os) { *os << b.name; }

class FormulaBlank : public FormulaEvaluation, public ::testing::WithParamInterface<Blank> {};

TEST_P(FormulaBlank, PriceIsTheBasePrice) {
    const Blank& b = GetParam();
    if (b.brazilian)
        text::setFormatSettings(text::FormatSettings::brazilian());
    rows({{{"FORMULA", b.formula}, {"PRECO_BASE", Value::number(b.precoBase)}}});
    EXPECT_EQ(pricing::CalculaPrecoFormula(xls, q, messages), b.precoBase);
    EXPECT_TRUE(messages.shown.empty());
}

const Blank blanks[] = {
    {"Empty", Value::text(""), 12.34, false},
    {"Null", Value(), 7, false},
    {"BlanksAndLineBreaks", Value::text("  \r\n\t "), 99.99, false},
    {"CommaDecimalLocale", Value::text(" "), 1234.5678, true},
    {"ManyDigits", Value::text(""), 0.1 + 0.2, false},
    {"Tiny", Value::text(""), 1e-7, false},
    {"Negative", Value::text(""), -5.25, false},
};
INSTANTIATE_TEST_SUITE_P(Formulas, FormulaBlank, ::testing::ValuesIn(blanks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaEvaluation, RefusedFormulaIsShownAndLeavesValorEmpty) {
    rows({product("preco_base * (1 +", 10)});
    pricing::PreparaPlanilhaFormula(xls);
    pricing::CarregaVariaveis(xls, q, messages);   // returns normally
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, data::MessageKind::Error);
    EXPECT_EQ(messages.shown[0].text,
              "Falha no preço do produto de código 4711 da tabela 12 -> "
              "Erro de sintaxe na posição 18 da fórmula: a fórmula termina antes do esperado");
    EXPECT_EQ(xls.cellFormula(xls.nameCell(xls.findName("valor"))), "");
    EXPECT_TRUE(xls.nameValue("valor").isEmpty());
    EXPECT_EQ(xls.nameAsNumber("preco_base"), 10);   // the variables were loaded
    EXPECT_THROW(pricing::LeValor(xls), formula::WorkbookError);
}

TEST_F(FormulaEvaluation, ResultsThatAreNotNumbersFailWithTheWorkbookMessage) {
    rows({product("preco_base / percentual_margem", 10, 0), product("preco_base > 5", 10),
          product("preco_base * (1 +", 10), product("TEXTO(preco_base)", 10)});
    EXPECT_EQ(price(), "failure A fórmula resulta no erro #DIV/0! (divisão por zero)");
    q.next();
    EXPECT_EQ(price(), "failure O resultado da fórmula é o valor lógico VERDADEIRO, não um número");
    q.next();
    EXPECT_EQ(price(), "failure 'valor' não tem fórmula nem valor");
    q.next();
    EXPECT_EQ(price(), "failure Função desconhecida na fórmula: TEXTO");
}

TEST_F(FormulaEvaluation, NoValueOfOneProductIsSeenByTheNext) {
    Row first = product("preco_base + frete_kg", 10);
    first["FRETE_KG"] = Value::number(5);
    Row second = product("preco_base + frete_kg", 20);   // FRETE_KG null
    Row third = product("valor_anterior + (", 30);       // refused: no price at all
    rows({first, second, third});
    EXPECT_EQ(price(), "price 15.000000");
    q.next();
    EXPECT_EQ(price(), "price 20.000000");
    q.next();
    EXPECT_EQ(price(), "failure 'valor' não tem fórmula nem valor");
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(FormulaEvaluation, ProductsOfOneTableParseTheirFormulaOnce) {
    rows({product("ROUND(preco_base*1.1,2)", 10), product("ROUND(preco_base*1.1,2)", 20),
          product("ROUND(preco_base*1.1,2)", 30)});
    for (double expected : {11.0, 22.0, 33.0}) {
        EXPECT_EQ(pricing::CalculaPrecoFormula(xls, q, messages), expected);
        q.next();
    }
    EXPECT_EQ(xls.statistics().compilations, 1u);
    EXPECT_EQ(xls.statistics().calculations, 3u);   // eleven recalculations per row, one of them working
}

TEST_F(FormulaEvaluation, VariablesGivenDirectlyPriceTheSameWay) {
    pricing::LinhaFormula linha;
    linha.valor("PRECO_BASE") = 10;
    linha.valor("percentual_margem") = 20;
    linha.formula = "preco_base *\n(1 + percentual_margem / 100)";
    EXPECT_DOUBLE_EQ(pricing::CalculaPrecoFormula(xls, linha, messages), 12);
    linha.formula = "";
    EXPECT_EQ(pricing::CalculaPrecoFormula(xls, linha, messages), 10);
    EXPECT_THROW(linha.valor("valor"), std::invalid_argument);
    EXPECT_THROW(linha.valor("preco"), std::invalid_argument);
}

}  // namespace

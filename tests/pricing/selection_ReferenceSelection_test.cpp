// Choosing the warehouse and the reference table: refusals and statements on
// a recording connection, resolved values on the small demo database (on
// each backend).
#include "load_DemoSession.h"
#include "load_Recording.h"

#include "data/DbHelpers.h"
#include "pricing/selection/ReferenceSelection.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pricing;
using namespace testpricing;

// ---- on a recording connection (every statement finds nothing) ---------------

TEST(ReferenceSelectionRecorded, WarehouseZeroShowsNoneAndSendsNothing) {
    RecordingPricing p;
    p.ctx->state.vEmpresaAlmoxarifado = 5;
    p.ctx->inputs.edtAlmoxarifado.setText("");
    EXPECT_TRUE(edtAlmoxarifadoExit(*p.ctx));
    EXPECT_EQ(p.ctx->inputs.lblDescAlmoxarifado, "<Nenhum>");
    EXPECT_EQ(p.ctx->state.vEmpresaAlmoxarifado, 5);
    EXPECT_TRUE(p.recorder->statements().empty());
}

TEST(ReferenceSelectionRecorded, WarehouseNotFound) {
    RecordingPricing p;
    p.ctx->state.vEmpresaAlmoxarifado = 5;
    p.ctx->state.vSequencialTabelaPreco = 8;
    p.ctx->inputs.edtAlmoxarifado.setText("77");
    EXPECT_FALSE(edtAlmoxarifadoExit(*p.ctx));
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].kind, data::MessageKind::Information);
    EXPECT_EQ(p.messages.shown[0].text, "O almoxarifado informado não foi encontrado!");
    EXPECT_EQ(p.messages.shown[0].title, "Precificação Produtos");
    EXPECT_EQ(p.ctx->inputs.lblDescAlmoxarifado, "");
    EXPECT_EQ(p.ctx->state.vEmpresaAlmoxarifado, 0);
    EXPECT_EQ(p.ctx->state.vSequencialTabelaPreco, 8);   // the table is never touched here
    EXPECT_EQ(p.view().focused(), ScreenInput::Almoxarifado);
    const auto s = p.recorder->statements();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].sql, "SELECT nome FROM kaldo_mat.almoxarifado WHERE codigo_almoxarifado = :1");
    EXPECT_EQ(s[0].bind("1"), db::Value::number(77));
}

TEST(ReferenceSelectionRecorded, TableNeedsAWarehouseFirst) {
    struct Case {
        const char* name;
        const char* warehouse;
    };
    for (const Case& c : {Case{"empty", ""}, Case{"zero", "0"}, Case{"letters", "x"}}) {
        SCOPED_TRACE(c.name);
        RecordingPricing p;
        p.ctx->inputs.edtAlmoxarifado.setText(c.warehouse);
        p.ctx->inputs.edtNumeroTabela.setText("5");
        EXPECT_FALSE(edtNumeroTabelaExit(*p.ctx));
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].kind, data::MessageKind::Information);
        EXPECT_EQ(p.messages.shown[0].text, "É necessário informar um \"Almoxarifado\".");
        EXPECT_EQ(p.ctx->inputs.edtNumeroTabela.text, "");
        EXPECT_EQ(p.view().focused(), ScreenInput::Almoxarifado);
        EXPECT_TRUE(p.recorder->statements().empty());

        // The lookup refuses the same way.
        p.messages.shown.clear();
        p.ctx->inputs.edtNumeroTabela.setText("5");
        EXPECT_FALSE(NumeroTabelaLookup(*p.ctx).has_value());
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].text, "É necessário informar um \"Almoxarifado\".");
        EXPECT_EQ(p.ctx->inputs.edtNumeroTabela.text, "");
    }
}

TEST(ReferenceSelectionRecorded, EmptyTableResetsTheChoice) {
    RecordingPricing p;
    p.ctx->inputs.edtAlmoxarifado.setText("1");
    p.ctx->state.vSequencialTabelaPreco = 8;
    p.ctx->state.vFormulaValida = true;
    p.ctx->inputs.edtNumeroTabela.setText("");
    EXPECT_TRUE(edtNumeroTabelaExit(*p.ctx));
    EXPECT_EQ(p.ctx->inputs.edtNumeroTabela.text, "0");
    EXPECT_EQ(p.ctx->inputs.lblTabelaPreco, "<Nenhum>");
    EXPECT_EQ(p.ctx->state.vSequencialTabelaPreco, 0);
    EXPECT_FALSE(p.ctx->state.vFormulaValida);
    EXPECT_TRUE(p.messages.shown.empty());
    EXPECT_TRUE(p.recorder->statements().empty());
}

TEST(ReferenceSelectionRecorded, TableNotFound) {
    RecordingPricing p;
    p.ctx->inputs.edtAlmoxarifado.setText("1");
    p.ctx->state.vEmpresaAlmoxarifado = 2;
    p.ctx->state.vSequencialTabelaPreco = 8;
    p.ctx->state.vFormulaValida = true;
    p.ctx->inputs.lblTabelaPreco = "Antiga";
    p.ctx->inputs.edtNumeroTabela.setText("44");
    EXPECT_FALSE(edtNumeroTabelaExit(*p.ctx));
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].kind, data::MessageKind::Warning);
    EXPECT_EQ(p.messages.shown[0].text,
              "Número de Tabela não localizado!\nVerifique se o número foi digitado corretamente.");
    EXPECT_EQ(p.messages.shown[0].title, " Atenção ");
    EXPECT_EQ(p.view().focused(), ScreenInput::NumeroTabela);
    EXPECT_EQ(p.ctx->inputs.lblTabelaPreco, "");
    EXPECT_EQ(p.ctx->state.vSequencialTabelaPreco, 0);
    EXPECT_FALSE(p.ctx->state.vFormulaValida);
    const auto s = p.recorder->statements();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NE(s[0].sql.find("TP.CODIGO_EMPRESA = :CODIGO_EMPRESA"), std::string::npos);
    EXPECT_NE(s[0].sql.find("TP.NUMERO_TABELA = :NUMERO_TABELA"), std::string::npos);
    EXPECT_EQ(s[0].bind("CODIGO_EMPRESA"), db::Value::number(2));
    EXPECT_EQ(s[0].bind("NUMERO_TABELA"), db::Value::text("44"));
}

TEST(ReferenceSelectionRecorded, LookupStatementsAndOptions) {
    RecordingPricing p;
    const LookupRequest almoxarifado = AlmoxarifadoLookup();
    EXPECT_EQ(almoxarifado.sql,
              "select codigo_almoxarifado \"Código\", nome \"Descrição\", codigo_empresa \"Empresa\"      from "
              "kaldo_mat.almoxarifado     where ativo = 1  ORDER BY codigo_almoxarifado");
    p.ctx->inputs.edtAlmoxarifado.setText("10");
    p.ctx->state.vEmpresaAlmoxarifado = 2;
    const auto tabela = NumeroTabelaLookup(*p.ctx);
    ASSERT_TRUE(tabela.has_value());
    EXPECT_EQ(p.view().focused(), ScreenInput::NumeroTabela);
    EXPECT_NE(tabela->sql.find("TP.NUMERO_TABELA \"Número Tabela\", TP.DESCRICAO \"Descrição\""), std::string::npos);
    EXPECT_NE(tabela->sql.find("TP.CODIGO_EMPRESA = 2\n"), std::string::npos);
    EXPECT_NE(tabela->sql.find("AND TP.CANCELADO = 0"), std::string::npos);
    EXPECT_EQ(tabela->sql.substr(tabela->sql.size() - 10), "ORDER BY 1");
    for (const LookupRequest& r : {almoxarifado, *tabela}) {
        EXPECT_EQ(r.resultField, 1);
        EXPECT_EQ(r.defaultField, 2);
        EXPECT_EQ(r.defaultOperator, 3);
        EXPECT_TRUE(r.wordSearch);
        EXPECT_EQ(r.orderField, "");
    }
    // Cancelled lookups change nothing.
    p.ctx->inputs.edtNumeroTabela.setText("3");
    AlmoxarifadoEscolhido(*p.ctx, db::Value());
    NumeroTabelaEscolhida(*p.ctx, db::Value());
    EXPECT_EQ(p.ctx->inputs.edtAlmoxarifado.text, "10");
    EXPECT_EQ(p.ctx->inputs.edtNumeroTabela.text, "3");
    EXPECT_TRUE(p.recorder->statements().empty());
}

// ---- on the demo database -------------------------------------------------------

class ReferenceSelectionDemo : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    explicit ReferenceSelectionDemo(double company = 1)
        : session(testsupport::sharedSmallDemo(GetParam()), company), ctx(session.connection(), messages) {}
    db::Connection& c() { return session.connection(); }
    DemoSession session;
    testsupport::ScriptedMessages messages;
    PricingContext ctx;
};

INSTANTIATE_ON_BACKENDS(ReferenceSelectionDemo);

TEST_P(ReferenceSelectionDemo, FormShowTakesTheDefaultWarehouseAndTheServerDate) {
    FormShow(ctx);
    const double warehouse = scalar(c(), "SELECT ALMOXARIFADO_PADRAO FROM KALDO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1").asDouble();
    EXPECT_EQ(ctx.inputs.edtAlmoxarifado.value, warehouse);
    EXPECT_EQ(ctx.inputs.edtAlmoxarifado.text, std::to_string(static_cast<long>(warehouse)));
    EXPECT_EQ(ctx.inputs.lblDescAlmoxarifado,
              scalar(c(), "SELECT NOME FROM KALDO_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :a", {{"a", num(warehouse)}}).asText());
    EXPECT_EQ(ctx.state.vEmpresaAlmoxarifado, 1);
    EXPECT_EQ(ctx.inputs.Data, std::floor(data::DataServidor(c())));
    EXPECT_EQ(ctx.inputs.DataFinal, ctx.inputs.Data);
    EXPECT_EQ(ctx.defaultView().grouping(), Grouping::FamiliaGrupo);
    EXPECT_EQ(ctx.defaultView().focused(), ScreenInput::NumeroTabela);
    EXPECT_FALSE(ctx.state.Alteracao);
    EXPECT_FALSE(ctx.state.vFormulaValida);
    EXPECT_TRUE(messages.shown.empty());
}

class ReferenceSelectionDemoWithoutDefault : public ReferenceSelectionDemo {
protected:
    ReferenceSelectionDemoWithoutDefault() : ReferenceSelectionDemo(3) {}
};

INSTANTIATE_ON_BACKENDS(ReferenceSelectionDemoWithoutDefault);

TEST_P(ReferenceSelectionDemoWithoutDefault, FormShowWithoutDefaultWarehouse) {
    ASSERT_TRUE(scalar(c(), "SELECT ALMOXARIFADO_PADRAO FROM KALDO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 3").isNull());
    FormShow(ctx);
    EXPECT_EQ(ctx.inputs.edtAlmoxarifado.text, "");
    EXPECT_EQ(ctx.inputs.lblDescAlmoxarifado, "<Nenhum>");
    EXPECT_EQ(ctx.defaultView().focused(), ScreenInput::Almoxarifado);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_P(ReferenceSelectionDemo, InactiveWarehouseTypedIsAccepted) {
    const Rows inactive = query(c(), "SELECT CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA FROM KALDO_MAT.ALMOXARIFADO WHERE ATIVO = 0 ORDER BY 1");
    ASSERT_FALSE(inactive.empty());
    ctx.inputs.edtAlmoxarifado.setValue(inactive[0][0].asDouble());
    EXPECT_TRUE(edtAlmoxarifadoExit(ctx));
    EXPECT_EQ(ctx.inputs.lblDescAlmoxarifado, inactive[0][1].asText());
    EXPECT_EQ(ctx.state.vEmpresaAlmoxarifado, inactive[0][2].asDouble());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_P(ReferenceSelectionDemo, TablesOfTheWarehouseCompany) {
    // A valid table, a derived one that follows its base, a cancelled one,
    // one with invalid formulas and one of another company.
    const Rows tables = query(c(),
        "SELECT TP.NUMERO_TABELA, TP.SEQUENCIAL_TABELA_PRECO, TP.DESCRICAO, NVL(TP.FORMULA_VALIDA, 'S'), TP.CANCELADO,"
        "       TP.SEQUENCIAL_TABELA_BASE, TP.ATUALIZA_CONFORME_TABELA_BASE"
        "  FROM KALDO_VEN.TABELA_PRECO TP WHERE TP.CODIGO_EMPRESA = 1 ORDER BY 1");
    const std::vector<db::Value>* plain = nullptr;
    const std::vector<db::Value>* invalid = nullptr;
    const std::vector<db::Value>* cancelled = nullptr;
    for (const auto& t : tables) {
        const bool valid = t[3].asText() != "N";
        if (valid && t[4].asDouble() == 0 && t[5].isNull() && !plain)
            plain = &t;
        if (!valid && !invalid)
            invalid = &t;
        if (valid && t[4].asDouble() != 0 && !cancelled)
            cancelled = &t;
    }
    ASSERT_TRUE(plain && invalid && cancelled) << "the demo lacks a plain, an invalid or a cancelled table";

    ctx.inputs.edtAlmoxarifado.setValue(1);
    ASSERT_TRUE(edtAlmoxarifadoExit(ctx));

    // A reference table that derives from nothing: found, and Q_TabelaPreco empty.
    ctx.inputs.edtNumeroTabela.setValue((*plain)[0].asDouble());
    EXPECT_TRUE(edtNumeroTabelaExit(ctx));
    EXPECT_EQ(ctx.state.vSequencialTabelaPreco, (*plain)[1].asDouble());
    EXPECT_EQ(ctx.state.vNumeroTabela, (*plain)[0].asDouble());
    EXPECT_EQ(ctx.inputs.lblTabelaPreco, (*plain)[2].asText());
    EXPECT_TRUE(ctx.state.vFormulaValida);
    EXPECT_TRUE(ctx.Q_TabelaPreco.active());
    EXPECT_TRUE(ctx.Q_TabelaPreco.isEmpty());

    // A cancelled table typed by hand is accepted.
    ctx.inputs.edtNumeroTabela.setValue((*cancelled)[0].asDouble());
    EXPECT_TRUE(edtNumeroTabelaExit(ctx));
    EXPECT_EQ(ctx.state.vSequencialTabelaPreco, (*cancelled)[1].asDouble());
    EXPECT_TRUE(messages.shown.empty());

    // Invalid formulas.
    const std::string number = text::formatFixed((*invalid)[0].asDouble(), 0, false);
    ctx.inputs.edtNumeroTabela.setText(number);
    EXPECT_FALSE(edtNumeroTabelaExit(ctx));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, data::MessageKind::Warning);
    EXPECT_EQ(messages.shown[0].text, "A tabela selecionada contém erros nas fórmulas.\nVerifique as fórmulas da Tabela \"" +
                                          number + " - " + (*invalid)[2].asText() + "\".");
    EXPECT_EQ(ctx.state.vSequencialTabelaPreco, 0);
    EXPECT_EQ(ctx.state.vNumeroTabela, 0);
    EXPECT_FALSE(ctx.state.vFormulaValida);
    EXPECT_EQ(ctx.inputs.lblTabelaPreco, "");
    EXPECT_EQ(ctx.defaultView().focused(), ScreenInput::NumeroTabela);

}

class ReferenceSelectionDemoCopy : public ::testing::TestWithParam<testsupport::Backend> {};

INSTANTIATE_ON_BACKENDS(ReferenceSelectionDemoCopy);

TEST_P(ReferenceSelectionDemoCopy, TableOfAnotherCompanyIsNotFound) {
    testsupport::DemoCopy copy = testsupport::copySmallDemo(GetParam());
    DemoSession session(copy.settings);
    db::Connection& c = session.connection();
    const double seq = scalar(c, "SELECT MAX(SEQUENCIAL_TABELA_PRECO) + 1 FROM KALDO_VEN.TABELA_PRECO").asDouble();
    execute(c, "INSERT INTO KALDO_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, DESCRICAO)"
               " VALUES (:s, 2, 9999, 'Tabela Campinas')",
            {{"s", num(seq)}});
    testsupport::ScriptedMessages messages;
    PricingContext ctx(c, messages);

    ctx.inputs.edtAlmoxarifado.setValue(1);   // company 1
    ASSERT_TRUE(edtAlmoxarifadoExit(ctx));
    ctx.inputs.edtNumeroTabela.setText("9999");
    EXPECT_FALSE(edtNumeroTabelaExit(ctx));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Número de Tabela não localizado!\nVerifique se o número foi digitado corretamente.");
    EXPECT_EQ(ctx.state.vSequencialTabelaPreco, 0);

    ctx.inputs.edtAlmoxarifado.setValue(10);   // company 2
    ASSERT_TRUE(edtAlmoxarifadoExit(ctx));
    EXPECT_EQ(ctx.state.vEmpresaAlmoxarifado, 2);
    ctx.inputs.edtNumeroTabela.setText("9999");
    EXPECT_TRUE(edtNumeroTabelaExit(ctx));
    EXPECT_EQ(ctx.state.vSequencialTabelaPreco, seq);
    EXPECT_EQ(ctx.inputs.lblTabelaPreco, "Tabela Campinas");
    EXPECT_TRUE(ctx.state.vFormulaValida);
}

TEST_P(ReferenceSelectionDemo, DerivedTableFillsQTabelaPreco) {
    const Rows derived = query(c(),
        "SELECT TP.NUMERO_TABELA, TP.DESCRICAO, TT.DESCRICAO, TP.TIPO_PRECO, TB.NUMERO_TABELA, TB.DESCRICAO"
        "  FROM KALDO_VEN.TABELA_PRECO TP"
        "  JOIN KALDO_VEN.TABELA_PRECO TB ON TB.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_BASE"
        "  JOIN KALDO_VEN.TIPO_TABELA TT ON TT.ID_TIPO_TABELA = TP.ID_TIPO_TABELA"
        " WHERE TP.CODIGO_EMPRESA = 1 AND TP.ATUALIZA_CONFORME_TABELA_BASE = 1 AND TP.CANCELADO = 0"
        "   AND NVL(TP.FORMULA_VALIDA, 'S') <> 'N' AND NVL(TP.TIPO_PRECO, '-') <> 'CO'"
        " ORDER BY 1");
    ASSERT_FALSE(derived.empty());
    ctx.inputs.edtAlmoxarifado.setValue(1);
    ASSERT_TRUE(edtAlmoxarifadoExit(ctx));
    ctx.inputs.edtNumeroTabela.setValue(derived[0][0].asDouble());
    ASSERT_TRUE(edtNumeroTabelaExit(ctx));
    db::Statement& q = ctx.Q_TabelaPreco;
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NUMERO_TABELA_PRECO").asFloat(), derived[0][0].asDouble());
    EXPECT_EQ(q.fieldByName("DESC_TABELA_PRECO").asString(), derived[0][1].asText());
    EXPECT_EQ(q.fieldByName("DESCRICAO_TIPO_TABELA").asString(), derived[0][2].asText());
    EXPECT_EQ(q.fieldByName("DESC_TABELA_BASE").asString(),
              text::formatNumber(derived[0][4].asDouble()) + " - " + derived[0][5].asText());
    EXPECT_EQ(q.fieldByName("FLAG").asFloat(), 0);
}

}  // namespace

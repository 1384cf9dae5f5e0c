// The load command's checks, confirmation, binds, wait text and failure
// rules, and regrouping, on a recording connection.
#include "calc_RowBuilder.h"
#include "load_Recording.h"

#include "platform/db/DbError.h"
#include "pricing/load/WorksheetLoad.h"

#include <gtest/gtest.h>

namespace {

using namespace pricing;
using namespace testpricing;
using WF = WorksheetField;

class WorksheetLoadTest : public ::testing::Test {
protected:
    WorksheetLoadTest() {
        ctx().inputs.edtAlmoxarifado.setText("12");
        ctx().inputs.edtNumeroTabela.setText("7");
        ctx().inputs.edtMedia = 3;
        ctx().inputs.cbBaseCalculo = 2;
        ctx().state.vEmpresaAlmoxarifado = 4;
        ctx().state.vSequencialTabelaPreco = 31;
        addRow(ctx().MemPlanilha, 900, {{WF::MARGEM, num(3)}});
    }
    PricingContext& ctx() { return *p.ctx; }
    RecordingPricing p;
};

TEST_F(WorksheetLoadTest, RefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        const char* warehouse;
        const char* table;
        int months;
        const char* message;
        ScreenInput focus;
    };
    const Case cases[] = {
        {"warehouse_empty", "", "7", 3, "Almoxarifado não informado!", ScreenInput::Almoxarifado},
        {"warehouse_not_a_number", "abc", "", 0, "Almoxarifado não informado!", ScreenInput::Almoxarifado},
        {"warehouse_zero", " 0 ", "7", 3, "Almoxarifado não informado!", ScreenInput::Almoxarifado},
        {"table_empty", "12", "", 0, "Tabela de Referência não informada!", ScreenInput::NumeroTabela},
        {"table_zero", "12", "0", 3, "Tabela de Referência não informada!", ScreenInput::NumeroTabela},
        {"months_zero", "12", "7", 0, "Média dos Últimos Meses não informada!", ScreenInput::Media},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.messages.shown.clear();
        p.recorder->clear();
        ctx().state.Alteracao = true;
        ctx().inputs.edtAlmoxarifado.setText(c.warehouse);
        ctx().inputs.edtNumeroTabela.setText(c.table);
        ctx().inputs.edtMedia = c.months;
        EXPECT_FALSE(CarregaPlanilha(ctx()));
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].kind, data::MessageKind::Warning);
        EXPECT_EQ(p.messages.shown[0].text, c.message);
        EXPECT_EQ(p.view().focused(), c.focus);
        EXPECT_TRUE(p.recorder->statements().empty());
        EXPECT_EQ(ctx().MemPlanilha.rowCount(), 1);
        EXPECT_TRUE(ctx().state.Alteracao);
    }
}

TEST_F(WorksheetLoadTest, AdjustmentsAreDiscardedOnlyAfterYes) {
    ctx().state.Alteracao = true;
    p.messages.answers = {false};
    EXPECT_FALSE(CarregaPlanilha(ctx()));
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].kind, data::MessageKind::Confirmation);
    EXPECT_EQ(p.messages.shown[0].text,
              "Os Preços de alguns produtos já foram Ajustados! Deseja limpar estes valores e efetuar uma nova consulta?");
    EXPECT_EQ(ctx().MemPlanilha.rowCount(), 1);
    EXPECT_TRUE(ctx().state.Alteracao);
    EXPECT_TRUE(p.recorder->statements().empty());

    p.messages.answers = {true};
    EXPECT_TRUE(CarregaPlanilha(ctx()));
    EXPECT_EQ(ctx().MemPlanilha.rowCount(), 0);
    EXPECT_FALSE(ctx().state.Alteracao);
}

TEST_F(WorksheetLoadTest, BindsTheResolvedCompanyAndTableNotTheTypedNumber) {
    ctx().state.vNumeroTabela = 7;
    ctx().inputs.lblTabelaPreco = "Tabela Sete";
    ctx().inputs.edtNumeroTabela.setText("99");   // typed, never resolved
    ASSERT_TRUE(CarregaPlanilha(ctx()));
    // The worksheet holds the resolved table: that is what applying acts on.
    const PlanilhaCarregada& carregada = ctx().state.vPlanilhaCarregada;
    EXPECT_EQ(carregada.sequencialTabelaPreco, 31);
    EXPECT_EQ(carregada.empresa, 4);
    EXPECT_EQ(carregada.numeroTabela, 7);
    EXPECT_EQ(carregada.descricaoTabela, "Tabela Sete");
    const auto statements = p.recorder->statements();
    ASSERT_EQ(statements.size(), 1u);
    const db::RecordedStatement& s = statements[0];
    EXPECT_EQ(s.bind("codigo_almoxarifado"), db::Value::number(12));
    EXPECT_EQ(s.bind("codigo_empresa"), db::Value::number(4));
    EXPECT_EQ(s.bind("sequencial_tabela_preco"), db::Value::number(31));
    EXPECT_EQ(s.bind("meses"), db::Value::number(3));
    EXPECT_EQ(s.bind("base"), db::Value::integer(2));

    EXPECT_EQ(p.view().waitTextsShown(), std::vector<std::string>{"     Aguarde...     "});
    EXPECT_FALSE(p.view().waitText().has_value());
    EXPECT_EQ(p.view().expandCount(), 1);
    EXPECT_EQ(p.view().fitCount(), 1);
    EXPECT_EQ(p.view().suspendDepth(), 0);
}

TEST_F(WorksheetLoadTest, AServerErrorLeavesTheWorksheetEmptyAndAlteracaoAsItWas) {
    ctx().state.Alteracao = true;
    p.recorder->failWhenContains("KALDO_VEN.ITEM_PRECO", "ORA-01427: single-row subquery returns more than one row");
    try {
        CarregaPlanilha(ctx());
        FAIL() << "the load should fail";
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(), "ORA-01427: single-row subquery returns more than one row");
    }
    EXPECT_TRUE(ctx().MemPlanilha.isEmpty());
    EXPECT_TRUE(ctx().state.Alteracao);
    EXPECT_EQ(ctx().state.vPlanilhaCarregada.sequencialTabelaPreco, 0) << "nothing was loaded";
    EXPECT_FALSE(p.view().waitText().has_value());
    EXPECT_EQ(p.view().suspendDepth(), 0);
}

TEST_F(WorksheetLoadTest, RegroupingFollowsTheChoiceAndExpands) {
    ctx().inputs.cbAgrupamento = 1;
    Reagrupa(ctx());
    EXPECT_EQ(p.view().grouping(), Grouping::Linha);
    ctx().inputs.cbAgrupamento = -1;
    Reagrupa(ctx());
    EXPECT_EQ(p.view().grouping(), Grouping::Linha);
    ctx().inputs.cbAgrupamento = 0;
    Reagrupa(ctx());
    EXPECT_EQ(p.view().grouping(), Grouping::FamiliaGrupo);
    EXPECT_EQ(p.view().expandCount(), 3);
    EXPECT_TRUE(p.recorder->statements().empty());
}

}  // namespace

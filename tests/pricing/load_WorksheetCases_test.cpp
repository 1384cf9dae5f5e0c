// The worksheet statement's edge cases, made on a private copy of the small
// demo database, on each backend: items left out, blocked materials, null, zero and negative
// bases, the sales period and its weeks, transit taken once, two items of one
// product, and a table of another company.
#include "load_ExpectedWorksheet.h"

#include "data/DbHelpers.h"
#include "pricing/PricingContext.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/selection/ReferenceSelection.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace pricing;
using namespace testpricing;
using WF = WorksheetField;

struct Item {
    double seq, product, material, family;
    std::string unit;
};

class WorksheetCasesTest : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    static constexpr double kWarehouse = 1;   // company 1, stock by balance

    WorksheetCasesTest() : copy(testsupport::copySmallDemo(GetParam())), session(copy.settings), ctx(c(), messages) {
        const Rows r = query(c(),
            "SELECT TP.SEQUENCIAL_TABELA_PRECO, TP.NUMERO_TABELA, COUNT(*) FROM KALDO_VEN.TABELA_PRECO TP"
            "  JOIN KALDO_VEN.ITEM_PRECO IP ON IP.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO"
            " WHERE TP.CODIGO_EMPRESA = 1 AND NVL(TP.FORMULA_VALIDA, 'S') <> 'N'"
            " GROUP BY TP.SEQUENCIAL_TABELA_PRECO, TP.NUMERO_TABELA ORDER BY 3 DESC, 1");
        tableSeq = r.at(0)[0].asDouble();
        tableNumber = r.at(0)[1].asDouble();
        today = std::floor(data::DataServidor(c()));
    }
    db::Connection& c() { return session.connection(); }

    // The items the worksheet lists now, in its order.
    std::vector<Item> listedItems() {
        std::vector<Item> items;
        for (const ExpectedRow& e : expectedWorksheet(c(), {kWarehouse, 1, tableSeq, 3, 1})) {
            const Rows r = query(c(),
                "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_MATERIAL, M.CODIGO_FAMILIA FROM KALDO_VEN.ITEM_PRECO IP"
                "  JOIN KALDO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
                "  JOIN KALDO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
                " WHERE IP.SEQUENCIAL_ITEM_PRECO = :i",
                {{"i", num(e.itemSeq)}});
            items.push_back({e.itemSeq, r[0][0].asDouble(), r[0][1].asDouble(), r[0][2].asDouble(), e.unit});
        }
        return items;
    }

    void load(int months, int base) {
        ctx.inputs.edtAlmoxarifado.setValue(kWarehouse);
        ASSERT_TRUE(edtAlmoxarifadoExit(ctx));
        ctx.inputs.edtNumeroTabela.setValue(tableNumber);
        ASSERT_TRUE(edtNumeroTabelaExit(ctx));
        ctx.inputs.edtMedia = months;
        ctx.inputs.cbBaseCalculo = base;
        ctx.state.Alteracao = false;
        ASSERT_TRUE(CarregaPlanilha(ctx));
    }

    int rowOf(double itemSeq) { return ctx.MemPlanilha.findRow(itemSeq); }
    double at(double itemSeq, WF f) { return ctx.MemPlanilha.asFloat(rowOf(itemSeq), f); }
    bool isNull(double itemSeq, WF f) { return ctx.MemPlanilha.isNull(rowOf(itemSeq), f); }

    void invoice(double product, double daysAgo, double peso, double unidades, double valor, const char* categoria,
                 const char* situacao) {
        const double seq = scalar(c(), "SELECT NVL(MAX(SEQUENCIAL_NOTA_FISCAL), 0) + 1 FROM KALDO_VEN.NOTA_FISCAL").asDouble();
        execute(c(),
            "INSERT INTO KALDO_VEN.NOTA_FISCAL (SEQUENCIAL_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_NOTA, SERIE, DATA_FATURAMENTO,"
            " CODIGO_ALMOXARIFADO, OPERACAO_CATEGORIA, SITUACAO_NOTA) VALUES (:s, 1, :s, '1', :d, 1, :cat, :sit)",
            {{"s", num(seq)}, {"d", db::Value::dateTime(today - daysAgo)}, {"cat", db::Value::text(categoria)},
             {"sit", db::Value::text(situacao)}});
        execute(c(),
            "INSERT INTO KALDO_VEN.ITEM_NOTA_FISCAL (SEQUENCIAL_NOTA_FISCAL, SEQUENCIAL_ITEM, SEQUENCIAL_PRODUTO,"
            " QUANTIDADE_PESO, QUANTIDADE_UNITARIA, VALOR_PRODUTO_ITEM) VALUES (:s, 1, :p, :peso, :un, :v)",
            {{"s", num(seq)}, {"p", num(product)}, {"peso", num(peso)}, {"un", num(unidades)}, {"v", num(valor)}});
    }

    testsupport::DemoCopy copy;
    DemoSession session;
    testsupport::ScriptedMessages messages;
    PricingContext ctx;
    double tableSeq = 0, tableNumber = 0, today = 0;
};

INSTANTIATE_ON_BACKENDS(WorksheetCasesTest);

TEST_P(WorksheetCasesTest, ItemsLeftOutAndBlockedMaterials) {
    const std::vector<Item> items = listedItems();
    ASSERT_GE(items.size(), 6u);
    const Item& nonPrincipal = items[0];
    const Item& foreignGroup = items[1];
    const Item& noAvailability = items[2];
    const Item& onlyForbiddenCompany = items[3];
    const Item& blocked = items[4];
    const Item& twice = items[5];

    execute(c(), "UPDATE KALDO_VEN.PRODUTO SET PRINCIPAL = 0 WHERE SEQUENCIAL_PRODUTO = :p", {{"p", num(nonPrincipal.product)}});
    // A group code that exists, but in another family only.
    const db::Value group = scalar(c(),
        "SELECT MIN(CODIGO_GRUPO) FROM KALDO_MAT.GRUPO WHERE CODIGO_FAMILIA <> :f"
        "   AND CODIGO_GRUPO NOT IN (SELECT CODIGO_GRUPO FROM KALDO_MAT.GRUPO WHERE CODIGO_FAMILIA = :f)",
        {{"f", num(foreignGroup.family)}});
    ASSERT_FALSE(group.isNull());
    execute(c(), "UPDATE KALDO_VEN.PRODUTO SET CODIGO_GRUPO = :g WHERE SEQUENCIAL_PRODUTO = :p",
            {{"g", group}, {"p", num(foreignGroup.product)}});
    execute(c(), "DELETE FROM KALDO_MAT.SALDO_COMERCIAL WHERE CODIGO_ALMOXARIFADO = :a AND SEQUENCIAL_PRODUTO = :p",
            {{"a", num(kWarehouse)}, {"p", num(noAvailability.product)}});
    // Availability kept for a company the user may not see only.
    execute(c(),
        "DELETE FROM KALDO_MAT.SALDO_COMERCIAL WHERE CODIGO_ALMOXARIFADO = :a AND SEQUENCIAL_PRODUTO = :p AND CODIGO_EMPRESA <> 1",
        {{"a", num(kWarehouse)}, {"p", num(onlyForbiddenCompany.product)}});
    execute(c(), "UPDATE KALDO_MAT.SALDO_COMERCIAL SET CODIGO_EMPRESA = 99 WHERE CODIGO_ALMOXARIFADO = :a AND SEQUENCIAL_PRODUTO = :p",
            {{"a", num(kWarehouse)}, {"p", num(onlyForbiddenCompany.product)}});
    execute(c(), "UPDATE KALDO_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = :m", {{"m", num(blocked.material)}});
    // A second item of one product in the same table.
    const double newItem = scalar(c(), "SELECT NVL(MAX(SEQUENCIAL_ITEM_PRECO), 0) + 1 FROM KALDO_VEN.ITEM_PRECO").asDouble();
    execute(c(),
        "INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO)"
        " VALUES (:i, :t, :p, 17.25)",
        {{"i", num(newItem)}, {"t", num(tableSeq)}, {"p", num(twice.product)}});

    load(3, 1);
    EXPECT_EQ(rowOf(nonPrincipal.seq), -1);
    EXPECT_EQ(rowOf(foreignGroup.seq), -1);
    EXPECT_EQ(rowOf(noAvailability.seq), -1);
    EXPECT_EQ(rowOf(onlyForbiddenCompany.seq), -1);
    ASSERT_GE(rowOf(blocked.seq), 0);
    EXPECT_EQ(ctx.MemPlanilha.text(rowOf(blocked.seq), WF::SITUACAO), "Bloqueado");
    ASSERT_GE(rowOf(twice.seq), 0);
    ASSERT_GE(rowOf(newItem), 0);
    EXPECT_EQ(at(newItem, WF::VALOR_REFERENCIA), 17.25);
    EXPECT_EQ(at(newItem, WF::SEQUENCIAL_PRODUTO), twice.product);
    EXPECT_EQ(ctx.MemPlanilha.rowCount(), static_cast<int>(items.size()) - 4 + 1);
    {
        const auto expected = expectedWorksheet(c(), {kWarehouse, 1, tableSeq, 3, 1});
        EXPECT_EQ(static_cast<int>(expected.size()), ctx.MemPlanilha.rowCount());
    }
}

TEST_P(WorksheetCasesTest, NullZeroAndNegativeBases) {
    const std::vector<Item> items = listedItems();
    ASSERT_GE(items.size(), 3u);
    const Item& noCost = items[0];
    const Item& negativeCost = items[1];
    const Item& noPurchase = items[2];
    execute(c(), "DELETE FROM KALDO_MAT.CUSTO_MATERIAL WHERE CODIGO_MATERIAL = :m", {{"m", num(noCost.material)}});
    execute(c(), "UPDATE KALDO_MAT.CUSTO_MATERIAL SET CUSTO_MEDIO = -5 WHERE CODIGO_MATERIAL = :m",
            {{"m", num(negativeCost.material)}});
    if (scalar(c(), "SELECT COUNT(*) FROM KALDO_MAT.CUSTO_MATERIAL WHERE CODIGO_MATERIAL = :m AND CODIGO_EMPRESA = 1",
               {{"m", num(negativeCost.material)}}).asDouble() == 0)
        execute(c(), "INSERT INTO KALDO_MAT.CUSTO_MATERIAL (CODIGO_MATERIAL, CODIGO_EMPRESA, DATA_CUSTO, CUSTO_MEDIO)"
                     " VALUES (:m, 1, :d, -5)",
                {{"m", num(negativeCost.material)}, {"d", db::Value::dateTime(today - 3)}});
    execute(c(), "DELETE FROM KALDO_MAT.ITEM_COMPRA WHERE CODIGO_MATERIAL = :m", {{"m", num(noPurchase.material)}});

    // Base 2: CMP.
    load(3, 2);
    ASSERT_GE(rowOf(noCost.seq), 0);
    EXPECT_TRUE(isNull(noCost.seq, WF::CUSTO_MEDIO_PONDERADO));
    for (WF f : {WF::BASE_CALCULO, WF::MARGEM_ATUAL, WF::MARGEM, WF::CALCULADO, WF::AJUSTADO})
        EXPECT_TRUE(isNull(noCost.seq, f)) << fieldDef(f).name;
    EXPECT_EQ(at(noCost.seq, WF::MARGEM_AJUSTADA), 0);
    EXPECT_FALSE(isNull(noCost.seq, WF::MARGEM_AJUSTADA));

    ASSERT_GE(rowOf(negativeCost.seq), 0);
    EXPECT_EQ(at(negativeCost.seq, WF::BASE_CALCULO), -5);
    EXPECT_NEAR(at(negativeCost.seq, WF::MARGEM_ATUAL),
                serverRound((at(negativeCost.seq, WF::VALOR_REFERENCIA) / -5 - 1) * 100, 4), 1e-9);
    EXPECT_EQ(at(negativeCost.seq, WF::MARGEM_AJUSTADA), 0);

    // Base 3: last purchase; none makes a zero base.
    load(3, 3);
    ASSERT_GE(rowOf(noPurchase.seq), 0);
    EXPECT_EQ(at(noPurchase.seq, WF::ULTIMA_COMPRA), 0);
    for (WF f : {WF::BASE_CALCULO, WF::MARGEM_ATUAL, WF::MARGEM, WF::CALCULADO, WF::AJUSTADO, WF::MARGEM_AJUSTADA}) {
        EXPECT_FALSE(isNull(noPurchase.seq, f)) << fieldDef(f).name;
        EXPECT_EQ(at(noPurchase.seq, f), 0) << fieldDef(f).name;
    }

    // Base 0: the current price itself.
    load(3, 0);
    for (int r = 0; r < ctx.MemPlanilha.rowCount(); ++r) {
        EXPECT_EQ(ctx.MemPlanilha.asFloat(r, WF::MARGEM_ATUAL), 0);
        EXPECT_EQ(ctx.MemPlanilha.asFloat(r, WF::CALCULADO), ctx.MemPlanilha.asFloat(r, WF::VALOR_REFERENCIA));
    }
}

TEST_P(WorksheetCasesTest, SalesPeriodWeeksAndTransitTakenOnce) {
    const std::vector<Item> items = listedItems();
    const Item* kg = nullptr;
    const Item* units = nullptr;
    for (const Item& i : items) {
        if (i.unit == "KG" && !kg)
            kg = &i;
        if (i.unit != "KG" && !units)
            units = &i;
    }
    ASSERT_TRUE(kg && units) << "the demo table needs a KG product and a unit product";
    for (const Item* i : {kg, units}) {
        execute(c(), "DELETE FROM KALDO_VEN.ITEM_NOTA_FISCAL WHERE SEQUENCIAL_PRODUTO = :p", {{"p", num(i->product)}});
        execute(c(),
            "UPDATE KALDO_MAT.SALDO_COMERCIAL SET PESO_TRANSITO = 12.5, QUANTIDADE_TRANSITO = 3"
            " WHERE CODIGO_ALMOXARIFADO = :a AND SEQUENCIAL_PRODUTO = :p",
            {{"a", num(kWarehouse)}, {"p", num(i->product)}});
    }
    load(3, 1);
    const double transitKg = at(kg->seq, WF::TRANSITO);
    const double transitUnits = at(units->seq, WF::TRANSITO);
    const double requestedKg = at(kg->seq, WF::QUANTIDADE_SOLICITACAO);
    EXPECT_EQ(std::fmod(transitKg, 12.5), 0);   // weights for KG
    EXPECT_GT(transitKg, 0);
    EXPECT_EQ(std::fmod(transitUnits, 3), 0);   // units otherwise
    EXPECT_GT(transitUnits, 0);
    for (const char* f : {"QTDE_VENDIDA", "MEDIA_QTDE", "MEDIA_VALOR", "SEMANA_1", "SEMANA_2", "SEMANA_3"})
        EXPECT_EQ(at(kg->seq, *fieldByName(f)), 0) << f;

    struct Line {
        double daysAgo, peso, unidades, valor;
        const char* categoria;
        const char* situacao;
    };
    const Line lines[] = {
        {1, 2.5, 1, 10, "V", "N"}, {1, 1.5, 1, 6, "R", "N"},   // two lines on the last day
        {8, 3, 1, 12, "V", "N"},   {9, 5, 2, 20, "V", "N"},     // week 1 ends at D-8, week 2 starts at D-9
        {15, 7, 2, 28, "V", "N"},  {16, 11, 3, 44, "V", "N"},
        {22, 13, 3, 52, "V", "N"}, {23, 17, 4, 68, "V", "N"},   // week 3 ends at D-22
        {90, 19, 5, 76, "V", "N"},                               // first day of three months
        {91, 23, 6, 92, "V", "N"},                               // before the period
        {0, 29, 7, 116, "V", "N"},                               // today: after the period
        {2, 31, 8, 124, "V", "C"},                               // cancelled invoice
        {3, 37, 9, 148, "T", "N"},                               // neither sale nor return
    };
    for (const Item* i : {kg, units})
        for (const Line& l : lines)
            invoice(i->product, l.daysAgo, l.peso, l.unidades, l.valor, l.categoria, l.situacao);

    load(3, 1);
    EXPECT_DOUBLE_EQ(at(kg->seq, WF::QTDE_VENDIDA), 79);
    EXPECT_DOUBLE_EQ(at(kg->seq, WF::SEMANA_1), 7);
    EXPECT_DOUBLE_EQ(at(kg->seq, WF::SEMANA_2), 12);
    EXPECT_DOUBLE_EQ(at(kg->seq, WF::SEMANA_3), 24);
    EXPECT_NEAR(at(kg->seq, WF::MEDIA_QTDE), 79.0 / 3, 1e-9);
    EXPECT_NEAR(at(kg->seq, WF::MEDIA_VALOR), 316.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(at(units->seq, WF::QTDE_VENDIDA), 22);
    EXPECT_DOUBLE_EQ(at(units->seq, WF::SEMANA_1), 3);
    EXPECT_DOUBLE_EQ(at(units->seq, WF::SEMANA_2), 4);
    EXPECT_DOUBLE_EQ(at(units->seq, WF::SEMANA_3), 6);
    // Nine sale days, yet transit and requisitions are counted once.
    EXPECT_EQ(at(kg->seq, WF::TRANSITO), transitKg);
    EXPECT_EQ(at(units->seq, WF::TRANSITO), transitUnits);
    EXPECT_EQ(at(kg->seq, WF::QUANTIDADE_SOLICITACAO), requestedKg);
    EXPECT_EQ(at(kg->seq, WF::TOTAL), transitKg + at(kg->seq, WF::ESTOQUE));

    // One month: D-30 through D-1; the three weeks stay inside it.
    load(1, 1);
    EXPECT_DOUBLE_EQ(at(kg->seq, WF::QTDE_VENDIDA), 60);
    EXPECT_DOUBLE_EQ(at(kg->seq, WF::MEDIA_QTDE), 60);
    EXPECT_DOUBLE_EQ(at(kg->seq, WF::SEMANA_3), 24);
}

TEST_P(WorksheetCasesTest, StockByEntryLotsAndUnknownRule) {
    const std::vector<Item> items = listedItems();
    ASSERT_FALSE(items.empty());
    const Item& item = items[0];
    execute(c(), "DELETE FROM KALDO_PCP.LOTE_ENTRADA WHERE SEQUENCIAL_PRODUTO = :p", {{"p", num(item.product)}});
    struct Lot {
        double peso;
        int cancelado, expedido;
        double warehouse;
    };
    const Lot lots[] = {{10.5, 0, 0, kWarehouse}, {4.25, 0, 0, kWarehouse}, {100, 1, 0, kWarehouse},
                        {200, 0, 1, kWarehouse}, {300, 0, 0, 2}};
    double seq = scalar(c(), "SELECT NVL(MAX(SEQUENCIAL_LOTE), 0) FROM KALDO_PCP.LOTE_ENTRADA").asDouble();
    for (const Lot& l : lots)
        execute(c(),
            "INSERT INTO KALDO_PCP.LOTE_ENTRADA (SEQUENCIAL_LOTE, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO, CANCELADO, EXPEDIDO)"
            " VALUES (:s, :p, :a, :peso, :c, :e)",
            {{"s", num(++seq)}, {"p", num(item.product)}, {"a", num(l.warehouse)}, {"peso", num(l.peso)},
             {"c", num(l.cancelado)}, {"e", num(l.expedido)}});

    load(3, 1);
    const double balanceStock = at(item.seq, WF::ESTOQUE);
    const db::Value balance = scalar(c(),
        "SELECT PESO FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(1, :a, :m, TRUNC(SYSDATE)))",
        {{"a", num(kWarehouse)}, {"m", num(item.material)}});
    EXPECT_EQ(balanceStock, balance.isNull() ? 0 : balance.asDouble());

    for (const char* rule : {"F", "C"}) {
        SCOPED_TRACE(rule);
        execute(c(), "UPDATE KALDO_VEN.PARAMETROS SET FORMA_ESTOQUE_COMERCIAL = :f WHERE CODIGO_EMPRESA = 1",
                {{"f", db::Value::text(rule)}});
        load(3, 1);
        EXPECT_DOUBLE_EQ(at(item.seq, WF::ESTOQUE), 14.75);
        EXPECT_EQ(at(item.seq, WF::VOLUME), 2);
        EXPECT_DOUBLE_EQ(at(item.seq, WF::TOTAL), 14.75 + at(item.seq, WF::TRANSITO));
    }
    execute(c(), "UPDATE KALDO_VEN.PARAMETROS SET FORMA_ESTOQUE_COMERCIAL = 'X' WHERE CODIGO_EMPRESA = 1");
    load(3, 1);
    EXPECT_EQ(at(item.seq, WF::ESTOQUE), 0);
    EXPECT_EQ(at(item.seq, WF::VOLUME), 0);
    EXPECT_FALSE(isNull(item.seq, WF::ESTOQUE));
}

TEST_P(WorksheetCasesTest, NothingWithoutTableOrWithAnotherCompanysTable) {
    load(3, 1);
    ASSERT_GT(ctx.MemPlanilha.rowCount(), 0);

    // The table resolved before the warehouse changed to another company.
    const db::Value otherWarehouse = scalar(c(), "SELECT MIN(CODIGO_ALMOXARIFADO) FROM KALDO_MAT.ALMOXARIFADO WHERE CODIGO_EMPRESA = 2");
    ctx.inputs.edtAlmoxarifado.setValue(otherWarehouse.asDouble());
    ASSERT_TRUE(edtAlmoxarifadoExit(ctx));
    EXPECT_EQ(ctx.state.vSequencialTabelaPreco, tableSeq);
    ASSERT_TRUE(CarregaPlanilha(ctx));
    EXPECT_EQ(ctx.MemPlanilha.rowCount(), 0);

    // No table resolved.
    ctx.state.vSequencialTabelaPreco = 0;
    ctx.inputs.edtAlmoxarifado.setValue(kWarehouse);
    ASSERT_TRUE(edtAlmoxarifadoExit(ctx));
    ASSERT_TRUE(CarregaPlanilha(ctx));
    EXPECT_EQ(ctx.MemPlanilha.rowCount(), 0);
}

}  // namespace

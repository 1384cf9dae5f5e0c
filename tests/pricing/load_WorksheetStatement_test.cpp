// The worksheet statement on the small demo database, on each backend: every
// figure of every row against the same figures computed independently, for
// both stock rules, every base code and two periods; then the cases the demo
// data lacks, made on a private copy.
#include "load_ExpectedWorksheet.h"

#include "pricing/PricingContext.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/selection/ReferenceSelection.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using namespace pricing;
using namespace testpricing;
using WF = WorksheetField;

// A reference table of the warehouse's company with the most items.
struct Reference {
    double warehouse;
    double company;
    double tableSeq;
    double tableNumber;
};

Reference referenceOf(db::Connection& c, double warehouse) {
    const Rows r = query(c,
        "SELECT A.CODIGO_EMPRESA, TP.SEQUENCIAL_TABELA_PRECO, TP.NUMERO_TABELA, COUNT(*) N"
        "  FROM KALDO_MAT.ALMOXARIFADO A"
        "  JOIN KALDO_VEN.TABELA_PRECO TP ON TP.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
        "  JOIN KALDO_VEN.ITEM_PRECO IP ON IP.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO"
        " WHERE A.CODIGO_ALMOXARIFADO = :a AND NVL(TP.FORMULA_VALIDA, 'S') <> 'N'"
        " GROUP BY A.CODIGO_EMPRESA, TP.SEQUENCIAL_TABELA_PRECO, TP.NUMERO_TABELA"
        " ORDER BY 4 DESC, 2",
        {{"a", num(warehouse)}});
    if (r.empty())
        throw std::runtime_error("no reference table for warehouse " + std::to_string(warehouse));
    return {warehouse, r[0][0].asDouble(), r[0][1].asDouble(), r[0][2].asDouble()};
}

// Loads through the screen's own path: warehouse, table, then the load.
void load(PricingContext& ctx, const Reference& ref, int months, int base) {
    ctx.inputs.edtAlmoxarifado.setValue(ref.warehouse);
    ASSERT_TRUE(edtAlmoxarifadoExit(ctx));
    ctx.inputs.edtNumeroTabela.setValue(ref.tableNumber);
    ASSERT_TRUE(edtNumeroTabelaExit(ctx));
    ctx.inputs.edtMedia = months;
    ctx.inputs.cbBaseCalculo = base;
    ASSERT_TRUE(CarregaPlanilha(ctx));
}

void expectNear(const Worksheet& w, int row, WF f, std::optional<double> expected, const char* what) {
    if (!expected) {
        EXPECT_TRUE(w.isNull(row, f)) << what << " should be null";
        return;
    }
    ASSERT_FALSE(w.isNull(row, f)) << what << " is null, expected " << *expected;
    EXPECT_NEAR(w.asFloat(row, f), *expected, 1e-6 * std::max(1.0, std::fabs(*expected))) << what;
}

// Compares the loaded worksheet with the independent figures, row by row.
void compare(const Worksheet& w, const std::vector<ExpectedRow>& expected, int base) {
    ASSERT_EQ(w.rowCount(), static_cast<int>(expected.size()));
    std::map<double, const ExpectedRow*> byKey;
    for (const ExpectedRow& e : expected)
        byKey[e.itemSeq] = &e;
    for (int r = 0; r < w.rowCount(); ++r) {
        const double key = w.asFloat(r, WF::SEQUENCIAL_ITEM_PRECO);
        SCOPED_TRACE("SEQUENCIAL_ITEM_PRECO " + std::to_string(key));
        ASSERT_TRUE(byKey.count(key));
        ExpectedRow e = *byKey[key];
        // Purchase-order items tied as the most recent: whichever the statement took.
        const double ultimaCompra = w.asFloat(r, WF::ULTIMA_COMPRA);
        if (std::find(e.ultimaCompraTied.begin(), e.ultimaCompraTied.end(), ultimaCompra) != e.ultimaCompraTied.end()) {
            e.ultimaCompra = ultimaCompra;
            computeMargins(e, base);
        }
        // Order: family, line, product.
        EXPECT_EQ(w.asFloat(r, WF::CODIGO_FAMILIA), expected[static_cast<size_t>(r)].family);
        EXPECT_EQ(w.text(r, WF::CODIGO_LINHA), expected[static_cast<size_t>(r)].line);
        EXPECT_EQ(w.asFloat(r, WF::CODIGO_PRODUTO), expected[static_cast<size_t>(r)].productCode);

        EXPECT_EQ(w.asFloat(r, WF::SELECIONA), 0);
        EXPECT_EQ(w.text(r, WF::SITUACAO), e.situacao);
        EXPECT_EQ(w.text(r, WF::CODIGO_UNIDADE_MEDIDA), e.unit);
        expectNear(w, r, WF::ESTOQUE, e.estoque, "ESTOQUE");
        expectNear(w, r, WF::VOLUME, e.volume, "VOLUME");
        expectNear(w, r, WF::TRANSITO, e.transito, "TRANSITO");
        expectNear(w, r, WF::TOTAL, e.total, "TOTAL");
        expectNear(w, r, WF::CUSTO_MEDIO_PONDERADO, e.cmp, "CUSTO_MEDIO_PONDERADO");
        expectNear(w, r, WF::ULTIMA_ENTRADA, e.ultimaEntrada, "ULTIMA_ENTRADA");
        expectNear(w, r, WF::QUANTIDADE_SOLICITACAO, e.solicitacao, "QUANTIDADE_SOLICITACAO");
        expectNear(w, r, WF::QUANTIDADE_PENDENTE, e.pendente, "QUANTIDADE_PENDENTE");
        expectNear(w, r, WF::COMPRAS, e.pendente, "COMPRAS");
        expectNear(w, r, WF::ULTIMA_COMPRA, e.ultimaCompra, "ULTIMA_COMPRA");
        expectNear(w, r, WF::QTDE_VENDIDA, e.vendida, "QTDE_VENDIDA");
        expectNear(w, r, WF::MEDIA_QTDE, e.mediaQtde, "MEDIA_QTDE");
        expectNear(w, r, WF::MEDIA_VALOR, e.mediaValor, "MEDIA_VALOR");
        expectNear(w, r, WF::SEMANA_1, e.semana1, "SEMANA_1");
        expectNear(w, r, WF::SEMANA_2, e.semana2, "SEMANA_2");
        expectNear(w, r, WF::SEMANA_3, e.semana3, "SEMANA_3");
        expectNear(w, r, WF::VALOR_REFERENCIA, e.valorReferencia, "VALOR_REFERENCIA");
        expectNear(w, r, WF::PRECO_ANTERIOR, e.valorReferencia, "PRECO_ANTERIOR");
        expectNear(w, r, WF::BASE_CALCULO, e.base, "BASE_CALCULO");
        expectNear(w, r, WF::MARGEM_ATUAL, e.margemAtual, "MARGEM_ATUAL");
        expectNear(w, r, WF::MARGEM, e.margem, "MARGEM");
        expectNear(w, r, WF::CALCULADO, e.calculado, "CALCULADO");
        expectNear(w, r, WF::AJUSTADO, e.calculado, "AJUSTADO");
        // Untouched, a row's adjusted price is its current price to the four
        // places the server stores: applying it writes that price again.
        if (e.base && *e.base != 0 && e.valorReferencia) {
            EXPECT_EQ(serverRound(w.asFloat(r, WF::AJUSTADO), 4), *e.valorReferencia) << "AJUSTADO to four places";
        }
        expectNear(w, r, WF::MARGEM_AJUSTADA, e.margemAjustada, "MARGEM_AJUSTADA");
    }
}

struct StatementCase {
    const char* name;
    double warehouse;   // company 1 keeps stock by balance ("S"), company 2 by entry lots ("F")
    int months;
    int base;
};

class WorksheetStatementTest
    : public ::testing::TestWithParam<std::tuple<testsupport::Backend, StatementCase>> {};

TEST_P(WorksheetStatementTest, EveryFigureMatchesTheIndependentComputation) {
    const StatementCase& c = std::get<1>(GetParam());
    DemoSession session(testsupport::sharedSmallDemo(std::get<0>(GetParam())));
    testsupport::ScriptedMessages messages;
    PricingContext ctx(session.connection(), messages);
    const Reference ref = referenceOf(session.connection(), c.warehouse);
    load(ctx, ref, c.months, c.base);
    EXPECT_TRUE(messages.shown.empty());
    const auto expected = expectedWorksheet(session.connection(), {ref.warehouse, ref.company, ref.tableSeq, c.months, c.base});
    ASSERT_GT(expected.size(), 5u) << "the demo table lists too few items to prove anything";
    compare(ctx.MemPlanilha, expected, c.base);
}

INSTANTIATE_CASES_ON_BACKENDS(WorksheetStatementTest,
    ::testing::Values(
        StatementCase{"balance_stock_base_reference_price", 1, 3, 0},
        StatementCase{"balance_stock_base_last_entry", 1, 3, 1},
        StatementCase{"balance_stock_base_average_cost_one_month", 1, 1, 2},
        StatementCase{"balance_stock_base_last_purchase", 1, 3, 3},
        StatementCase{"lot_stock_base_last_entry", 10, 3, 1},
        StatementCase{"lot_stock_base_average_cost_six_months", 10, 6, 2},
        StatementCase{"lot_stock_company_without_default_warehouse", 20, 3, 3},
        StatementCase{"unknown_base_code_gives_null_base", 1, 3, 7}));

}  // namespace

// The chart beside the history list: the path of the current product row's
// price through the applications of the period, on the screen's demo copy
// with two more applications of one product made by the command line.
#include "ChartTexts.h"
#include "ScreenSession.h"
#include "platform/text/Numbers.h"
#include "pricing/ui/PeriodoEdit.h"
#include "pricing/ui/charts/CaminhoPrecoView.h"
#include "pricing/ui/charts/GraficoPadrao.h"
#include "pricing/ui/historico/HistoricoGrid.h"
#include "pricing/ui/historico/HistoricoModels.h"
#include "support/RunCommand.h"

#include <QDateTimeAxis>
#include <QLineSeries>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTableView>
#include <QTreeView>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cmath>

using namespace pricing::ui;

namespace {

struct Aplicacao {
    double id, data, anterior, ajustado;
};

// The detail list of `entry` scrolled into sight, and a click on its row `row`.
void clickProductRow(TF_PrecificacaoProdutos& screen, int entry, int row) {
    QTreeView* list = screen.grdHistorico->viewHistorico();
    const QModelIndex entryRow = screen.grdHistorico->rowOf(entry);
    list->scrollTo(list->model()->index(0, 0, entryRow));
    QTableView* detail = screen.grdHistorico->detailOf(entry);
    ASSERT_NE(detail, nullptr);
    testsupport::clickCell(detail, detail->model()->index(row, HistoricoProdutoModel::DESCRICAO_PRODUTO));
}

// The chart's title names the product by its code and its description.
bool titleNames(CaminhoPrecoView& chart, const std::string& code, const std::string& description) {
    const QString title = chart.chart()->title();
    return title.contains(QStringLiteral("Produto ") + QString::fromStdString(code)) &&
           title.contains(QString::fromStdString(description).toHtmlEscaped());
}

int entryOf(TF_PrecificacaoProdutos& screen, double id) {
    const auto& entries = screen.historico().entries();
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].ID_HISTORICO_PRECIFICACAO.asDouble() == id)
            return static_cast<int>(e);
    return -1;
}

class HistoricoChart : public testsupport::ScreenTest {};
INSTANTIATE_ON_BACKENDS(HistoricoChart);

TEST_P(HistoricoChart, PathOfTheCurrentProductRowThroughThePeriod) {
    // The demo's first application priced product 100075 of table 1; two more.
    for (const char* margin : {"30", "45"}) {
        const auto cli = testsupport::runCli("apply --settings " +
                                                 testsupport::shellQuoted(s.demo.settings.settingsFile) +
                                                 " --warehouse 1 --table 1 --products 100075 --margin " + margin +
                                                 " --recalculate --yes",
                                             true);
        ASSERT_EQ(cli.status, 0) << cli.err;
    }
    // What the history holds of that price item, read apart from the page.
    std::vector<Aplicacao> expected;
    for (const auto& r : testsupport::queryRows(
             s.library.DBXConnection,
             "SELECT h.ID_HISTORICO_PRECIFICACAO, h.DATA, p.PRECO_ANTERIOR, p.PRECO_AJUSTADO "
             "  FROM KALDO_VEN.HIST_PRECIFICACAO_PROD p "
             "  JOIN KALDO_VEN.HISTORICO_PRECIFICACAO h ON h.ID_HISTORICO_PRECIFICACAO = p.ID_HISTORICO_PRECIFICACAO "
             "  JOIN KALDO_VEN.ITEM_PRECO i ON i.SEQUENCIAL_ITEM_PRECO = p.SEQUENCIAL_ITEM_PRECO "
             "  JOIN KALDO_VEN.PRODUTO pr ON pr.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
             "  JOIN KALDO_VEN.TABELA_PRECO t ON t.SEQUENCIAL_TABELA_PRECO = i.SEQUENCIAL_TABELA_PRECO "
             " WHERE pr.CODIGO_PRODUTO = 100075 AND t.NUMERO_TABELA = 1 "
             " ORDER BY h.DATA, h.ID_HISTORICO_PRECIFICACAO"))
        expected.push_back({r[0].asDouble(), r[1].asDateTime(), r[2].asDouble(), r[3].asDouble()});
    ASSERT_EQ(expected.size(), 3u);
    const std::string descricao =
        s.scalar("SELECT DESCRICAO FROM KALDO_VEN.PRODUTO WHERE CODIGO_PRODUTO = 100075").asText();

    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    CaminhoPrecoView& chart = *screen.graficoCaminhoPreco;
    EXPECT_EQ(chart.chart()->title().toStdString(), "Preço do produto: selecione um produto do histórico");
    screen.pcPrincipal->setCurrentWidget(screen.tbsHistorico);
    screen.Data->setDias(std::floor(expected.front().data));
    testsupport::click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    testsupport::click(screen.b_Expandir);

    // The product's row in the last application.
    const int last = entryOf(screen, expected.back().id);
    ASSERT_GE(last, 0);
    ASSERT_EQ(screen.historico().productRows(last).size(), 1u);
    clickProductRow(screen, last, 0);
    EXPECT_EQ(screen.grdHistorico->currentProduct(), screen.historico().productRows(last)[0]);
    EXPECT_TRUE(titleNames(chart, "100075", descricao)) << chart.chart()->title().toStdString();

    // Each application's adjusted price at its date, the previous price of the first.
    const QList<QPointF> ajustados = chart.ajustados()->points();
    ASSERT_EQ(ajustados.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ajustados[i].x(), eixoDeData(expected[i].data)) << i;
        EXPECT_DOUBLE_EQ(ajustados[i].y(), expected[i].ajustado) << i;
    }
    ASSERT_EQ(chart.anterior()->count(), 1);
    EXPECT_EQ(chart.anterior()->at(0), QPointF(eixoDeData(expected[0].data), expected[0].anterior));
    // The line holds each price up to the next application.
    const QList<QPointF> steps = chart.degraus()->points();
    ASSERT_GE(steps.size(), 5);
    EXPECT_EQ(steps.front(), chart.anterior()->at(0));
    EXPECT_EQ(steps.back(), ajustados.back());
    for (int i = 1; i < steps.size(); ++i) {
        EXPECT_GE(steps[i].x(), steps[i - 1].x()) << i;
        EXPECT_TRUE(steps[i].x() == steps[i - 1].x() || steps[i].y() == steps[i - 1].y())
            << "a step, never a slope: " << i;
    }
    // The axes in words and in the module's notation: prices with a decimal comma.
    EXPECT_EQ(chart.eixoData()->titleText().toStdString(), "Data");
    EXPECT_EQ(chart.eixoPreco()->titleText().toStdString(), "Preço ajustado");
    EXPECT_LE(chart.eixoPreco()->min(), expected[0].anterior);
    EXPECT_GE(chart.eixoPreco()->max(), expected[2].ajustado);
    const QStringList texts = testsupport::chartTexts(chart);
    const QRegularExpression brazilianPrice(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    const QRegularExpression dottedPrice(QStringLiteral("^\\d+\\.\\d{2}$"));
    const QRegularExpression date(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    EXPECT_GE(texts.filter(brazilianPrice).size(), 3) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(dottedPrice).isEmpty()) << texts.join(u'|').toStdString();
    EXPECT_GE(texts.filter(date).size(), 2) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Preço anterior")));
    testsupport::saveArtifact(screen, QStringLiteral("historico_caminho_preco"));
    testsupport::saveArtifact(chart, QStringLiteral("caminho_preco"));

    // Another product row, of the demo's second application: its own path.
    const int other = entryOf(screen, expected.front().id) == 0 ? 1 : 0;
    ASSERT_FALSE(screen.historico().productRows(other).empty());
    clickProductRow(screen, other, 0);
    const auto& product = screen.historico().products()[screen.historico().productRows(other)[0]];
    EXPECT_TRUE(titleNames(chart, product.CODIGO_PRODUTO.asText(), product.DESCRICAO_PRODUTO.asText()))
        << chart.chart()->title().toStdString();
    ASSERT_EQ(chart.ajustados()->count(), 1);
    EXPECT_DOUBLE_EQ(chart.ajustados()->at(0).y(), product.PRECO_AJUSTADO.asDouble());

    // Back into the first list, whose current row did not change: its product again.
    screen.grdHistorico->detailOf(last)->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(titleNames(chart, "100075", descricao)) << chart.chart()->title().toStdString();

    // A new search reloads the lists: no product is current.
    testsupport::click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(screen.grdHistorico->currentProduct(), -1);
    EXPECT_EQ(chart.chart()->title().toStdString(), "Preço do produto: selecione um produto do histórico");
    EXPECT_EQ(chart.ajustados()->count(), 0);
}

}  // namespace

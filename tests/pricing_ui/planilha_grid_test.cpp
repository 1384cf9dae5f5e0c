// The worksheet grid over the worksheet model: layout, drawing on real
// cells, the admitted rows the logic walks, the wait text and the export
// source.
#include "WorksheetRows.h"
#include "platform/text/FormatSettings.h"
#include "pricing/PricingContext.h"
#include "pricing/calc/Calculation.h"
#include "pricing/selection/RowSelection.h"
#include "pricing/ui/PlanilhaExportSource.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/ColorTint.h"
#include "pricing/ui/grid/GridDelegate.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/planilha/PlanilhaLayout.h"
#include "pricing/ui/planilha/PlanilhaView.h"
#include "pricing/worksheet/WorksheetModel.h"
#include "support/ScriptedMessages.h"
#include "support/LocaleGuard.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace pricing;
using namespace pricing::ui;
using F = pricing::WorksheetField;

namespace {

// The model, the proxy and the grid all address a column by the number index() gives its field, so
// one value serves every layer.
int col(F f) { return index(f); }

class PlanilhaGridTest : public ::testing::Test {
protected:
    PlanilhaGridTest() : ctx(connection, messages) {}

    // The worksheet is filled before the model and the testers attach, so their first checks
    // already run over real rows. A failed assertion in here makes googletest skip the test body.
    void SetUp() override {
        testsupport::fillWorksheet(ctx.MemPlanilha);
        model = std::make_unique<WorksheetModel>(ctx);
        proxy.setSourceModel(model.get());
        proxy.setGroupValuesFixed(true);
        // In Fatal mode Qt's tester aborts the run at the first breach of the item model contract.
        // Every test of this fixture therefore also checks the signals and indexes of the proxy
        // and, below, of the model.
        tester = std::make_unique<QAbstractItemModelTester>(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        sourceTester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
        configurePlanilhaGrid(grid);
        grid.setModel(&proxy);
        // The callback stands in for the screen: a request for the focus only lands in `focused`,
        // where a test can read it.
        view = std::make_unique<PlanilhaView>(ctx.MemPlanilha, grid, proxy,
                                              [this](ScreenInput input) { focused.push_back(input); });
        ctx.setView(view.get());
        view->setGrouping(Grouping::FamiliaGrupo);
        view->expandAll();
        grid.resize(1200, 500);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    void TearDown() override {
        // ctx was given a raw pointer to the view, and members die in reverse order, the view
        // before ctx. Taking the pointer back here keeps ctx from holding a dead view meanwhile.
        ctx.setView(nullptr);
    }

    int rowOf(double codigo) const {
        // The result is a row of the worksheet, not a position in the grid. Codes are whole
        // numbers, so comparing doubles exactly is sound.
        for (int r = 0; r < ctx.MemPlanilha.rowCount(); ++r)
            if (ctx.MemPlanilha.asFloat(r, F::CODIGO_PRODUTO) == codigo)
                return r;
        return -1;
    }
    // The row() of the result counts inside the innermost group, so it gives the stripe a product
    // falls on and not its place in the whole grid.
    QModelIndex cell(double codigo, F f) const { return proxy.mapFromSource(rowOf(codigo), col(f)); }
    CellColors colors(const QModelIndex& i) const { return grid.delegate()->colorsFor(i); }
    std::vector<double> selectedCodes() const {
        // Reads the worksheet and not the grid, so the codes come out in load order and include
        // rows that a filter or a collapsed group hides.
        std::vector<double> out;
        for (int r = 0; r < ctx.MemPlanilha.rowCount(); ++r)
            if (ctx.MemPlanilha.asFloat(r, F::SELECIONA) == 1)
                out.push_back(ctx.MemPlanilha.asFloat(r, F::CODIGO_PRODUTO));
        return out;
    }

    // Declared first, so the Brazilian formats are in force before any other member is built and
    // until the last of them is gone.
    testsupport::LocaleGuard locale_{text::FormatSettings::brazilian()};
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    // Built from the connection and the messages, which must stay declared above it because
    // members are constructed in declaration order.
    PricingContext ctx;
    std::unique_ptr<WorksheetModel> model;
    GroupingProxyModel proxy;
    std::unique_ptr<QAbstractItemModelTester> tester, sourceTester;
    // Comes after the proxy it shows and before the view that works on it, so each is destroyed
    // before what it depends on.
    BandedGrid grid;
    std::unique_ptr<PlanilhaView> view;
    std::vector<ScreenInput> focused;
};

TEST_F(PlanilhaGridTest, BandsHoldTheirColumnsInOrder) {
    // One list across all three views, read from the left pinned columns through the scrolling
    // ones to the right pinned ones.
    const QVector<int> expected = {
        col(F::SELECIONA), col(F::CODIGO_PRODUTO), col(F::DESCRICAO_PRODUTO), col(F::CODIGO_UNIDADE_MEDIDA),
        col(F::ESTOQUE), col(F::VOLUME), col(F::TRANSITO), col(F::TOTAL), col(F::CUSTO_MEDIO_PONDERADO),
        col(F::ULTIMA_ENTRADA), col(F::QUANTIDADE_SOLICITACAO), col(F::COMPRAS), col(F::ULTIMA_COMPRA),
        col(F::QTDE_VENDIDA), col(F::MEDIA_QTDE), col(F::MEDIA_VALOR), col(F::SEMANA_3), col(F::SEMANA_2),
        col(F::SEMANA_1), col(F::VALOR_REFERENCIA), col(F::BASE_CALCULO), col(F::MARGEM_ATUAL), col(F::MARGEM),
        col(F::CALCULADO), col(F::AJUSTADO), col(F::MARGEM_AJUSTADA)};
    EXPECT_EQ(grid.shownColumns(), expected);
    EXPECT_EQ(grid.viewOf(col(F::DESCRICAO_PRODUTO)), grid.views()[0]);   // pinned left
    EXPECT_EQ(grid.viewOf(col(F::SEMANA_1)), grid.views()[1]);            // scrolls
    EXPECT_EQ(grid.viewOf(col(F::AJUSTADO)), grid.views()[2]);            // pinned right

    // The user may show "Sit.Bloqueio"; the key, previous price and grouping columns never.
    EXPECT_TRUE(grid.userMayToggle(col(F::SITUACAO)));
    for (F never : {F::SEQUENCIAL_ITEM_PRECO, F::PRECO_ANTERIOR, F::DESCRICAO_FAMILIA, F::DESCRICAO_LINHA,
                    F::GRUPO_PRODUTO})
        EXPECT_FALSE(grid.userMayToggle(col(never))) << fieldDef(never).name;
    // The column turns up in the left view, so showing it must reach the view that owns it and not
    // merely change a flag of the grid.
    grid.setColumnShown(col(F::SITUACAO), true);
    EXPECT_FALSE(grid.views()[0]->isColumnHidden(col(F::SITUACAO)));
}

TEST_F(PlanilhaGridTest, HeadersCarryTheirColoursAndTexts) {
    // headerOf answers with the header of the view holding the column, so one header serves all
    // the scrolling columns asked about here. The right pinned columns need their own.
    BandedHeader* middle = grid.headerOf(col(F::TOTAL));
    EXPECT_EQ(middle->columnStyle(col(F::TOTAL)).color, QColor("#0078F0"));
    EXPECT_TRUE(middle->columnStyle(col(F::TOTAL)).whiteText);
    EXPECT_TRUE(middle->columnStyle(col(F::MEDIA_VALOR)).whiteText);
    EXPECT_FALSE(middle->columnStyle(col(F::TRANSITO)).bold);
    EXPECT_EQ(middle->caption(col(F::TRANSITO)), QString::fromUtf8("Trânsito"));
    BandedHeader* right = grid.headerOf(col(F::CALCULADO));
    EXPECT_TRUE(right->columnStyle(col(F::CALCULADO)).bold);
    EXPECT_FALSE(right->columnStyle(col(F::CALCULADO)).whiteText);
    EXPECT_EQ(right->columnStyle(col(F::MARGEM)).color, QColor("#FEE789"));
    // The colour is optional, and a column without one has no value here instead of a default. Its
    // cells then fall back to the plain stripes, as the drawing test sees with grey 244 on an odd
    // row.
    EXPECT_FALSE(right->columnStyle(col(F::VALOR_REFERENCIA)).color.has_value());
}

TEST_F(PlanilhaGridTest, CellsAreDrawnByTheirRules) {
    // Frios / Presuntos: 2003 (blocked) first, 2004 second (odd).
    const QModelIndex blocked = cell(2003, F::DESCRICAO_PRODUTO);
    // The colours depend on whether the row is even or odd, so the position is pinned down before
    // they are compared.
    ASSERT_EQ(blocked.row(), 0);
    EXPECT_EQ(colors(blocked).text, QColor(255, 0, 0));
    EXPECT_EQ(colors(blocked).background, QColor(255, 255, 255));
    // A column with a header colour tints its cells with the same colour at another luminosity: 90
    // on this even row, 85 on the odd row checked below.
    EXPECT_EQ(colors(cell(2003, F::ESTOQUE)).background, CorComLuminosidade(QColor("#9FCFFF"), 90));
    EXPECT_EQ(colors(cell(2003, F::ESTOQUE)).text, QColor(255, 0, 0));

    const QModelIndex odd = cell(2004, F::MARGEM);
    ASSERT_EQ(odd.row(), 1);
    EXPECT_EQ(colors(odd).background, CorComLuminosidade(QColor("#FEE789"), 85));
    EXPECT_EQ(colors(odd).text, QColor(0, 0, 0));
    EXPECT_EQ(colors(cell(2004, F::VALOR_REFERENCIA)).background, QColor(244, 244, 244));

    // The selected row keeps the selection colours, red text or not.
    grid.setCurrentIndex(cell(2003, F::CODIGO_PRODUTO));
    EXPECT_EQ(colors(cell(2003, F::MARGEM)).background, QColor(0, 120, 240));
    EXPECT_EQ(colors(cell(2003, F::DESCRICAO_PRODUTO)).text, QColor(255, 255, 255));
    // The row next to it keeps its own tint, which shows that the selection colours stop at the
    // current row.
    EXPECT_EQ(colors(cell(2004, F::MARGEM)).background, CorComLuminosidade(QColor("#FEE789"), 85));
}

TEST_F(PlanilhaGridTest, BulkSelectionWalksTheFilteredRowsOfCollapsedGroupsToo) {
    // Only 1001 and 1003 match this text. Collapsing the groups takes them out of sight but must
    // not take them out of the walk.
    grid.setFilterText(col(F::DESCRICAO_PRODUTO), "arroz");
    grid.collapseAll();
    grid.setCurrentIndex(proxy.index(0, 0));   // the Mercearia group row
    // 1004 is hidden by the filter, so the walk has to restore a current row that it never visits
    // itself.
    ctx.MemPlanilha.setCurrentRow(rowOf(1004));
    MarcaTodos(ctx, 1);
    EXPECT_EQ(selectedCodes(), (std::vector<double>{1001, 1003}));
    EXPECT_EQ(ctx.MemPlanilha.currentRow(), rowOf(1004));   // put back after the walk

    grid.clearFilters();
    // With no filter all eight products are walked: the two ticked ones are cleared and the other
    // six ticked. A second inversion must give back exactly the first pair.
    InverteSelecao(ctx);
    EXPECT_EQ(selectedCodes(), (std::vector<double>{1002, 1004, 2001, 2002, 2003, 2004}));
    InverteSelecao(ctx);
    EXPECT_EQ(selectedCodes(), (std::vector<double>{1001, 1003}));
    // After three walks the proxy must not be left suspended, nor the left view with its painting
    // switched off.
    EXPECT_FALSE(proxy.suspended());
    EXPECT_TRUE(grid.views()[0]->updatesEnabled());
}

TEST_F(PlanilhaGridTest, AdmittedRowsFollowTheGridOrder) {
    // Groups by name (FRIOS before MERCEARIA), rows in load order inside.
    std::vector<int> expected;
    // 1003 comes before 1002 because the product groups inside the family cut across the load
    // order. Grouped by line, further down, the codes simply ascend within each block.
    for (double codigo : {2003, 2004, 2001, 2002, 1001, 1003, 1002, 1004})
        expected.push_back(rowOf(codigo));
    EXPECT_EQ(view->admittedRows(), expected);
    view->setGrouping(Grouping::Linha);
    expected.clear();
    for (double codigo : {2001, 2002, 2003, 2004, 1001, 1002, 1003, 1004})
        expected.push_back(rowOf(codigo));
    EXPECT_EQ(view->admittedRows(), expected);
}

TEST_F(PlanilhaGridTest, ATickedBoxIsFilteredAtOnceWhenTheFilterIsOnTheBox) {
    grid.setFilterText(col(F::SELECIONA), "1");
    // No box is ticked yet, so the filter admits nothing.
    EXPECT_TRUE(view->admittedRows().empty());
    // A row hidden by the filter ticked elsewhere (a selection command) comes in.
    EXPECT_TRUE(model->setData(model->index(rowOf(2001), col(F::SELECIONA)), 1.0));
    EXPECT_EQ(view->admittedRows(), (std::vector<int>{rowOf(2001)}));
}

TEST_F(PlanilhaGridTest, WaitTextLocksTheGridWithABusyCursor) {
    view->showWaitText("     Aguarde...     ");
    EXPECT_EQ(grid.overlayText(), "     Aguarde...     ");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    view->hideWaitText();
    // A null pointer means that no override cursor is left at all: each wait cursor that was set
    // has been taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(grid.overlayText().isEmpty());
    // empty() clears the worksheet here, unlike the query of that name on standard containers. The
    // overlay then shows its text for no data without being asked.
    ctx.MemPlanilha.empty();
    EXPECT_EQ(grid.overlayText(), QString::fromUtf8("< Não há dados >"));
}

TEST_F(PlanilhaGridTest, RefusalsMoveTheFocusThroughTheView) {
    // "&Aplicar Margem" without a margin refuses and puts the focus on it.
    ctx.inputs.edtMargem = 0;
    EXPECT_FALSE(pricing::AplicaMargem(ctx));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Margem não informada!");
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused.front(), ScreenInput::Margem);
}

// Records what the export receives.
struct RecordedRows : data::ExportRowVisitor {
    std::vector<std::string> lines;
    void groupRow(const std::string& caption, int level) override {
        // Two spaces for each level, so a family at level 0 starts at the margin and a group at
        // level 1 is indented by two.
        lines.push_back(std::string(static_cast<size_t>(level) * 2, ' ') + caption);
    }
    // Only the third exported column is kept, the description, always indented by four as befits a
    // row under two levels of groups.
    void dataRow(const std::vector<db::Value>& values) override { lines.push_back("    " + values[2].asText()); }
};

TEST_F(PlanilhaGridTest, ExportSeesBandsColumnsAndEveryAdmittedRowUnderItsGroups) {
    PlanilhaExportSource source(ctx.MemPlanilha, grid, proxy);
    const auto bands = source.bands();
    const auto columns = source.columns();
    ASSERT_EQ(bands.size(), 5u);
    EXPECT_EQ(bands[0].caption, "Produto");
    EXPECT_EQ(bands[1].caption, "Estoque");
    EXPECT_EQ(bands[1].headerColor, xls::Color::rgb(0x9FCFFF));
    int total = 0;
    for (const auto& b : bands)
        total += b.columnCount;
    // Columns come as one flat list and bands carry only counts, so the counts must add up to the
    // list or some column would fall outside the bands.
    EXPECT_EQ(total, static_cast<int>(columns.size()));
    EXPECT_EQ(columns[0].kind, data::ExportColumnKind::Boolean);
    EXPECT_EQ(columns[2].caption, "Descrição");
    EXPECT_EQ(columns[2].kind, data::ExportColumnKind::Text);
    const auto margem = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.caption == "Marg. %"; });
    ASSERT_NE(margem, columns.end());
    EXPECT_EQ(margem->displayFormat, ",0.0000;-,0.0000");
    EXPECT_EQ(margem->headerColor, xls::Color::rgb(0xFEE789));
    // This column is found by its style, three decimals under a white bold header, and not by its
    // caption.
    const auto total_ = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.displayFormat == ",0.000;-,0.000" && c.whiteBoldHeader; });
    EXPECT_NE(total_, columns.end());

    // The family holds four products but its caption must say two: the counts follow the filter.
    // The other family has no match and gets no line, while the collapsed rows are still walked.
    grid.setFilterText(col(F::DESCRICAO_PRODUTO), "queijo");
    grid.collapseAll();
    RecordedRows rows;
    source.walkRows(rows);
    EXPECT_EQ(rows.lines, (std::vector<std::string>{"Família: FRIOS (2 itens)", "  Grupo: QUEIJOS (2 itens)",
                                                   "    QUEIJO MUCARELA KG", "    QUEIJO PRATO KG"}));
}

}  // namespace

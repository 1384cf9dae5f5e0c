// The history page's list over the demo database's pricing history: its
// columns, the product lists beneath the applications, the filter, the marks
// and the drawing rules of both lists.
#include "ScreenSession.h"
#include "platform/text/Numbers.h"
#include "pricing/ui/grid/BandedHeader.h"
#include "pricing/ui/grid/GridDelegate.h"
#include "pricing/ui/historico/HistoricoGrid.h"
#include "pricing/ui/historico/HistoricoModels.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

using namespace pricing;
using namespace pricing::ui;

namespace {

// Checks the history grid against the demo database, once for each backend the suite is
// instantiated on. A session supplies the connection, a HistoryList loads the applications of the
// last sixty days, and the grid shows them with their product lists beneath. Expected values are
// mostly taken from the list's own entries, so the tests compare what is displayed with what was
// loaded. Colours are asked of the delegates directly instead of being read from pixels. Entry
// numbers are positions in the list, and rowOf() turns them into grid rows.
class HistoricoGridTest : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override {
        // Today comes from the database server, without its time of day, so the period does not
        // depend on the clock of the machine running the tests.
        const double today = session.scalar("SELECT TRUNC(SYSDATE) FROM DUAL").asDateTime();
        list.open(today - 60, today);
        // The tests address entries 0 and 1 directly. A fatal failure here keeps the test body
        // from running, so those accesses never meet a shorter list.
        ASSERT_GE(list.entries().size(), 2u) << "the demo keeps two applications in the last weeks";
        modelTester = std::make_unique<QAbstractItemModelTester>(grid.model());
        proxyTester = std::make_unique<QAbstractItemModelTester>(grid.proxy());
        grid.resize(1100, 600);
        grid.show();
        // The simulated click needs real cell geometry, so the window must be on screen before a
        // test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Takes the entry's position in the list, not a row on screen, and returns what the delegate
    // would paint for that cell.
    CellColors colorsAt(int entry, int column) {
        const QModelIndex row = grid.rowOf(entry);
        return grid.delegate()->colorsFor(row.siblingAtColumn(column));
    }

    // The order of these members is required: the list uses the session's connection and the grid
    // refers to the list. Destruction runs the other way round.
    testsupport::ScreenSession session{GetParam()};
    history::HistoryList list{session.library.DBXConnection};
    HistoricoGrid grid{list};
    std::unique_ptr<QAbstractItemModelTester> modelTester, proxyTester;
};

INSTANTIATE_ON_BACKENDS(HistoricoGridTest);

TEST_P(HistoricoGridTest, ColumnsInTheirDisplayOrderWithCaptions) {
    QHeaderView* header = grid.viewHistorico()->header();
    QStringList shown;
    // Walks the sections from left to right as displayed. The logical number can differ from the
    // position, and both the hidden check and the caption lookup need the logical one.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            shown << grid.proxy()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown, (QStringList{"Seleciona", "Tabela Base", QString::fromUtf8("Descrição"), QString::fromUtf8("Usuário"),
                                  "Data", "Atualizou Tabelas Filhas"}));
    EXPECT_EQ(grid.header()->columnStyle(HistoricoModel::SELECIONA).color, QColor(254, 231, 137));
    // Which of the two words appears depends on the demo's data, so either is accepted; a raw
    // number or an empty cell would fail.
    const QString filhas = grid.rowOf(0).siblingAtColumn(HistoricoModel::ATUALIZOU_TABELA_FILHA_STR).data().toString();
    EXPECT_TRUE(filhas == QString::fromUtf8("Sim") || filhas == QString::fromUtf8("Não"));
}

TEST_P(HistoricoGridTest, ProductRowsBeneathTheirApplication) {
    grid.expandAll();
    for (int entry = 0; entry < static_cast<int>(list.entries().size()); ++entry) {
        // These are positions in list.products(), not copies of the products, which is why
        // rows.front() is used as an index below.
        const auto& rows = list.productRows(entry);
        QTableView* detail = grid.detailOf(entry);
        if (rows.empty()) {
            // An application without products must have no detail list and no children, so that it
            // offers nothing to expand.
            EXPECT_EQ(detail, nullptr);
            EXPECT_FALSE(grid.proxy()->hasChildren(grid.rowOf(entry)));
            continue;
        }
        ASSERT_NE(detail, nullptr);
        // Lives for one pass of the loop, so each product model gets its own check, and a
        // violation aborts at once.
        QAbstractItemModelTester productTester(detail->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(detail->model()->rowCount(), static_cast<int>(rows.size()));
        const auto& first = list.products()[rows.front()];
        EXPECT_EQ(detail->model()->index(0, HistoricoProdutoModel::DESCRICAO_PRODUTO).data().toString().toStdString(),
                  first.DESCRICAO_PRODUTO.asText());
        // Amounts with four decimals and grouping, in the locale.
        const QString anterior = detail->model()->index(0, HistoricoProdutoModel::PRECO_ANTERIOR).data().toString();
        const std::string shown = anterior.toStdString();
        const char decimal = text::formatSettings().decimalSeparator;
        // Must hold before the next line: with npos the subtraction would wrap around and give a
        // meaningless count.
        ASSERT_NE(shown.rfind(decimal), std::string::npos) << shown;
        // Counts the characters after the last separator: "1.234,5000" has 10 characters with the
        // comma at position 5, and 10 - 5 - 1 = 4.
        EXPECT_EQ(shown.size() - shown.rfind(decimal) - 1, 4u) << shown;
        const auto read = text::parseNumber(shown, true);
        ASSERT_TRUE(read.has_value()) << shown;
        // The text is rounded to four decimals, so it may differ from the stored price by half of
        // the last digit, 0.00005.
        EXPECT_NEAR(*read, first.PRECO_ANTERIOR.asDouble(), 5e-5) << shown;
        EXPECT_EQ(detail->model()->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Preço Anterior"));
    }
    grid.collapseAll();
    EXPECT_FALSE(grid.viewHistorico()->isExpanded(grid.rowOf(0)));
}

TEST_P(HistoricoGridTest, DrawingRulesOfBothLists) {
    // "Seleciona" is yellow, darker on the grey rows; the other cells alternate.
    EXPECT_EQ(colorsAt(0, HistoricoModel::SELECIONA).background, QColor(255, 244, 204));
    EXPECT_EQ(colorsAt(1, HistoricoModel::SELECIONA).background, QColor(254, 231, 137));
    EXPECT_EQ(colorsAt(0, HistoricoModel::USUARIO).background, QColor(255, 255, 255));
    EXPECT_EQ(colorsAt(1, HistoricoModel::USUARIO).background, QColor(244, 244, 244));
    EXPECT_EQ(colorsAt(1, HistoricoModel::USUARIO).text, QColor(0, 0, 0));
    // The focused application: white on blue, "Seleciona" included.
    grid.viewHistorico()->selectionModel()->setCurrentIndex(
        grid.rowOf(1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The focus colour takes precedence over the column's own yellow.
    EXPECT_EQ(colorsAt(1, HistoricoModel::SELECIONA).background, QColor(0, 120, 240));
    EXPECT_EQ(colorsAt(1, HistoricoModel::DATA).text, QColor(255, 255, 255));
    // Entry 0 keeps its colour, so the focus marks one row and does not spill over to its
    // neighbours.
    EXPECT_EQ(colorsAt(0, HistoricoModel::SELECIONA).background, QColor(255, 244, 204));

    grid.expandAll();
    int entry = 0;
    // Applications without products have no detail list, so this looks for the first one that has.
    while (!grid.detailOf(entry))
        ++entry;
    QTableView* detail = grid.detailOf(entry);
    // Two rows are needed: row 1 for the grey of the alternation and row 0 for the focus.
    ASSERT_GE(detail->model()->rowCount(), 2);
    // The cast is unchecked and relies on the product lists being drawn by a GridDelegate, like
    // the main list.
    auto* products = static_cast<GridDelegate*>(detail->itemDelegate());
    EXPECT_EQ(products->colorsFor(detail->model()->index(1, 0)).background, QColor(244, 244, 244));
    detail->selectionModel()->setCurrentIndex(detail->model()->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current cell is in column 0, so asking about column 3 shows that the whole row is
    // coloured.
    EXPECT_EQ(products->colorsFor(detail->model()->index(0, 3)).background, QColor(0, 120, 240));
    EXPECT_EQ(products->colorsFor(detail->model()->index(0, 3)).text, QColor(255, 255, 255));
}

TEST_P(HistoricoGridTest, MarksByTheBoxAndFilteredEntriesAreNotAdmitted) {
    QTreeView* view = grid.viewHistorico();
    const QModelIndex box = grid.rowOf(0).siblingAtColumn(HistoricoModel::SELECIONA);
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(box).center());
    // The mark is read from the list's entry, which proves that the click reached the data and not
    // just the display.
    EXPECT_EQ(list.entries()[0].SELECIONA, 1);

    grid.setFilterText(HistoricoModel::USUARIO, "no such user");
    EXPECT_TRUE(grid.admittedEntries().empty());
    // With every entry filtered out, the grid shows this text in place of rows, although the list
    // itself still holds its entries.
    EXPECT_EQ(grid.overlayText(), QString::fromUtf8("< Não há dados >"));
    // An empty text takes the column's filter off again, so all entries return and the overlay
    // goes away.
    grid.setFilterText(HistoricoModel::USUARIO, QString());
    EXPECT_EQ(grid.admittedEntries().size(), list.entries().size());
    EXPECT_TRUE(grid.overlayText().isEmpty());

    // A filter on the table number admits exactly the entries of that table.
    const std::string numero = list.entries()[1].NUMERO_TABELA.asText();
    // Counted from the list without the grid's help, as an independent figure to hold the filter
    // against.
    size_t sameTable = 0;
    for (const auto& entry : list.entries())
        sameTable += entry.NUMERO_TABELA.asText() == numero;
    // The leading "=" asks for the exact number, so that a table number merely containing these
    // digits does not pass.
    grid.setFilterText(HistoricoModel::NUMERO_TABELA, QString::fromStdString("=" + numero));
    const auto admitted = grid.admittedEntries();
    EXPECT_EQ(admitted.size(), sameTable);
    // Entry 1 supplied the number, so it must be among the admitted ones. The right count together
    // with the right table for each admitted entry shows that none is missing and none is extra.
    EXPECT_NE(std::find(admitted.begin(), admitted.end(), 1), admitted.end());
    for (int e : admitted)
        EXPECT_EQ(list.entries()[static_cast<size_t>(e)].NUMERO_TABELA.asText(), numero);
}

}  // namespace

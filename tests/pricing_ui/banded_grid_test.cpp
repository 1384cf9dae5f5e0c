// The banded grid with frozen bands, driven with real input events.
#include "TinyTable.h"
#include "platform/text/FormatSettings.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GridDelegate.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "support/LocaleGuard.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace pricing::ui;
using testsupport::TinyTable;

namespace {

// Wires a source table through a grouping proxy into a grid of three tree views, shows it in a
// real window and drives it with key and mouse events. A test acts on the views or the grid, then
// reads the outcome from the table, the proxy or the current index, so one check covers the whole
// path. googletest builds a new fixture for each test, so edits, filters and collapsed groups do
// not carry over.
class BandedGridTest : public ::testing::Test {
protected:
    // An ASSERT that fails in here also keeps the test body from running.
    void SetUp() override {
        proxy.setSourceModel(&table);
        // Two grouping levels: a family row holds group rows, and a group row holds data rows.
        proxy.setGroupColumns({TinyTable::Familia, TinyTable::Grupo});
        // Listens to the proxy's change signals, so filters and resets made inside a test have the
        // model's structure checked too.
        tester = std::make_unique<QAbstractItemModelTester>(&proxy);
        // A band's place in this list is the number the columns below refer to: 0 is pinned left,
        // 1 scrolls, 2 is pinned right. The grid makes one view per band in this order.
        const QVector<GridBand> bands = {{"Produto", std::nullopt, GridBand::Pin::Left},
                                         {"Meio", QColor("#9FCFFF"), GridBand::Pin::Scroll},
                                         {"Preços", std::nullopt, GridBand::Pin::Right}};
        // The second value is the band's index. The check box column and the description go to
        // band 0, the value column to band 2.
        GridColumn check{TinyTable::Seleciona, 0, {QColor("#FEE789")}, GridColumn::Show::Shown, 0, 0};
        GridColumn descricao{TinyTable::Descricao, 0, {}, GridColumn::Show::Shown, 150, -1};
        GridColumn codigo{TinyTable::Codigo, 1, {QColor("#0078F0"), true, true}, GridColumn::Show::Shown, 0, 0};
        // Starts hidden but may be shown on request, while the next column stays hidden even when
        // asked for.
        GridColumn grupo{TinyTable::Grupo, 1, {}, GridColumn::Show::UserShowable, 0, -1};
        GridColumn familia{TinyTable::Familia, 1, {}, GridColumn::Show::Never, 0, -1};
        GridColumn valor{TinyTable::Valor, 2, {QColor("#FEE789")}, GridColumn::Show::Shown, 0, 4};
        grid.setColumns(bands, {check, descricao, codigo, grupo, familia, valor});
        grid.setCheckColumns({TinyTable::Seleciona});
        grid.setModel(&proxy);
        grid.setEmptyText("< Não há dados >");
        grid.resize(700, 400);
        grid.show();
        // Keys are sent to QApplication::focusWidget(), which is null unless a window of the
        // application is active.
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // These three rely on views() keeping the order of the bands.
    QTreeView* left() const { return grid.views()[0]; }
    QTreeView* middle() const { return grid.views()[1]; }
    QTreeView* right() const { return grid.views()[2]; }
    // Tests name a row by its place in sampleRows(). Grouping changes the order on screen, so the
    // proxy translates in both directions.
    QModelIndex cell(int sourceRow, int column) const { return proxy.mapFromSource(sourceRow, column); }
    int currentSourceRow() const { return proxy.mapToSourceRow(grid.currentIndex()); }

    // Members are destroyed in reverse order: the grid goes before the tester, the proxy and the
    // table it shows, and the locale is put back last. Keep a new member below whatever it uses.
    testsupport::LocaleGuard locale_{text::FormatSettings::brazilian()};
    TinyTable table{testsupport::sampleRows()};
    GroupingProxyModel proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
    BandedGrid grid;
};

TEST_F(BandedGridTest, EachColumnIsShownInTheViewOfItsBand) {
    // Must stop the test on failure, because left(), middle() and right() index into this list.
    ASSERT_EQ(grid.views().size(), 3);
    EXPECT_FALSE(left()->isColumnHidden(TinyTable::Descricao));
    // The views share one model, so a column is kept out of a foreign band by hiding it there.
    EXPECT_TRUE(middle()->isColumnHidden(TinyTable::Descricao));
    EXPECT_FALSE(middle()->isColumnHidden(TinyTable::Codigo));
    EXPECT_FALSE(right()->isColumnHidden(TinyTable::Valor));
    EXPECT_TRUE(left()->isColumnHidden(TinyTable::Valor));
    // Hidden until shown; never shown.
    EXPECT_TRUE(middle()->isColumnHidden(TinyTable::Grupo));
    EXPECT_TRUE(middle()->isColumnHidden(TinyTable::Familia));
    EXPECT_EQ(grid.shownColumns(), (QVector<int>{TinyTable::Seleciona, TinyTable::Descricao, TinyTable::Codigo,
                                                 TinyTable::Valor}));
    // The same request for both columns: only the one marked UserShowable obeys.
    grid.setColumnShown(TinyTable::Grupo, true);
    grid.setColumnShown(TinyTable::Familia, true);
    EXPECT_FALSE(middle()->isColumnHidden(TinyTable::Grupo));
    EXPECT_TRUE(middle()->isColumnHidden(TinyTable::Familia));
    // The pinned views are exactly as wide as their columns.
    EXPECT_EQ(left()->width(), left()->header()->length());
    EXPECT_EQ(right()->width(), right()->header()->length());
}

TEST_F(BandedGridTest, HeaderCarriesBandsAndColumnStyles) {
    auto* header = static_cast<BandedHeader*>(middle()->header());
    EXPECT_GT(header->bandRowHeight(), 0);
    EXPECT_EQ(header->columnStyle(TinyTable::Codigo).color, QColor("#0078F0"));
    EXPECT_TRUE(header->columnStyle(TinyTable::Codigo).whiteText);
    EXPECT_EQ(header->caption(TinyTable::Codigo), QString::fromUtf8("Código"));
    // The header is three stacked rows: bands, captions and filter cells.
    EXPECT_EQ(header->height(), header->bandRowHeight() + header->captionRowHeight() + header->filterRowHeight());
}

TEST_F(BandedGridTest, TabAndEnterWalkTheCellsAcrossTheViews) {
    grid.setCurrentIndex(cell(4, TinyTable::Seleciona));   // first data row shown: Frios / Presuntos
    left()->setFocus();
    // Sent to whichever widget has the focus, not to a fixed view, since the walk hands the focus
    // on when it crosses a band.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid.currentIndex().column(), TinyTable::Descricao);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid.currentIndex().column(), TinyTable::Codigo);
    EXPECT_EQ(QApplication::focusWidget(), middle());
    // Enter steps like Tab. The hidden Grupo and Familia are passed over, so the cell after Codigo
    // is Valor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex().column(), TinyTable::Valor);
    EXPECT_EQ(QApplication::focusWidget(), right());
    // From the last column to the first of the next data row, over the group row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(currentSourceRow(), 1);
    EXPECT_EQ(grid.currentIndex().column(), TinyTable::Seleciona);
    EXPECT_EQ(QApplication::focusWidget(), left());
    // Undoes the last step exactly, back over the group row and into the right view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(currentSourceRow(), 4);
    EXPECT_EQ(grid.currentIndex().column(), TinyTable::Valor);
}

TEST_F(BandedGridTest, EnterInAnEditorWritesTheNumberAndMovesOn) {
    grid.setCurrentIndex(cell(2, TinyTable::Valor));
    right()->setFocus();
    // The key that opens the editor is also its first character: "1" and then "2,5" make "12,5",
    // stored as 12.5.
    QTest::keyClick(right(), Qt::Key_1);   // typing opens the editor
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "2,5");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(table.row(2).valor.toDouble(), 12.5);
    EXPECT_EQ(currentSourceRow(), 5);   // next row of the Feijão group
    EXPECT_EQ(grid.currentIndex().column(), TinyTable::Seleciona);
}

TEST_F(BandedGridTest, ClickOnTheCheckBoxWritesAtOnce) {
    // The current cell starts in another column, so one click has to both reach the box and toggle
    // it.
    grid.setCurrentIndex(cell(0, TinyTable::Descricao));
    const QModelIndex box = cell(0, TinyTable::Seleciona);
    // visualRect() is in viewport coordinates, so the cell is scrolled into sight first and the
    // click goes to the viewport.
    left()->scrollTo(box);
    const QPoint at = left()->visualRect(box).center();
    QTest::mouseClick(left()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(table.row(0).seleciona, 1.0);
    QTest::mouseClick(left()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(table.row(0).seleciona, 0.0);
    QTest::keyClick(left(), Qt::Key_Space);
    EXPECT_EQ(table.row(0).seleciona, 1.0);
}

TEST_F(BandedGridTest, TypedFilterIsAppliedListedAndCleared) {
    QLineEdit* edit = static_cast<BandedHeader*>(left()->header())->filterEditor(TinyTable::Descricao);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, "queijo");
    EXPECT_EQ(proxy.admittedCount(), 9);   // not before typing pauses
    // Runs the event loop until the delayed filter takes effect, for at most 5000 ms, and returns
    // as soon as two rows are left.
    EXPECT_TRUE(QTest::qWaitFor([this] { return proxy.admittedCount() == 2; }, 5000));
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{1, 6}));
    auto* strip = grid.findChild<QWidget*>("pnlFiltro");
    ASSERT_TRUE(strip->isVisible());
    EXPECT_TRUE(grid.filterSummary().contains("queijo"));

    // Clearing takes effect without the typing delay: all nine rows return, the cell is emptied
    // and the strip goes.
    QTest::mouseClick(grid.findChild<QToolButton*>("btnLimparFiltro"), Qt::LeftButton);
    EXPECT_EQ(proxy.admittedCount(), 9);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(BandedGridTest, CollapsedGroupsStayAdmittedAndExpansionIsShared) {
    const QModelIndex frios = proxy.index(0, 0);
    left()->collapse(frios);
    EXPECT_FALSE(middle()->isExpanded(frios));
    EXPECT_FALSE(right()->isExpanded(frios));
    // Collapsing only folds rows away. The admitted rows are those that pass the filter, so the
    // count stays at nine.
    EXPECT_EQ(proxy.admittedCount(), 9);
    grid.collapseAll();
    EXPECT_EQ(proxy.admittedSourceRows().size(), 9u);
    grid.expandAll();
    // The inner index is the second family, the outer one its second group, so both levels must be
    // open again.
    EXPECT_TRUE(right()->isExpanded(proxy.index(1, 0, proxy.index(1, 0))));
}

TEST_F(BandedGridTest, ResetKeepsCollapsedGroupsAndTheCurrentRow) {
    grid.setCurrentIndex(cell(7, TinyTable::Descricao));
    left()->collapse(proxy.index(0, 0));   // Frios
    proxy.setFilter(TinyTable::Valor, ColumnFilter::parse(">7", 4));
    // The index is fetched again, because one taken before the filter need not be valid after it.
    EXPECT_FALSE(left()->isExpanded(proxy.index(0, 0)));
    EXPECT_TRUE(left()->isExpanded(proxy.index(1, 0)));
    EXPECT_EQ(currentSourceRow(), 7);
}

TEST_F(BandedGridTest, OneScrollBarMovesAllViews) {
    // Low enough that the rows no longer fit, which gives the bar a range. Pending layout events
    // must run before its maximum is read.
    grid.resize(700, 140);
    QApplication::processEvents();
    ASSERT_GT(grid.verticalBar()->maximum(), 0);
    grid.verticalBar()->setValue(3);
    for (QTreeView* v : grid.views())
        EXPECT_EQ(v->verticalScrollBar()->value(), 3);
    // The other direction: moving one view's own bar carries the other views and the shared bar
    // along.
    left()->verticalScrollBar()->setValue(2);
    EXPECT_EQ(right()->verticalScrollBar()->value(), 2);
    EXPECT_EQ(grid.verticalBar()->value(), 2);
}

TEST_F(BandedGridTest, OverlayShowsEmptyAndWaitTexts) {
    EXPECT_TRUE(grid.overlayText().isEmpty());
    grid.lockWithText("     Aguarde...     ");
    EXPECT_EQ(grid.overlayText(), "     Aguarde...     ");
    EXPECT_FALSE(left()->isEnabled());
    // Emptying the table while locked must not replace the wait text. The empty text appears only
    // after unlock().
    table.reset({});
    EXPECT_EQ(grid.overlayText(), "     Aguarde...     ");
    grid.unlock();
    EXPECT_TRUE(left()->isEnabled());
    EXPECT_EQ(grid.overlayText(), QString::fromUtf8("< Não há dados >"));
    table.reset(testsupport::sampleRows());
    EXPECT_TRUE(grid.overlayText().isEmpty());
}

TEST_F(BandedGridTest, SuspendedDisplayHoldsBackRepaintsAndChanges) {
    // One call stops both the painting of the views and the proxy's handling of changes.
    grid.suspendDisplay();
    EXPECT_FALSE(left()->updatesEnabled());
    EXPECT_TRUE(proxy.suspended());
    grid.resumeDisplay();
    EXPECT_TRUE(left()->updatesEnabled());
    EXPECT_FALSE(proxy.suspended());
}

TEST_F(BandedGridTest, FittedColumnsHoldTheirWidestText) {
    grid.fitColumns();
    const QFontMetrics fm(left()->font());
    // 150 is the width given to this column in SetUp, and fitting may not go below it.
    EXPECT_GE(left()->header()->sectionSize(TinyTable::Descricao), 150);
    EXPECT_GE(left()->header()->sectionSize(TinyTable::Descricao),
              fm.horizontalAdvance("Arroz parboilizado 5 kg"));
    // 41.25 with the column's four decimals. The text as shown is measured, not the bare number.
    EXPECT_GE(right()->header()->sectionSize(TinyTable::Valor), fm.horizontalAdvance("41,2500"));
}

}  // namespace

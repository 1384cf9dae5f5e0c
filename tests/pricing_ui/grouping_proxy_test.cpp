// The grouping and filtering model under the worksheet grid.
#include "TinyTable.h"
#include "pricing/ui/grid/GroupingProxyModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using pricing::ui::ColumnFilter;
using pricing::ui::GroupingProxyModel;
using testsupport::TinyTable;

namespace {

// Runs GroupingProxyModel over a nine-row table and checks the tree it builds, the rows it admits
// and the signals it sends. Most tests group by family and then by group, change the table or a
// filter, and read the result back through admittedSourceRows(), the captions or signal spies.
// Changes travel from the table through the proxy to the spies. Depending on the column and on
// suspend(), they are passed on at once, deferred until the event loop or flushPendingRefilter(),
// or held until resume(). A model tester stays attached throughout, so a broken model contract
// aborts the run in whichever test causes it.
class GroupingProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The source goes in before the tester is built, because the tester examines the model on
        // construction and then follows its signals.
        proxy.setSourceModel(&table);
        tester = std::make_unique<QAbstractItemModelTester>(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // The order of the columns is the nesting order: families at the top level, groups beneath
    // them, data rows innermost.
    void groupByFamilyAndGroup() { proxy.setGroupColumns({TinyTable::Familia, TinyTable::Grupo}); }
    QString caption(const QModelIndex& i) const { return i.data().toString(); }

    // Declaration order matters here: members are destroyed in reverse, so the tester goes before
    // the proxy it watches, and the proxy before its source table.
    TinyTable table{testsupport::sampleRows()};
    GroupingProxyModel proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(GroupingProxyTest, WithoutGroupingListsRowsInSourceOrder) {
    ASSERT_EQ(proxy.rowCount(), 9);
    // Without grouping, proxy row 2 is source row 2, and columns keep their source numbers.
    EXPECT_EQ(proxy.index(2, TinyTable::Codigo).data(Qt::EditRole).toDouble(), 102);
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(GroupingProxyTest, GroupsAreOrderedByValueAndShowCaptionAndCount) {
    groupByFamilyAndGroup();
    ASSERT_EQ(proxy.rowCount(), 2);
    const QModelIndex frios = proxy.index(0, 0);
    const QModelIndex mercearia = proxy.index(1, 0);
    EXPECT_TRUE(proxy.isGroup(frios));
    // The count covers the data rows at every depth below: 1 in Presuntos plus 3 in Queijos gives
    // 4.
    EXPECT_EQ(caption(frios), QString::fromUtf8("Família: Frios (4 itens)"));
    EXPECT_EQ(caption(mercearia), QString::fromUtf8("Família: Mercearia (5 itens)"));
    ASSERT_EQ(proxy.rowCount(frios), 2);
    // A count of one takes the singular "item".
    EXPECT_EQ(caption(proxy.index(0, 0, frios)), "Grupo: Presuntos (1 item)");
    EXPECT_EQ(caption(proxy.index(1, 0, frios)), "Grupo: Queijos (3 itens)");
    EXPECT_EQ(caption(proxy.index(1, 0, mercearia)), QString::fromUtf8("Grupo: Feijão (2 itens)"));
    // Data rows keep the source order inside their group.
    const QModelIndex queijos = proxy.index(1, 0, frios);
    EXPECT_EQ(proxy.index(0, TinyTable::Codigo, queijos).data(Qt::EditRole).toDouble(), 201);
    EXPECT_EQ(proxy.index(2, TinyTable::Codigo, queijos).data(Qt::EditRole).toDouble(), 204);
    // The tree read from top to bottom: Presuntos holds row 4, Queijos 1, 6 and 8, Arroz 0, 3 and
    // 7, Feijão 2 and 5.
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{4, 1, 6, 8, 0, 3, 7, 2, 5}));
}

TEST_F(GroupingProxyTest, SourceRowsMapBothWays) {
    groupByFamilyAndGroup();
    for (int r = 0; r < table.rowCount(); ++r) {
        // A valid index alone would not prove the mapping, so the row number is mapped back and
        // the text is compared with the table's own row.
        const QModelIndex i = proxy.mapFromSource(r, TinyTable::Descricao);
        ASSERT_TRUE(i.isValid());
        EXPECT_EQ(proxy.mapToSourceRow(i), r);
        EXPECT_EQ(i.data().toString(), table.row(r).descricao);
    }
    // A group row stands for no source row and maps to -1, which callers must check before using
    // the result as a row number.
    EXPECT_EQ(proxy.mapToSourceRow(proxy.index(0, 0)), -1);
}

TEST_F(GroupingProxyTest, FilterAdmitsMatchingRowsAndDropsEmptyGroups) {
    groupByFamilyAndGroup();
    // The lower-case pattern picks out rows 0, 3 and 7, all of the Arroz group. Frios is left
    // without rows and disappears from the top level, so Mercearia moves up from position 1 to 0.
    proxy.setFilter(TinyTable::Descricao, ColumnFilter::parse("arroz"));
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{0, 3, 7}));
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(caption(proxy.index(0, 0)), "Família: Mercearia (3 itens)");
    // Source row 1 still exists in the table, but a row that is filtered out has no place in the
    // tree and gets an invalid index.
    EXPECT_FALSE(proxy.mapFromSource(1).isValid());

    // Filters on different columns are combined: of rows 0, 3 and 7 left by the description
    // filter, row 3 alone also passes this one.
    proxy.setFilter(TinyTable::Valor, ColumnFilter::parse(">23", 4));
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{3}));
    proxy.clearFilters();
    EXPECT_EQ(proxy.admittedCount(), 9);
}

TEST_F(GroupingProxyTest, ChangedValueUnderAFilterIsRefiltered) {
    proxy.setFilter(TinyTable::Seleciona, ColumnFilter::parse("1", 0));
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{3, 8}));
    // Row 0 was hidden and now matches, so the filter has to be evaluated again for a row the
    // proxy was not showing.
    table.setData(table.index(0, TinyTable::Seleciona), 1.0, Qt::EditRole);
    // Deferred to the event loop, or applied on demand.
    proxy.flushPendingRefilter();
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{0, 3, 8}));
    table.setData(table.index(3, TinyTable::Seleciona), 0.0, Qt::EditRole);
    // No flush this time: the pending refilter runs from the event loop by itself and drops row 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{0, 8}));
}

TEST_F(GroupingProxyTest, ChangesAreHeldBackWhileSuspended) {
    groupByFamilyAndGroup();
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    proxy.suspend();
    // Suspensions nest, so it takes as many calls to resume() as to suspend() before anything is
    // sent.
    proxy.suspend();
    for (int r = 0; r < table.rowCount(); ++r)
        table.setData(table.index(r, TinyTable::Valor), 1.0, Qt::EditRole);
    // This resume() still leaves one suspension open, hence no signal yet.
    proxy.resume();
    EXPECT_EQ(changed.count(), 0);
    proxy.resume();
    // One notice per innermost group (four groups), not one per row.
    EXPECT_EQ(changed.count(), 4);
    // Valor is neither a group column nor filtered, so the tree keeps its shape and a view would
    // keep its expanded rows and selection.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(proxy.mapFromSource(5, TinyTable::Valor).data().toString(), "1,0000");
}

TEST_F(GroupingProxyTest, WholeRowChangesRegroupOnlyWhenAGroupValueChanged) {
    groupByFamilyAndGroup();
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    proxy.suspend();
    // The rows are reported as changed while their family and group stay the same. The proxy has
    // to compare values, since rebuilding on every such notice would reset the model needlessly.
    for (int r = 0; r < table.rowCount(); ++r)
        table.touchRow(r);
    proxy.resume();
    EXPECT_EQ(reset.count(), 0);

    proxy.suspend();
    // Row 5 moves from Feijão to Arroz, which grows from 3 rows to 4. Feijão survives with row 2,
    // so Mercearia still has two groups.
    table.setData(table.index(5, TinyTable::Grupo), "Arroz", Qt::EditRole);
    table.touchRow(5);
    proxy.resume();
    // Two notices for the same row end in a single rebuild.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(caption(proxy.index(0, 0, proxy.index(1, 0))), "Grupo: Arroz (4 itens)");

    // Outside a suspension the regrouping is deferred as well, so the flush has to come before the
    // captions are read.
    table.setData(table.index(5, TinyTable::Grupo), QString::fromUtf8("Feijão"), Qt::EditRole);   // not suspended
    proxy.flushPendingRefilter();
    EXPECT_EQ(caption(proxy.index(0, 0, proxy.index(1, 0))), "Grupo: Arroz (3 itens)");
}

TEST_F(GroupingProxyTest, SuspendedChangesUnderAFilterRefilterOnResume) {
    proxy.setFilter(TinyTable::Seleciona, ColumnFilter::parse("1", 0));
    proxy.suspend();
    table.setData(table.index(2, TinyTable::Seleciona), 1.0, Qt::EditRole);
    // While suspended, the admitted rows may lag behind the table: row 2 already matches but is
    // not listed yet.
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{3, 8}));   // held back
    proxy.resume();
    EXPECT_EQ(proxy.admittedSourceRows(), (std::vector<int>{2, 3, 8}));
}

TEST_F(GroupingProxyTest, UnsuspendedChangeIsPassedOnForItsRow) {
    groupByFamilyAndGroup();
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    table.setData(table.index(6, TinyTable::Valor), 2.0, Qt::EditRole);
    ASSERT_EQ(changed.count(), 1);
    // Argument 0 of dataChanged is the top-left index. It must be the row's place in the grouped
    // tree, not its source position.
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>(), proxy.mapFromSource(6, TinyTable::Valor));
}

TEST_F(GroupingProxyTest, SourceResetRebuildsTheTree) {
    groupByFamilyAndGroup();
    // The grouping columns are kept across a source reset; only the tree is built anew from the
    // new rows.
    table.reset({{"Bebidas", "Sucos", 301, "Suco de uva", 9.0, 0}});
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(caption(proxy.index(0, 0)), "Família: Bebidas (1 item)");
    // An empty source leaves no group rows behind.
    table.reset({});
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_TRUE(proxy.admittedSourceRows().empty());
}

TEST_F(GroupingProxyTest, EditsReachTheSourceRowsOnly) {
    groupByFamilyAndGroup();
    // At the top level, row 0 is the Frios group, which has no source row to write to, so the edit
    // is refused.
    EXPECT_FALSE(proxy.setData(proxy.index(0, TinyTable::Valor), 3.0));   // a group row
    EXPECT_TRUE(proxy.setData(proxy.mapFromSource(2, TinyTable::Valor), 3.0));
    EXPECT_EQ(table.row(2).valor.toDouble(), 3.0);
    EXPECT_FALSE(proxy.flags(proxy.index(0, TinyTable::Valor)) & Qt::ItemIsEditable);
}

}  // namespace

#include "pricing/ui/preview/PreviewFilterProxy.h"

namespace pricing::ui {

PreviewFilterProxy::PreviewFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(PreviewTreeModel::SortRole);
    setRecursiveFilteringEnabled(true);
}

void PreviewFilterProxy::setColumnFilter(PreviewColumn column, const QString& text) {
    column_ = column;
    filter_ = ColumnFilter::parse(text, PreviewTreeModel::decimals(column));
    invalidateRowsFilter();
}

bool PreviewFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!filter_.active())
        return true;
    const QModelIndex cell = sourceModel()->index(sourceRow, static_cast<int>(column_), sourceParent);
    return filter_.matches(cell.data(PreviewTreeModel::SortRole), cell.data(Qt::DisplayRole).toString());
}

}  // namespace pricing::ui

#pragma once
// Sorting by any column and the worksheet grid's column filter over the
// preview tree. A child table stays while one of its products passes.
#include "pricing/ui/grid/ColumnFilter.h"
#include "pricing/ui/preview/PreviewTreeModel.h"

#include <QSortFilterProxyModel>

namespace pricing::ui {

class PreviewFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit PreviewFilterProxy(QObject* parent = nullptr);

    // `text` as typed in a filter cell of the grid, for `column`; empty clears.
    void setColumnFilter(PreviewColumn column, const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    PreviewColumn column_ = PreviewColumn::Codigo;
    ColumnFilter filter_;
};

}  // namespace pricing::ui

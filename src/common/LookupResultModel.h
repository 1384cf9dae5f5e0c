#pragma once
// The in-memory result under the lookup dialog's list: the columns of the
// lookup statement, titled with their names, and all its rows. Read-only.
#include "common/LookupQuery.h"

#include <QAbstractTableModel>

namespace common {

class LookupResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces everything (a model reset).
    void setResult(LookupResult result);
    // No columns, no rows (a model reset).
    void close();

    const std::vector<std::string>& columns() const { return result_.columns; }
    // The value at a row and a 0-based column; null outside the result.
    db::Value value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LookupResult result_;
};

}  // namespace common

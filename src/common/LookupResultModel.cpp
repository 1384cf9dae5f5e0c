#include "common/LookupResultModel.h"

namespace common {

void LookupResultModel::setResult(LookupResult result) {
    beginResetModel();
    result_ = std::move(result);
    endResetModel();
}

void LookupResultModel::close() { setResult({}); }

db::Value LookupResultModel::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const auto& r = result_.rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)] : db::Value();
}

int LookupResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(result_.rows.size());
}

int LookupResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(result_.columns.size());
}

QVariant LookupResultModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const db::Value v = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(v.asText());
    case Qt::TextAlignmentRole: {
        const bool number = v.kind() == db::ValueKind::Integer || v.kind() == db::ValueKind::Double;
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant LookupResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        return QString::fromStdString(result_.columns[static_cast<size_t>(section)]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace common

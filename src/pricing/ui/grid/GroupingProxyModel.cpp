#include "pricing/ui/grid/GroupingProxyModel.h"

#include <QCollator>
#include <QHash>
#include <QTimer>

#include <algorithm>

namespace pricing::ui {

GroupingProxyModel::GroupingProxyModel(QObject* parent) : QAbstractItemModel(parent) {
    nodes_.emplace_back();
}

void GroupingProxyModel::setSourceModel(QAbstractItemModel* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    beginResetModel();
    source_ = source;
    connectSource();
    rebuildStructure();
    endResetModel();
}

void GroupingProxyModel::connectSource() {
    if (!source_)
        return;
    // Structural changes are followed at once, suspended or not: held-back
    // indexes would point at rows that no longer exist.
    auto begin = [this] {
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
    };
    auto end = [this] {
        rebuildStructure();
        if (resetting_) {
            resetting_ = false;
            endResetModel();
        }
    };
    // Rows named by a row filter are other rows after a structural change.
    auto dropRowFilter = [this] {
        if (rowFilter_) {
            rowFilter_.reset();
            emit filtersChanged();
        }
    };
    connect(source_, &QAbstractItemModel::modelReset, this, dropRowFilter);
    connect(source_, &QAbstractItemModel::rowsInserted, this, dropRowFilter);
    connect(source_, &QAbstractItemModel::rowsRemoved, this, dropRowFilter);
    connect(source_, &QAbstractItemModel::layoutChanged, this, dropRowFilter);
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(source_, &QAbstractItemModel::modelReset, this, end);
    connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(source_, &QAbstractItemModel::rowsInserted, this, end);
    connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(source_, &QAbstractItemModel::rowsRemoved, this, end);
    connect(source_, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
    connect(source_, &QAbstractItemModel::columnsInserted, this, end);
    connect(source_, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
    connect(source_, &QAbstractItemModel::columnsRemoved, this, end);
    connect(source_, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
    connect(source_, &QAbstractItemModel::layoutChanged, this, end);
    connect(source_, &QAbstractItemModel::dataChanged, this, &GroupingProxyModel::sourceDataChanged);
    connect(source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

void GroupingProxyModel::setGroupColumns(const QList<int>& sourceColumns) {
    groupColumns_ = sourceColumns;
    rebuild();
}

void GroupingProxyModel::setFilter(int column, const ColumnFilter& filter) {
    if (filter.active())
        filters_.insert(column, filter);
    else if (!filters_.remove(column))
        return;
    rebuild();
    emit filtersChanged();
}

void GroupingProxyModel::clearFilters() {
    if (!hasFilter())
        return;
    filters_.clear();
    rowFilter_.reset();
    rebuild();
    emit filtersChanged();
}

void GroupingProxyModel::setRowFilter(const std::vector<int>& sourceRows, const QString& caption) {
    std::vector<char> admitted(source_ ? static_cast<size_t>(source_->rowCount()) : 0, 0);
    for (int r : sourceRows)
        if (r >= 0 && r < static_cast<int>(admitted.size()))
            admitted[static_cast<size_t>(r)] = 1;
    rowFilter_ = std::move(admitted);
    rowFilterCaption_ = caption;
    rebuild();
    emit filtersChanged();
}

void GroupingProxyModel::rebuild() {
    refilterPending_ = false;
    beginResetModel();
    rebuildStructure();
    endResetModel();
}

bool GroupingProxyModel::passes(int row) const {
    if (rowFilter_ && (row >= static_cast<int>(rowFilter_->size()) || !(*rowFilter_)[static_cast<size_t>(row)]))
        return false;
    for (auto it = filters_.cbegin(); it != filters_.cend(); ++it) {
        const QModelIndex cell = source_->index(row, it.key());
        if (!it.value().matches(cell.data(Qt::EditRole), cell.data(Qt::DisplayRole).toString()))
            return false;
    }
    return true;
}

void GroupingProxyModel::rebuildStructure() {
    heldRows_.clear();   // row numbers of the old tree
    heldRowMark_.clear();
    nodes_.clear();
    nodes_.emplace_back();
    leafNode_.clear();
    leafPos_.clear();
    admittedCount_ = 0;
    if (!source_)
        return;
    const int rows = source_->rowCount();
    leafNode_.assign(rows, -1);
    leafPos_.assign(rows, -1);
    std::vector<QHash<QString, int>> childByValue(1);
    const int levels = static_cast<int>(groupColumns_.size());
    for (int r = 0; r < rows; ++r) {
        if (hasFilter() && !passes(r))
            continue;
        int node = 0;
        for (int level = 0; level < levels; ++level) {
            const QString value = source_->index(r, groupColumns_[level]).data(Qt::DisplayRole).toString();
            auto found = childByValue[node].constFind(value);
            int child;
            if (found == childByValue[node].cend()) {
                child = static_cast<int>(nodes_.size());
                Node n;
                n.parent = node;
                n.level = level;
                n.value = value;
                nodes_.push_back(std::move(n));
                childByValue.emplace_back();
                nodes_[node].groups.push_back(child);
                childByValue[node].insert(value, child);
            } else {
                child = found.value();
            }
            node = child;
        }
        leafNode_[r] = node;
        leafPos_[r] = static_cast<int>(nodes_[node].rows.size());
        nodes_[node].rows.push_back(r);
        ++admittedCount_;
    }
    // Captions compare as the user reads them: case aside, numbers by value.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    sortGroups(0, collator);
    finishNode(0);
}

void GroupingProxyModel::sortGroups(int node, const QCollator& collator) {
    auto& groups = nodes_[node].groups;
    if (groups.empty())
        return;
    std::stable_sort(groups.begin(), groups.end(),
                     [&](int a, int b) { return collator.compare(nodes_[a].value, nodes_[b].value) < 0; });
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        nodes_[groups[i]].rowInParent = i;
        sortGroups(groups[i], collator);
    }
}

// Counts and captions, bottom-up.
void GroupingProxyModel::finishNode(int node) {
    Node& n = nodes_[node];
    int count = static_cast<int>(n.rows.size());
    for (int child : n.groups) {
        finishNode(child);
        count += nodes_[child].count;
    }
    Node& m = nodes_[node];
    m.count = count;
    if (m.level >= 0) {
        const QString column = source_->headerData(groupColumns_[m.level], Qt::Horizontal).toString();
        m.caption = QStringLiteral("%1: %2 (%3)").arg(column, m.value,
                                                      count == 1 ? QStringLiteral("1 item")
                                                                 : QStringLiteral("%1 itens").arg(count));
    }
}

std::vector<int> GroupingProxyModel::admittedSourceRows() const {
    std::vector<int> out;
    out.reserve(admittedCount_);
    // Depth first, in the tree's order.
    std::vector<std::pair<int, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const Node& n = nodes_[node];
        if (next == 0)
            out.insert(out.end(), n.rows.begin(), n.rows.end());
        if (next < n.groups.size()) {
            const int child = n.groups[next++];
            stack.push_back({child, 0});
        } else {
            stack.pop_back();
        }
    }
    return out;
}

void GroupingProxyModel::flushPendingRefilter() {
    if (refilterPending_)
        rebuild();
}

QModelIndex GroupingProxyModel::mapFromSource(int sourceRow, int column) const {
    if (sourceRow < 0 || sourceRow >= static_cast<int>(leafNode_.size()) || leafNode_[sourceRow] < 0)
        return {};
    return createIndex(leafPos_[sourceRow], column, static_cast<quintptr>(leafNode_[sourceRow]));
}

int GroupingProxyModel::groupNodeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    const Node& parent = nodes_[index.internalId()];
    if (parent.groups.empty())
        return -1;
    return parent.groups[index.row()];
}

int GroupingProxyModel::mapToSourceRow(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    const Node& parent = nodes_[index.internalId()];
    if (!parent.groups.empty())
        return -1;
    return parent.rows[index.row()];
}

bool GroupingProxyModel::isGroup(const QModelIndex& index) const { return groupNodeOf(index) >= 0; }

QString GroupingProxyModel::groupKey(const QModelIndex& index) const {
    int node = groupNodeOf(index);
    QStringList parts;
    while (node > 0) {
        parts.prepend(nodes_[node].value);
        node = nodes_[node].parent;
    }
    return parts.join(QChar(0x1f));
}

int GroupingProxyModel::childCount(int node) const {
    const Node& n = nodes_[node];
    return static_cast<int>(n.groups.empty() ? n.rows.size() : n.groups.size());
}

QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    int node = 0;
    if (parent.isValid()) {
        if (parent.column() != 0)
            return {};
        node = groupNodeOf(parent);
        if (node < 0)
            return {};
    }
    if (row >= childCount(node))
        return {};
    return createIndex(row, column, static_cast<quintptr>(node));
}

QModelIndex GroupingProxyModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const int node = static_cast<int>(child.internalId());
    if (node == 0)
        return {};
    return createIndex(nodes_[node].rowInParent, 0, static_cast<quintptr>(nodes_[node].parent));
}

int GroupingProxyModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return childCount(0);
    if (parent.column() != 0)
        return 0;
    const int node = groupNodeOf(parent);
    return node < 0 ? 0 : childCount(node);
}

int GroupingProxyModel::columnCount(const QModelIndex&) const { return source_ ? source_->columnCount() : 0; }

bool GroupingProxyModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant GroupingProxyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int group = groupNodeOf(index);
    if (group >= 0) {
        const Node& n = nodes_[group];
        switch (role) {
        case IsGroupRole: return true;
        case GroupLevelRole: return n.level;
        case GroupRowCountRole: return n.count;
        case Qt::DisplayRole: return index.column() == 0 ? QVariant(n.caption) : QVariant();
        default: return {};
        }
    }
    const int row = mapToSourceRow(index);
    switch (role) {
    case IsGroupRole: return false;
    case SourceRowRole: return row;
    case GroupLevelRole:
    case GroupRowCountRole: return {};
    default: return source_->index(row, index.column()).data(role);
    }
}

bool GroupingProxyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = mapToSourceRow(index);
    if (row < 0)
        return false;
    return source_->setData(source_->index(row, index.column()), value, role);
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return source_->index(mapToSourceRow(index), index.column()).flags() | Qt::ItemNeverHasChildren;
}

QVariant GroupingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return source_ ? source_->headerData(section, orientation, role) : QVariant();
}

bool GroupingProxyModel::decidesStructure(int column) const {
    return filters_.contains(column) || (!groupValuesFixed_ && groupColumns_.contains(column));
}

void GroupingProxyModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (resetting_ || !topLeft.isValid())
        return;
    bool structural = false;
    for (int c = topLeft.column(); c <= bottomRight.column() && !structural; ++c)
        structural = decidesStructure(c);
    if (suspendDepth_ > 0) {
        heldChanges_ = true;
        if (structural) {
            if (heldRowMark_.size() != leafNode_.size())
                heldRowMark_.assign(leafNode_.size(), 0);
            for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                if (r < static_cast<int>(heldRowMark_.size()) && !heldRowMark_[r]) {
                    heldRowMark_[r] = 1;
                    heldRows_.push_back(r);
                }
        }
        return;
    }
    if (structural)
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
            if (!rowStillFits(r)) {
                scheduleRefilter();
                return;
            }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex first = mapFromSource(r, topLeft.column());
        if (first.isValid())
            emit dataChanged(first, mapFromSource(r, bottomRight.column()));
    }
}

bool GroupingProxyModel::rowStillFits(int row) const {
    if (row < 0 || row >= static_cast<int>(leafNode_.size()))
        return false;
    const bool admitted = leafNode_[row] >= 0;
    if (hasFilter() && passes(row) != admitted)
        return false;
    if (!admitted || groupValuesFixed_)
        return true;
    int node = leafNode_[row];
    for (int level = static_cast<int>(groupColumns_.size()) - 1; level >= 0; --level) {
        if (source_->index(row, groupColumns_[level]).data(Qt::DisplayRole).toString() != nodes_[node].value)
            return false;
        node = nodes_[node].parent;
    }
    return true;
}

// A re-filter started from inside a view's own event (a ticked check box)
// must not reset the model under that view's feet: it runs from the event loop.
void GroupingProxyModel::scheduleRefilter() {
    if (refilterPending_)
        return;
    refilterPending_ = true;
    QTimer::singleShot(0, this, [this] { flushPendingRefilter(); });
}

void GroupingProxyModel::emitAllDataChanged() {
    const int lastColumn = columnCount() - 1;
    if (lastColumn < 0)
        return;
    for (int node = 0; node < static_cast<int>(nodes_.size()); ++node) {
        const int n = childCount(node);
        if (n == 0 || !nodes_[node].groups.empty())
            continue;
        emit dataChanged(createIndex(0, 0, static_cast<quintptr>(node)),
                         createIndex(n - 1, lastColumn, static_cast<quintptr>(node)));
    }
}

void GroupingProxyModel::suspend() { ++suspendDepth_; }

void GroupingProxyModel::resume(bool announceChanges) {
    if (suspendDepth_ == 0 || --suspendDepth_ > 0)
        return;
    const bool changes = std::exchange(heldChanges_, false);
    const std::vector<int> rows = std::exchange(heldRows_, {});
    heldRowMark_.clear();
    const bool refilter = std::any_of(rows.begin(), rows.end(), [this](int r) { return !rowStillFits(r); });
    if (refilter)
        rebuild();
    else if (changes && announceChanges)
        emitAllDataChanged();
}

}  // namespace pricing::ui

#pragma once
// A flat table shown as a tree: group rows by the values of one or more
// source columns (outermost first), data rows beneath them in source order,
// and a filter per column. Groups are ordered by value; a group row shows
// "<column caption>: <value> (<n> itens)" in column 0.
//
// The admitted rows are the source rows that pass every column filter,
// whether or not their group is expanded in a view.
//
// Signals: setGroupColumns, setFilter and clearFilters reset the model (the
// owner of the views keeps their expansion); a source dataChanged is passed
// on per row, or re-filters (reset, deferred to the event loop) when the
// changed row no longer belongs where it is (it now passes or fails a
// filter, or its group values changed). While suspended, dataChanged is held
// back and the changed rows are looked at once by the last resume.
#include "pricing/ui/grid/ColumnFilter.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QList>
#include <QMap>

#include <optional>
#include <vector>

namespace pricing::ui {

class GroupingProxyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        IsGroupRole = Qt::UserRole + 200,   // bool, every column
        GroupLevelRole,                     // 0 for the outermost groups
        GroupRowCountRole,                  // data rows below the group
        SourceRowRole,                      // data rows: the source row
    };

    explicit GroupingProxyModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* sourceModel() const { return source_; }

    void setGroupColumns(const QList<int>& sourceColumns);
    const QList<int>& groupColumns() const { return groupColumns_; }
    // Declares that the source never changes a grouping value of a row
    // between its resets (the worksheet's grouping fields are read-only), so
    // changed rows are checked against the filters only. Off by default.
    void setGroupValuesFixed(bool fixed) { groupValuesFixed_ = fixed; }

    // An inactive filter removes the column's filter.
    void setFilter(int column, const ColumnFilter& filter);
    // Clears the column filters and the row filter.
    void clearFilters();
    ColumnFilter filter(int column) const { return filters_.value(column); }
    bool hasFilter() const { return !filters_.isEmpty() || rowFilter_; }
    // Admits only these source rows, on top of the column filters, until
    // clearFilters or a structural change of the source (its rows are then
    // other rows). `caption` names it in the list of filters.
    void setRowFilter(const std::vector<int>& sourceRows, const QString& caption);
    // The row filter's caption; empty without one.
    QString rowFilterCaption() const { return rowFilter_ ? rowFilterCaption_ : QString(); }
    // Columns with a filter set.
    QList<int> filteredColumns() const { return filters_.keys(); }

    // Source rows admitted by the filters, in the tree's order.
    std::vector<int> admittedSourceRows() const;
    int admittedCount() const { return admittedCount_; }
    // Applies a re-filter that a change of data asked for, now.
    void flushPendingRefilter();

    QModelIndex mapFromSource(int sourceRow, int column = 0) const;
    int mapToSourceRow(const QModelIndex& index) const;   // -1 for group rows
    bool isGroup(const QModelIndex& index) const;
    // Identifies a group across rebuilds: its values from the outermost level.
    QString groupKey(const QModelIndex& index) const;

    void suspend();
    // The last resume passes the held-back changes on: a reset when a
    // changed row moved in or out of the filter (or changed group), else one
    // dataChanged per innermost group, unless `announceChanges` is false: the
    // caller then repaints its views itself (a view's dataChanged over a
    // hundred thousand rows costs more than the changes did).
    void resume(bool announceChanges = true);
    bool suspended() const { return suspendDepth_ > 0; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void filtersChanged();

private:
    struct Node {
        int parent = -1;
        int rowInParent = 0;
        int level = -1;              // -1 for the root
        QString value;
        QString caption;
        std::vector<int> groups;     // child nodes (inner levels)
        std::vector<int> rows;       // source rows (innermost level, or root without grouping)
        int count = 0;               // data rows below
    };

    void connectSource();
    void rebuild();            // reset signals around rebuildStructure
    void rebuildStructure();
    bool passes(int sourceRow) const;
    int childCount(int node) const;
    int groupNodeOf(const QModelIndex& index) const;   // -1 unless a group row
    void sortGroups(int node, const QCollator& collator);
    void finishNode(int node);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void emitAllDataChanged();
    void scheduleRefilter();
    bool decidesStructure(int column) const;
    // The row is still admitted (or not) as it was, under the same groups.
    bool rowStillFits(int sourceRow) const;

    QAbstractItemModel* source_ = nullptr;
    QList<int> groupColumns_;
    QMap<int, ColumnFilter> filters_;
    std::optional<std::vector<char>> rowFilter_;   // per source row: admitted
    QString rowFilterCaption_;
    std::vector<Node> nodes_;
    std::vector<int> leafNode_;   // per source row: the node holding it, -1 when filtered out
    std::vector<int> leafPos_;
    int admittedCount_ = 0;
    int suspendDepth_ = 0;
    bool heldChanges_ = false;
    std::vector<int> heldRows_;        // rows changed while suspended, to be looked at
    std::vector<char> heldRowMark_;
    bool refilterPending_ = false;
    bool resetting_ = false;
    bool groupValuesFixed_ = false;
};

}  // namespace pricing::ui

#pragma once
// Paints and edits the cells of the grids: the background and text colour
// come from the grid's drawing rule (a plain function of the cell), check-box
// columns show a box that writes its value at once when clicked or toggled
// with the space bar, numbers are typed in the locale's notation, and Enter
// in an editor moves on like Tab.
#include "pricing/ui/grid/CellColors.h"

#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

namespace pricing::ui {

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ColorRule = std::function<CellColors(const QModelIndex&)>;

    explicit GridDelegate(QObject* parent = nullptr);

    void setColorRule(ColorRule rule) { colorRule_ = std::move(rule); }
    // The colours the cell is painted with (group rows excepted).
    CellColors colorsFor(const QModelIndex& index) const;

    // Columns shown as check boxes: checked when the value is 1; a click
    // writes 1 or 0 (as numbers) through setData.
    void setCheckColumns(const QSet<int>& columns) { checkColumns_ = columns; }
    bool isCheckColumn(int column) const { return checkColumns_.contains(column); }
    static bool isChecked(const QModelIndex& index);

    // Fixed height of every row, so that views side by side stay aligned.
    int rowHeight() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Editors and widgets placed on a cell cover the whole cell.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The text typed into a number editor as the value written: a number,
    // null for an empty text, nothing (no write) when it is not a number.
    static std::optional<QVariant> parseTypedNumber(const QString& typed);

signals:
    // Tab or Shift+Tab (forward false) in an editor, after what was typed
    // was written and the editor closed; `leave` with Ctrl held. Without a
    // receiver the view's own Tab handling runs.
    void tabPressed(bool forward, bool leave);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    QRect checkRect(const QStyleOptionViewItem& option) const;
    void toggle(QAbstractItemModel* model, const QModelIndex& index) const;

    ColorRule colorRule_;
    QSet<int> checkColumns_;
    GridColors colors_;
};

}  // namespace pricing::ui

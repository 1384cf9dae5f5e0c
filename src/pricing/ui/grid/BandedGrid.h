#pragma once
// A grid of bands over a GroupingProxyModel, in up to three tree views side
// by side that share the model, the selection and the expansion: the bands
// pinned at the left, the bands that scroll, the bands pinned at the right.
// One vertical scroll bar moves all three; the horizontal one moves the
// middle. Enter walks the cells across the three views and wraps to the next
// data row; Tab does the same over the tab columns only (all shown columns
// when none are set), and Ctrl+Tab leaves the grid for the next control. Each header shows its bands, captions and a filter row;
// the filters set are listed under the grid with a button that clears them.
// A text over the data area shows "empty" or a wait text while the grid is
// locked.
#include "pricing/ui/grid/BandedHeader.h"
#include "pricing/ui/grid/CellColors.h"

#include <QSet>
#include <functional>

#include <QModelIndex>
#include <QVector>
#include <QWidget>

#include <optional>

class QItemSelectionModel;
class QLabel;
class QScrollBar;
class QToolButton;
class QTreeView;

namespace pricing::ui {

class GridDelegate;
class GroupingProxyModel;

struct GridBand {
    enum class Pin { Left, Scroll, Right };
    QString caption;
    std::optional<QColor> color;
    Pin pin = Pin::Scroll;
};

struct GridColumn {
    enum class Show {
        Shown,          // shown; the user may hide it
        UserShowable,   // hidden until the user shows it
        Never,          // never shown
    };
    int column = 0;     // model column
    int band = 0;
    HeaderColumnStyle header;
    Show show = Show::Shown;
    int minWidth = 0;
    int decimals = -1;  // display decimals, for the column's filter
};

class BandedGrid : public QWidget {
    Q_OBJECT
public:
    explicit BandedGrid(QWidget* parent = nullptr);
    ~BandedGrid() override;

    // Bands and their columns in display order. Call before setModel.
    void setColumns(const QVector<GridBand>& bands, const QVector<GridColumn>& columns);
    void setModel(GroupingProxyModel* model);
    GroupingProxyModel* model() const { return model_; }
    QItemSelectionModel* selectionModel() const;
    // Each view has its own delegate (an editor reports to one view); they
    // share the check columns and the colour rule.
    GridDelegate* delegate() const { return delegates_.isEmpty() ? nullptr : delegates_.front(); }
    void setCheckColumns(const QSet<int>& columns);
    void setColorRule(const std::function<CellColors(const QModelIndex&)>& rule);

    // The views present: left, scrolling, right.
    const QVector<QTreeView*>& views() const { return views_; }
    QTreeView* viewOf(int column) const;
    BandedHeader* headerOf(int column) const;
    QScrollBar* verticalBar() const { return vbar_; }

    // Model columns shown, in the order of the grid, across the views.
    QVector<int> shownColumns() const;
    bool isColumnShown(int column) const;
    bool userMayToggle(int column) const;
    void setColumnShown(int column, bool shown);

    void expandAll();
    void collapseAll();
    // Every shown column as wide as its caption and content.
    void fitColumns();

    void setEmptyText(const QString& text);
    // Locks the grid and shows `text` over it, painted before returning.
    void lockWithText(const QString& text);
    void unlock();
    bool locked() const { return locked_; }
    // The text shown over the data area now, empty when none.
    QString overlayText() const;

    QModelIndex currentIndex() const;
    void setCurrentIndex(const QModelIndex& index);
    // The next (or previous) cell: the next shown column, wrapping to the
    // first column of the next data row.
    void moveCell(bool forward);
    // The cell beside the current one in the same row, no wrapping.
    void moveCellInRow(bool forward);

    // The columns Tab and Shift+Tab stop at (the editable ones); empty: every
    // shown column.
    void setTabColumns(const QSet<int>& columns) { tabColumns_ = columns; }
    // Tab: the next (previous) tab column of the row, else the first (last)
    // one of the next (previous) data row.
    void moveTab(bool forward);
    // Ctrl+Tab, Ctrl+Shift+Tab: the focus to the first control after (before)
    // the grid in the window's tab order that takes it.
    void leaveGrid(bool forward);
    // The grid's stops in the window's tab order: the filter cells of the
    // shown columns from left to right, the data, the button that clears
    // the filters. The data is entered through one view; the others take
    // the focus only when the current cell moves into them.
    QList<QWidget*> tabChain() const;

    void setFilterText(int column, const QString& text);
    void clearFilters();
    QString filterSummary() const;

    // Nests: views stop repainting and the model holds back its changes; the
    // last resume repaints the views whole.
    void suspendDisplay();
    void resumeDisplay();

signals:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class View;
    friend class View;

    void buildViews();
    void applyColumnVisibility();
    void applySpans();
    void updatePinnedWidths();
    void syncScrollBars();
    void placeOverlay();
    void refreshOverlay();
    void refreshFilterStrip();
    void applyFilterText(int column, const QString& text);
    void showHeaderMenu(BandedHeader* header, const QPoint& pos);
    void saveViewState();
    void restoreViewState();
    const GridColumn* columnDef(int column) const;
    GridBand::Pin pinOf(int column) const;
    QModelIndex nextDataRow(const QModelIndex& from, bool forward) const;
    void focusCell(const QModelIndex& index);

    QVector<GridBand> bands_;
    QVector<GridColumn> columns_;
    QVector<GridBand::Pin> viewPins_;
    QVector<QTreeView*> views_;
    QVector<bool> shown_;   // per model column
    QSet<int> tabColumns_;
    GroupingProxyModel* model_ = nullptr;
    QVector<GridDelegate*> delegates_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
    QWidget* viewsArea_;
    QLabel* overlay_;
    QWidget* filterStrip_;
    QLabel* filterLabel_;
    QToolButton* clearFilterButton_;
    QString emptyText_;
    QString waitText_;
    bool locked_ = false;
    int suspendDepth_ = 0;

    struct SavedState {
        QStringList collapsed;
        int sourceRow = -1;
        int column = -1;
    };
    SavedState saved_;
};

}  // namespace pricing::ui

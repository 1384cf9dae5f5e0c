#pragma once
// grdHistorico: the applications of a period (viewHistorico) with each
// application's product rows in a list of their own beneath it
// (viewHistoricoProduto), a filter row over the applications, the drawing
// rules of both lists and "< Não há dados >" while there is no application.
#include "pricing/history/HistoryList.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTableView;
class QTreeView;

namespace pricing::ui {

class BandedHeader;
class GridDelegate;
class HistoricoFilterProxy;
class HistoricoModel;

class HistoricoGrid : public QWidget {
    Q_OBJECT
public:
    explicit HistoricoGrid(history::HistoryList& list, QWidget* parent = nullptr);
    ~HistoricoGrid() override;

    QTreeView* viewHistorico() const { return view_; }
    BandedHeader* header() const { return header_; }
    HistoricoModel* model() const { return model_; }
    HistoricoFilterProxy* proxy() const { return proxy_; }
    GridDelegate* delegate() const { return delegate_; }

    // Positions in the history list of the applications the list admits, in its order.
    std::vector<int> admittedEntries() const;
    // The view's row of an application, invalid when it is filtered out.
    QModelIndex rowOf(int entry) const;

    void expandAll();
    void collapseAll();
    // The product list shown under an application, once it was expanded.
    QTableView* detailOf(int entry) const;

    void setFilterText(int column, const QString& text);
    QString overlayText() const;

    // The product row last made current in any product list: its position
    // in the history list's products(), -1 when none (before any, and after
    // the lists are reloaded).
    int currentProduct() const { return currentProduct_; }

signals:
    void currentProductChanged(int product);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureDetail(const QModelIndex& entryRow);
    void refreshOverlay();
    void setCurrentProduct(int product);

    history::HistoryList& list_;
    HistoricoModel* model_;
    HistoricoFilterProxy* proxy_;
    QTreeView* view_;
    BandedHeader* header_;
    GridDelegate* delegate_;
    QLabel* overlay_;
    int currentProduct_ = -1;
};

// The history logic's view of the page's list.
class HistoricoView final : public history::HistoryView {
public:
    HistoricoView(HistoricoGrid& grid, std::function<void()> focusData)
        : grid_(grid), focusData_(std::move(focusData)) {}
    std::vector<int> admittedEntries() const override { return grid_.admittedEntries(); }
    void collapseAll() override { grid_.collapseAll(); }
    void focusData() override {
        if (focusData_)
            focusData_();
    }

private:
    HistoricoGrid& grid_;
    std::function<void()> focusData_;
};

}  // namespace pricing::ui

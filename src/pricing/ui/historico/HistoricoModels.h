#pragma once
// The history page's lists as Qt models over the in-memory history:
// HistoricoModel has one row per application (Q_Historico's columns, the
// mark of SELECIONA as a check box) and, beneath each application that has
// product rows, one detail row that the page fills with the product list;
// HistoricoProdutoModel is the product rows of one application in their
// display order. HistoricoFilterProxy applies the user's column filters to
// the applications.
#include "pricing/history/HistoryList.h"
#include "pricing/ui/grid/ColumnFilter.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QSortFilterProxyModel>

#include <vector>

namespace pricing::ui {

class HistoricoModel : public QAbstractItemModel, private history::HistoryObserver {
    Q_OBJECT
public:
    // Q_Historico's columns, in its order.
    enum Column {
        SELECIONA,
        ID_HISTORICO_PRECIFICACAO,
        USUARIO,
        DATA,
        ATUALIZOU_TABELA_FILHA,
        SEQUENCIAL_TABELA_PRECO,
        ATUALIZOU_TABELA_FILHA_STR,
        TABELA_PRECO_DESCRICAO,
        NUMERO_TABELA,
        ColumnCount
    };
    // Shown, in display order; the others are never shown.
    static const QVector<int>& shownColumns();
    static constexpr int IsDetailRole = Qt::UserRole + 300;

    explicit HistoricoModel(history::HistoryList& list, QObject* parent = nullptr);
    ~HistoricoModel() override;

    history::HistoryList& list() { return list_; }
    // Positions in list().products() of an application's rows, in list order.
    const std::vector<int>& productRows(int entry) const { return list_.productRows(entry); }
    bool isDetail(const QModelIndex& index) const { return index.isValid() && index.internalId() != 0; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void historyAboutToReset() override;
    void historyReset() override;
    void historyEntryChanged(int entry) override;

    history::HistoryList& list_;
    bool resetting_ = false;
};

class HistoricoProdutoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // In display order.
    enum Column {
        CODIGO_PRODUTO,
        DESCRICAO_PRODUTO,
        PRECO_ANTERIOR,
        TIPO_BASE,
        BASE_CALCULO,
        MARGEM,
        PRECO_CALCULADO,
        PRECO_AJUSTADO,
        ColumnCount
    };

    HistoricoProdutoModel(const history::HistoryList& list, std::vector<int> rows, QObject* parent = nullptr);

    // The position in list.products() of row `row`; -1 out of range.
    int productAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const history::HistoryList& list_;
    std::vector<int> rows_;
};

// Filters the applications; detail rows follow their application.
class HistoricoFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setColumnFilter(int column, const ColumnFilter& filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QMap<int, ColumnFilter> filters_;
};

}  // namespace pricing::ui

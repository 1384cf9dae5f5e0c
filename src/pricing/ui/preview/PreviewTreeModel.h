#pragma once
// The preview of the child tables as a tree: one line per child table with
// its products under it. Qt::DisplayRole gives the shown text, SortRole the
// raw value that sorting and the filter compare.
#include "pricing/preview/ChildTablesPreview.h"

#include <QAbstractItemModel>

namespace pricing::ui {

enum class PreviewColumn {
    Codigo,          // table number / product code
    Descricao,
    Formula,         // tables
    PrecoAtual,      // products
    PrecoNovo,
    Variacao,        // products: the change; tables: the average change
    MenorVariacao,   // tables
    MaiorVariacao,
    Acao,            // products
    Situacao,
    AbaixoDoCusto,
    AlemDoLimite,
    Atualizados,     // tables
    Inseridos,
    Excluidos,
    Inalterados,
    Falhas,
    Falha,
    Count
};

class PreviewTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole;

    explicit PreviewTreeModel(PreviaFilhas previa, QObject* parent = nullptr);

    const PreviaFilhas& previa() const { return previa_; }
    // Marks every product again against `percent`.
    void setLimite(double percent);

    // The table of a top-level index, or of a product's parent; nullptr for none.
    const TabelaPrevia* tabelaOf(const QModelIndex& index) const;
    const ProdutoPrevia* produtoOf(const QModelIndex& index) const;

    static QString header(PreviewColumn column);
    // Decimals shown in a numeric column; -1 for text columns.
    static int decimals(PreviewColumn column);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The raw value of a cell (invalid when empty) and its shown text.
    QVariant value(const TabelaPrevia& t, PreviewColumn column) const;
    QVariant value(const ProdutoPrevia& p, PreviewColumn column) const;
    static QString shown(const QVariant& value, PreviewColumn column);

private:
    PreviaFilhas previa_;
};

}  // namespace pricing::ui

#pragma once
// "Pré-visualizar Filhas": what applying prices to the selected rows would do
// to every direct child table, as a tree of child tables and their products,
// sortable by any column, filtered as the worksheet grid is, exportable to
// .xls; "Aplicar &Preços" runs the real application on the same selection.
// Below the tree, the histogram of the price changes of the child table of
// the current line, or of all of them.
#include "data/export/ExportFileChooser.h"
#include "pricing/PricingContext.h"
#include "pricing/children/ChildPriceEvaluator.h"
#include "pricing/preview/ChildTablesPreview.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace common {
class TNumEdit;
}

namespace pricing::ui {

class HistogramaVariacoesView;
class PreviewTreeModel;
class PreviewFilterProxy;

class ChildPreviewDialog final : public QDialog {
    Q_OBJECT
public:
    // `chooser` null: the system's save dialog.
    ChildPreviewDialog(PricingContext& ctx, children::ChildPriceEvaluator& evaluator, PreviaFilhas previa,
                       QWidget* parent = nullptr, data::ExportFileChooser* chooser = nullptr);
    ~ChildPreviewDialog() override;

    PreviewTreeModel& model() { return *model_; }
    PreviewFilterProxy& proxy() { return *proxy_; }

    QTreeView* tree = nullptr;
    // The threshold in percent, typed in the module's notation.
    common::TNumEdit* limiteEdit = nullptr;
    QComboBox* filtroColuna = nullptr;
    QLineEdit* filtroTexto = nullptr;
    QPushButton* btnTestarFormula = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnAplicarPrecos = nullptr;
    QProgressBar* progressBar = nullptr;
    // Which child table the histogram shows: all of them first, then each
    // in the preview's order; it follows the tree's current line.
    QComboBox* graficoTabela = nullptr;
    HistogramaVariacoesView* histograma = nullptr;

    // Whether "Aplicar &Preços" applied the prices.
    bool aplicou() const { return aplicou_; }

    // Columns as wide as their contents (long texts capped), the dialog as
    // wide as they need within `available`; on a narrow display the long
    // texts give way first, so that every column stays in sight.
    void ajustaTamanho(const QRect& available);

    // The formula check of the current line's child table (none: the first).
    void testarFormula();
    void exportar();
    void aplicarPrecos();

private:
    void applyFilter();
    void mostraTabelaAtual(const QModelIndex& current);
    void atualizaHistograma();

    PricingContext& ctx_;
    children::ChildPriceEvaluator& evaluator_;
    PreviewTreeModel* model_;
    PreviewFilterProxy* proxy_;
    std::unique_ptr<data::ExportFileChooser> ownChooser_;
    data::ExportFileChooser* chooser_;
    bool aplicou_ = false;
};

// The worksheet page's command: runs the preview (its refusals shown by
// ctx.messages) and shows the dialog. False when the preview refused.
bool PreVisualizarFilhas(PricingContext& ctx, children::ChildPriceEvaluator& evaluator, QWidget* parent);

}  // namespace pricing::ui

#include "pricing/ui/preview/ChildPreviewDialog.h"

#include "data/export/GridExport.h"
#include "pricing/Progress.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/ui/ProgressBarProgress.h"
#include "pricing/ui/QtExportFileChooser.h"
#include "pricing/ui/preview/FormulaCheckDialog.h"
#include "pricing/ui/preview/PreviewExportSource.h"
#include "pricing/ui/preview/PreviewFilterProxy.h"
#include "pricing/ui/preview/PreviewTreeModel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace pricing::ui {

ChildPreviewDialog::ChildPreviewDialog(PricingContext& ctx, children::ChildPriceEvaluator& evaluator,
                                       PreviaFilhas previa, QWidget* parent, data::ExportFileChooser* chooser)
    : QDialog(parent), ctx_(ctx), evaluator_(evaluator) {
    setWindowTitle(QStringLiteral("Pré-visualização das Tabelas Filhas"));
    resize(1100, 560);
    model_ = new PreviewTreeModel(std::move(previa), this);
    proxy_ = new PreviewFilterProxy(this);
    proxy_->setSourceModel(model_);
    if (!chooser)
        ownChooser_ = std::make_unique<QtExportFileChooser>(this);
    chooser_ = chooser ? chooser : ownChooser_.get();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Limite de variação (%):"), this));
    limiteSpin = new QDoubleSpinBox(this);
    limiteSpin->setRange(0, 100000);
    limiteSpin->setDecimals(2);
    limiteSpin->setValue(model_->previa().limite);
    top->addWidget(limiteSpin);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
    filtroColuna = new QComboBox(this);
    for (int c = 0; c < static_cast<int>(PreviewColumn::Count); ++c)
        filtroColuna->addItem(PreviewTreeModel::header(static_cast<PreviewColumn>(c)));
    top->addWidget(filtroColuna);
    filtroTexto = new QLineEdit(this);
    filtroTexto->setPlaceholderText(QStringLiteral("texto, número ou =n <>n <n <=n >n >=n"));
    top->addWidget(filtroTexto, 1);
    layout->addLayout(top);

    tree = new QTreeView(this);
    tree->setModel(proxy_);
    tree->setSortingEnabled(true);
    tree->sortByColumn(-1, Qt::AscendingOrder);   // load order until the user sorts
    tree->setAlternatingRowColors(true);
    tree->setUniformRowHeights(true);
    tree->expandAll();
    tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    tree->setColumnWidth(static_cast<int>(PreviewColumn::Codigo), 120);
    tree->setColumnWidth(static_cast<int>(PreviewColumn::Descricao), 240);
    tree->setColumnWidth(static_cast<int>(PreviewColumn::Formula), 220);
    layout->addWidget(tree, 1);

    progressBar = new QProgressBar(this);
    progressBar->setVisible(false);
    layout->addWidget(progressBar);

    auto* buttons = new QHBoxLayout;
    btnTestarFormula = new QPushButton(QStringLiteral("&Testar Fórmula"), this);
    btnExportar = new QPushButton(QStringLiteral("&Exportar para Excel"), this);
    btnAplicarPrecos = new QPushButton(QStringLiteral("Aplicar &Preços"), this);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    buttons->addWidget(btnTestarFormula);
    buttons->addWidget(btnExportar);
    buttons->addStretch(1);
    buttons->addWidget(btnAplicarPrecos);
    buttons->addWidget(fechar);
    layout->addLayout(buttons);

    connect(limiteSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        model_->setLimite(v);
        tree->expandAll();
    });
    connect(filtroColuna, &QComboBox::currentIndexChanged, this, &ChildPreviewDialog::applyFilter);
    connect(filtroTexto, &QLineEdit::textChanged, this, &ChildPreviewDialog::applyFilter);
    connect(btnTestarFormula, &QPushButton::clicked, this, &ChildPreviewDialog::testarFormula);
    connect(btnExportar, &QPushButton::clicked, this, &ChildPreviewDialog::exportar);
    connect(btnAplicarPrecos, &QPushButton::clicked, this, &ChildPreviewDialog::aplicarPrecos);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    btnTestarFormula->setEnabled(!model_->previa().tabelas.empty());
}

ChildPreviewDialog::~ChildPreviewDialog() = default;

void ChildPreviewDialog::applyFilter() {
    proxy_->setColumnFilter(static_cast<PreviewColumn>(filtroColuna->currentIndex()), filtroTexto->text());
    tree->expandAll();
}

void ChildPreviewDialog::testarFormula() {
    const TabelaPrevia* t = model_->tabelaOf(proxy_->mapToSource(tree->currentIndex()));
    if (!t && !model_->previa().tabelas.empty())
        t = &model_->previa().tabelas.front();
    if (!t)
        return;
    FormulaCheckDialog check(*t, this);
    check.exec();
}

void ChildPreviewDialog::exportar() {
    PreviewExportSource source(*model_, *proxy_);
    try {
        data::ExportaGridExcel(source, *chooser_, ctx_.messages);
    } catch (const std::exception& e) {
        ctx_.messages.error(e.what());
    }
}

void ChildPreviewDialog::aplicarPrecos() {
    ProgressBarProgress progress(*progressBar);
    try {
        if (btnAplicarPrecosClick(ctx_, evaluator_, progress)) {
            aplicou_ = true;
            accept();
        }
    } catch (const std::exception& e) {
        // What was applied before the failure stays; the user is told why it stopped.
        progressBar->setVisible(false);
        ctx_.messages.error(e.what());
    }
}

bool PreVisualizarFilhas(PricingContext& ctx, children::ChildPriceEvaluator& evaluator, QWidget* parent) {
    auto previa = PreVisualizaFilhas(ctx, evaluator);
    if (!previa)
        return false;
    ChildPreviewDialog dialog(ctx, evaluator, std::move(*previa), parent);
    dialog.exec();
    return true;
}

}  // namespace pricing::ui

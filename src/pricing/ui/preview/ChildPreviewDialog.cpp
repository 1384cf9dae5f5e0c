#include "pricing/ui/preview/ChildPreviewDialog.h"

#include "common/NumEdit.h"
#include "data/export/GridExport.h"
#include "platform/text/Numbers.h"
#include "pricing/Progress.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/ui/ProgressBarProgress.h"
#include "pricing/ui/QtExportFileChooser.h"
#include "pricing/ui/charts/GraficoPadrao.h"
#include "pricing/ui/charts/HistogramaVariacoesView.h"
#include "pricing/ui/preview/FormulaCheckDialog.h"
#include "pricing/ui/preview/PreviewExportSource.h"
#include "pricing/ui/preview/PreviewFilterProxy.h"
#include "pricing/ui/preview/PreviewTreeModel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pricing::ui {

ChildPreviewDialog::ChildPreviewDialog(PricingContext& ctx, children::ChildPriceEvaluator& evaluator,
                                       PreviaFilhas previa, QWidget* parent, data::ExportFileChooser* chooser)
    : QDialog(parent), ctx_(ctx), evaluator_(evaluator) {
    setWindowTitle(QStringLiteral("Pré-visualização das Tabelas Filhas"));
    model_ = new PreviewTreeModel(std::move(previa), this);
    proxy_ = new PreviewFilterProxy(this);
    proxy_->setSourceModel(model_);
    if (!chooser)
        ownChooser_ = std::make_unique<QtExportFileChooser>(this);
    chooser_ = chooser ? chooser : ownChooser_.get();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Limite de variação (%):"), this));
    limiteEdit = new common::TNumEdit(this);
    limiteEdit->setObjectName(QStringLiteral("limiteEdit"));
    limiteEdit->SetDecimals(2);
    limiteEdit->SetValue(model_->previa().limite);
    limiteEdit->setFixedWidth(90);
    top->addWidget(limiteEdit);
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
    // By child table, and within each by product code, until the user sorts.
    tree->sortByColumn(static_cast<int>(PreviewColumn::Codigo), Qt::AscendingOrder);
    tree->setAlternatingRowColors(true);
    tree->setUniformRowHeights(true);
    tree->expandAll();
    tree->header()->setSectionResizeMode(QHeaderView::Interactive);

    auto* painelGrafico = new QWidget(this);
    auto* grafico = new QVBoxLayout(painelGrafico);
    grafico->setContentsMargins(0, 0, 0, 0);
    auto* escolha = new QHBoxLayout;
    auto* lblGrafico = new QLabel(QStringLiteral("&Gráfico:"), painelGrafico);
    graficoTabela = new QComboBox(painelGrafico);
    graficoTabela->setObjectName(QStringLiteral("graficoTabela"));
    lblGrafico->setBuddy(graficoTabela);
    graficoTabela->addItem(QStringLiteral("Todas as tabelas filhas"), -1);
    const auto& tabelas = model_->previa().tabelas;
    for (size_t i = 0; i < tabelas.size(); ++i)
        graficoTabela->addItem(QStringLiteral("Tabela %1 - %2")
                                   .arg(QString::fromStdString(tabelas[i].numeroTabela),
                                        QString::fromStdString(tabelas[i].descricao)),
                               static_cast<int>(i));
    escolha->addWidget(lblGrafico);
    escolha->addWidget(graficoTabela);
    escolha->addStretch(1);
    grafico->addLayout(escolha);
    histograma = new HistogramaVariacoesView(painelGrafico);
    grafico->addWidget(histograma, 1);

    // The list above, its histogram below: the list needs the whole width.
    QSplitter* divisor = divisorComGrafico(Qt::Vertical, tree, painelGrafico, 3, 2, this);
    divisor->setObjectName(QStringLiteral("divisorGrafico"));
    layout->addWidget(divisor, 1);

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

    // Negative thresholds mean nothing: the size of a change is compared.
    connect(limiteEdit, &QLineEdit::textChanged, this, [this] {
        model_->setLimite(std::abs(limiteEdit->Value()));
        tree->expandAll();
    });
    // A new threshold marks the products again: the histogram follows.
    connect(model_, &QAbstractItemModel::modelReset, this, &ChildPreviewDialog::atualizaHistograma);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ChildPreviewDialog::mostraTabelaAtual);
    connect(graficoTabela, &QComboBox::currentIndexChanged, this, &ChildPreviewDialog::atualizaHistograma);
    connect(filtroColuna, &QComboBox::currentIndexChanged, this, &ChildPreviewDialog::applyFilter);
    connect(filtroTexto, &QLineEdit::textChanged, this, &ChildPreviewDialog::applyFilter);
    connect(btnTestarFormula, &QPushButton::clicked, this, &ChildPreviewDialog::testarFormula);
    connect(btnExportar, &QPushButton::clicked, this, &ChildPreviewDialog::exportar);
    connect(btnAplicarPrecos, &QPushButton::clicked, this, &ChildPreviewDialog::aplicarPrecos);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    btnTestarFormula->setEnabled(!model_->previa().tabelas.empty());
    atualizaHistograma();
    const QScreen* display = parent ? parent->screen() : screen();
    ajustaTamanho(display ? display->availableGeometry() : QRect(0, 0, 1366, 728));
}

void ChildPreviewDialog::ajustaTamanho(const QRect& available) {
    const int count = static_cast<int>(PreviewColumn::Count);
    // Measured on the model, not on the rows the view happens to show: the
    // header, every table line and the products (a sample of a large preview).
    // The header's own hint keeps room for a sort arrow in every column; only
    // the sorted one shows it.
    constexpr int kPadding = 16;
    const QFontMetrics headerMetrics(tree->header()->font());
    const int arrow = style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 4;
    QVector<int> widths(count);
    for (int c = 0; c < count; ++c) {
        for (const QString& line : model_->headerData(c, Qt::Horizontal).toString().split(u'\n'))
            widths[c] = std::max(widths[c], headerMetrics.horizontalAdvance(line) + kPadding);
        if (c == tree->header()->sortIndicatorSection())
            widths[c] += arrow;
    }
    constexpr int kMeasuredRows = 5000;
    int measured = 0;
    auto measure = [&](const QModelIndex& row, int depth) {
        for (int c = 0; c < count; ++c) {
            const QModelIndex cell = row.siblingAtColumn(c);
            const QVariant font = cell.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : tree->font());
            const int indent = c == 0 ? tree->indentation() * (depth + 1) : 0;
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(cell.data().toString()) + kPadding + indent);
        }
    };
    for (int t = 0; t < model_->rowCount(); ++t) {
        const QModelIndex table = model_->index(t, 0);
        measure(table, 0);
        for (int p = 0; p < model_->rowCount(table) && measured < kMeasuredRows; ++p, ++measured)
            measure(model_->index(p, 0, table), 1);
    }
    // The long texts, with the narrowest each may get before other columns give way.
    const std::pair<int, int> longTexts[] = {{static_cast<int>(PreviewColumn::Descricao), 120},
                                             {static_cast<int>(PreviewColumn::Formula), 80},
                                             {static_cast<int>(PreviewColumn::Falha), 60}};
    for (auto [c, least] : longTexts)
        widths[c] = std::min(widths[c], 240);
    const QMargins margins = layout()->contentsMargins();
    const int chrome = margins.left() + margins.right() + 2 * tree->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // The window's frame is drawn around this size.
    const int room = available.width() - 16 - chrome;
    auto total = [&] { return std::accumulate(widths.begin(), widths.end(), 0); };
    // The long texts give way together, in proportion to what each can spare.
    int spare = 0;
    for (auto [c, least] : longTexts)
        spare += std::max(0, widths[c] - least);
    if (const int excess = total() - room; excess > 0 && spare > 0) {
        const double share = std::min(1.0, static_cast<double>(excess) / spare);
        for (auto [c, least] : longTexts)
            widths[c] -= static_cast<int>(std::ceil(std::max(0, widths[c] - least) * share));
    }
    if (total() > room) {
        // Still too wide: every column gives way in proportion (texts are elided).
        const double scale = static_cast<double>(room) / total();
        for (int& w : widths)
            w = std::max(36, static_cast<int>(w * scale));
    }
    for (int c = 0; c < count; ++c)
        tree->setColumnWidth(c, widths[c]);
    resize(std::min(total() + chrome, available.width() - 16), std::min(820, available.height() - 40));
}

ChildPreviewDialog::~ChildPreviewDialog() = default;

void ChildPreviewDialog::applyFilter() {
    proxy_->setColumnFilter(static_cast<PreviewColumn>(filtroColuna->currentIndex()), filtroTexto->text());
    tree->expandAll();
}

void ChildPreviewDialog::mostraTabelaAtual(const QModelIndex& current) {
    const TabelaPrevia* t = model_->tabelaOf(proxy_->mapToSource(current));
    if (!t)
        return;
    const int i = static_cast<int>(t - model_->previa().tabelas.data());
    graficoTabela->setCurrentIndex(graficoTabela->findData(i));
}

void ChildPreviewDialog::atualizaHistograma() {
    const int i = graficoTabela->currentData().toInt();
    const auto& tabelas = model_->previa().tabelas;
    const TabelaPrevia* t = i >= 0 && i < static_cast<int>(tabelas.size()) ? &tabelas[static_cast<size_t>(i)] : nullptr;
    const HistogramaVariacoes h = MontaHistograma(model_->previa(), t);
    int abaixo = 0;
    for (const FaixaHistograma& f : h.faixas)
        abaixo += f.abaixoDoCusto;
    QString titulo = graficoTabela->currentText();
    if (!h.vazio())
        titulo += QStringLiteral(": %1 %2, %3 abaixo do custo")
                      .arg(QString::fromStdString(text::formatFixed(h.produtos, 0, true)),
                           h.produtos == 1 ? QStringLiteral("produto com variação")
                                           : QStringLiteral("produtos com variação"),
                           QString::fromStdString(text::formatFixed(abaixo, 0, true)));
    histograma->mostra(h, titulo);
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

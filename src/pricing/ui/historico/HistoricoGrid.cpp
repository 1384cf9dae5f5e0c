#include "pricing/ui/historico/HistoricoGrid.h"

#include "pricing/ui/grid/BandedHeader.h"
#include "pricing/ui/grid/CellColors.h"
#include "pricing/ui/grid/GridDelegate.h"
#include "pricing/ui/historico/HistoricoModels.h"
#include "pricing/ui/planilha/PlanilhaLayout.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace pricing::ui {

namespace {

constexpr int kDetailMaxRows = 12;

// The product list of one application: as tall as its rows, up to a limit.
// Tells when it takes the focus, so that its current row becomes the page's
// current product again.
class DetailTable : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void()> focused;
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        if (focused)
            focused();
    }
    QSize sizeHint() const override {
        const int rows = model() ? std::min(model()->rowCount(), kDetailMaxRows) : 0;
        const int rowHeight = verticalHeader()->defaultSectionSize();
        return QSize(QTableView::sizeHint().width(),
                     horizontalHeader()->sizeHint().height() + rows * rowHeight + 2 * frameWidth() +
                         (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0));
    }
};

}  // namespace

HistoricoGrid::HistoricoGrid(history::HistoryList& list, QWidget* parent)
    : QWidget(parent), list_(list), model_(new HistoricoModel(list, this)), proxy_(new HistoricoFilterProxy(this)) {
    proxy_->setSourceModel(model_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("viewHistorico"));
    header_ = new BandedHeader(view_);
    view_->setHeader(header_);
    header_->setFilterRowVisible(true);
    header_->setFilterToolTip(QStringLiteral(
        "Filtro da coluna: um texto mostra as linhas que o contêm; um número, as linhas com esse valor; "
        "=, <>, <, <=, > e >= comparam números (ex.: >10)."));
    delegate_ = new GridDelegate(view_);
    delegate_->setCheckColumns({HistoricoModel::SELECIONA});
    view_->setItemDelegate(delegate_);
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setUniformRowHeights(false);
    view_->setAllColumnsShowFocus(true);
    // The product lists beneath the applications take the whole width.
    header_->setStretchLastSection(true);
    layout->addWidget(view_);

    HeaderColumnStyle seleciona;
    seleciona.color = historicoSelecionaHeaderColor();
    header_->setColumnStyle(HistoricoModel::SELECIONA, seleciona);
    const QVector<int>& shown = HistoricoModel::shownColumns();
    for (int c = 0; c < HistoricoModel::ColumnCount; ++c)
        view_->setColumnHidden(c, !shown.contains(c));
    for (int i = 0; i < shown.size(); ++i)
        header_->moveSection(header_->visualIndex(shown[i]), i);
    header_->resizeSection(HistoricoModel::SELECIONA, 70);
    header_->resizeSection(HistoricoModel::NUMERO_TABELA, 80);
    header_->resizeSection(HistoricoModel::TABELA_PRECO_DESCRICAO, 260);
    header_->resizeSection(HistoricoModel::USUARIO, 120);
    header_->resizeSection(HistoricoModel::DATA, 140);
    header_->resizeSection(HistoricoModel::ATUALIZOU_TABELA_FILHA_STR, 160);

    // viewHistoricoCustomDrawCell
    delegate_->setColorRule([this](const QModelIndex& cell) {
        HistoricoCell c;
        c.selectedRow = view_->selectionModel() && view_->selectionModel()->isSelected(cell);
        c.oddRow = cell.row() % 2 == 1;
        c.selecionaColumn = cell.column() == HistoricoModel::SELECIONA;
        return historicoCellColors(c);
    });

    connect(header_, &BandedHeader::filterEdited, this,
            [this](int column, const QString& text) { proxy_->setColumnFilter(column, ColumnFilter::parse(text)); });
    connect(view_, &QTreeView::expanded, this, &HistoricoGrid::ensureDetail);
    // The detail lists go with a reset; they come back as entries are expanded.
    connect(proxy_, &QAbstractItemModel::modelReset, this, &HistoricoGrid::refreshOverlay);
    // The product rows go with a reset of the lists.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { setCurrentProduct(-1); });
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &HistoricoGrid::refreshOverlay);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &HistoricoGrid::refreshOverlay);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &HistoricoGrid::refreshOverlay);

    overlay_ = new QLabel(QString::fromUtf8(kNaoHaDados), this);
    overlay_->setObjectName(QStringLiteral("overlayText"));
    overlay_->setAlignment(Qt::AlignCenter);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_->setStyleSheet(QStringLiteral("QLabel { color: #606060; background: transparent; }"));
    refreshOverlay();
}

HistoricoGrid::~HistoricoGrid() = default;

std::vector<int> HistoricoGrid::admittedEntries() const {
    std::vector<int> out;
    const int rows = proxy_->rowCount();
    out.reserve(rows);
    for (int r = 0; r < rows; ++r)
        out.push_back(proxy_->mapToSource(proxy_->index(r, 0)).row());
    return out;
}

QModelIndex HistoricoGrid::rowOf(int entry) const { return proxy_->mapFromSource(model_->index(entry, 0)); }

void HistoricoGrid::ensureDetail(const QModelIndex& entryRow) {
    if (!entryRow.isValid() || entryRow.parent().isValid())
        return;
    const QModelIndex detail = proxy_->index(0, 0, entryRow);
    if (!detail.isValid() || view_->indexWidget(detail))
        return;
    const int entry = proxy_->mapToSource(entryRow).row();
    view_->setFirstColumnSpanned(0, entryRow, true);

    auto* table = new DetailTable(view_);
    table->setObjectName(QStringLiteral("viewHistoricoProduto"));
    auto* products = new HistoricoProdutoModel(list_, model_->productRows(entry), table);
    auto* header = new BandedHeader(table);
    table->setHorizontalHeader(header);
    auto* delegate = new GridDelegate(table);
    table->setItemDelegate(delegate);
    table->setModel(products);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(delegate->rowHeight());
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setProperty("entry", entry);
    header->resizeSection(HistoricoProdutoModel::CODIGO_PRODUTO, 70);
    header->resizeSection(HistoricoProdutoModel::DESCRICAO_PRODUTO, 260);
    for (int c = HistoricoProdutoModel::PRECO_ANTERIOR; c < HistoricoProdutoModel::ColumnCount; ++c)
        header->resizeSection(c, c == HistoricoProdutoModel::TIPO_BASE ? 150 : 110);
    // viewHistoricoProdutoCustomDrawCell
    delegate->setColorRule([table](const QModelIndex& cell) {
        HistoricoCell c;
        c.selectedRow = table->selectionModel() && table->selectionModel()->isSelected(cell);
        c.oddRow = cell.row() % 2 == 1;
        return historicoCellColors(c);
    });
    view_->setIndexWidget(detail, table);
    auto current = [this, table, products] {
        const QModelIndex row = table->currentIndex();
        if (row.isValid())
            setCurrentProduct(products->productAt(row.row()));
    };
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, current);
    table->focused = current;
}

void HistoricoGrid::setCurrentProduct(int product) {
    if (product == currentProduct_)
        return;
    currentProduct_ = product;
    emit currentProductChanged(product);
}

QTableView* HistoricoGrid::detailOf(int entry) const {
    const QModelIndex row = rowOf(entry);
    if (!row.isValid())
        return nullptr;
    return qobject_cast<QTableView*>(view_->indexWidget(proxy_->index(0, 0, row)));
}

void HistoricoGrid::expandAll() {
    for (int r = 0; r < proxy_->rowCount(); ++r)
        ensureDetail(proxy_->index(r, 0));
    view_->expandAll();
}

void HistoricoGrid::collapseAll() { view_->collapseAll(); }

void HistoricoGrid::setFilterText(int column, const QString& text) {
    header_->setFilterText(column, text);
    proxy_->setColumnFilter(column, ColumnFilter::parse(text));
}

QString HistoricoGrid::overlayText() const { return overlay_->isVisibleTo(this) ? overlay_->text() : QString(); }

void HistoricoGrid::refreshOverlay() {
    overlay_->setVisible(proxy_->rowCount() == 0);
    const int top = view_->header()->sizeHint().height() + 6;
    overlay_->setGeometry(0, top, width(), overlay_->sizeHint().height());
    overlay_->raise();
}

void HistoricoGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshOverlay();
}

}  // namespace pricing::ui

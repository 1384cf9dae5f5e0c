#include "pricing/ui/grid/BandedGrid.h"

#include "pricing/ui/grid/GridDelegate.h"
#include "pricing/ui/grid/GroupingProxyModel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace pricing::ui {

namespace {
constexpr int kIndentation = 14;
constexpr int kFitSampleRows = 2000;

// Calls `visit(group, row, parent)` with every group row of the model, parents
// before their children. A level holds groups only or data rows only.
template <class Visit>
void forEachGroup(const GroupingProxyModel& model, Visit visit) {
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        const int rows = model.rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex child = model.index(r, 0, parent);
            if (!model.isGroup(child))
                break;
            visit(child, r, parent);
            stack.push_back(child);
        }
    }
}
}  // namespace

// One of the side-by-side views. Cell-to-cell moves go through the grid, so
// that Tab and Enter cross from one view to the next.
class BandedGrid::View : public QTreeView {
public:
    View(BandedGrid* grid, GridBand::Pin pin) : QTreeView(grid), grid_(grid), pin_(pin) {}
    GridBand::Pin pin() const { return pin_; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool forward = event->key() == Qt::Key_Tab && !shift;
            if (event->modifiers() & Qt::ControlModifier)
                grid_->leaveGrid(forward);
            else
                grid_->moveTab(forward);
            event->accept();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            grid_->moveCell(!shift);
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const QModelIndex current = currentIndex();
            if (current.isValid() && !grid_->model_->isGroup(current)) {
                grid_->moveCellInRow(event->key() == Qt::Key_Right);
                event->accept();
                return;
            }
            break;
        }
        default:
            break;
        }
        QTreeView::keyPressEvent(event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
            QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid_->moveCell(hint == QAbstractItemDelegate::EditNextItem);
            return;
        }
        QTreeView::closeEditor(editor, hint);
    }

    // The frozen views never scroll sideways, and no view scrolls sideways
    // for a cell another view shows (every view follows the shared current
    // cell).
    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        const int sideways = horizontalScrollBar()->value();
        QTreeView::scrollTo(index, hint);
        if (pin_ != GridBand::Pin::Scroll)
            horizontalScrollBar()->setValue(0);
        else if (index.isValid() && isColumnHidden(index.column()))
            horizontalScrollBar()->setValue(sideways);
    }

private:
    BandedGrid* grid_;
    GridBand::Pin pin_;
};

BandedGrid::BandedGrid(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    viewsArea_ = new QWidget(this);
    outer->addWidget(viewsArea_, 1);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);

    filterStrip_ = new QWidget(this);
    filterStrip_->setObjectName(QStringLiteral("pnlFiltro"));
    filterStrip_->setAutoFillBackground(true);
    QPalette stripPalette = filterStrip_->palette();
    stripPalette.setColor(QPalette::Window, QColor(255, 244, 204));
    filterStrip_->setPalette(stripPalette);
    auto* strip = new QHBoxLayout(filterStrip_);
    strip->setContentsMargins(6, 2, 6, 2);
    clearFilterButton_ = new QToolButton(filterStrip_);
    clearFilterButton_->setObjectName(QStringLiteral("btnLimparFiltro"));
    clearFilterButton_->setText(QStringLiteral("Limpar filtro"));
    clearFilterButton_->setToolTip(QStringLiteral("Remove o filtro de todas as colunas"));
    filterLabel_ = new QLabel(filterStrip_);
    strip->addWidget(clearFilterButton_);
    strip->addWidget(filterLabel_, 1);
    outer->addWidget(filterStrip_);
    filterStrip_->hide();
    connect(clearFilterButton_, &QToolButton::clicked, this, &BandedGrid::clearFilters);

    overlay_ = new QLabel(this);
    overlay_->setObjectName(QStringLiteral("overlayText"));
    overlay_->setAlignment(Qt::AlignCenter);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_->hide();
}

BandedGrid::~BandedGrid() = default;

void BandedGrid::setColumns(const QVector<GridBand>& bands, const QVector<GridColumn>& columns) {
    bands_ = bands;
    columns_ = columns;
    buildViews();
}

const GridColumn* BandedGrid::columnDef(int column) const {
    for (const GridColumn& c : columns_)
        if (c.column == column)
            return &c;
    return nullptr;
}

GridBand::Pin BandedGrid::pinOf(int column) const {
    const GridColumn* c = columnDef(column);
    return c ? bands_[c->band].pin : GridBand::Pin::Scroll;
}

void BandedGrid::buildViews() {
    qDeleteAll(views_);
    views_.clear();
    delegates_.clear();
    viewPins_.clear();
    delete viewsArea_->layout();
    auto* grid = new QGridLayout(viewsArea_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    for (GridBand::Pin pin : {GridBand::Pin::Left, GridBand::Pin::Scroll, GridBand::Pin::Right}) {
        if (std::none_of(bands_.begin(), bands_.end(), [pin](const GridBand& b) { return b.pin == pin; }))
            continue;
        auto* view = new View(this, pin);
        auto* header = new BandedHeader(view);
        view->setHeader(header);
        header->setFilterRowVisible(true);
        header->setFilterToolTip(QStringLiteral(
            "Filtro da coluna: um texto mostra as linhas que o contêm; um número, as linhas com esse valor; "
            "=, <>, <, <=, > e >= comparam números (ex.: >10)."));
        auto* delegate = new GridDelegate(view);
        view->setItemDelegate(delegate);
        delegates_.push_back(delegate);
        connect(delegate, &GridDelegate::tabPressed, this, [this](bool forward, bool leave) {
            if (leave)
                leaveGrid(forward);
            else
                moveTab(forward);
        });
        view->setUniformRowHeights(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setFrameShape(QFrame::NoFrame);
        view->setTabKeyNavigation(true);
        view->setAllColumnsShowFocus(false);
        const bool left = pin == GridBand::Pin::Left;
        // Tab enters the data through the left view only (tabChain).
        if (!left)
            view->setFocusPolicy(Qt::ClickFocus);
        view->setRootIsDecorated(left);
        view->setItemsExpandable(left);
        view->setExpandsOnDoubleClick(left);
        view->setIndentation(left ? kIndentation : 0);
        view->setObjectName(left ? QStringLiteral("viewEsquerda")
                                 : pin == GridBand::Pin::Right ? QStringLiteral("viewDireita")
                                                               : QStringLiteral("viewCentro"));
        view->viewport()->installEventFilter(this);

        connect(header, &BandedHeader::filterEdited, this, &BandedGrid::applyFilterText);
        connect(header, &QWidget::customContextMenuRequested, this,
                [this, header](const QPoint& pos) { showHeaderMenu(header, pos); });
        connect(header, &QHeaderView::sectionResized, this, &BandedGrid::updatePinnedWidths);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, header, &BandedHeader::adjustEditors);

        grid->addWidget(view, 0, static_cast<int>(views_.size()));
        grid->setColumnStretch(static_cast<int>(views_.size()), pin == GridBand::Pin::Scroll ? 1 : 0);
        views_.push_back(view);
        viewPins_.push_back(pin);
    }
    const int n = static_cast<int>(views_.size());
    grid->addWidget(vbar_, 0, n);
    for (int i = 0; i < n; ++i)
        if (viewPins_[i] == GridBand::Pin::Scroll)
            grid->addWidget(hbar_, 1, i);

    // Expansion is one state shown three times.
    for (QTreeView* v : views_) {
        connect(v, &QTreeView::expanded, this, [this](const QModelIndex& i) {
            for (QTreeView* o : views_)
                o->expand(i);
        });
        connect(v, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
            for (QTreeView* o : views_)
                o->collapse(i);
        });
    }
    syncScrollBars();
}

void BandedGrid::syncScrollBars() {
    for (QTreeView* v : views_) {
        QScrollBar* own = v->verticalScrollBar();
        connect(own, &QScrollBar::valueChanged, vbar_, &QScrollBar::setValue);
        connect(vbar_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
        if (v == views_.front())
            connect(own, &QScrollBar::rangeChanged, this, [this, own](int min, int max) {
                vbar_->setRange(min, max);
                vbar_->setPageStep(own->pageStep());
                vbar_->setSingleStep(own->singleStep());
            });
        if (static_cast<View*>(v)->pin() == GridBand::Pin::Scroll) {
            QScrollBar* sideways = v->horizontalScrollBar();
            connect(sideways, &QScrollBar::rangeChanged, this, [this, sideways](int min, int max) {
                hbar_->setRange(min, max);
                hbar_->setPageStep(sideways->pageStep());
                hbar_->setSingleStep(sideways->singleStep());
                hbar_->setVisible(max > min);
            });
            connect(sideways, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
            connect(hbar_, &QScrollBar::valueChanged, sideways, &QScrollBar::setValue);
        }
    }
}

void BandedGrid::setCheckColumns(const QSet<int>& columns) {
    for (GridDelegate* d : delegates_)
        d->setCheckColumns(columns);
}

void BandedGrid::setColorRule(const std::function<CellColors(const QModelIndex&)>& rule) {
    for (GridDelegate* d : delegates_)
        d->setColorRule(rule);
}

void BandedGrid::setModel(GroupingProxyModel* model) {
    model_ = model;
    for (QTreeView* v : views_)
        v->setModel(model);
    if (!views_.isEmpty()) {
        QItemSelectionModel* shared = views_.front()->selectionModel();
        for (int i = 1; i < views_.size(); ++i) {
            QItemSelectionModel* own = views_[i]->selectionModel();
            views_[i]->setSelectionModel(shared);
            delete own;
        }
        connect(shared, &QItemSelectionModel::currentChanged, this, &BandedGrid::currentChanged);
    }
    shown_ = QVector<bool>(model->columnCount(), false);
    for (const GridColumn& c : columns_)
        if (c.column < shown_.size())
            shown_[c.column] = c.show == GridColumn::Show::Shown;

    for (QTreeView* v : views_) {
        auto* header = static_cast<BandedHeader*>(v->header());
        const GridBand::Pin pin = static_cast<View*>(v)->pin();
        QVector<HeaderBand> bands;
        QVector<int> local(bands_.size(), -1);
        for (int b = 0; b < bands_.size(); ++b)
            if (bands_[b].pin == pin) {
                local[b] = static_cast<int>(bands.size());
                bands.push_back({bands_[b].caption, bands_[b].color});
            }
        QVector<int> bandOfSection(model->columnCount(), -1);
        for (const GridColumn& c : columns_) {
            if (c.column < bandOfSection.size())
                bandOfSection[c.column] = local[c.band];
            header->setColumnStyle(c.column, c.header);
        }
        header->setBands(bands, bandOfSection);
        // Display order: the order of the column list.
        for (int i = 0; i < columns_.size(); ++i) {
            const int from = header->visualIndex(columns_[i].column);
            if (from != i && from >= 0)
                header->moveSection(from, i);
        }
    }
    applyColumnVisibility();

    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &BandedGrid::saveViewState);
    connect(model, &QAbstractItemModel::modelReset, this, &BandedGrid::restoreViewState);
    connect(model, &QAbstractItemModel::modelReset, this, &BandedGrid::refreshOverlay);
    connect(model, &GroupingProxyModel::filtersChanged, this, &BandedGrid::refreshFilterStrip);
    applySpans();
    expandAll();
    refreshOverlay();
}

QItemSelectionModel* BandedGrid::selectionModel() const {
    return views_.isEmpty() ? nullptr : views_.front()->selectionModel();
}

QTreeView* BandedGrid::viewOf(int column) const {
    const GridBand::Pin pin = pinOf(column);
    for (int i = 0; i < views_.size(); ++i)
        if (viewPins_[i] == pin)
            return views_[i];
    return nullptr;
}

BandedHeader* BandedGrid::headerOf(int column) const {
    QTreeView* v = viewOf(column);
    return v ? static_cast<BandedHeader*>(v->header()) : nullptr;
}

void BandedGrid::applyColumnVisibility() {
    if (!model_)
        return;
    for (int i = 0; i < views_.size(); ++i)
        for (int c = 0; c < model_->columnCount(); ++c) {
            const bool here = columnDef(c) && pinOf(c) == viewPins_[i];
            views_[i]->setColumnHidden(c, !(here && shown_[c]));
        }
    for (QTreeView* v : views_)
        static_cast<BandedHeader*>(v->header())->adjustEditors();
    updatePinnedWidths();
}

QVector<int> BandedGrid::shownColumns() const {
    QVector<int> out;
    for (GridBand::Pin pin : {GridBand::Pin::Left, GridBand::Pin::Scroll, GridBand::Pin::Right})
        for (const GridColumn& c : columns_)
            if (bands_[c.band].pin == pin && c.column < shown_.size() && shown_[c.column])
                out.push_back(c.column);
    return out;
}

bool BandedGrid::isColumnShown(int column) const { return column >= 0 && column < shown_.size() && shown_[column]; }

bool BandedGrid::userMayToggle(int column) const {
    const GridColumn* c = columnDef(column);
    return c && c->show != GridColumn::Show::Never;
}

void BandedGrid::setColumnShown(int column, bool shown) {
    if (!userMayToggle(column) || column >= shown_.size())
        return;
    shown_[column] = shown;
    applyColumnVisibility();
}

void BandedGrid::updatePinnedWidths() {
    for (int i = 0; i < views_.size(); ++i) {
        if (viewPins_[i] == GridBand::Pin::Scroll)
            continue;
        const int width = views_[i]->header()->length() + 2 * views_[i]->frameWidth();
        views_[i]->setFixedWidth(width);
    }
}

// Group rows read as one caption across the left view.
void BandedGrid::applySpans() {
    if (!model_ || views_.isEmpty() || viewPins_.front() != GridBand::Pin::Left)
        return;
    QTreeView* left = views_.front();
    forEachGroup(*model_, [&](const QModelIndex&, int row, const QModelIndex& parent) {
        left->setFirstColumnSpanned(row, parent, true);
    });
}

void BandedGrid::expandAll() {
    for (QTreeView* v : views_)
        v->expandAll();
}

void BandedGrid::collapseAll() {
    for (QTreeView* v : views_)
        v->collapseAll();
}

void BandedGrid::saveViewState() {
    saved_ = {};
    if (views_.isEmpty() || !model_)
        return;
    const QModelIndex current = currentIndex();
    saved_.sourceRow = model_->mapToSourceRow(current);
    saved_.column = current.column();
    QTreeView* left = views_.front();
    forEachGroup(*model_, [&](const QModelIndex& group, int, const QModelIndex&) {
        if (!left->isExpanded(group))
            saved_.collapsed.push_back(model_->groupKey(group));
    });
}

// After a reset: spans again, groups expanded but those the user had
// collapsed, the current cell back on its row when that row is still admitted.
void BandedGrid::restoreViewState() {
    applySpans();
    expandAll();
    if (!saved_.collapsed.isEmpty())
        forEachGroup(*model_, [&](const QModelIndex& group, int, const QModelIndex&) {
            if (saved_.collapsed.contains(model_->groupKey(group)))
                for (QTreeView* v : views_)
                    v->collapse(group);
        });
    if (saved_.sourceRow >= 0) {
        const QModelIndex index = model_->mapFromSource(saved_.sourceRow, std::max(saved_.column, 0));
        if (index.isValid())
            setCurrentIndex(index);
    }
    saved_ = {};
}

void BandedGrid::fitColumns() {
    if (!model_ || views_.isEmpty())
        return;
    QAbstractItemModel* source = model_->sourceModel();
    const std::vector<int> admitted = model_->admittedSourceRows();
    const size_t step = std::max<size_t>(1, admitted.size() / kFitSampleRows);
    const QFontMetrics fm(views_.front()->font());
    QFont boldFont = views_.front()->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const int levels = static_cast<int>(model_->groupColumns().size());

    for (const GridColumn& c : columns_) {
        if (!isColumnShown(c.column))
            continue;
        BandedHeader* header = headerOf(c.column);
        int width = bold.horizontalAdvance(header->caption(c.column)) + 14;
        if (delegate()->isCheckColumn(c.column)) {
            width = std::max(width, 24);
        } else {
            for (size_t i = 0; i < admitted.size(); i += step)
                width = std::max(width, fm.horizontalAdvance(
                                            source->index(admitted[i], c.column).data(Qt::DisplayRole).toString()) +
                                            12);
        }
        QTreeView* view = viewOf(c.column);
        if (view->rootIsDecorated() && view->header()->logicalIndex(0) == c.column)
            width += view->indentation() * (levels + 1);
        width = std::max(width, c.minWidth);
        view->header()->resizeSection(c.column, width);
    }
    updatePinnedWidths();
}

void BandedGrid::setEmptyText(const QString& text) {
    emptyText_ = text;
    refreshOverlay();
}

void BandedGrid::lockWithText(const QString& text) {
    locked_ = true;
    waitText_ = text;
    for (QTreeView* v : views_)
        v->setEnabled(false);
    refreshOverlay();
    // Painted now: the work that follows holds the event loop.
    repaint();
    overlay_->repaint();
}

void BandedGrid::unlock() {
    locked_ = false;
    waitText_.clear();
    for (QTreeView* v : views_)
        v->setEnabled(true);
    refreshOverlay();
}

QString BandedGrid::overlayText() const { return overlay_->isVisibleTo(this) ? overlay_->text() : QString(); }

void BandedGrid::refreshOverlay() {
    const bool waiting = !waitText_.isEmpty();
    const bool empty = model_ && model_->rowCount() == 0;
    if (waiting) {
        overlay_->setText(waitText_);
        overlay_->setStyleSheet(QStringLiteral(
            "QLabel { background: white; border: 1px solid #808080; padding: 8px; font-weight: bold; }"));
    } else if (empty && !emptyText_.isEmpty()) {
        overlay_->setText(emptyText_);
        overlay_->setStyleSheet(QStringLiteral("QLabel { color: #606060; background: transparent; }"));
    }
    overlay_->setVisible(waiting || (empty && !emptyText_.isEmpty()));
    placeOverlay();
}

void BandedGrid::placeOverlay() {
    if (views_.isEmpty())
        return;
    const QRect area = viewsArea_->geometry();
    const int headerHeight = views_.front()->header()->height();
    const QSize hint = overlay_->sizeHint();
    if (!waitText_.isEmpty()) {
        const QRect data(area.left(), area.top() + headerHeight, area.width(), area.height() - headerHeight);
        overlay_->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, hint, data));
    } else {
        overlay_->setGeometry(area.left(), area.top() + headerHeight + 6, area.width(), hint.height());
    }
    overlay_->raise();
}

void BandedGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlay();
}

bool BandedGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeOverlay();
    return QWidget::eventFilter(watched, event);
}

QModelIndex BandedGrid::currentIndex() const {
    QItemSelectionModel* s = selectionModel();
    return s ? s->currentIndex() : QModelIndex();
}

void BandedGrid::setCurrentIndex(const QModelIndex& index) {
    if (QItemSelectionModel* s = selectionModel())
        s->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void BandedGrid::focusCell(const QModelIndex& index) {
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    QTreeView* view = model_->isGroup(index) ? views_.front() : viewOf(index.column());
    if (!view)
        return;
    view->scrollTo(index);
    if (isActiveWindow() || QApplication::focusWidget())
        view->setFocus(Qt::TabFocusReason);
}

QModelIndex BandedGrid::nextDataRow(const QModelIndex& from, bool forward) const {
    QTreeView* left = views_.front();
    QModelIndex i = from.sibling(from.row(), 0);
    do {
        i = forward ? left->indexBelow(i) : left->indexAbove(i);
    } while (i.isValid() && model_->isGroup(i));
    return i;
}

void BandedGrid::moveCell(bool forward) {
    if (!model_ || views_.isEmpty())
        return;
    const QVector<int> cols = shownColumns();
    if (cols.isEmpty())
        return;
    QModelIndex current = currentIndex();
    if (!current.isValid() || model_->isGroup(current)) {
        const QModelIndex row = current.isValid() ? nextDataRow(current, forward)
                                                  : nextDataRow(QModelIndex(), true);
        if (row.isValid())
            focusCell(row.sibling(row.row(), forward ? cols.front() : cols.back()));
        return;
    }
    const int at = static_cast<int>(cols.indexOf(current.column()));
    const int next = at + (forward ? 1 : -1);
    if (next >= 0 && next < cols.size()) {
        focusCell(current.sibling(current.row(), cols[next]));
        return;
    }
    const QModelIndex row = nextDataRow(current, forward);
    if (row.isValid())
        focusCell(row.sibling(row.row(), forward ? cols.front() : cols.back()));
}

void BandedGrid::moveCellInRow(bool forward) {
    const QVector<int> cols = shownColumns();
    const QModelIndex current = currentIndex();
    if (!current.isValid() || cols.isEmpty())
        return;
    const int next = static_cast<int>(cols.indexOf(current.column())) + (forward ? 1 : -1);
    if (next >= 0 && next < cols.size())
        focusCell(current.sibling(current.row(), cols[next]));
}

void BandedGrid::moveTab(bool forward) {
    if (!model_ || views_.isEmpty())
        return;
    const QVector<int> all = shownColumns();
    QVector<int> stops;
    for (int c : all)
        if (tabColumns_.isEmpty() || tabColumns_.contains(c))
            stops.push_back(c);
    if (stops.isEmpty())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && !model_->isGroup(current)) {
        const int at = static_cast<int>(all.indexOf(current.column()));
        for (int k = at + (forward ? 1 : -1); at >= 0 && k >= 0 && k < all.size(); k += forward ? 1 : -1)
            if (stops.contains(all[k])) {
                focusCell(current.sibling(current.row(), all[k]));
                return;
            }
    }
    const QModelIndex row = current.isValid() ? nextDataRow(current, forward) : nextDataRow(QModelIndex(), true);
    if (row.isValid())
        focusCell(row.sibling(row.row(), forward ? stops.front() : stops.back()));
}

void BandedGrid::leaveGrid(bool forward) {
    // From the view the data is entered by, which stands in the window's tab
    // order; the others take the focus only by the current cell.
    QWidget* from = views_.isEmpty() ? static_cast<QWidget*>(this) : views_.front();
    QWidget* w = from;
    // The focus chain is a ring: one turn at most.
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        if (w == this || isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

QList<QWidget*> BandedGrid::tabChain() const {
    QList<QWidget*> chain;
    for (int column : shownColumns())
        if (BandedHeader* h = headerOf(column))
            if (QLineEdit* e = h->filterEditor(column))
                chain.push_back(e);
    if (!views_.isEmpty())
        chain.push_back(views_.front());
    chain.push_back(clearFilterButton_);
    return chain;
}

void BandedGrid::applyFilterText(int column, const QString& text) {
    const GridColumn* c = columnDef(column);
    model_->setFilter(column, ColumnFilter::parse(text, c ? c->decimals : -1));
}

void BandedGrid::setFilterText(int column, const QString& text) {
    if (BandedHeader* h = headerOf(column))
        h->setFilterText(column, text);
    applyFilterText(column, text);
}

void BandedGrid::clearFilters() {
    for (const GridColumn& c : columns_)
        if (BandedHeader* h = headerOf(c.column))
            h->setFilterText(c.column, QString());
    if (model_)
        model_->clearFilters();
}

QString BandedGrid::filterSummary() const {
    QStringList parts;
    if (!model_)
        return {};
    for (int column : model_->filteredColumns()) {
        BandedHeader* h = headerOf(column);
        const QString caption = h ? h->caption(column) : QString();
        parts << QStringLiteral("%1: %2").arg(caption.isEmpty() ? QStringLiteral("(coluna %1)").arg(column) : caption,
                                             model_->filter(column).text().trimmed());
    }
    if (const QString rows = model_->rowFilterCaption(); !rows.isEmpty())
        parts << rows;
    return parts.join(QStringLiteral("; "));
}

void BandedGrid::refreshFilterStrip() {
    const bool any = model_ && model_->hasFilter();
    filterLabel_->setText(any ? QStringLiteral("Filtro: %1").arg(filterSummary()) : QString());
    filterStrip_->setVisible(any);
}

void BandedGrid::showHeaderMenu(BandedHeader* header, const QPoint& pos) {
    QMenu menu(this);
    QMenu* columnsMenu = menu.addMenu(QStringLiteral("Colunas"));
    for (const GridColumn& c : columns_) {
        if (!userMayToggle(c.column))
            continue;
        QString caption = headerOf(c.column)->caption(c.column);
        if (caption.isEmpty())
            continue;   // nothing to name it by
        QAction* a = columnsMenu->addAction(caption);
        a->setCheckable(true);
        a->setChecked(isColumnShown(c.column));
        const int column = c.column;
        connect(a, &QAction::toggled, this, [this, column](bool on) { setColumnShown(column, on); });
    }
    QAction* clear = menu.addAction(QStringLiteral("Limpar filtro"), this, &BandedGrid::clearFilters);
    clear->setEnabled(model_ && model_->hasFilter());
    menu.exec(header->mapToGlobal(pos));
}

void BandedGrid::suspendDisplay() {
    if (suspendDepth_++ == 0)
        for (QTreeView* v : views_)
            v->setUpdatesEnabled(false);
    if (model_)
        model_->suspend();
}

void BandedGrid::resumeDisplay() {
    if (suspendDepth_ == 0)
        return;
    // The views are repainted whole below: the model need not list its changes.
    if (model_)
        model_->resume(/*announceChanges=*/false);
    if (--suspendDepth_ == 0)
        for (QTreeView* v : views_) {
            v->setUpdatesEnabled(true);
            v->viewport()->update();
        }
}

}  // namespace pricing::ui

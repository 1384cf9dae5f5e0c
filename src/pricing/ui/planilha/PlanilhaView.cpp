#include "pricing/ui/planilha/PlanilhaView.h"

#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/planilha/PlanilhaLayout.h"

#include <QApplication>
#include <QCursor>

namespace pricing::ui {

PlanilhaView::PlanilhaView(Worksheet& worksheet, BandedGrid& grid, GroupingProxyModel& proxy,
                           std::function<void(ScreenInput)> focus)
    : worksheet_(worksheet), grid_(grid), proxy_(proxy), focus_(std::move(focus)) {}

PlanilhaView::~PlanilhaView() {
    while (busyCursors_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyCursors_;
    }
}

std::vector<int> PlanilhaView::admittedRows() const {
    proxy_.flushPendingRefilter();
    return proxy_.admittedSourceRows();
}

void PlanilhaView::suspendDisplay() { grid_.suspendDisplay(); }

void PlanilhaView::resumeDisplay() { grid_.resumeDisplay(); }

void PlanilhaView::rememberCurrentRow() {
    remembered_.push_back({worksheet_.currentRow(), grid_.currentIndex().column()});
}

void PlanilhaView::restoreCurrentRow() {
    if (remembered_.empty())
        return;
    const Remembered r = remembered_.back();
    remembered_.pop_back();
    if (r.row < 0 || r.row >= worksheet_.rowCount())
        return;
    worksheet_.setCurrentRow(r.row);
    const QModelIndex cell = proxy_.mapFromSource(r.row, r.column >= 0 ? r.column : 0);
    if (cell.isValid())
        grid_.setCurrentIndex(cell);
}

void PlanilhaView::showWaitText(const std::string& text) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyCursors_;
    grid_.lockWithText(QString::fromStdString(text));
}

void PlanilhaView::hideWaitText() {
    grid_.unlock();
    if (busyCursors_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyCursors_;
    }
}

void PlanilhaView::setGrouping(Grouping grouping) { proxy_.setGroupColumns(planilhaGroupColumns(grouping)); }

void PlanilhaView::expandAll() { grid_.expandAll(); }

void PlanilhaView::fitColumns() { grid_.fitColumns(); }

void PlanilhaView::focusInput(ScreenInput input) {
    if (focus_)
        focus_(input);
}

}  // namespace pricing::ui

#pragma once
// The worksheet grid's layout: five bands ("Produto" pinned at the left,
// "Preços" at the right), their columns in order with header colours and
// header texts, which columns the user may show, the number formats of the
// filters, and the grouping columns.
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/worksheet/WorksheetFields.h"
#include "pricing/worksheet/WorksheetView.h"

#include <QList>

namespace pricing::ui {

struct PlanilhaLayout {
    QVector<GridBand> bands;
    QVector<GridColumn> columns;
};

const PlanilhaLayout& planilhaLayout();

// The header colour of a field's column, if it has one.
std::optional<QColor> planilhaHeaderColor(WorksheetField f);

// The grouping columns of a grouping choice, outermost first.
QList<int> planilhaGroupColumns(Grouping grouping);

// Bands, columns, the check box of SELECIONA, the drawing rule
// (viewPlanilhaCustomDrawCell) and the empty text.
void configurePlanilhaGrid(BandedGrid& grid);

inline constexpr const char* kNaoHaDados = "< Não há dados >";

}  // namespace pricing::ui

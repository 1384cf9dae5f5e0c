#include "pricing/ui/grid/CellColors.h"

#include "pricing/ui/grid/ColorTint.h"

namespace pricing::ui {

CellColors planilhaCellColors(const PlanilhaCell& cell, const GridColors& colors) {
    if (cell.selectedRow)
        return {colors.selectionBackground, colors.selectionText};
    CellColors out{cell.oddRow ? colors.oddRow : colors.evenRow, colors.text};
    if (cell.situacao == QStringLiteral("Bloqueado"))
        out.text = QColor(255, 0, 0);
    if (cell.headerColor)
        out.background = CorComLuminosidade(*cell.headerColor, out.background == colors.oddRow ? 85 : 90);
    return out;
}

CellColors historicoCellColors(const HistoricoCell& cell, const GridColors& colors) {
    CellColors out{cell.oddRow ? colors.oddRow : colors.evenRow, colors.text};
    if (cell.selecionaColumn)
        out.background = out.background == QColor(244, 244, 244) ? historicoSelecionaHeaderColor() : QColor(255, 244, 204);
    if (cell.selectedRow)
        out = {QColor(0, 120, 240), QColor(255, 255, 255)};
    return out;
}

}  // namespace pricing::ui

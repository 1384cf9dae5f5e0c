#pragma once
// The drawing rules of the two grids as plain decisions: given what is known
// about a cell, which background and text colour it is painted with. The
// delegates paint with exactly these colours.
#include <QColor>
#include <QString>

#include <optional>

namespace pricing::ui {

struct CellColors {
    QColor background;
    QColor text;
};

// The colours a grid starts from before its rules run.
struct GridColors {
    QColor evenRow = QColor(255, 255, 255);
    QColor oddRow = QColor(244, 244, 244);     // #F4F4F4
    QColor text = QColor(0, 0, 0);             // the system window text
    QColor selectionBackground = QColor(0, 120, 240);
    QColor selectionText = QColor(255, 255, 255);
    QColor groupRow = QColor(228, 228, 228);
};

// One data cell of the worksheet grid.
struct PlanilhaCell {
    bool selectedRow = false;               // the focused row
    bool oddRow = false;                    // 0-based position among its siblings is odd
    std::optional<QColor> headerColor;      // the column's header colour, if any
    QString situacao;                       // display text of the row's SITUACAO
};

// viewPlanilhaCustomDrawCell: red text for "Bloqueado" and the column tint
// (CorComLuminosidade 85 on odd rows, 90 on even ones), both skipped on the
// selected row, which keeps the selection colours.
CellColors planilhaCellColors(const PlanilhaCell& cell, const GridColors& colors = {});

// One cell of the history lists (entries or product rows).
struct HistoricoCell {
    bool selectedRow = false;
    bool oddRow = false;
    bool selecionaColumn = false;   // the "Seleciona" column of the entries list
};

// viewHistoricoCustomDrawCell / viewHistoricoProdutoCustomDrawCell.
CellColors historicoCellColors(const HistoricoCell& cell, const GridColors& colors = {});

// Background of the entries' "Seleciona" header.
inline QColor historicoSelecionaHeaderColor() { return QColor(254, 231, 137); }

}  // namespace pricing::ui

#include "pricing/ui/planilha/PlanilhaLayout.h"

#include "pricing/ui/grid/CellColors.h"
#include "pricing/ui/grid/GroupingProxyModel.h"

#include <QItemSelectionModel>

namespace pricing::ui {

namespace {

using F = WorksheetField;

enum Band { Produto, Estoque, Compras, Vendas, Precos };

struct ColumnSpec {
    F field;
    Band band;
    const char* headerColor;   // nullptr: the default header
};

// In display order, band by band.
const ColumnSpec kColumns[] = {
    {F::SELECIONA, Produto, "#FEE789"},
    {F::CODIGO_PRODUTO, Produto, nullptr},
    {F::DESCRICAO_PRODUTO, Produto, nullptr},
    {F::CODIGO_UNIDADE_MEDIDA, Produto, nullptr},
    {F::DESCRICAO_FAMILIA, Produto, nullptr},
    {F::DESCRICAO_LINHA, Produto, nullptr},
    {F::GRUPO_PRODUTO, Produto, nullptr},
    {F::SEQUENCIAL_ITEM_PRECO, Produto, nullptr},
    {F::SITUACAO, Produto, nullptr},
    {F::ESTOQUE, Estoque, "#9FCFFF"},
    {F::VOLUME, Estoque, "#9FCFFF"},
    {F::TRANSITO, Estoque, "#9FCFFF"},
    {F::TOTAL, Estoque, "#0078F0"},
    {F::CUSTO_MEDIO_PONDERADO, Estoque, "#0078F0"},
    {F::ULTIMA_ENTRADA, Estoque, "#0078F0"},
    {F::QUANTIDADE_SOLICITACAO, Compras, "#FFBB77"},
    {F::COMPRAS, Compras, "#FFBB77"},
    {F::ULTIMA_COMPRA, Compras, "#FF8000"},
    {F::QTDE_VENDIDA, Vendas, "#B9FFB9"},
    {F::MEDIA_QTDE, Vendas, "#B9FFB9"},
    {F::MEDIA_VALOR, Vendas, "#008000"},
    {F::SEMANA_3, Vendas, "#B9FFB9"},
    {F::SEMANA_2, Vendas, "#B9FFB9"},
    {F::SEMANA_1, Vendas, "#B9FFB9"},
    {F::VALOR_REFERENCIA, Precos, nullptr},
    {F::BASE_CALCULO, Precos, nullptr},
    {F::MARGEM_ATUAL, Precos, nullptr},
    {F::MARGEM, Precos, "#FEE789"},
    {F::CALCULADO, Precos, "#C0C0C0"},
    {F::AJUSTADO, Precos, "#FEE789"},
    {F::MARGEM_AJUSTADA, Precos, "#C0C0C0"},
    {F::PRECO_ANTERIOR, Precos, nullptr},
};

constexpr int kDescricaoMinWidth = 250;

GridColumn::Show showOf(ColumnVisibility v) {
    switch (v) {
    case ColumnVisibility::Shown: return GridColumn::Show::Shown;
    case ColumnVisibility::UserShowable: return GridColumn::Show::UserShowable;
    default: return GridColumn::Show::Never;
    }
}

PlanilhaLayout build() {
    PlanilhaLayout layout;
    layout.bands = {
        {QStringLiteral("Produto"), std::nullopt, GridBand::Pin::Left},
        {QStringLiteral("Estoque"), QColor("#9FCFFF"), GridBand::Pin::Scroll},
        {QStringLiteral("Compras"), QColor("#FFBB77"), GridBand::Pin::Scroll},
        {QStringLiteral("Vendas"), QColor("#B9FFB9"), GridBand::Pin::Scroll},
        {QStringLiteral("Preços"), std::nullopt, GridBand::Pin::Right},
    };
    for (const ColumnSpec& spec : kColumns) {
        const FieldDef& def = fieldDef(spec.field);
        GridColumn c;
        c.column = index(spec.field);
        c.band = spec.band;
        if (spec.headerColor) {
            const QColor color(spec.headerColor);
            c.header.color = color;
            // Dark headers carry white bold text, the grey ones bold text.
            c.header.whiteText = color == QColor("#0078F0") || color == QColor("#008000");
            c.header.bold = c.header.whiteText || color == QColor("#C0C0C0");
        }
        c.show = showOf(def.visibility);
        c.decimals = def.checkBox ? 0 : def.decimals;
        if (spec.field == F::DESCRICAO_PRODUTO)
            c.minWidth = kDescricaoMinWidth;
        layout.columns.push_back(c);
    }
    return layout;
}

}  // namespace

const PlanilhaLayout& planilhaLayout() {
    static const PlanilhaLayout layout = build();
    return layout;
}

std::optional<QColor> planilhaHeaderColor(WorksheetField f) {
    for (const ColumnSpec& spec : kColumns)
        if (spec.field == f && spec.headerColor)
            return QColor(spec.headerColor);
    return std::nullopt;
}

QList<int> planilhaGroupColumns(Grouping grouping) {
    if (grouping == Grouping::Linha)
        return {index(F::DESCRICAO_LINHA)};
    return {index(F::DESCRICAO_FAMILIA), index(F::GRUPO_PRODUTO)};
}

void configurePlanilhaGrid(BandedGrid& grid) {
    const PlanilhaLayout& layout = planilhaLayout();
    grid.setColumns(layout.bands, layout.columns);
    grid.setCheckColumns({index(F::SELECIONA)});
    // Tab walks the cells a user types in, row by row.
    grid.setTabColumns({index(F::MARGEM), index(F::AJUSTADO)});
    grid.setEmptyText(QString::fromUtf8(kNaoHaDados));

    std::array<std::optional<QColor>, kWorksheetFieldCount> headerColors;
    for (int f = 0; f < kWorksheetFieldCount; ++f)
        headerColors[f] = planilhaHeaderColor(static_cast<WorksheetField>(f));
    // viewPlanilhaCustomDrawCell
    grid.setColorRule([&grid, headerColors](const QModelIndex& cell) {
        PlanilhaCell c;
        const QItemSelectionModel* selection = grid.selectionModel();
        c.selectedRow = selection && selection->isSelected(cell);
        c.oddRow = cell.row() % 2 == 1;
        if (cell.column() >= 0 && cell.column() < kWorksheetFieldCount)
            c.headerColor = headerColors[cell.column()];
        c.situacao = cell.siblingAtColumn(index(F::SITUACAO)).data(Qt::DisplayRole).toString();
        return planilhaCellColors(c);
    });
}

}  // namespace pricing::ui

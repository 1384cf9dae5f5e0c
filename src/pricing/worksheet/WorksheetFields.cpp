#include "pricing/worksheet/WorksheetFields.h"

#include <cctype>

namespace pricing {

namespace {

using F = WorksheetField;
using V = ColumnVisibility;
constexpr FieldType R = FieldType::Real;
constexpr FieldType D = FieldType::Decimal;
constexpr FieldType T = FieldType::Text;

// Quantities show three decimals, money and margins four.
const std::array<FieldDef, kWorksheetFieldCount> kFields = {{
    {F::SELECIONA, "SELECIONA", R, 0, "", -1, V::Shown, true, true},
    {F::CODIGO_EMPRESA, "CODIGO_EMPRESA", R, 0, "", -1, V::NoColumn, false, false},
    {F::CODIGO_FAMILIA, "CODIGO_FAMILIA", R, 0, "", -1, V::NoColumn, false, false},
    {F::DESCRICAO_FAMILIA, "DESCRICAO_FAMILIA", T, 40, "Família", -1, V::Hidden, false, false},
    {F::CODIGO_LINHA, "CODIGO_LINHA", T, 10, "", -1, V::NoColumn, false, false},
    {F::DESCRICAO_LINHA, "DESCRICAO_LINHA", T, 30, "Linha", -1, V::Hidden, false, false},
    {F::CODIGO_PRODUTO, "CODIGO_PRODUTO", R, 0, "Código", -1, V::Shown, false, false},
    {F::DESCRICAO_PRODUTO, "DESCRICAO_PRODUTO", T, 250, "Descrição", -1, V::Shown, false, false},
    {F::CODIGO_UNIDADE_MEDIDA, "CODIGO_UNIDADE_MEDIDA", T, 3, "Unid.", -1, V::Shown, false, false},
    {F::SEQUENCIAL_PRODUTO, "SEQUENCIAL_PRODUTO", R, 0, "", -1, V::NoColumn, false, false},
    {F::CODIGO_MATERIAL, "CODIGO_MATERIAL", R, 0, "", -1, V::NoColumn, false, false},
    {F::ESTOQUE, "ESTOQUE", R, 0, "Atual", 3, V::Shown, false, false},
    {F::VOLUME, "VOLUME", R, 0, "Volumes", 3, V::Shown, false, false},
    {F::TRANSITO, "TRANSITO", R, 0, "Trânsito", 3, V::Shown, false, false},
    {F::TOTAL, "TOTAL", R, 0, "", 3, V::Shown, false, false},
    {F::CUSTO_MEDIO_PONDERADO, "CUSTO_MEDIO_PONDERADO", R, 0, "CMP", 4, V::Shown, false, false},
    {F::ULTIMA_ENTRADA, "ULTIMA_ENTRADA", R, 0, "Ult. Entr.", 4, V::Shown, false, false},
    {F::QUANTIDADE_SOLICITACAO, "QUANTIDADE_SOLICITACAO", R, 0, "Solicitado", 3, V::Shown, false, false},
    {F::QUANTIDADE_PENDENTE, "QUANTIDADE_PENDENTE", R, 0, "", -1, V::NoColumn, false, false},
    {F::ULTIMA_COMPRA, "ULTIMA_COMPRA", R, 0, "Ult.Comp", 3, V::Shown, false, false},
    {F::COMPRAS, "COMPRAS", R, 0, "Comprado", 3, V::Shown, false, false},
    {F::QTDE_VENDIDA, "QTDE_VENDIDA", R, 0, "Vendas", 3, V::Shown, false, false},
    {F::MEDIA_QTDE, "MEDIA_QTDE", R, 0, "p/ Mês", 3, V::Shown, false, false},
    {F::MEDIA_VALOR, "MEDIA_VALOR", R, 0, "R$ / Mês", 4, V::Shown, false, false},
    {F::SEMANA_1, "SEMANA_1", R, 0, "Sem - 1", 3, V::Shown, false, false},
    {F::SEMANA_2, "SEMANA_2", R, 0, "Sem - 2", 3, V::Shown, false, false},
    {F::SEMANA_3, "SEMANA_3", R, 0, "Sem - 3", 3, V::Shown, false, false},
    {F::VALOR_REFERENCIA, "VALOR_REFERENCIA", D, 0, "R$ Ref.", 4, V::Shown, false, false},
    {F::BASE_CALCULO, "BASE_CALCULO", R, 0, "B. Calc.", 4, V::Shown, false, false},
    {F::MARGEM, "MARGEM", R, 0, "Marg. %", 4, V::Shown, true, false},
    {F::CALCULADO, "CALCULADO", R, 0, "Calculado", 4, V::Shown, false, false},
    {F::AJUSTADO, "AJUSTADO", R, 0, "Ajustado", 4, V::Shown, true, false},
    {F::GRUPO_PRODUTO, "GRUPO_PRODUTO", T, 40, "Grupo", -1, V::Hidden, false, false},
    {F::SEQUENCIAL_ITEM_PRECO, "SEQUENCIAL_ITEM_PRECO", R, 0, "", -1, V::Hidden, false, false},
    {F::PRECO_ANTERIOR, "PRECO_ANTERIOR", D, 0, "", 4, V::Hidden, false, false},
    {F::MARGEM_AJUSTADA, "MARGEM_AJUSTADA", R, 0, "Marg.Aj.", 4, V::Shown, false, false},
    {F::MARGEM_ATUAL, "MARGEM_ATUAL", R, 0, "% Atual", 4, V::Shown, false, false},
    {F::SITUACAO, "SITUACAO", T, 15, "Sit.Bloqueio", -1, V::UserShowable, false, false},
}};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const std::array<FieldDef, kWorksheetFieldCount>& worksheetFields() { return kFields; }

const FieldDef& fieldDef(WorksheetField f) { return kFields[static_cast<size_t>(index(f))]; }

std::optional<WorksheetField> fieldByName(std::string_view name) {
    for (const FieldDef& d : kFields)
        if (sameName(d.name, name))
            return d.field;
    return std::nullopt;
}

}  // namespace pricing

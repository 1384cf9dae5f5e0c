#pragma once
// The 38 fields of the pricing worksheet MemPlanilha, in their order, with
// what the grid needs to show them: type, caption, display format, whether a
// column is bound and shown, and whether the user may edit it.
#include <array>
#include <optional>
#include <string_view>

namespace pricing {

enum class WorksheetField : int {
    SELECIONA,
    CODIGO_EMPRESA,
    CODIGO_FAMILIA,
    DESCRICAO_FAMILIA,
    CODIGO_LINHA,
    DESCRICAO_LINHA,
    CODIGO_PRODUTO,
    DESCRICAO_PRODUTO,
    CODIGO_UNIDADE_MEDIDA,
    SEQUENCIAL_PRODUTO,
    CODIGO_MATERIAL,
    ESTOQUE,
    VOLUME,
    TRANSITO,
    TOTAL,
    CUSTO_MEDIO_PONDERADO,
    ULTIMA_ENTRADA,
    QUANTIDADE_SOLICITACAO,
    QUANTIDADE_PENDENTE,
    ULTIMA_COMPRA,
    COMPRAS,
    QTDE_VENDIDA,
    MEDIA_QTDE,
    MEDIA_VALOR,
    SEMANA_1,
    SEMANA_2,
    SEMANA_3,
    VALOR_REFERENCIA,
    BASE_CALCULO,
    MARGEM,
    CALCULADO,
    AJUSTADO,
    GRUPO_PRODUTO,
    SEQUENCIAL_ITEM_PRECO,
    PRECO_ANTERIOR,
    MARGEM_AJUSTADA,
    MARGEM_ATUAL,
    SITUACAO,
};

inline constexpr int kWorksheetFieldCount = 38;

enum class FieldType {
    Real,      // double
    Decimal,   // fixed point, 14 digits with 4 after the point
    Text,      // at most `length` characters
};

enum class ColumnVisibility {
    NoColumn,      // no grid column is bound to the field
    Shown,
    Hidden,        // bound but never shown
    UserShowable,  // hidden until the user shows it
};

struct FieldDef {
    WorksheetField field;
    std::string_view name;      // the field's (and the statement column's) name
    FieldType type;
    int length;                 // characters of a Text field, else 0
    std::string_view caption;   // header of the bound column; empty when none
    int decimals;               // display decimals; -1 unformatted (or not a number)
    ColumnVisibility visibility;
    bool editable;              // only SELECIONA, MARGEM and AJUSTADO
    bool checkBox;              // SELECIONA: 1 ticked, 0 not
};

// Every field, indexed by its position.
const std::array<FieldDef, kWorksheetFieldCount>& worksheetFields();
const FieldDef& fieldDef(WorksheetField f);
// The field whose name matches without regard to case, or nullopt.
std::optional<WorksheetField> fieldByName(std::string_view name);

inline constexpr int index(WorksheetField f) { return static_cast<int>(f); }

}  // namespace pricing

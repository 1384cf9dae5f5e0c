#include "pricing/children/ChildItemRow.h"

#include <utility>

namespace pricing::children {

namespace {

using RowMember = db::Value ChildItemRow::*;

const std::pair<const char*, RowMember> rowColumns[] = {
    {"NUMERO_TABELA", &ChildItemRow::NUMERO_TABELA},
    {"TIPO_PRECO", &ChildItemRow::TIPO_PRECO},
    {"SEQUENCIAL_TABELA_PRECO", &ChildItemRow::SEQUENCIAL_TABELA_PRECO},
    {"PERCENTUAL_MARGEM", &ChildItemRow::PERCENTUAL_MARGEM},
    {"SEQUENCIAL_ITEM_PRECO", &ChildItemRow::SEQUENCIAL_ITEM_PRECO},
    {"SEQUENCIAL_PRODUTO", &ChildItemRow::SEQUENCIAL_PRODUTO},
    {"CODIGO_PRODUTO", &ChildItemRow::CODIGO_PRODUTO},
    {"DESC_PRODUTO", &ChildItemRow::DESC_PRODUTO},
    {"PRECO", &ChildItemRow::PRECO},
    {"PRECO_BASE", &ChildItemRow::PRECO_BASE},
    {"NAO_TEM_BASE", &ChildItemRow::NAO_TEM_BASE},
    {"NOVO_PRODUTO", &ChildItemRow::NOVO_PRODUTO},
    {"SEQUENCIAL_CONDICAO_PAGAMENTO", &ChildItemRow::SEQUENCIAL_CONDICAO_PAGAMENTO},
    {"PERMITE_DESCONTO", &ChildItemRow::PERMITE_DESCONTO},
    {"CALCULO_AUTOMATICO", &ChildItemRow::CALCULO_AUTOMATICO},
    {"COMISSAO", &ChildItemRow::COMISSAO},
    {"DESCONTO", &ChildItemRow::DESCONTO},
    {"ALTERADO", &ChildItemRow::ALTERADO},
    {"VENDA_LIBERADA", &ChildItemRow::VENDA_LIBERADA},
    {"PERMITE_ALTERAR_PRECO", &ChildItemRow::PERMITE_ALTERAR_PRECO},
    {"ALTERADO2", &ChildItemRow::ALTERADO2},
    {"PRECO_CUSTO", &ChildItemRow::PRECO_CUSTO},
    {"VENCIMENTO_CUSTO", &ChildItemRow::VENCIMENTO_CUSTO},
    {"SOB_CONSULTA", &ChildItemRow::SOB_CONSULTA},
    {"FORMA_APURACAO", &ChildItemRow::FORMA_APURACAO},
    {"FATOR_APURACAO", &ChildItemRow::FATOR_APURACAO},
    {"I_PERMITE_DESCONTO", &ChildItemRow::I_PERMITE_DESCONTO},
    {"I_VENDA_LIBERADA", &ChildItemRow::I_VENDA_LIBERADA},
    {"I_PERMITE_ALTERAR_PRECO", &ChildItemRow::I_PERMITE_ALTERAR_PRECO},
    {"I_SOB_CONSULTA", &ChildItemRow::I_SOB_CONSULTA},
    {"I_FORMA_APURACAO", &ChildItemRow::I_FORMA_APURACAO},
    {"I_FATOR_APURACAO", &ChildItemRow::I_FATOR_APURACAO},
    {"I_PRECO", &ChildItemRow::I_PRECO},
};

}  // namespace

ChildItemReader::ChildItemReader(const db::Statement& q) : q_(q) {
    columns_.reserve(std::size(rowColumns));
    for (const auto& column : rowColumns) {
        const int index = q.fieldIndex(column.first);
        if (index < 0)
            q.fieldByName(column.first);   // fails with the data-access layer's message
        columns_.push_back(index);
    }
}

void ChildItemReader::read(ChildItemRow& row) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        row.*(rowColumns[i].second) = q_.valueAt(columns_[i]);
}

bool CompanySwitches::on(const db::Value& sw) {
    return !sw.isNull() && sw.asDouble() == 1;
}

CompanySwitches CompanySwitches::read(const db::Statement& q) {
    CompanySwitches s;
    s.PERMITE_DESCONTO = q.fieldByName("PERMITE_DESCONTO").value();
    s.VENDA_LIBERADA = q.fieldByName("VENDA_LIBERADA").value();
    s.PERMITE_ALTERAR_PRECO_VENDA = q.fieldByName("PERMITE_ALTERAR_PRECO_VENDA").value();
    s.SOBCONSULTA = q.fieldByName("SOBCONSULTA").value();
    s.FORMA_APURACAO_VOLUME_VENDIDO = q.fieldByName("FORMA_APURACAO_VOLUME_VENDIDO").value();
    s.INSERE_PRODUTO_BASE = q.fieldByName("INSERE_PRODUTO_BASE").value();
    s.EXCLUI_PRODUTO_BASE = q.fieldByName("EXCLUI_PRODUTO_BASE").value();
    return s;
}

}  // namespace pricing::children

#pragma once
// One row of the child-item statement Q_AtualizaPreco and the company's
// switches of Q_Parametros, copied out of their statements so that the
// decisions of the repricing read plain values.
#include "platform/db/Statement.h"
#include "platform/db/Value.h"

#include <vector>

namespace pricing::children {

struct ChildItemRow {
    // The child table.
    db::Value NUMERO_TABELA, TIPO_PRECO, SEQUENCIAL_TABELA_PRECO, PERCENTUAL_MARGEM;
    // The item updated or copied, its product, the prices.
    db::Value SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESC_PRODUTO;
    db::Value PRECO, PRECO_BASE, NAO_TEM_BASE, NOVO_PRODUTO;
    // Attributes of the source item (the base item, or the child's own item
    // for a product the base table lacks).
    db::Value SEQUENCIAL_CONDICAO_PAGAMENTO, PERMITE_DESCONTO, CALCULO_AUTOMATICO, COMISSAO, DESCONTO,
        ALTERADO, VENDA_LIBERADA, PERMITE_ALTERAR_PRECO, ALTERADO2, PRECO_CUSTO, VENCIMENTO_CUSTO,
        SOB_CONSULTA, FORMA_APURACAO, FATOR_APURACAO;
    // The joined item P: the child's item, or the base item for a new product.
    db::Value I_PERMITE_DESCONTO, I_VENDA_LIBERADA, I_PERMITE_ALTERAR_PRECO, I_SOB_CONSULTA,
        I_FORMA_APURACAO, I_FATOR_APURACAO, I_PRECO;
};

// Reads rows of an open Q_AtualizaPreco. The column positions are looked up
// once, when the reader is made; a missing column fails then.
class ChildItemReader {
public:
    explicit ChildItemReader(const db::Statement& q);
    // The statement's current row.
    void read(ChildItemRow& row) const;

private:
    const db::Statement& q_;
    std::vector<int> columns_;
};

struct CompanySwitches {
    db::Value PERMITE_DESCONTO, VENDA_LIBERADA, PERMITE_ALTERAR_PRECO_VENDA, SOBCONSULTA,
        FORMA_APURACAO_VOLUME_VENDIDO, INSERE_PRODUTO_BASE, EXCLUI_PRODUTO_BASE;

    // A switch is on when its value is exactly 1; a company without a
    // parameters row has every switch null, so off.
    static bool on(const db::Value& sw);
    // The current row of an open Q_Parametros (nulls when it has none).
    static CompanySwitches read(const db::Statement& qParametros);
};

}  // namespace pricing::children

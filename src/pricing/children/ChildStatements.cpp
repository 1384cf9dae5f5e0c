#include "pricing/children/ChildStatements.h"

namespace pricing::children {

namespace {

// The child table's columns and the product's, common to the three branches
// of Q_AtualizaPreco up to SEQUENCIAL_ITEM_PRECO.
#define TABLE_COLUMNS                                                                          \
    "       T.NUMERO_TABELA, T.TIPO_PRECO, T.SEQUENCIAL_TABELA_PRECO, T.PERCENTUAL_COMISSAO, "

#define TABLE_VARIABLES                                                                        \
    "       T.PERCENTUAL_INVESTIMENTOS, T.PERCENTUAL_TAXA_CONTRATUAL, T.PERCENTUAL_PRAZO_PAGAMENTO, ", \
    "       T.PERCENTUAL_IMPOSTOS, T.FRETE_KG, T.FRETE_TONELADA, T.QUANTIDADE_KM, T.FORMULA, T.FORMULA_VALIDA, "

// Price of the base table's item for the product whose payment condition is
// the source item's or none; 0 when there is none.
#define PRECO_BASE_DO_ITEM_BASE                                                                \
    "       NVL((SELECT B.PRECO FROM KALDO_VEN.ITEM_PRECO B ",                                 \
    "             WHERE B.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_BASE ",               \
    "               AND B.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ",                         \
    "               AND (B.SEQUENCIAL_CONDICAO_PAGAMENTO = I.SEQUENCIAL_CONDICAO_PAGAMENTO ",  \
    "                    OR B.SEQUENCIAL_CONDICAO_PAGAMENTO IS NULL)), 0) PRECO_BASE, "

// 1 when the child table has the product and the base table has not.
#define NAO_TEM_BASE                                                                           \
    "       NVL((SELECT 1 FROM DUAL ",                                                         \
    "             WHERE EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO X ",                        \
    "                            WHERE X.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO ",\
    "                              AND X.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) ",         \
    "               AND NOT EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO X ",                    \
    "                                WHERE X.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_BASE ", \
    "                                  AND X.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)), 0) NAO_TEM_BASE, "

// The source item's attributes, around NOVO_PRODUTO.
#define ITEM_ATTRIBUTES(novoProduto)                                                           \
    "       I.SEQUENCIAL_CONDICAO_PAGAMENTO, I.PERMITE_DESCONTO, I.CALCULO_AUTOMATICO, I.COMISSAO, I.DESCONTO, ", \
    "       I.ALTERADO, I.VENDA_LIBERADA, I.PERMITE_ALTERAR_PRECO, I.ALTERADO2, I.PRECO_CUSTO, I.VENCIMENTO_CUSTO, ", \
    "       " novoProduto " NOVO_PRODUTO, I.SOB_CONSULTA, I.FORMA_APURACAO, I.FATOR_APURACAO "

// The child table's item of the source item's product (branch 1).
#define ITEM_FILHO(column)                                                                     \
    "(SELECT F." column " FROM KALDO_VEN.ITEM_PRECO F "                                        \
    "WHERE F.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND F.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)"

const std::vector<std::string> tabelasFilhas = {
    "SELECT SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, CANCELADO, ATUALIZA_CONFORME_TABELA_BASE ",
    "  FROM KALDO_VEN.TABELA_PRECO T ",
    " WHERE T.SEQUENCIAL_TABELA_BASE = :SEQUENCIAL_TABELA_BASE",
    " ORDER BY SEQUENCIAL_TABELA_PRECO ",
};

const std::vector<std::string> parametros = {
    "SELECT PERMITE_DESCONTO, VENDA_LIBERADA, PERMITE_ALTERAR_PRECO_VENDA, SOBCONSULTA, ",
    "       FORMA_APURACAO_VOLUME_VENDIDO, INSERE_PRODUTO_BASE, EXCLUI_PRODUTO_BASE ",
    "  FROM KALDO_VEN.PARAMETROS ",
    " WHERE CODIGO_EMPRESA = :codigo_empresa",
};

const std::vector<std::string> atualizaPreco = {
    "SELECT /*PRG#7679*/ TMP.*, ",
    "       P.PERMITE_DESCONTO I_PERMITE_DESCONTO, P.VENDA_LIBERADA I_VENDA_LIBERADA, ",
    "       P.PERMITE_ALTERAR_PRECO I_PERMITE_ALTERAR_PRECO, P.SOB_CONSULTA I_SOB_CONSULTA, ",
    "       P.FORMA_APURACAO I_FORMA_APURACAO, P.FATOR_APURACAO I_FATOR_APURACAO, P.PRECO I_PRECO ",
    "  FROM ( ",
    // 1. Products in both tables: the base item, the child's item.
    "SELECT " TABLE_COLUMNS,
    "       DECODE(NVL(" ITEM_FILHO("PERCENTUAL_MARGEM") ", 0), 0, T.PERCENTUAL_MARGEM, ",
    "              " ITEM_FILHO("PERCENTUAL_MARGEM") ") PERCENTUAL_MARGEM, ",
    TABLE_VARIABLES,
    "       " ITEM_FILHO("SEQUENCIAL_ITEM_PRECO") " SEQUENCIAL_ITEM_PRECO, ",
    "       PR.SEQUENCIAL_PRODUTO, PR.CODIGO_PRODUTO, PR.DESCRICAO DESC_PRODUTO, ",
    "       " ITEM_FILHO("PRECO") " PRECO, ",
    PRECO_BASE_DO_ITEM_BASE,
    NAO_TEM_BASE,
    ITEM_ATTRIBUTES("0"),
    "  FROM KALDO_VEN.TABELA_PRECO T ",
    "  JOIN KALDO_VEN.ITEM_PRECO I ON I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_BASE ",
    "  JOIN KALDO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ",
    " WHERE T.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO ",
    "   AND EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO X ",
    "                WHERE X.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO ",
    "                  AND X.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) ",
    "UNION ",
    // 2. Products only in the child table: the child's own item on both sides.
    "SELECT " TABLE_COLUMNS,
    "       DECODE(NVL(I.PERCENTUAL_MARGEM, 0), 0, T.PERCENTUAL_MARGEM, I.PERCENTUAL_MARGEM) PERCENTUAL_MARGEM, ",
    TABLE_VARIABLES,
    "       I.SEQUENCIAL_ITEM_PRECO, PR.SEQUENCIAL_PRODUTO, PR.CODIGO_PRODUTO, PR.DESCRICAO DESC_PRODUTO, ",
    "       I.PRECO, ",
    PRECO_BASE_DO_ITEM_BASE,
    NAO_TEM_BASE,
    ITEM_ATTRIBUTES("0"),
    "  FROM KALDO_VEN.TABELA_PRECO T ",
    "  JOIN KALDO_VEN.ITEM_PRECO I ON I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO ",
    "  JOIN KALDO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ",
    " WHERE T.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO ",
    "   AND NOT EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO X ",
    "                    WHERE X.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_BASE ",
    "                      AND X.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) ",
    "UNION ",
    // 3. Products only in the base table, with a positive price: the base item.
    "SELECT " TABLE_COLUMNS,
    "       DECODE(NVL(I.PERCENTUAL_MARGEM, 0), 0, T.PERCENTUAL_MARGEM, I.PERCENTUAL_MARGEM) PERCENTUAL_MARGEM, ",
    TABLE_VARIABLES,
    "       I.SEQUENCIAL_ITEM_PRECO, PR.SEQUENCIAL_PRODUTO, PR.CODIGO_PRODUTO, PR.DESCRICAO DESC_PRODUTO, ",
    "       NULL PRECO, ",
    "       I.PRECO PRECO_BASE, ",
    NAO_TEM_BASE,
    ITEM_ATTRIBUTES("1"),
    "  FROM KALDO_VEN.TABELA_PRECO T ",
    "  JOIN KALDO_VEN.ITEM_PRECO I ON I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_BASE ",
    "  JOIN KALDO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ",
    " WHERE T.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO ",
    "   AND I.PRECO > 0 ",
    "   AND NOT EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO X ",
    "                    WHERE X.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO ",
    "                      AND X.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) ",
    "       ) TMP ",
    "  JOIN KALDO_VEN.ITEM_PRECO P ON P.SEQUENCIAL_ITEM_PRECO = TMP.SEQUENCIAL_ITEM_PRECO ",
    " ORDER BY TMP.NUMERO_TABELA ",
};

const std::vector<std::string> insertAjuste = {
    "BEGIN",
    "INSERT /*PRG#7679*/ INTO KALDO_VEN.AJUSTE_PRECO",
    "(ID_AJUSTE_PRECO, ID_TABELA_PRECO, DATA_PROCESSAMENTO, USUARIO_PROCESSAMENTO, SITUACAO)",
    "VALUES",
    "(:ID_AJUSTE_PRECO, :SEQUENCIAL_TABELA_PRECO, SYSDATE, TRIM(USER), 0);",
    "COMMIT;",
    "END;",
};

const std::vector<std::string> insertItemAjuste = {
    "BEGIN",
    "INSERT /*PRG#7679*/ INTO KALDO_VEN.AJUSTE_PRECO_ITEM",
    "(ID_AJUSTE_PRECO_ITEM, ID_AJUSTE_PRECO, SEQUENCIAL_PRODUTO, PRECO_ANTERIOR, PRECO_BASE, PRECO_CALCULADO, SITUACAO)",
    "VALUES",
    "(KALDO_VEN.SQ_AJUSTE_PRECO_ITEM.NEXTVAL, :ID_AJUSTE_PRECO, :SEQUENCIAL_PRODUTO, :PRECO_ANTERIOR, :PRECO_BASE, "
    "round(:PRECO_CALCULADO,4), :SITUACAO);",
    "COMMIT;",
    "END;",
};

const std::vector<std::string> insertPreco = {
    "BEGIN",
    "INSERT INTO KALDO_VEN.ITEM_PRECO",
    "(SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_PRODUTO, SEQUENCIAL_TABELA_PRECO, PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, ",
    " PERMITE_DESCONTO, CALCULO_AUTOMATICO, COMISSAO, DESCONTO, ALTERADO, VENDA_LIBERADA, PERMITE_ALTERAR_PRECO, ",
    " ALTERADO2, PRECO_CUSTO, VENCIMENTO_CUSTO, PERCENTUAL_MARGEM, SOB_CONSULTA, FORMA_APURACAO, FATOR_APURACAO)",
    "VALUES",
    "(KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL, :SEQUENCIAL_PRODUTO, :SEQUENCIAL_TABELA_PRECO, :PRECO, :SEQUENCIAL_CONDICAO_PAGAMENTO, ",
    " :PERMITE_DESCONTO, :CALCULO_AUTOMATICO, :COMISSAO, :DESCONTO, :ALTERADO, :VENDA_LIBERADA, :PERMITE_ALTERAR_PRECO, ",
    " :ALTERADO2, :PRECO_CUSTO, :VENCIMENTO_CUSTO, :PERCENTUAL_MARGEM, :SOB_CONSULTA, :FORMA_APURACAO, :FATOR_APURACAO);",
    "COMMIT;",
    "END;",
};

const std::vector<std::string> updatePreco = {
    "BEGIN",
    "UPDATE kaldo_ven.item_preco",
    "   SET PRECO = round(:PRECO,4),",
    "       PERMITE_DESCONTO = :PERMITE_DESCONTO,",
    "       VENDA_LIBERADA = CASE WHEN VENDA_LIBERADA IS NULL THEN :VENDA_LIBERADA ELSE VENDA_LIBERADA END,",
    "       PERMITE_ALTERAR_PRECO = :PERMITE_ALTERAR_PRECO,",
    "       SOB_CONSULTA = CASE WHEN SOB_CONSULTA IS NULL THEN :SOB_CONSULTA ELSE SOB_CONSULTA END,",
    "       FORMA_APURACAO = DECODE(NVL(:FORMA_APURACAO_VOLUME_VENDIDO,0),0,:FORMA_APURACAO,FORMA_APURACAO),",
    "       FATOR_APURACAO = DECODE(NVL(:FORMA_APURACAO_VOLUME_VENDIDO,0),0,:FATOR_APURACAO,FATOR_APURACAO)",
    " WHERE sequencial_item_preco = :sequencial_item_preco;",
    "COMMIT;",
    "END;",
};

const std::vector<std::string> excluiItemPreco = {
    "DELETE FROM KALDO_VEN.ITEM_PRECO",
    "WHERE SEQUENCIAL_ITEM_PRECO = :SEQUENCIAL_ITEM_PRECO",
    "AND SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
    "AND SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO",
};

}  // namespace

const std::vector<std::string>& linesOf(ChildStatement statement) {
    switch (statement) {
    case ChildStatement::TabelasFilhas: return tabelasFilhas;
    case ChildStatement::Q_Parametros: return parametros;
    case ChildStatement::Q_AtualizaPreco: return atualizaPreco;
    case ChildStatement::Q_InsertAjuste: return insertAjuste;
    case ChildStatement::Q_InsertItemAjuste: return insertItemAjuste;
    case ChildStatement::Q_InsertPreco: return insertPreco;
    case ChildStatement::Q_UpdatePreco: return updatePreco;
    case ChildStatement::Q_ExcluiItemPreco: return excluiItemPreco;
    }
    return tabelasFilhas;
}

void setText(db::Statement& q, ChildStatement statement) { q.setLines(linesOf(statement)); }

}  // namespace pricing::children

#include "pricing/history/HistoryStatements.h"

namespace pricing::history {

const std::vector<std::string>& historicoLines() {
    static const std::vector<std::string> lines = {
        "SELECT 0 SELECIONA, p.ID_HISTORICO_PRECIFICACAO, p.USUARIO, p.DATA, p.ATUALIZOU_TABELA_FILHA, ",
        "       p.SEQUENCIAL_TABELA_PRECO, ",
        "       DECODE(p.ATUALIZOU_TABELA_FILHA, 0, 'Não', 'Sim') ATUALIZOU_TABELA_FILHA_STR, ",
        "       t.DESCRICAO TABELA_PRECO_DESCRICAO, t.NUMERO_TABELA ",
        "  FROM KALDO_VEN.HISTORICO_PRECIFICACAO p ",
        "  JOIN KALDO_VEN.TABELA_PRECO t ON t.SEQUENCIAL_TABELA_PRECO = p.SEQUENCIAL_TABELA_PRECO ",
        " WHERE TRUNC(p.DATA) BETWEEN :DATAINI AND :DATAFIM ",
        " ORDER BY p.ID_HISTORICO_PRECIFICACAO ",
    };
    return lines;
}

const std::vector<std::string>& historicoProdutoLines() {
    static const std::vector<std::string> lines = {
        "SELECT p.ID_HISTORICO_PRECIFICACAO, p.HIST_PRECIFICACAO_PROD, p.PRECO_ANTERIOR, p.TIPO_BASE, ",
        "       p.BASE_CALCULO, p.MARGEM, p.PRECO_CALCULADO, p.PRECO_AJUSTADO, p.SEQUENCIAL_ITEM_PRECO, ",
        "       pr.CODIGO_PRODUTO, pr.DESCRICAO DESCRICAO_PRODUTO ",
        "  FROM KALDO_VEN.HIST_PRECIFICACAO_PROD p, KALDO_VEN.ITEM_PRECO i, KALDO_VEN.PRODUTO pr, ",
        "       KALDO_VEN.HISTORICO_PRECIFICACAO h ",
        " WHERE pr.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO ",
        "   AND i.SEQUENCIAL_ITEM_PRECO = p.SEQUENCIAL_ITEM_PRECO ",
        "   AND h.ID_HISTORICO_PRECIFICACAO = p.ID_HISTORICO_PRECIFICACAO ",
        "   AND TRUNC(h.DATA) BETWEEN :DATAINI AND :DATAFIM ",
        " ORDER BY p.HIST_PRECIFICACAO_PROD ",
    };
    return lines;
}

const std::vector<std::string>& desfazerLines() {
    static const std::vector<std::string> lines = {
        "BEGIN ",
        "   FOR r IN (SELECT HIST_PRECIFICACAO_PROD, ID_HISTORICO_PRECIFICACAO, PRECO_ANTERIOR, SEQUENCIAL_ITEM_PRECO ",
        "               FROM KALDO_VEN.HIST_PRECIFICACAO_PROD ",
        "              WHERE ID_HISTORICO_PRECIFICACAO = :ID_HISTORICO_PRECIFICACAO ",
        "              ORDER BY HIST_PRECIFICACAO_PROD) LOOP ",
        "      UPDATE /*PRG#7679*/ KALDO_VEN.ITEM_PRECO ",
        "         SET PRECO = r.PRECO_ANTERIOR ",
        "       WHERE SEQUENCIAL_ITEM_PRECO = r.SEQUENCIAL_ITEM_PRECO; ",
        "      DELETE FROM KALDO_VEN.HIST_PRECIFICACAO_PROD ",
        "       WHERE HIST_PRECIFICACAO_PROD = r.HIST_PRECIFICACAO_PROD ",
        "         AND SEQUENCIAL_ITEM_PRECO = r.SEQUENCIAL_ITEM_PRECO ",
        "         AND ID_HISTORICO_PRECIFICACAO = r.ID_HISTORICO_PRECIFICACAO; ",
        "   END LOOP; ",
        "   DELETE FROM KALDO_VEN.HISTORICO_PRECIFICACAO ",
        "    WHERE ID_HISTORICO_PRECIFICACAO = :ID_HISTORICO_PRECIFICACAO; ",
        "   COMMIT; ",
        "END; ",
    };
    return lines;
}

}  // namespace pricing::history

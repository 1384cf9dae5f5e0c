#include "pricing/apply/ApplyStatements.h"

namespace pricing::apply {

const std::vector<std::string>& historyHeaderBlock() {
    static const std::vector<std::string> lines = {
        "BEGIN ",
        "   INSERT INTO KALDO_VEN.HISTORICO_PRECIFICACAO ",
        "     (ID_HISTORICO_PRECIFICACAO, SEQUENCIAL_TABELA_PRECO, USUARIO, DATA, ATUALIZOU_TABELA_FILHA) ",
        "   VALUES (:ID_HISTORICO_PRECIFICACAO, :SEQUENCIAL_TABELA_PRECO, USER, SYSDATE, :ATUALIZOU_FILHA);",
        "   COMMIT; ",
        "END; ",
    };
    return lines;
}

const std::vector<std::string>& appliedPriceUpdate() {
    static const std::vector<std::string> lines = {
        "   UPDATE /*PRG#7679*/ kaldo_ven.item_preco ",
        "      SET  PRECO = round(:PRECO,4) ",
        "    WHERE SEQUENCIAL_ITEM_PRECO = :SEQUENCIAL_ITEM_PRECO; ",
    };
    return lines;
}

const std::vector<std::string>& appliedRowBlock() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> l{"BEGIN "};
        l.insert(l.end(), appliedPriceUpdate().begin(), appliedPriceUpdate().end());
        l.insert(l.end(), {
        "   INSERT INTO KALDO_VEN.HIST_PRECIFICACAO_PROD ",
        "     (HIST_PRECIFICACAO_PROD, ID_HISTORICO_PRECIFICACAO, SEQUENCIAL_ITEM_PRECO, PRECO_ANTERIOR, TIPO_BASE, ",
        "      BASE_CALCULO, MARGEM, PRECO_CALCULADO, PRECO_AJUSTADO) ",
        "   VALUES (:HIST_PRECIFICACAO_PROD, :ID_HISTORICO_PRECIFICACAO, :SEQUENCIAL_ITEM_PRECO, :PRECO_ANTERIOR, :TIPO_BASE, ",
        "      :BASE_CALCULO, :MARGEM, :PRECO_CALCULADO, :PRECO_AJUSTADO); ",
        "   COMMIT; ",
        "END; ",
        });
        return l;
    }();
    return lines;
}

const std::vector<std::string>& historyFlagBlock() {
    static const std::vector<std::string> lines = {
        "BEGIN ",
        "   UPDATE KALDO_VEN.HISTORICO_PRECIFICACAO ",
        "     SET ATUALIZOU_TABELA_FILHA = 1 ",
        "   WHERE ID_HISTORICO_PRECIFICACAO = :ID_HISTORICO_PRECIFICACAO;",
        "   COMMIT; ",
        "END; ",
    };
    return lines;
}

}  // namespace pricing::apply

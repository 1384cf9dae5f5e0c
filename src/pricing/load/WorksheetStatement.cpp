#include "pricing/load/WorksheetStatement.h"

namespace pricing {

// Layers, innermost first:
//   IT  the reference table's items with product, material, family, line,
//       group, the company's sales parameters and the blocking text;
//   A   per item: the sums over its availability rows (in transit,
//       requested) and the per-item figures (costs, purchases, stock and
//       volume by the company's stock rule), each computed once for the item;
//   VP  the company's invoice lines of the period summed per product, by
//       weight and by units, over the period and over each of the three
//       weeks (a day's quantity is the sum of its lines, so summing the
//       lines gives the sum over the sale days);
//   S   per item: its sales by its unit;
//   V   the base by the base code;
//   M   the current margin, rounded to four places (MARGEM_ATUAL, "% Atual")
//       and whole (MARGEM_EXATA);
//   outer: prices from the margin, stock plus transit, and the order.
// MARGEM and the prices come from the whole margin, so that a row the user
// leaves alone has its current price in CALCULADO and AJUSTADO (to the last
// place the server keeps) and applying it rewrites that same price; from the
// four-place margin 262.08 would come back as 262.0799. "Marg. %" shows four
// places all the same, and a margin the user types replaces the whole one.
// D is TRUNC(SYSDATE); a month counts as 30 days. The per-item functions sit
// in the grouped layer A so that each runs once per item: above it, a column
// may be repeated in several expressions without calling anything again.
// Sales are summed per product before they meet the items; the day's stock
// ledger is read once for all items.
std::string WorksheetSql() {
    return R"SQL(SELECT M.SELECIONA,
       M.CODIGO_EMPRESA,
       M.CODIGO_FAMILIA,
       M.DESCRICAO_FAMILIA,
       M.CODIGO_LINHA,
       M.DESCRICAO_LINHA,
       M.CODIGO_PRODUTO,
       M.DESCRICAO_PRODUTO,
       M.CODIGO_UNIDADE_MEDIDA,
       M.SEQUENCIAL_PRODUTO,
       M.CODIGO_MATERIAL,
       M.ESTOQUE,
       M.VOLUME,
       M.TRANSITO,
       M.TRANSITO + M.ESTOQUE TOTAL,
       M.CUSTO_MEDIO_PONDERADO,
       M.ULTIMA_ENTRADA,
       M.QUANTIDADE_SOLICITACAO,
       M.QUANTIDADE_PENDENTE,
       M.ULTIMA_COMPRA,
       M.COMPRAS,
       M.QTDE_VENDIDA,
       M.MEDIA_QTDE,
       M.MEDIA_VALOR,
       M.SEMANA_1,
       M.SEMANA_2,
       M.SEMANA_3,
       M.VALOR_REFERENCIA,
       M.BASE_CALCULO,
       M.MARGEM_EXATA MARGEM,
       M.BASE_CALCULO + (M.BASE_CALCULO * M.MARGEM_EXATA) / 100 CALCULADO,
       M.BASE_CALCULO + (M.BASE_CALCULO * M.MARGEM_EXATA) / 100 AJUSTADO,
       M.GRUPO_PRODUTO,
       M.SEQUENCIAL_ITEM_PRECO,
       M.PRECO_ANTERIOR,
       CASE WHEN M.BASE_CALCULO > 0
            THEN ROUND((((M.BASE_CALCULO + (M.BASE_CALCULO * M.MARGEM_EXATA) / 100) / M.BASE_CALCULO) - 1) * 100, 4)
            ELSE 0
       END MARGEM_AJUSTADA,
       M.MARGEM_ATUAL,
       M.SITUACAO,
       M.FORMA_ESTOQUE_COMERCIAL,
       M.BASE2,
       M.VALOR_REFERENCIA2
  FROM (/* M: the current margin, shown to four places and kept whole */
    SELECT V.*,
           DECODE(V.BASE_CALCULO, 0, 0, ROUND(((V.VALOR_REFERENCIA / V.BASE_CALCULO) - 1) * 100, 4)) MARGEM_ATUAL,
           DECODE(V.BASE_CALCULO, 0, 0, ((V.VALOR_REFERENCIA / V.BASE_CALCULO) - 1) * 100) MARGEM_EXATA
      FROM (/* V: the base by the base code */
        SELECT S.*,
               DECODE(:base, 0, S.VALOR_REFERENCIA,
                             1, S.ULTIMA_ENTRADA,
                             2, S.CUSTO_MEDIO_PONDERADO,
                             3, S.ULTIMA_COMPRA,
                             NULL) BASE_CALCULO,
               DECODE(:base, 0, S.VALOR_REFERENCIA,
                             1, S.ULTIMA_ENTRADA,
                             2, S.CUSTO_MEDIO_PONDERADO,
                             3, S.ULTIMA_COMPRA,
                             NULL) BASE2,
               S.VALOR_REFERENCIA VALOR_REFERENCIA2
          FROM (/* S: per item, its sales by its unit */
            SELECT 0 SELECIONA,
                   A.CODIGO_EMPRESA, A.CODIGO_FAMILIA, A.DESCRICAO_FAMILIA,
                   A.CODIGO_LINHA, A.DESCRICAO_LINHA,
                   A.CODIGO_PRODUTO, A.DESCRICAO_PRODUTO, A.CODIGO_UNIDADE_MEDIDA,
                   A.SEQUENCIAL_PRODUTO, A.CODIGO_MATERIAL, A.GRUPO_PRODUTO,
                   A.VALOR_REFERENCIA, A.PRECO_ANTERIOR, A.SEQUENCIAL_ITEM_PRECO,
                   A.SITUACAO, A.FORMA_ESTOQUE_COMERCIAL,
                   NVL(A.TRANSITO, 0) TRANSITO,
                   A.QUANTIDADE_SOLICITACAO,
                   A.CUSTO_MEDIO_PONDERADO,
                   A.ULTIMA_ENTRADA,
                   A.QUANTIDADE_PENDENTE,
                   A.QUANTIDADE_PENDENTE COMPRAS,
                   A.ULTIMA_COMPRA,
                   A.ESTOQUE,
                   A.VOLUME,
                   NVL(DECODE(A.CODIGO_UNIDADE_MEDIDA, 'KG', VP.PESO_VENDIDO, VP.UNIDADES_VENDIDAS), 0) QTDE_VENDIDA,
                   NVL(DECODE(A.CODIGO_UNIDADE_MEDIDA, 'KG', VP.PESO_MES, VP.UNIDADES_MES), 0) MEDIA_QTDE,
                   NVL(VP.VALOR_MES, 0) MEDIA_VALOR,
                   NVL(DECODE(A.CODIGO_UNIDADE_MEDIDA, 'KG', VP.PESO_SEMANA_1, VP.UNIDADES_SEMANA_1), 0) SEMANA_1,
                   NVL(DECODE(A.CODIGO_UNIDADE_MEDIDA, 'KG', VP.PESO_SEMANA_2, VP.UNIDADES_SEMANA_2), 0) SEMANA_2,
                   NVL(DECODE(A.CODIGO_UNIDADE_MEDIDA, 'KG', VP.PESO_SEMANA_3, VP.UNIDADES_SEMANA_3), 0) SEMANA_3
              FROM (/* A: per item, the sums over its availability rows and the per-item figures */
                SELECT IT.CODIGO_EMPRESA, IT.CODIGO_FAMILIA, IT.DESCRICAO_FAMILIA,
                       IT.CODIGO_LINHA, IT.DESCRICAO_LINHA,
                       IT.CODIGO_PRODUTO, IT.DESCRICAO_PRODUTO, IT.CODIGO_UNIDADE_MEDIDA,
                       IT.SEQUENCIAL_PRODUTO, IT.CODIGO_MATERIAL, IT.GRUPO_PRODUTO,
                       IT.VALOR_REFERENCIA, IT.PRECO_ANTERIOR, IT.SEQUENCIAL_ITEM_PRECO,
                       IT.SITUACAO, IT.FORMA_ESTOQUE_COMERCIAL,
                       SUM(DECODE(IT.CODIGO_UNIDADE_MEDIDA, 'KG', SC.PESO_TRANSITO, SC.QUANTIDADE_TRANSITO)) TRANSITO,
                       SUM(KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(IT.CODIGO_MATERIAL, :codigo_almoxarifado, :codigo_empresa, TRUNC(SYSDATE), 0, 0)) QUANTIDADE_SOLICITACAO,
                       KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(IT.CODIGO_MATERIAL, :codigo_empresa) QUANTIDADE_PENDENTE,
                       KALDO_MAT.CUSTO_MEDIO(IT.CODIGO_MATERIAL, TRUNC(SYSDATE), :codigo_empresa) CUSTO_MEDIO_PONDERADO,
                       KALDO_MAT.VALOR_ULTIMA_COMPRA(IT.CODIGO_MATERIAL, SYSDATE) ULTIMA_ENTRADA,
                       NVL((SELECT UC.VALOR_UNITARIO
                              FROM (SELECT I.CODIGO_MATERIAL, I.VALOR_UNITARIO
                                      FROM KALDO_MAT.ITEM_COMPRA I
                                     ORDER BY i.ano_ordem_compra desc , i.numero_ordem_compra desc) UC
                             WHERE UC.CODIGO_MATERIAL = IT.CODIGO_MATERIAL
                               AND ROWNUM = 1), 0) ULTIMA_COMPRA,
                       NVL(CASE
                             WHEN IT.FORMA_ESTOQUE_COMERCIAL = 'S' THEN
                               (SELECT SA.PESO
                                  FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(:codigo_empresa, :codigo_almoxarifado, IT.CODIGO_MATERIAL, TRUNC(SYSDATE))) SA)
                             WHEN IT.FORMA_ESTOQUE_COMERCIAL IN ('F', 'C') THEN
                               (SELECT SUM(LE.PESO)
                                  FROM KALDO_PCP.LOTE_ENTRADA LE
                                 WHERE LE.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                                   AND LE.CANCELADO = 0
                                   AND LE.CODIGO_ALMOXARIFADO = :codigo_almoxarifado
                                   AND LE.EXPEDIDO = 0)
                             ELSE 0
                           END, 0) ESTOQUE,
                       NVL(CASE
                             WHEN IT.FORMA_ESTOQUE_COMERCIAL = 'S' THEN
                               (SELECT SA.QUANTIDADE
                                  FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(:codigo_empresa, :codigo_almoxarifado, IT.CODIGO_MATERIAL, TRUNC(SYSDATE))) SA)
                             WHEN IT.FORMA_ESTOQUE_COMERCIAL IN ('F', 'C') THEN
                               (SELECT COUNT(*)
                                  FROM KALDO_PCP.LOTE_ENTRADA LE
                                 WHERE LE.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                                   AND LE.CANCELADO = 0
                                   AND LE.CODIGO_ALMOXARIFADO = :codigo_almoxarifado
                                   AND LE.EXPEDIDO = 0)
                             ELSE 0
                           END, 0) VOLUME
                  FROM (/* IT: the items of the reference table */
                    SELECT TP.CODIGO_EMPRESA,
                           F.CODIGO_FAMILIA,
                           F.NOME DESCRICAO_FAMILIA,
                           L.CODIGO_LINHA,
                           L.DESCRICAO DESCRICAO_LINHA,
                           P.CODIGO_PRODUTO,
                           P.DESCRICAO DESCRICAO_PRODUTO,
                           P.CODIGO_UNIDADE_MEDIDA,
                           P.SEQUENCIAL_PRODUTO,
                           P.CODIGO_MATERIAL,
                           G.NOME GRUPO_PRODUTO,
                           IP.PRECO VALOR_REFERENCIA,
                           IP.PRECO PRECO_ANTERIOR,
                           IP.SEQUENCIAL_ITEM_PRECO,
                           DECODE(MT.SITUACAO, 'B', 'Bloqueado', 'Desbloqueado') SITUACAO,
                           PAR.FORMA_ESTOQUE_COMERCIAL
                      FROM KALDO_VEN.ITEM_PRECO IP
                      JOIN KALDO_VEN.TABELA_PRECO TP
                        ON TP.SEQUENCIAL_TABELA_PRECO = IP.SEQUENCIAL_TABELA_PRECO
                      JOIN KALDO_VEN.PRODUTO P
                        ON P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
                      JOIN KALDO_MAT.MATERIAL MT
                        ON MT.CODIGO_MATERIAL = P.CODIGO_MATERIAL
                      JOIN KALDO_MAT.FAMILIA F
                        ON F.CODIGO_FAMILIA = MT.CODIGO_FAMILIA
                      JOIN KALDO_VEN.LINHA L
                        ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
                      JOIN KALDO_MAT.GRUPO G
                        ON G.CODIGO_FAMILIA = MT.CODIGO_FAMILIA
                       AND G.CODIGO_GRUPO = P.CODIGO_GRUPO
                      JOIN KALDO_VEN.PARAMETROS PAR
                        ON PAR.CODIGO_EMPRESA = :codigo_empresa
                     WHERE IP.SEQUENCIAL_TABELA_PRECO = :sequencial_tabela_preco
                       AND TP.CODIGO_EMPRESA = :codigo_empresa
                       AND nvl(p.principal,1) = 1
                       AND MT.TIPO_MATERIAL = 'P') IT
                  JOIN TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL(:codigo_almoxarifado, IT.CODIGO_MATERIAL, TRUNC(SYSDATE), TRUNC(SYSDATE))) SC
                    ON SC.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                   AND SC.CODIGO_EMPRESA IN (select codigo_empresa from kaldo.empresas_permitidas)
                  LEFT JOIN (/* the warehouse's stock ledger of the day, one call for all items */
                    SELECT CCE.CODIGO_MATERIAL
                      FROM TABLE(KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE(TRUNC(SYSDATE), TRUNC(SYSDATE), 1, USER, 0, :codigo_almoxarifado)) CCE) CC
                    ON CC.CODIGO_MATERIAL = IT.CODIGO_MATERIAL
                 GROUP BY IT.CODIGO_EMPRESA, IT.CODIGO_FAMILIA, IT.DESCRICAO_FAMILIA,
                          IT.CODIGO_LINHA, IT.DESCRICAO_LINHA,
                          IT.CODIGO_PRODUTO, IT.DESCRICAO_PRODUTO, IT.CODIGO_UNIDADE_MEDIDA,
                          IT.SEQUENCIAL_PRODUTO, IT.CODIGO_MATERIAL, IT.GRUPO_PRODUTO,
                          IT.VALOR_REFERENCIA, IT.PRECO_ANTERIOR, IT.SEQUENCIAL_ITEM_PRECO,
                          IT.SITUACAO, IT.FORMA_ESTOQUE_COMERCIAL) A
              LEFT JOIN (/* VP: the company's sales of the period per product, by weight and by units */
                SELECT FAT.SEQUENCIAL_PRODUTO,
                       SUM(NVL(FAT.QUANTIDADE_PESO, 0)) PESO_VENDIDO,
                       SUM(NVL(FAT.QUANTIDADE_UNITARIA, 0)) UNIDADES_VENDIDAS,
                       SUM(NVL(FAT.QUANTIDADE_PESO, 0)) / :meses PESO_MES,
                       SUM(NVL(FAT.QUANTIDADE_UNITARIA, 0)) / :meses UNIDADES_MES,
                       SUM(NVL(FAT.VALOR_PRODUTO_ITEM, 0)) / :meses VALOR_MES,
                       SUM(CASE WHEN FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE) - 8 AND TRUNC(SYSDATE) - 1
                                THEN NVL(FAT.QUANTIDADE_PESO, 0) ELSE 0 END) PESO_SEMANA_1,
                       SUM(CASE WHEN FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE) - 15 AND TRUNC(SYSDATE) - 9
                                THEN NVL(FAT.QUANTIDADE_PESO, 0) ELSE 0 END) PESO_SEMANA_2,
                       SUM(CASE WHEN FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE) - 22 AND TRUNC(SYSDATE) - 16
                                THEN NVL(FAT.QUANTIDADE_PESO, 0) ELSE 0 END) PESO_SEMANA_3,
                       SUM(CASE WHEN FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE) - 8 AND TRUNC(SYSDATE) - 1
                                THEN NVL(FAT.QUANTIDADE_UNITARIA, 0) ELSE 0 END) UNIDADES_SEMANA_1,
                       SUM(CASE WHEN FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE) - 15 AND TRUNC(SYSDATE) - 9
                                THEN NVL(FAT.QUANTIDADE_UNITARIA, 0) ELSE 0 END) UNIDADES_SEMANA_2,
                       SUM(CASE WHEN FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE) - 22 AND TRUNC(SYSDATE) - 16
                                THEN NVL(FAT.QUANTIDADE_UNITARIA, 0) ELSE 0 END) UNIDADES_SEMANA_3
                  FROM KALDO_VEN.V_RELACAO_FATURAMENTO FAT
                 WHERE fat.data_faturamento between trunc(sysdate-(:meses*30)) and trunc(sysdate-1)
                   AND FAT.OPERACAO_CATEGORIA IN ('V', 'R')
                   AND FAT.SITUACAO_NOTA NOT IN ('C', 'R')
                   AND FAT.CODIGO_EMPRESA = :codigo_empresa
                 GROUP BY FAT.SEQUENCIAL_PRODUTO) VP
                ON VP.SEQUENCIAL_PRODUTO = A.SEQUENCIAL_PRODUTO) S) V) M
 ORDER BY M.CODIGO_FAMILIA, M.CODIGO_LINHA, M.CODIGO_PRODUTO)SQL";
}

}  // namespace pricing

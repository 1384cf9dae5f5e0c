#pragma once
// "Pré-visualizar Filhas": what applying prices to the selected worksheet
// rows would do to every direct child table, computed by the repricing's own
// code on the real data inside a transaction that is always rolled back.
// Nothing is written and no sequence value is taken.
#include "pricing/PricingContext.h"
#include "pricing/children/ChildItemDecision.h"
#include "pricing/children/ChildPriceEvaluator.h"
#include "pricing/formula/PriceFormulas.h"

#include <optional>
#include <string>
#include <vector>

namespace pricing {

inline constexpr double kLimiteVariacaoPadrao = 20;   // percent

enum class AcaoPrevia { Atualizado, Inserido, Excluido, Inalterado };

// One product of a child table.
struct ProdutoPrevia {
    std::string codigoProduto, descricao;
    std::optional<double> precoAtual;   // none when the child table lacks the product
    std::optional<double> precoNovo;    // none when it is deleted or stays absent
    std::optional<double> variacao;     // percent; only with both prices and a current one not 0
    AcaoPrevia acao = AcaoPrevia::Inalterado;
    std::optional<int> situacao;        // SITUACAO of the adjustment item; none when no item
    std::optional<double> precoCusto;   // the item's PRECO_CUSTO
    bool abaixoDoCusto = false;         // the new price is below PRECO_CUSTO
    bool alemDoLimite = false;          // |variacao| exceeds the threshold
    // The writes the application would make for it, in order.
    std::vector<children::ChildWrite> escritas;
    db::Value sequencialProduto;
    // The formula's variables as the product was evaluated with them.
    LinhaFormula variaveis;
};

// One direct child table.
struct TabelaPrevia {
    db::Value sequencialTabelaPreco;
    std::string numeroTabela, descricao;
    std::string formula;        // as stored, lines and all
    std::string formulaLinha;   // on one line (JuntaLinhas)
    int atualizados = 0, inseridos = 0, excluidos = 0, inalterados = 0, falhas = 0;
    std::string falha;          // the message the application would show; empty when none
    // Why the application leaves the table alone (cancelled, or not following
    // its base); empty when it reprices it. Such a table lists no product.
    std::string naoReprecificada;
    // Over the products that keep a price they already had (updated or unchanged).
    std::optional<double> menorVariacao, mediaVariacao, maiorVariacao;
    std::vector<ProdutoPrevia> produtos;
    // The variables of the last product evaluated when the table failed.
    std::optional<LinhaFormula> variaveisFalha;
};

struct PreviaFilhas {
    std::vector<TabelaPrevia> tabelas;
    double limite = kLimiteVariacaoPadrao;
};

// Runs the application's refusals (same messages); nullopt when one refuses.
// Otherwise writes the selected rows' adjusted prices into the worksheet's
// table and reprices its direct child tables with a collecting sink (the
// ones the application leaves alone are listed with the reason), inside
// one transaction that is rolled back on every path, then returns what was
// decided. The messages of formulas refused meanwhile are shown after the
// rollback. A failure outside a child table rolls back and reaches the caller.
std::optional<PreviaFilhas> PreVisualizaFilhas(PricingContext& ctx, children::ChildPriceEvaluator& evaluator,
                                               double limitePercentual = kLimiteVariacaoPadrao);

// Marks again every product against a new threshold (percent).
void MarcaLimite(PreviaFilhas& previa, double limitePercentual);

// "Atualizado", "Inserido", "Excluído", "Inalterado".
std::string textoAcao(AcaoPrevia acao);
// The SITUACAO of a price-adjustment item in words: 0 "Pela fórmula" (priced
// by the formula), 1 "Sem preço base" (the base table lacks the product),
// 2 "Incluído" (added to the child table); another value as its number.
std::string textoSituacao(int situacao);

}  // namespace pricing

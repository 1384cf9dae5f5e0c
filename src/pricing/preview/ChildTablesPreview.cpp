#include "pricing/preview/ChildTablesPreview.h"

#include "platform/text/Rounding.h"
#include "pricing/Progress.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/apply/ApplyStatements.h"
#include "pricing/children/AtualizaTabelasFilhas.h"
#include "pricing/children/ScreenRepricing.h"
#include "pricing/formula/PriceFormulas.h"
#include "pricing/selection/RowSelection.h"

#include <algorithm>
#include <cmath>

namespace pricing {

using WF = WorksheetField;
using children::ChildWriteKind;

namespace {

// The applied rows' prices, as the application's row block sets them but
// without its history row and its COMMIT.
void escrevePrecosSelecionados(PricingContext& ctx) {
    db::Statement q(ctx.connection);
    q.addLine("BEGIN ");
    for (const auto& line : apply::appliedPriceUpdate())
        q.addLine(line);
    q.addLine("END; ");
    BulkUpdate bulk(ctx.view());
    PercorreSelecionadas(ctx, [&](Worksheet& w) {
        q.paramByName("SEQUENCIAL_ITEM_PRECO").setFloat(w.asFloat(WF::SEQUENCIAL_ITEM_PRECO));
        q.paramByName("PRECO").setFloat(w.asFloat(WF::AJUSTADO));
        q.execSQL();
    });
}

std::optional<double> numero(const db::Value& v) {
    if (v.isNull())
        return std::nullopt;
    return v.asDouble();
}

ProdutoPrevia produtoDe(const children::CollectingChildWriteSink::Row& decided) {
    const children::ChildItemRow& row = decided.row;
    ProdutoPrevia p;
    p.codigoProduto = row.CODIGO_PRODUTO.asText();
    p.descricao = row.DESC_PRODUTO.asText();
    p.sequencialProduto = row.SEQUENCIAL_PRODUTO;
    p.precoCusto = numero(row.PRECO_CUSTO);
    // A new product's joined item is the base item: the child has no price yet.
    const bool novo = !row.NOVO_PRODUTO.isNull() && row.NOVO_PRODUTO.asDouble() == 1;
    if (!novo)
        p.precoAtual = row.I_PRECO.asDouble();
    p.precoNovo = p.precoAtual;
    for (const children::ChildWrite& w : decided.writes) {
        switch (w.kind) {
        case ChildWriteKind::AdjustmentItem:
            p.situacao = w.situacao;
            break;
        case ChildWriteKind::InsertItem:
            p.acao = AcaoPrevia::Inserido;
            p.precoNovo = w.precoNovo;
            break;
        case ChildWriteKind::UpdateItem:
            // Q_UpdatePreco stores round(:PRECO,4): the server's ROUND, on the
            // decimal value.
            p.acao = AcaoPrevia::Atualizado;
            p.precoNovo = text::roundDecimal(w.precoNovo, 4);
            break;
        case ChildWriteKind::DeleteItem:
            p.acao = AcaoPrevia::Excluido;
            p.precoNovo.reset();
            break;
        case ChildWriteKind::AdjustmentHeader:
            break;
        }
    }
    if (p.precoAtual && p.precoNovo && *p.precoAtual != 0)
        p.variacao = (*p.precoNovo - *p.precoAtual) / *p.precoAtual * 100;
    p.escritas = decided.writes;
    return p;
}

void resume(TabelaPrevia& t) {
    double soma = 0;
    int n = 0;
    for (const ProdutoPrevia& p : t.produtos) {
        switch (p.acao) {
        case AcaoPrevia::Atualizado: ++t.atualizados; break;
        case AcaoPrevia::Inserido: ++t.inseridos; break;
        case AcaoPrevia::Excluido: ++t.excluidos; break;
        case AcaoPrevia::Inalterado: ++t.inalterados; break;
        }
        if (!p.variacao || (p.acao != AcaoPrevia::Atualizado && p.acao != AcaoPrevia::Inalterado))
            continue;
        t.menorVariacao = std::min(t.menorVariacao.value_or(*p.variacao), *p.variacao);
        t.maiorVariacao = std::max(t.maiorVariacao.value_or(*p.variacao), *p.variacao);
        soma += *p.variacao;
        ++n;
    }
    if (n > 0)
        t.mediaVariacao = soma / n;
    t.falhas = t.falha.empty() ? 0 : 1;
}

// Number, description and formula of a child table, from the database.
void descreve(db::Connection& connection, TabelaPrevia& t) {
    db::Statement q(connection);
    q.addLine("SELECT NUMERO_TABELA, DESCRICAO, FORMULA FROM KALDO_VEN.TABELA_PRECO ");
    q.addLine(" WHERE SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO");
    q.paramByName("SEQUENCIAL_TABELA_PRECO").setValue(t.sequencialTabelaPreco);
    q.open();
    if (q.isEmpty())
        return;
    t.numeroTabela = q.fieldByName("NUMERO_TABELA").asString();
    t.descricao = q.fieldByName("DESCRICAO").asString();
    t.formula = q.fieldByName("FORMULA").asString();
    t.formulaLinha = JuntaLinhas(t.formula);
}

// Keeps the variables each product is evaluated with, beside the decisions
// that the collecting sink keeps: the evaluation of a row comes just before
// its decision.
class VariaveisPorProduto final : public children::ChildPriceEvaluator, public children::ChildWriteSink {
public:
    explicit VariaveisPorProduto(children::ChildPriceEvaluator& evaluator) : evaluator_(evaluator) {}

    double evaluate(db::Statement& q, data::Messages& messages) override {
        ultima_ = LinhaFormula::daLinha(q);
        return evaluator_.evaluate(q, messages);
    }
    void beginChildTable(const db::Value& key) override {
        ultima_.reset();
        decisoes.beginChildTable(key);
        porTabela.emplace_back();
        falhas.emplace_back();
    }
    void rowDecided(const children::ChildItemRow& row, double valor, const std::vector<children::ChildWrite>& writes,
                    children::AdjustmentState& state) override {
        decisoes.rowDecided(row, valor, writes, state);
        porTabela.back().push_back(ultima_.value_or(LinhaFormula{}));
        ultima_.reset();
    }
    void childTableFailed(const std::string& message) override {
        decisoes.childTableFailed(message);
        falhas.back() = ultima_;
    }
    void childTableLeftAlone(const db::Value& key, const std::string& reason) override {
        decisoes.childTableLeftAlone(key, reason);
        porTabela.emplace_back();
        falhas.emplace_back();
    }

    children::CollectingChildWriteSink decisoes;
    std::vector<std::vector<LinhaFormula>> porTabela;
    std::vector<std::optional<LinhaFormula>> falhas;

private:
    children::ChildPriceEvaluator& evaluator_;
    std::optional<LinhaFormula> ultima_;
};

}  // namespace

std::string textoAcao(AcaoPrevia acao) {
    switch (acao) {
    case AcaoPrevia::Atualizado: return "Atualizado";
    case AcaoPrevia::Inserido: return "Inserido";
    case AcaoPrevia::Excluido: return "Excluído";
    case AcaoPrevia::Inalterado: return "Inalterado";
    }
    return {};
}

std::string textoSituacao(int situacao) {
    switch (situacao) {
    case 0: return "Pela fórmula";
    case 1: return "Sem preço base";
    case 2: return "Incluído";
    }
    return std::to_string(situacao);
}

void MarcaLimite(PreviaFilhas& previa, double limitePercentual) {
    previa.limite = limitePercentual;
    for (TabelaPrevia& t : previa.tabelas)
        for (ProdutoPrevia& p : t.produtos) {
            p.alemDoLimite = p.variacao && std::fabs(*p.variacao) > limitePercentual;
            p.abaixoDoCusto = p.precoNovo && p.precoCusto && *p.precoNovo < *p.precoCusto;
        }
}

std::optional<PreviaFilhas> PreVisualizaFilhas(PricingContext& ctx, children::ChildPriceEvaluator& evaluator,
                                               double limitePercentual) {
    if (!VerificaAplicacao(ctx))
        return std::nullopt;

    VariaveisPorProduto coleta(evaluator);
    const children::TabelaReprecificada tabela = children::TabelaDaPlanilha(ctx);
    // A message box waits for the user: none is shown while the transaction
    // holds the server's write lock, which every other writer would wait on.
    data::HeldMessages retidas(ctx.messages);
    PreviaFilhas previa;
    {
        db::Connection::Transaction transacao(ctx.connection);
        try {
            escrevePrecosSelecionados(ctx);
            children::RepricingContext repricing{ctx.connection, coleta, retidas, coleta, tabela.empresa,
                                                 tabela.tipoPreco};
            // The screen's own state is left as it is.
            bool atualizou = false;
            double tabelaPreco = 0, ajuste = 0;
            children::RepricingState state{atualizou, tabelaPreco, ajuste};
            // The application's form of the repricing, with no display.
            NoProgress semProgresso;
            children::AtualizaTabelasFilhas(repricing, state, tabela.sequencialTabelaPreco, &semProgresso);
            const auto& tables = coleta.decisoes.tables();
            for (size_t i = 0; i < tables.size(); ++i) {
                const auto& collected = tables[i];
                TabelaPrevia t;
                t.sequencialTabelaPreco = collected.key;
                descreve(ctx.connection, t);
                t.falha = collected.failure;
                t.naoReprecificada = collected.leftAlone;
                if (!t.falha.empty())
                    t.variaveisFalha = coleta.falhas[i];
                for (size_t r = 0; r < collected.rows.size(); ++r) {
                    t.produtos.push_back(produtoDe(collected.rows[r]));
                    t.produtos.back().variaveis = coleta.porTabela[i][r];
                }
                resume(t);
                previa.tabelas.push_back(std::move(t));
            }
        } catch (...) {
            transacao.rollback();
            retidas.release();
            throw;
        }
        transacao.rollback();
    }
    retidas.release();
    MarcaLimite(previa, limitePercentual);
    return previa;
}

}  // namespace pricing

#include "pricing/children/ScreenRepricing.h"

#include "data/DbHelpers.h"
#include "platform/text/Numbers.h"
#include "pricing/OperationCommits.h"
#include "pricing/selection/ReferenceSelection.h"

#include <stdexcept>

namespace pricing::children {

namespace {

// TIPO_PRECO of a Q_TabelaPreco statement's current row; "" when it holds none.
std::string tipoPrecoDe(const db::Statement& qTabelaPreco) {
    const int tipo = qTabelaPreco.fieldIndex("TIPO_PRECO");
    return tipo < 0 ? std::string() : qTabelaPreco.valueAt(tipo).asText();
}

}  // namespace

bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator, const TabelaReprecificada& tabela,
                           Progress* progress, db::CommitGroup& group) {
    ExecutingChildWriteSink sink(ctx.connection, ctx.messages, group);
    RepricingContext repricing{ctx.connection, evaluator, ctx.messages, sink, tabela.empresa, tabela.tipoPreco};
    RepricingState state{ctx.state.vAtualizouFilha, ctx.state.tabela_preco, ctx.state.vid_ajuste_preco};
    return AtualizaTabelasFilhas(repricing, state, tabela.sequencialTabelaPreco, progress);
}

bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator, const TabelaReprecificada& tabela,
                           Progress* progress) {
    OperationCommits commits(ctx.connection);
    const bool atualizou = AtualizaTabelasFilhas(ctx, evaluator, tabela, progress, commits.group());
    commits.finish();
    return atualizou;
}

TabelaReprecificada TabelaDaPlanilha(const PricingContext& ctx) {
    const PlanilhaCarregada& carregada = ctx.state.vPlanilhaCarregada;
    return {db::Value::number(carregada.sequencialTabelaPreco), carregada.empresa, tipoPrecoDe(ctx.Q_TabelaPreco)};
}

TabelaReprecificada TabelaPorChave(db::Connection& connection, const db::Value& sequencialTabelaPreco,
                                   std::optional<double> empresa) {
    if (!empresa) {
        const db::Value dona = data::BuscaValor(connection, "KALDO_VEN.TABELA_PRECO", "CODIGO_EMPRESA",
                                                "SEQUENCIAL_TABELA_PRECO", "", sequencialTabelaPreco);
        if (dona.isNull())
            throw std::runtime_error("A tabela de preços " + sequencialTabelaPreco.asText() + " não existe.");
        empresa = text::parseNumber(dona.asText()).value_or(0);
    }
    db::Statement q(connection);
    q.setText(TabelaPrecoSql());
    q.paramByName("CODIGO_EMPRESA").setFloat(*empresa);
    q.paramByName("SEQUENCIAL_TABELA_PRECO").setValue(sequencialTabelaPreco);
    q.open();
    return {sequencialTabelaPreco, *empresa, tipoPrecoDe(q)};
}

}  // namespace pricing::children

#include "pricing/children/ScreenRepricing.h"

#include "pricing/OperationCommits.h"

namespace pricing::children {

bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator,
                           const db::Value& sequencialTabelaBase, Progress* progress, db::CommitGroup& group) {
    ExecutingChildWriteSink sink(ctx.connection, ctx.messages, group);
    RepricingContext repricing{ctx.connection, evaluator, sink, ctx.state.vEmpresaAlmoxarifado,
                               tipoPrecoReferencia(ctx)};
    RepricingState state{ctx.state.vAtualizouFilha, ctx.state.tabela_preco, ctx.state.vid_ajuste_preco};
    return AtualizaTabelasFilhas(repricing, state, sequencialTabelaBase, progress);
}

bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator,
                           const db::Value& sequencialTabelaBase, Progress* progress) {
    OperationCommits commits(ctx.connection);
    const bool atualizou = AtualizaTabelasFilhas(ctx, evaluator, sequencialTabelaBase, progress, commits.group());
    commits.finish();
    return atualizou;
}

std::string tipoPrecoReferencia(const PricingContext& ctx) {
    // Q_TabelaPreco reads as empty when it holds no row (or is closed).
    const int tipo = ctx.Q_TabelaPreco.fieldIndex("TIPO_PRECO");
    return tipo < 0 ? std::string() : ctx.Q_TabelaPreco.valueAt(tipo).asText();
}

}  // namespace pricing::children

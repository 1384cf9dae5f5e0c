#include "pricing/children/ScreenRepricing.h"

namespace pricing::children {

bool AtualizaTabelasFilhas(PricingContext& ctx, ChildPriceEvaluator& evaluator,
                           const db::Value& sequencialTabelaBase, Progress* progress) {
    ExecutingChildWriteSink sink(ctx.connection, ctx.messages);
    // Q_TabelaPreco reads as empty when it holds no row (or is closed).
    const int tipo = ctx.Q_TabelaPreco.fieldIndex("TIPO_PRECO");
    RepricingContext repricing{ctx.connection, evaluator, sink, ctx.state.vEmpresaAlmoxarifado,
                               tipo < 0 ? std::string() : ctx.Q_TabelaPreco.valueAt(tipo).asText()};
    RepricingState state{ctx.state.vAtualizouFilha, ctx.state.tabela_preco, ctx.state.vid_ajuste_preco};
    return AtualizaTabelasFilhas(repricing, state, sequencialTabelaBase, progress);
}

}  // namespace pricing::children

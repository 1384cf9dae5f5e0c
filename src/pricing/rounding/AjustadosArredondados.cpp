#include "pricing/rounding/AjustadosArredondados.h"

#include "pricing/calc/Calculation.h"
#include "pricing/selection/RowSelection.h"

namespace pricing {

using WF = WorksheetField;

db::Value AjustadoDoCalculado(const PricingContext& ctx, const db::Value& calculado) {
    if (!ctx.inputs.arredondamento || calculado.isNull())
        return calculado;
    return db::Value::number(ctx.inputs.arredondamento->aplica(calculado.asDouble()));
}

int ArredondaAjustados(PricingContext& ctx) {
    if (!ctx.inputs.arredondamento || ctx.MemPlanilha.isEmpty())
        return 0;
    const RegraArredondamento& regra = *ctx.inputs.arredondamento;
    int alterados = 0;
    BulkUpdate bulk(ctx.view());
    PercorreSelecionadas(ctx, [&](Worksheet& w) {
        const std::optional<double> ajustado = w.number(WF::AJUSTADO);
        const std::optional<double> arredondado = regra.aplica(ajustado);
        if (arredondado == ajustado)
            return;
        w.edit();
        w.setNumber(WF::AJUSTADO, arredondado);
        w.setFloat(WF::MARGEM_AJUSTADA, MargemAjustada(w.asFloat(WF::AJUSTADO), w.asFloat(WF::BASE_CALCULO)));
        w.post();
        ctx.state.Alteracao = true;
        ++alterados;
    });
    return alterados;
}

}  // namespace pricing

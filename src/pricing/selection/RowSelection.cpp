#include "pricing/selection/RowSelection.h"

namespace pricing {

using WF = WorksheetField;

void PercorreAdmitidas(PricingContext& ctx, const std::function<void(Worksheet&)>& visit) {
    Worksheet& w = ctx.MemPlanilha;
    for (int row : ctx.view().admittedRows()) {
        const db::Value key = w.value(row, WF::SEQUENCIAL_ITEM_PRECO);
        if (key.isNull() || !w.locate(key.asDouble()))
            continue;
        visit(w);
    }
}

void PercorreSelecionadas(PricingContext& ctx, const std::function<void(Worksheet&)>& visit) {
    PercorreAdmitidas(ctx, [&](Worksheet& w) {
        const db::Value mark = w.value(WF::SELECIONA);
        if (!mark.isNull() && mark.asDouble() == 1)
            visit(w);
    });
}

void MarcaTodos(PricingContext& ctx, int Valor) {
    const std::string valor = std::to_string(Valor);
    BulkUpdate bulk(ctx.view());
    PercorreAdmitidas(ctx, [&](Worksheet& w) {
        // Compared as text, as the grid shows the mark: a null mark differs from both.
        if (w.text(WF::SELECIONA) == valor)
            return;
        w.edit();
        w.setFloat(WF::SELECIONA, Valor);
        w.post();
    });
}

void InverteSelecao(PricingContext& ctx) {
    BulkUpdate bulk(ctx.view());
    PercorreAdmitidas(ctx, [](Worksheet& w) {
        const bool marcado = w.text(WF::SELECIONA) == "1";
        w.edit();
        w.setFloat(WF::SELECIONA, marcado ? 0 : 1);
        w.post();
    });
}

}  // namespace pricing

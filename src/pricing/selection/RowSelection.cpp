#include "pricing/selection/RowSelection.h"

namespace pricing {

using WF = WorksheetField;

namespace {

// Walks the admitted rows, locating each again by its key, and lets `change`
// edit it; rows that cannot be located are skipped.
template <class Change>
void percorreAdmitidas(PricingContext& ctx, Change change) {
    BulkUpdate bulk(ctx.view());
    Worksheet& w = ctx.MemPlanilha;
    for (int row : ctx.view().admittedRows()) {
        const db::Value key = w.value(row, WF::SEQUENCIAL_ITEM_PRECO);
        if (key.isNull() || !w.locate(key.asDouble()))
            continue;
        change(w);
    }
}

}  // namespace

void MarcaTodos(PricingContext& ctx, int Valor) {
    const std::string valor = std::to_string(Valor);
    percorreAdmitidas(ctx, [&](Worksheet& w) {
        // Compared as text, as the grid shows the mark: a null mark differs from both.
        if (w.text(WF::SELECIONA) == valor)
            return;
        w.edit();
        w.setFloat(WF::SELECIONA, Valor);
        w.post();
    });
}

void InverteSelecao(PricingContext& ctx) {
    percorreAdmitidas(ctx, [](Worksheet& w) {
        const bool marcado = w.text(WF::SELECIONA) == "1";
        w.edit();
        w.setFloat(WF::SELECIONA, marcado ? 0 : 1);
        w.post();
    });
}

}  // namespace pricing

#include "pricing/calc/Calculation.h"

#include "pricing/rounding/AjustadosArredondados.h"
#include "pricing/selection/RowSelection.h"

#include <cmath>

namespace pricing {

using WF = WorksheetField;

// Computed in the x87 extended format (64-bit mantissa) where it exists, so
// that halves land where the original processor put them.
double RoundDecimals(double value, int decimals) {
    long double scale = 1.0L;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0L;
    const long double scaled = static_cast<long double>(value) * scale;
    const long double whole = std::nearbyintl(scaled);   // default mode: ties to even
    return static_cast<double>(whole / scale);
}

double ValorBase(const PricingContext& ctx, int row) {
    static constexpr WF kBaseColumn[] = {WF::VALOR_REFERENCIA, WF::ULTIMA_ENTRADA, WF::CUSTO_MEDIO_PONDERADO,
                                         WF::ULTIMA_COMPRA};
    const int choice = ctx.inputs.cbBaseCalculo;
    if (choice < 0 || choice > 3)
        return 0;
    return ctx.MemPlanilha.asFloat(row, kBaseColumn[choice]);
}

double PrecoCalculado(double base, double margem) {
    const long double b = base;
    return static_cast<double>(b + (static_cast<long double>(margem) * b) / 100.0L);
}

double MargemAjustada(double ajustado, double baseCalculo) {
    if (baseCalculo <= 0)
        return 0;
    const long double m = (static_cast<long double>(ajustado) / baseCalculo - 1.0L) * 100.0L;
    return RoundDecimals(static_cast<double>(m), 4);
}

int ContaSelecionados(PricingContext& ctx) {
    BulkUpdate bulk(ctx.view());
    int count = 0;
    PercorreSelecionadas(ctx, [&](Worksheet&) { ++count; });
    return count;
}

void RecalculaLinha(PricingContext& ctx, bool CopiaCalculado) {
    Worksheet& w = ctx.MemPlanilha;
    ctx.state.Alteracao = true;
    const int row = w.currentRow();
    const double base = ValorBase(ctx, row);
    w.setFloat(WF::CALCULADO, PrecoCalculado(base, w.asFloat(WF::MARGEM)));
    if (CopiaCalculado)
        w.setValue(WF::AJUSTADO, AjustadoDoCalculado(ctx, w.value(WF::CALCULADO)));
    w.setFloat(WF::MARGEM_AJUSTADA, MargemAjustada(w.asFloat(WF::AJUSTADO), w.asFloat(WF::BASE_CALCULO)));
}

void MemPlanilhaBeforePost(PricingContext& ctx) {
    if (ctx.state.Alteracao)
        RecalculaLinha(ctx, false);
}

bool AplicaMargem(PricingContext& ctx) {
    Worksheet& w = ctx.MemPlanilha;
    if (w.isEmpty())
        return false;
    if (ctx.inputs.edtMargem == 0) {
        ctx.messages.warning("Margem não informada!");
        ctx.view().focusInput(ScreenInput::Margem);
        return false;
    }
    if (ContaSelecionados(ctx) == 0) {
        ctx.messages.warning("Para aplicar a Margem, é necessário selecionar os produtos!");
        return false;
    }
    BulkUpdate bulk(ctx.view());
    const double margem = ctx.inputs.edtMargem;
    PercorreSelecionadas(ctx, [&](Worksheet& w) {
        w.edit();
        w.setFloat(WF::MARGEM, margem);
        w.setFloat(WF::CALCULADO, PrecoCalculado(ValorBase(ctx, w.currentRow()), w.asFloat(WF::MARGEM)));
        w.setFloat(WF::MARGEM_AJUSTADA, MargemAjustada(w.asFloat(WF::AJUSTADO), w.asFloat(WF::BASE_CALCULO)));
        w.post();
        ctx.state.Alteracao = true;
    });
    return true;
}

bool RecalculaAjustado(PricingContext& ctx) {
    Worksheet& w = ctx.MemPlanilha;
    if (w.isEmpty())
        return false;
    if (ContaSelecionados(ctx) == 0) {
        ctx.messages.warning("Para Recalcular Ajustado, é necessário selecionar os produtos!");
        return false;
    }
    BulkUpdate bulk(ctx.view());
    PercorreSelecionadas(ctx, [&](Worksheet& w) {
        w.edit();
        w.setValue(WF::AJUSTADO, AjustadoDoCalculado(ctx, w.value(WF::CALCULADO)));
        w.setFloat(WF::MARGEM_AJUSTADA, MargemAjustada(w.asFloat(WF::AJUSTADO), w.asFloat(WF::BASE_CALCULO)));
        w.post();
        ctx.state.Alteracao = true;
    });
    return true;
}

}  // namespace pricing

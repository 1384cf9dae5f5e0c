#include "pricing/load/WorksheetLoad.h"

#include "platform/text/Numbers.h"
#include "pricing/load/WorksheetStatement.h"

namespace pricing {

namespace {

constexpr const char* kAguarde = "     Aguarde...     ";

bool recusa(PricingContext& ctx, const char* mensagem, ScreenInput foco) {
    ctx.messages.warning(mensagem);
    ctx.view().focusInput(foco);
    return false;
}

// Keeps the grid locked with the wait text for as long as it lives.
class WaitText {
public:
    WaitText(WorksheetView& view, const std::string& text) : view_(view) { view_.showWaitText(text); }
    ~WaitText() { view_.hideWaitText(); }
    WaitText(const WaitText&) = delete;
    WaitText& operator=(const WaitText&) = delete;
private:
    WorksheetView& view_;
};

// Display suspended for as long as it lives.
class SuspendedDisplay {
public:
    explicit SuspendedDisplay(WorksheetView& view) : view_(view) { view_.suspendDisplay(); }
    ~SuspendedDisplay() { view_.resumeDisplay(); }
    SuspendedDisplay(const SuspendedDisplay&) = delete;
    SuspendedDisplay& operator=(const SuspendedDisplay&) = delete;
private:
    WorksheetView& view_;
};

}  // namespace

bool CarregaPlanilha(PricingContext& ctx) {
    const ScreenInputs& in = ctx.inputs;
    if (in.edtAlmoxarifado.textAsNumber() == 0)
        return recusa(ctx, "Almoxarifado não informado!", ScreenInput::Almoxarifado);
    if (in.edtNumeroTabela.textAsNumber() == 0)
        return recusa(ctx, "Tabela de Referência não informada!", ScreenInput::NumeroTabela);
    if (in.edtMedia == 0)
        return recusa(ctx, "Média dos Últimos Meses não informada!", ScreenInput::Media);
    if (ctx.state.Alteracao &&
        !ctx.messages.confirm("Os Preços de alguns produtos já foram Ajustados! Deseja limpar estes valores e "
                              "efetuar uma nova consulta?"))
        return false;

    {
        WaitText wait(ctx.view(), kAguarde);
        ctx.MemPlanilha.empty();
        db::Statement& q = ctx.MainTable;
        q.close();
        if (q.lines().empty())
            q.setText(WorksheetSql());
        q.paramByName("codigo_almoxarifado").setFloat(in.edtAlmoxarifado.textAsNumber());
        q.paramByName("codigo_empresa").setFloat(ctx.state.vEmpresaAlmoxarifado);
        q.paramByName("sequencial_tabela_preco").setFloat(ctx.state.vSequencialTabelaPreco);
        q.paramByName("meses").setFloat(in.edtMedia);
        q.paramByName("base").setInteger(in.cbBaseCalculo);
        q.open();
        ctx.MemPlanilha.appendFrom(q);
        // The statement's rows now live in the worksheet.
        q.close();
        SuspendedDisplay suspended(ctx.view());
        ctx.view().expandAll();
        ctx.view().fitColumns();
    }
    MarcaPlanilhaCarregada(ctx);
    ctx.state.Alteracao = false;
    return true;
}

void MarcaPlanilhaCarregada(PricingContext& ctx) {
    ctx.state.vPlanilhaCarregada = {ctx.state.vSequencialTabelaPreco, ctx.state.vEmpresaAlmoxarifado,
                                    ctx.state.vNumeroTabela, ctx.inputs.lblTabelaPreco};
}

// After a load the user may retype the table or the warehouse; leaving the
// field resolves the new one, but the worksheet still holds the old table's
// rows. Applying them then would write the old table's prices under the new
// table's history and reprice the new table's children.
bool VerificaPlanilhaCarregada(PricingContext& ctx) {
    const PlanilhaCarregada& carregada = ctx.state.vPlanilhaCarregada;
    if (carregada.sequencialTabelaPreco == ctx.state.vSequencialTabelaPreco &&
        carregada.empresa == ctx.state.vEmpresaAlmoxarifado &&
        carregada.numeroTabela == ctx.inputs.edtNumeroTabela.textAsNumber())
        return true;
    ctx.messages.warning("A planilha foi carregada para a tabela " +
                         text::formatNumberInvariant(carregada.numeroTabela) + " - " + carregada.descricaoTabela +
                         ". Localize novamente antes de aplicar preços.");
    return false;
}

void Reagrupa(PricingContext& ctx) {
    switch (ctx.inputs.cbAgrupamento) {
    case 0:
        ctx.view().setGrouping(Grouping::FamiliaGrupo);
        break;
    case 1:
        ctx.view().setGrouping(Grouping::Linha);
        break;
    default:
        break;
    }
    ctx.view().expandAll();
}

}  // namespace pricing

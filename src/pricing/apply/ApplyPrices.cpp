#include "pricing/apply/ApplyPrices.h"

#include "data/DbHelpers.h"
#include "platform/text/Numbers.h"
#include "pricing/OperationCommits.h"
#include "pricing/apply/ApplyStatements.h"
#include "pricing/calc/Calculation.h"
#include "pricing/children/ScreenRepricing.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/limits/ConfirmacaoLimites.h"
#include "pricing/selection/ReferenceSelection.h"
#include "pricing/selection/RowSelection.h"

#include <algorithm>

namespace pricing {

using WF = WorksheetField;

namespace {

// The worksheet's table as the confirmation names it: "<number> - <description>".
std::string tabelaCarregada(const PricingContext& ctx) {
    const PlanilhaCarregada& carregada = ctx.state.vPlanilhaCarregada;
    return text::formatNumberInvariant(carregada.numeroTabela) + " - " + carregada.descricaoTabela;
}

}  // namespace

bool ExisteAjustadoInvalido(PricingContext& ctx) {
    BulkUpdate bulk(ctx.view());
    bool invalido = false;
    PercorreSelecionadas(ctx, [&](Worksheet& w) {
        // An unreadable value reads as 0, as a missing one does.
        const std::optional<double> ajustado = w.number(WF::AJUSTADO);
        if (ajustado.value_or(0) <= 0)
            invalido = true;
    });
    return invalido;
}

bool VerificaAplicacao(PricingContext& ctx) {
    if (ctx.MemPlanilha.isEmpty())
        return false;
    if (!VerificaPlanilhaCarregada(ctx))
        return false;
    if (!ctx.state.vFormulaValida) {
        ctx.messages.warning(MensagemFormulasInvalidas(ctx.inputs.edtNumeroTabela.text, ctx.inputs.lblTabelaPreco));
        return false;
    }
    if (ContaSelecionados(ctx) == 0) {
        ctx.messages.warning("Não há registros selecionados para aplicar preços!");
        return false;
    }
    if (ExisteAjustadoInvalido(ctx)) {
        ctx.messages.warning(
            "Para aplicar preços, todos os registros selecionados devem estar com a coluna \"Ajustado\" maior que zero!");
        return false;
    }
    return true;
}

bool btnAplicarPrecosClick(PricingContext& ctx, children::ChildPriceEvaluator& evaluator, Progress& progress,
                           AplicacaoPrecos* aplicacao) {
    if (!VerificaAplicacao(ctx))
        return false;
    std::vector<int> deixadas;   // rows outside the limits that the user left out
    if (!ConfirmaAplicacao(ctx, "Confirma a atualização do Preço Ajustado dos Produtos selecionados na Tabela \""
                                    + tabelaCarregada(ctx) + "\" e tabelas filhas?",
                           deixadas))
        return false;
    std::sort(deixadas.begin(), deixadas.end());
    const children::TabelaReprecificada tabela = children::TabelaDaPlanilha(ctx);
    progress.working();

    ctx.state.vAtualizouFilha = false;
    {
        BulkUpdate bulk(ctx.view());
        OperationCommits commits(ctx.connection);
        db::CommitGroup& group = commits.group();
        const double idHistorico = data::ProximoSequencial(ctx.connection, "KALDO_VEN.SQ_HISTORICO_PRECIFICACAO");
        if (aplicacao)
            aplicacao->idHistorico = idHistorico;
        {
            db::Statement cabecalho(ctx.connection);
            cabecalho.setLines(apply::historyHeaderBlock());
            cabecalho.paramByName("ID_HISTORICO_PRECIFICACAO").setFloat(idHistorico);
            cabecalho.paramByName("SEQUENCIAL_TABELA_PRECO").setValue(tabela.sequencialTabelaPreco);
            cabecalho.paramByName("ATUALIZOU_FILHA").setInteger(0);
            group.unit([&] { cabecalho.execSQL(); });
        }

        // One block per row, prepared once and rebound.
        db::Statement linha(ctx.connection);
        linha.setLines(apply::appliedRowBlock());
        const std::string tipoBase = ctx.inputs.baseCalculoCaption();
        PercorreSelecionadas(ctx, [&](Worksheet& w) {
            if (std::binary_search(deixadas.begin(), deixadas.end(), w.currentRow()))
                return;
            const double histProd = data::ProximoSequencial(ctx.connection, "KALDO_VEN.SQ_HIST_PRECIFICACAO_PROD");
            linha.paramByName("SEQUENCIAL_ITEM_PRECO").setFloat(w.asFloat(WF::SEQUENCIAL_ITEM_PRECO));
            linha.paramByName("PRECO").setFloat(w.asFloat(WF::AJUSTADO));
            linha.paramByName("ID_HISTORICO_PRECIFICACAO").setFloat(idHistorico);
            linha.paramByName("HIST_PRECIFICACAO_PROD").setFloat(histProd);
            linha.paramByName("PRECO_ANTERIOR").setFloat(w.asFloat(WF::PRECO_ANTERIOR));
            linha.paramByName("TIPO_BASE").setString(tipoBase);
            linha.paramByName("BASE_CALCULO").setFloat(w.asFloat(WF::BASE_CALCULO));
            linha.paramByName("MARGEM").setFloat(w.asFloat(WF::MARGEM));
            linha.paramByName("PRECO_CALCULADO").setFloat(w.asFloat(WF::CALCULADO));
            linha.paramByName("PRECO_AJUSTADO").setFloat(w.asFloat(WF::AJUSTADO));
            group.unit([&] { linha.execSQL(); });
        });

        children::AtualizaTabelasFilhas(ctx, evaluator, tabela, &progress, group);

        if (ctx.state.vAtualizouFilha) {
            db::Statement marca(ctx.connection);
            marca.setLines(apply::historyFlagBlock());
            marca.paramByName("ID_HISTORICO_PRECIFICACAO").setFloat(idHistorico);
            group.unit([&] { marca.execSQL(); });
        }
        commits.finish();
    }
    ctx.state.Alteracao = false;
    ctx.messages.information("Atualização concluída com sucesso!");
    return true;
}

}  // namespace pricing

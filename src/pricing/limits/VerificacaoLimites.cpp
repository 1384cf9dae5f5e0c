#include "pricing/limits/VerificacaoLimites.h"

#include "platform/text/Numbers.h"
#include "pricing/selection/RowSelection.h"

namespace pricing {

using WF = WorksheetField;

ForaDosLimites VerificaLimites(PricingContext& ctx, const LimitesMargem& limites) {
    ForaDosLimites fora;
    if (!limites.ativos() || ctx.MemPlanilha.isEmpty())
        return fora;
    BulkUpdate bulk(ctx.view());
    PercorreSelecionadas(ctx, [&](Worksheet& w) {
        LinhaForaDosLimites l;
        l.ajustado = w.asFloat(WF::AJUSTADO);
        l.baseCalculo = w.asFloat(WF::BASE_CALCULO);
        l.margemAjustada = w.asFloat(WF::MARGEM_AJUSTADA);
        const auto motivo = MotivoFora(limites, l.ajustado, l.baseCalculo, l.margemAjustada);
        if (!motivo)
            return;
        l.motivo = *motivo;
        l.linha = w.currentRow();
        l.sequencialItemPreco = w.asFloat(WF::SEQUENCIAL_ITEM_PRECO);
        l.codigoProduto = w.text(WF::CODIGO_PRODUTO);
        l.descricaoProduto = w.text(WF::DESCRICAO_PRODUTO);
        switch (l.motivo) {
        case MotivoForaDosLimites::AbaixoDoCusto: ++fora.abaixoDoCusto; break;
        case MotivoForaDosLimites::AbaixoDaMargemMinima: ++fora.abaixoDaMinima; break;
        case MotivoForaDosLimites::AcimaDaMargemMaxima: ++fora.acimaDaMaxima; break;
        }
        fora.linhas.push_back(std::move(l));
    });
    return fora;
}

std::string ForaDosLimites::resumo() const {
    std::string texto;
    const auto parte = [&](int n, MotivoForaDosLimites motivo) {
        if (n == 0)
            return;
        texto += (texto.empty() ? "" : ", ") + std::to_string(n) + (n == 1 ? " produto " : " produtos ") +
                 textoMotivo(motivo);
    };
    parte(abaixoDoCusto, MotivoForaDosLimites::AbaixoDoCusto);
    parte(abaixoDaMinima, MotivoForaDosLimites::AbaixoDaMargemMinima);
    parte(acimaDaMaxima, MotivoForaDosLimites::AcimaDaMargemMaxima);
    return texto;
}

std::vector<int> ForaDosLimites::linhasDaPlanilha() const {
    std::vector<int> out;
    out.reserve(linhas.size());
    for (const LinhaForaDosLimites& l : linhas)
        out.push_back(l.linha);
    return out;
}

std::string descreveLinha(const LinhaForaDosLimites& l) {
    return l.codigoProduto + " - " + l.descricaoProduto + ": Ajustado " + text::formatFixed(l.ajustado, 4, true) +
           ", Base " + text::formatFixed(l.baseCalculo, 4, true) + ", Marg.Aj. " +
           text::formatFixed(l.margemAjustada, 4, true) + "% (" + textoMotivo(l.motivo) + ")";
}

}  // namespace pricing

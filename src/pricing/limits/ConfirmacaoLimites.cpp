#include "pricing/limits/ConfirmacaoLimites.h"

#include "pricing/calc/Calculation.h"

namespace pricing {

std::string PerguntaComLimites(const std::string& pergunta, const ForaDosLimites& fora) {
    std::string texto = pergunta + "\n\nFora dos limites: " + fora.resumo() + ".";
    const int total = static_cast<int>(fora.linhas.size());
    for (int i = 0; i < total && i < kLinhasNomeadas; ++i)
        texto += "\n" + descreveLinha(fora.linhas[static_cast<size_t>(i)]);
    if (total > kLinhasNomeadas) {
        const int resto = total - kLinhasNomeadas;
        texto += "\n... e mais " + std::to_string(resto) + (resto == 1 ? " produto." : " produtos.");
    }
    return texto;
}

bool ConfirmaAplicacao(PricingContext& ctx, const std::string& pergunta, std::vector<int>& deixadas) {
    deixadas.clear();
    const ForaDosLimites fora = VerificaLimites(ctx, ctx.inputs.limites);
    if (fora.vazio())
        return ctx.messages.confirm(pergunta);

    const std::string texto = PerguntaComLimites(pergunta, fora);
    if (!ctx.decisaoLimites)
        return ctx.messages.confirm(texto);
    switch (ctx.decisaoLimites->escolhe(texto, fora)) {
    case EscolhaLimites::AplicarTodos:
        return true;
    case EscolhaLimites::AplicarDentro:
        if (static_cast<int>(fora.linhas.size()) == ContaSelecionados(ctx)) {
            ctx.messages.warning("Nenhum dos produtos selecionados está dentro dos limites.");
            return false;
        }
        deixadas = fora.linhasDaPlanilha();
        return true;
    case EscolhaLimites::Voltar:
        break;
    }
    ctx.decisaoLimites->mostraForaDosLimites(fora);
    return false;
}

}  // namespace pricing

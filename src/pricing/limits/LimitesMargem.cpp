#include "pricing/limits/LimitesMargem.h"

namespace pricing {

std::string ProblemaDosLimites(const LimitesMargem& limites) {
    if (limites.margemMinima && limites.margemMaxima && *limites.margemMinima > *limites.margemMaxima)
        return "A margem mínima não pode ser maior que a margem máxima.";
    return {};
}

std::optional<MotivoForaDosLimites> MotivoFora(const LimitesMargem& limites, double ajustado, double baseCalculo,
                                              double margemAjustada) {
    if (baseCalculo <= 0)
        return std::nullopt;
    if (limites.abaixoDoCusto && ajustado < baseCalculo)
        return MotivoForaDosLimites::AbaixoDoCusto;
    if (limites.margemMinima && margemAjustada < *limites.margemMinima)
        return MotivoForaDosLimites::AbaixoDaMargemMinima;
    if (limites.margemMaxima && margemAjustada > *limites.margemMaxima)
        return MotivoForaDosLimites::AcimaDaMargemMaxima;
    return std::nullopt;
}

std::string textoMotivo(MotivoForaDosLimites motivo) {
    switch (motivo) {
    case MotivoForaDosLimites::AbaixoDoCusto: return "abaixo do custo";
    case MotivoForaDosLimites::AbaixoDaMargemMinima: return "abaixo da margem mínima";
    case MotivoForaDosLimites::AcimaDaMargemMaxima: return "acima da margem máxima";
    }
    return {};
}

}  // namespace pricing

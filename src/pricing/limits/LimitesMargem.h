#pragma once
// Limits that the selected rows are held to before their prices are applied:
// a lower and an upper limit of the adjusted margin ("Marg.Aj.") and a guard
// against prices below cost (an adjusted price below the row's
// BASE_CALCULO). A row outside them is named before the application, which
// may then go on with every row, with the rows inside only, or not at all.
#include <optional>
#include <string>

namespace pricing {

struct LimitesMargem {
    std::optional<double> margemMinima;   // percent; a lower MARGEM_AJUSTADA is outside
    std::optional<double> margemMaxima;   // percent; a higher MARGEM_AJUSTADA is outside
    bool abaixoDoCusto = false;           // an AJUSTADO below BASE_CALCULO is outside

    bool ativos() const { return margemMinima || margemMaxima || abaixoDoCusto; }
    bool operator==(const LimitesMargem&) const = default;
};

// What makes the limits unusable, in the user's words ("" when nothing): a
// lower limit above the upper one.
std::string ProblemaDosLimites(const LimitesMargem& limites);

// Why a row is outside; a row is counted once, under the first that applies
// in this order.
enum class MotivoForaDosLimites { AbaixoDoCusto, AbaixoDaMargemMinima, AcimaDaMargemMaxima };

// The reason a row with these values is outside, or none. A row without a
// positive base has neither a cost nor a margin to judge and is inside.
std::optional<MotivoForaDosLimites> MotivoFora(const LimitesMargem& limites, double ajustado, double baseCalculo,
                                              double margemAjustada);

// "abaixo do custo", "abaixo da margem mínima", "acima da margem máxima".
std::string textoMotivo(MotivoForaDosLimites motivo);

}  // namespace pricing

#pragma once
// The pricing screen's choices that each database user keeps from one
// session to the next: the rounding rule of the adjusted prices and the
// margin limits of the application.
#include "data/UserSettings.h"
#include "pricing/limits/LimitesMargem.h"
#include "pricing/rounding/RegraArredondamento.h"

#include <optional>

namespace pricing {

struct PreferenciasUsuario {
    std::optional<RegraArredondamento> arredondamento;
    LimitesMargem limites;
};

// What the user stored; a value that no longer reads as a rule (a file
// edited by hand) counts as not stored.
PreferenciasUsuario lePreferencias(const data::UserSettings& settings);

// Stores the rounding rule (none removes it).
void gravaArredondamento(data::UserSettings& settings, const std::optional<RegraArredondamento>& regra);

// Stores the margin limits (a limit that is not set is removed).
void gravaLimites(data::UserSettings& settings, const LimitesMargem& limites);

}  // namespace pricing

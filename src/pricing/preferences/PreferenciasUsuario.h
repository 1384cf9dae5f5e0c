#pragma once
// The pricing screen's choices that each database user keeps from one
// session to the next: the rounding rule of the adjusted prices.
#include "data/UserSettings.h"
#include "pricing/rounding/RegraArredondamento.h"

#include <optional>

namespace pricing {

struct PreferenciasUsuario {
    std::optional<RegraArredondamento> arredondamento;
};

// What the user stored; a value that no longer reads as a rule (a file
// edited by hand) counts as not stored.
PreferenciasUsuario lePreferencias(const data::UserSettings& settings);

// Stores the rounding rule (none removes it).
void gravaArredondamento(data::UserSettings& settings, const std::optional<RegraArredondamento>& regra);

}  // namespace pricing

#pragma once
// The margin limits of `precificacao apply`: --min-margin P, --max-margin P,
// and the below-cost guard, which is always on here (no one looks at the
// rows before a script applies them). Rows outside the limits refuse the
// application, listed on stderr, unless --skip-outside-limits (apply the
// others) or --allow-outside-limits (apply them all) says otherwise.
#include "Command.h"

#include "pricing/limits/ConfirmacaoLimites.h"

#include <string>
#include <vector>

namespace cli {

std::vector<std::string> limitsValuedOptions();
std::vector<std::string> limitsFlags();

class LimitsDecision : public pricing::DecisaoLimites {
public:
    // Reads the options; UsageError for a bad one. `yes`: --yes was given.
    LimitsDecision(const Options& options, bool yes);

    const pricing::LimitesMargem& limites() const { return limites_; }

    pricing::EscolhaLimites escolhe(const std::string& texto, const pricing::ForaDosLimites& fora) override;
    void mostraForaDosLimites(const pricing::ForaDosLimites& fora) override;

private:
    enum class Mode { Refuse, Skip, Allow };
    pricing::LimitesMargem limites_;
    Mode mode_ = Mode::Refuse;
    bool yes_ = false;
};

}  // namespace cli

// precificacao apply: loads the worksheet as the pricing screen does, selects
// rows, optionally prices them, and applies prices as "Aplicar &Preços" does.
#include "CliConnection.h"
#include "CliLimits.h"
#include "CliPricing.h"
#include "Command.h"

#include "platform/text/Numbers.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"

namespace {

int runApply(const cli::Args& args) {
    std::vector<std::string> flags = cli::selectionFlags();
    flags.push_back("yes");
    for (const std::string& f : cli::limitsFlags())
        flags.push_back(f);
    std::vector<std::string> valued = cli::selectionValuedOptions();
    for (const std::string& v : cli::limitsValuedOptions())
        valued.push_back(v);
    cli::Options options(args, valued, flags);
    const cli::Selection selection = cli::parseSelection(options);
    cli::LimitsDecision limits(options, options.has("yes"));

    data::TGlobal_Library& library = cli::connect(selection.load.settings);
    cli::PricingMessages messages(options.has("yes"));
    pricing::PricingContext ctx(library.DBXConnection, messages);
    ctx.inputs.limites = limits.limites();
    ctx.decisaoLimites = &limits;
    if (!cli::prepareSelection(ctx, selection))
        return 1;

    pricing::children::FormulaPriceEvaluator evaluator;
    cli::StderrProgress progress;
    pricing::AplicacaoPrecos aplicacao;
    const auto printKey = [&] {
        if (aplicacao.idHistorico != 0)
            std::cout << "ID_HISTORICO_PRECIFICACAO\t" << text::formatNumberInvariant(aplicacao.idHistorico) << "\n";
    };
    bool applied = false;
    try {
        applied = pricing::btnAplicarPrecosClick(ctx, evaluator, progress, &aplicacao);
    } catch (...) {
        printKey();   // what was written before the failure stays, under this key
        throw;
    }
    printKey();
    return applied ? 0 : 1;
}

}  // namespace

PREC_COMMAND("apply",
             "apply --settings FILE --warehouse W --table N [--months M] [--base 0|1|2|3] (--all | --products "
             "CODE,CODE...) [--margin P] [--recalculate] [--prices FILE.tsv] "
             "[--round STEP [--ending E] [--direction nearest|up|down]] [--min-margin P] [--max-margin P] "
             "[--skip-outside-limits | --allow-outside-limits] --yes",
             runApply);

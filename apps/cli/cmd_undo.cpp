// precificacao undo: undoes one application of prices as "&Desfazer
// Atualização" does, on a screen opened with its defaults.
#include "CliConnection.h"
#include "CliPricing.h"
#include "Command.h"

#include "platform/text/Numbers.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/history/HistoryCommands.h"
#include "pricing/selection/ReferenceSelection.h"

#include <iostream>

namespace {

namespace history = pricing::history;

int runUndo(const cli::Args& args) {
    cli::Options options(args, {"settings", "entry"}, {"yes"});
    if (!options.positional().empty())
        throw cli::UsageError("unexpected argument '" + options.positional()[0] + "'");
    const auto entry = text::parseNumberInvariant(options.required("entry"));
    if (!entry)
        throw cli::UsageError("--entry takes the key of a history entry");

    data::TGlobal_Library& library = cli::connect(options.required("settings"));
    cli::PricingMessages messages(options.has("yes"));
    pricing::PricingContext ctx(library.DBXConnection, messages);
    // The screen as it opens: its default warehouse gives the company whose
    // switches the repricing follows.
    pricing::FormShow(ctx);

    const auto day = history::DataDoHistorico(library.DBXConnection, *entry);
    if (!day) {
        std::cerr << "precificacao undo: there is no history entry " << options.value("entry") << "\n";
        return 1;
    }
    ctx.inputs.Data = ctx.inputs.DataFinal = *day;
    history::HistoryList list(library.DBXConnection);
    history::WholeHistoryView view(list);
    if (!history::LocalizaHistorico(ctx, list, view))
        return 1;
    bool marked = false;
    for (size_t i = 0; i < list.entries().size(); ++i)
        if (list.entries()[i].ID_HISTORICO_PRECIFICACAO.asDouble() == *entry) {
            list.setMark(static_cast<int>(i), true);
            marked = true;
        }
    if (!marked) {
        std::cerr << "precificacao undo: history entry " << options.value("entry")
                  << " is not listed (its reference table no longer exists)\n";
        return 1;
    }
    pricing::children::FormulaPriceEvaluator evaluator(messages);
    cli::StderrProgress progress;
    if (!history::btnDesfazerAtualizacaoClick(ctx, list, view, evaluator, progress))
        return 1;
    std::cout << "undone\t" << text::formatNumberInvariant(*entry) << "\n";
    return 0;
}

}  // namespace

PREC_COMMAND("undo", "undo --settings FILE --entry ID --yes", runUndo);

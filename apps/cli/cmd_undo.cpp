// precificacao undo: undoes one application of prices as "&Desfazer
// Atualização" does; the child tables follow the switches of the company
// that owns the entry's table, or of --warehouse's company.
#include "CliConnection.h"
#include "CliPricing.h"
#include "Command.h"

#include "platform/text/Numbers.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/history/HistoryCommands.h"
#include "pricing/selection/ReferenceSelection.h"

#include <iostream>
#include <optional>

namespace {

namespace history = pricing::history;

int runUndo(const cli::Args& args) {
    cli::Options options(args, {"settings", "entry", "warehouse"}, {"yes"});
    if (!options.positional().empty())
        throw cli::UsageError("unexpected argument '" + options.positional()[0] + "'");
    const auto entry = text::parseNumberInvariant(options.required("entry"));
    if (!entry)
        throw cli::UsageError("--entry takes the key of a history entry");

    data::TGlobal_Library& library = cli::connect(options.required("settings"));
    cli::PricingMessages messages(options.has("yes"));
    pricing::PricingContext ctx(library.DBXConnection, messages);
    // The child tables follow the switches of the company that owns the
    // entry's table, or of the warehouse's company when one is named.
    std::optional<double> empresa;
    if (options.has("warehouse")) {
        ctx.inputs.edtAlmoxarifado.setText(options.value("warehouse"));
        if (ctx.inputs.edtAlmoxarifado.value == 0)
            throw cli::UsageError("--warehouse takes a warehouse code, not '" + options.value("warehouse") + "'");
        if (!pricing::edtAlmoxarifadoExit(ctx))
            return 1;
        empresa = ctx.state.vEmpresaAlmoxarifado;
    }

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
    pricing::children::FormulaPriceEvaluator evaluator;
    cli::StderrProgress progress;
    if (!history::btnDesfazerAtualizacaoClick(ctx, list, view, evaluator, progress, empresa))
        return 1;
    std::cout << "undone\t" << text::formatNumberInvariant(*entry) << "\n";
    return 0;
}

}  // namespace

PREC_COMMAND("undo", "undo --settings FILE --entry ID [--warehouse W] --yes", runUndo);

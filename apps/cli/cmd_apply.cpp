// precificacao apply: loads the worksheet as the pricing screen does, selects
// rows, optionally prices them, and applies prices as "Aplicar &Preços" does.
#include "CliConnection.h"
#include "CliPricing.h"
#include "Command.h"

#include "platform/text/Numbers.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/calc/Calculation.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/selection/ReferenceSelection.h"
#include "pricing/selection/RowSelection.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using WF = pricing::WorksheetField;

double wholeOption(const cli::Options& options, const std::string& name, double fallback, double min, double max) {
    const double v = options.number(name, fallback);
    if (v < min || v > max || std::floor(v) != v)
        throw cli::UsageError("--" + name + " takes a whole number from " + text::formatNumberInvariant(min) + " to "
                              + text::formatNumberInvariant(max));
    return v;
}

double productCode(const std::string& word, const std::string& what) {
    const auto code = text::parseNumberInvariant(text::trim(word));
    if (!code)
        throw cli::UsageError(what + ": '" + word + "' is not a product code");
    return *code;
}

// CODIGO_PRODUTO<TAB>price lines; blank lines are skipped.
std::map<double, double> readPrices(const std::string& file) {
    std::ifstream in(file);
    if (!in)
        throw cli::UsageError("cannot read prices file '" + file + "'");
    std::map<double, double> prices;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (text::trim(line).empty())
            continue;
        const size_t tab = line.find('\t');
        const std::string where = file + ":" + std::to_string(number);
        if (tab == std::string::npos)
            throw cli::UsageError(where + ": expected CODIGO_PRODUTO<TAB>price");
        const auto price = text::parseNumberInvariant(text::trim(line.substr(tab + 1)));
        if (!price)
            throw cli::UsageError(where + ": '" + line.substr(tab + 1) + "' is not a price");
        prices[productCode(line.substr(0, tab), where)] = *price;
    }
    return prices;
}

// Sets `field` on every row of the products given, as an edit in the grid
// would; returns the codes that have no row.
template <class Change>
std::set<double> changeRowsOf(pricing::PricingContext& ctx, const std::set<double>& codes, Change change) {
    std::set<double> missing = codes;
    pricing::Worksheet& w = ctx.MemPlanilha;
    for (int row = 0; row < w.rowCount(); ++row) {
        const double code = w.asFloat(row, WF::CODIGO_PRODUTO);
        if (!codes.count(code))
            continue;
        missing.erase(code);
        w.setCurrentRow(row);
        w.edit();
        change(w, code);
        w.post();
    }
    return missing;
}

void refuseMissing(const std::set<double>& missing, const std::string& what) {
    if (missing.empty())
        return;
    std::string list;
    for (double code : missing)
        list += (list.empty() ? "" : ", ") + text::formatNumberInvariant(code);
    throw cli::UsageError(what + " not in the worksheet: " + list);
}

int runApply(const cli::Args& args) {
    cli::Options options(args, {"settings", "warehouse", "table", "months", "base", "products", "margin", "prices"},
                         {"all", "recalculate", "yes"});
    if (!options.positional().empty())
        throw cli::UsageError("unexpected argument '" + options.positional()[0] + "'");
    if (options.has("all") == options.has("products"))
        throw cli::UsageError("give either --all or --products CODES");
    const double months = wholeOption(options, "months", 3, 1, 1e6);
    const double base = wholeOption(options, "base", 1, 0, 3);
    std::set<double> selected;
    if (options.has("products")) {
        std::stringstream list(options.value("products"));
        for (std::string word; std::getline(list, word, ',');)
            selected.insert(productCode(word, "--products"));
    }
    const std::map<double, double> prices =
        options.has("prices") ? readPrices(options.value("prices")) : std::map<double, double>{};
    const double margin = options.has("margin") ? wholeOption(options, "margin", 0, -1e6, 1e6) : 0;

    data::TGlobal_Library& library = cli::connect(options.required("settings"));
    cli::PricingMessages messages(options.has("yes"));
    pricing::PricingContext ctx(library.DBXConnection, messages);
    ctx.inputs.edtMedia = static_cast<int>(months);
    ctx.inputs.cbBaseCalculo = static_cast<int>(base);
    ctx.inputs.edtAlmoxarifado.setText(options.required("warehouse"));
    if (!pricing::edtAlmoxarifadoExit(ctx))
        return 1;
    ctx.inputs.edtNumeroTabela.setText(options.required("table"));
    if (!pricing::edtNumeroTabelaExit(ctx))
        return 1;
    if (!pricing::CarregaPlanilha(ctx))
        return 1;

    if (options.has("all"))
        pricing::MarcaTodos(ctx, 1);
    else
        refuseMissing(changeRowsOf(ctx, selected, [](pricing::Worksheet& w, double) { w.setFloat(WF::SELECIONA, 1); }),
                      "--products");
    if (options.has("margin")) {
        ctx.inputs.edtMargem = static_cast<int>(margin);
        if (!pricing::AplicaMargem(ctx))
            return 1;
    }
    if (options.has("recalculate") && !pricing::RecalculaAjustado(ctx))
        return 1;
    if (!prices.empty()) {
        std::set<double> codes;
        for (const auto& [code, price] : prices)
            codes.insert(code);
        pricing::MarcaAlteracao(ctx);
        refuseMissing(changeRowsOf(ctx, codes,
                                   [&](pricing::Worksheet& w, double code) { w.setFloat(WF::AJUSTADO, prices.at(code)); }),
                      "--prices");
    }

    pricing::children::FormulaPriceEvaluator evaluator(messages);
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
             "CODE,CODE...) [--margin P] [--recalculate] [--prices FILE.tsv] --yes",
             runApply);

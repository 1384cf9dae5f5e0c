// The selection options that the apply and preview commands share: the
// worksheet loaded as the pricing screen loads it, rows selected, priced by a
// margin, a recalculation or a file of prices.
#include "CliPricing.h"

#include "platform/text/Numbers.h"
#include "pricing/calc/Calculation.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/rounding/AjustadosArredondados.h"
#include "pricing/selection/ReferenceSelection.h"
#include "pricing/selection/RowSelection.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace cli {

namespace {

using WF = pricing::WorksheetField;

double wholeOption(const Options& options, const std::string& name, double fallback, double min, double max) {
    const double v = options.number(name, fallback);
    if (v < min || v > max || std::floor(v) != v)
        throw UsageError("--" + name + " takes a whole number from " + text::formatNumberInvariant(min) + " to "
                              + text::formatNumberInvariant(max));
    return v;
}

// The screen's "Margem" field holds two decimals; so does --margin.
double marginOption(const Options& options) {
    const double v = options.number("margin", 0);
    const double hundredths = std::round(v * 100);
    if (!(std::fabs(v) <= 1e6) || std::fabs(v * 100 - hundredths) > 1e-6 * std::max(1.0, std::fabs(v)))
        throw UsageError("--margin takes a percentage from -1000000 to 1000000 with at most two decimals");
    return hundredths / 100;
}

double productCode(const std::string& word, const std::string& what) {
    const auto code = text::parseNumberInvariant(text::trim(word));
    if (!code)
        throw UsageError(what + ": '" + word + "' is not a product code");
    return *code;
}

// CODIGO_PRODUTO<TAB>price lines; blank lines are skipped.
std::map<double, double> readPrices(const std::string& file) {
    std::ifstream in(file);
    if (!in)
        throw UsageError("cannot read prices file '" + file + "'");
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
            throw UsageError(where + ": expected CODIGO_PRODUTO<TAB>price");
        const auto price = text::parseNumberInvariant(text::trim(line.substr(tab + 1)));
        if (!price)
            throw UsageError(where + ": '" + line.substr(tab + 1) + "' is not a price");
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
    throw UsageError(what + " not in the worksheet: " + list);
}


// --round STEP [--ending E] [--direction nearest|up|down]; nearest by default.
std::optional<pricing::RegraArredondamento> parseRounding(const Options& options) {
    if (!options.has("round")) {
        for (const char* name : {"ending", "direction"})
            if (options.has(name))
                throw UsageError(std::string("--") + name + " goes with --round STEP");
        return std::nullopt;
    }
    const std::string word = options.value("direction", "nearest");
    const auto direcao = pricing::direcaoDaPalavra(word);
    if (!direcao)
        throw UsageError("--direction takes nearest, up or down, not '" + word + "'");
    try {
        return pricing::RegraArredondamento::le(options.value("round"), options.value("ending"), *direcao);
    } catch (const pricing::RegraArredondamentoInvalida& e) {
        throw UsageError(std::string("--round/--ending: ") + e.what());
    }
}

}  // namespace

std::vector<std::string> selectionValuedOptions() {
    return {"settings", "warehouse", "table", "months", "base", "products", "margin", "prices",
            "round", "ending", "direction"};
}

std::vector<std::string> selectionFlags() { return {"all", "recalculate"}; }

WorksheetLoadOptions parseWorksheetLoad(const Options& options) {
    WorksheetLoadOptions load;
    load.months = wholeOption(options, "months", 3, 1, 1e6);
    load.base = wholeOption(options, "base", 1, 0, 3);
    load.settings = options.required("settings");
    load.warehouse = options.required("warehouse");
    load.table = options.required("table");
    return load;
}

bool loadWorksheet(pricing::PricingContext& ctx, const WorksheetLoadOptions& load) {
    ctx.inputs.edtMedia = static_cast<int>(load.months);
    ctx.inputs.cbBaseCalculo = static_cast<int>(load.base);
    ctx.inputs.edtAlmoxarifado.setText(load.warehouse);
    if (!pricing::edtAlmoxarifadoExit(ctx))
        return false;
    ctx.inputs.edtNumeroTabela.setText(load.table);
    if (!pricing::edtNumeroTabelaExit(ctx))
        return false;
    return pricing::CarregaPlanilha(ctx);
}

Selection parseSelection(const Options& options) {
    if (!options.positional().empty())
        throw UsageError("unexpected argument '" + options.positional()[0] + "'");
    if (options.has("all") == options.has("products"))
        throw UsageError("give either --all or --products CODES");
    Selection s;
    s.load = parseWorksheetLoad(options);
    s.all = options.has("all");
    if (options.has("products")) {
        std::stringstream list(options.value("products"));
        for (std::string word; std::getline(list, word, ',');)
            s.products.insert(productCode(word, "--products"));
    }
    if (options.has("prices"))
        s.prices = readPrices(options.value("prices"));
    if (options.has("margin"))
        s.margin = marginOption(options);
    s.recalculate = options.has("recalculate");
    s.arredondamento = parseRounding(options);
    return s;
}

bool prepareSelection(pricing::PricingContext& ctx, const Selection& s) {
    if (!loadWorksheet(ctx, s.load))
        return false;

    if (s.all)
        pricing::MarcaTodos(ctx, 1);
    else
        refuseMissing(changeRowsOf(ctx, s.products, [](pricing::Worksheet& w, double) { w.setFloat(WF::SELECIONA, 1); }),
                      "--products");
    // Recalculating rounds as the screen's "Recalcular Ajustado" does.
    ctx.inputs.arredondamento = s.arredondamento;
    if (s.margin) {
        ctx.inputs.edtMargem = *s.margin;
        if (!pricing::AplicaMargem(ctx))
            return false;
    }
    if (s.recalculate && !pricing::RecalculaAjustado(ctx))
        return false;
    if (!s.prices.empty()) {
        std::set<double> codes;
        for (const auto& [code, price] : s.prices)
            codes.insert(code);
        pricing::MarcaAlteracao(ctx);
        refuseMissing(changeRowsOf(ctx, codes,
                                   [&](pricing::Worksheet& w, double code) { w.setFloat(WF::AJUSTADO, s.prices.at(code)); }),
                      "--prices");
    }
    pricing::ArredondaAjustados(ctx);
    return true;
}

}  // namespace cli

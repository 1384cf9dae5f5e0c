// precificacao formula: evaluates a price formula with the variables of the
// formula worksheet, through the same workbook and routines as the screen.
#include "CliPricing.h"
#include "Command.h"

#include "platform/formula/Workbook.h"
#include "platform/text/Numbers.h"
#include "pricing/formula/PriceFormulas.h"

#include <iostream>

namespace {

pricing::LinhaFormula variables(const cli::Options& options) {
    pricing::LinhaFormula linha;
    for (const std::string& assignment : options.values("var")) {
        const size_t eq = assignment.find('=');
        if (eq == std::string::npos || eq == 0)
            throw cli::UsageError("--var takes name=value, not '" + assignment + "'");
        const std::string name = assignment.substr(0, eq);
        const auto value = text::parseNumberInvariant(assignment.substr(eq + 1));
        if (!value)
            throw cli::UsageError("--var " + name + " needs a number, not '" + assignment.substr(eq + 1) + "'");
        try {
            linha.valor(name) = *value;
        } catch (const std::invalid_argument&) {
            std::string known;
            for (const auto& v : pricing::variaveisFormula())
                if (!v.coluna.empty())
                    known += (known.empty() ? "" : ", ") + std::string(v.nome);
            throw cli::UsageError("unknown variable '" + name + "'; the variables are " + known);
        }
    }
    return linha;
}

// One line: "number 12", "text abc", "boolean TRUE", "error #DIV/0!"; a text
// that is not a formula gives "syntax <message>" and status 1.
int evaluate(const pricing::LinhaFormula& linha) {
    formula::Workbook xls;
    pricing::PreparaPlanilhaFormula(xls);
    pricing::CarregaValores(xls, linha);
    try {
        xls.setNameFormula(pricing::nomeValor, pricing::JuntaLinhas(linha.formula));
    } catch (const formula::SyntaxError& e) {
        std::cout << "syntax " << e.what() << "\n";
        return 1;
    }
    xls.recalculate();
    std::cout << formula::describe(xls.nameValue(pricing::nomeValor)) << "\n";
    return 0;
}

// What reading `valor` gives after the whole evaluation of a row: the price,
// or the failure's message and status 1.
int price(const pricing::LinhaFormula& linha) {
    formula::Workbook xls;
    cli::PricingMessages messages(/*confirm=*/false, /*yesOption=*/false);
    try {
        std::cout << text::formatNumberInvariant(pricing::CalculaPrecoFormula(xls, linha, messages)) << "\n";
        return 0;
    } catch (const formula::WorkbookError& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
}

int runFormula(const cli::Args& args) {
    cli::Options options(args, {}, {"price"}, {"var"});
    const std::vector<std::string>& words = options.positional();
    if (words.size() != 1)
        throw cli::UsageError("give exactly one formula (quote it)");
    pricing::LinhaFormula linha = variables(options);
    linha.formula = words.front();
    return options.has("price") ? price(linha) : evaluate(linha);
}

PREC_COMMAND("formula", "formula [--var name=value]... [--price] FORMULA", runFormula);

}  // namespace

#include "CliLimits.h"

#include <iostream>

namespace cli {

namespace {

void printRows(const pricing::ForaDosLimites& fora) {
    for (const pricing::LinhaForaDosLimites& l : fora.linhas)
        std::cerr << "  " << pricing::descreveLinha(l) << "\n";
}

// The question on one line, as the other messages are printed.
std::string oneLine(std::string text) {
    const size_t rows = text.find("\n\n");
    if (rows != std::string::npos)
        text = text.substr(0, rows) + " " + text.substr(rows + 2, text.find('\n', rows + 2) - rows - 2);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

}  // namespace

std::vector<std::string> limitsValuedOptions() { return {"min-margin", "max-margin"}; }

std::vector<std::string> limitsFlags() { return {"skip-outside-limits", "allow-outside-limits"}; }

LimitsDecision::LimitsDecision(const Options& options, bool yes) : yes_(yes) {
    const auto percent = [&](const char* name) -> std::optional<double> {
        if (!options.has(name))
            return std::nullopt;
        return options.number(name, 0);
    };
    limites_.margemMinima = percent("min-margin");
    limites_.margemMaxima = percent("max-margin");
    limites_.abaixoDoCusto = true;
    if (const std::string problem = pricing::ProblemaDosLimites(limites_); !problem.empty())
        throw UsageError("--min-margin/--max-margin: " + problem);
    const bool skip = options.has("skip-outside-limits");
    const bool allow = options.has("allow-outside-limits");
    if (skip && allow)
        throw UsageError("give --skip-outside-limits or --allow-outside-limits, not both");
    mode_ = skip ? Mode::Skip : allow ? Mode::Allow : Mode::Refuse;
}

pricing::EscolhaLimites LimitsDecision::escolhe(const std::string& texto, const pricing::ForaDosLimites& fora) {
    if (mode_ == Mode::Refuse)
        return pricing::EscolhaLimites::Voltar;
    std::cerr << "confirmation: " << oneLine(texto) << "\n";
    printRows(fora);
    if (!yes_) {
        std::cerr << "  answered No (pass --yes to go on)\n";
        return pricing::EscolhaLimites::Voltar;
    }
    if (mode_ == Mode::Skip) {
        std::cerr << "  answered: apply the other rows (--skip-outside-limits)\n";
        return pricing::EscolhaLimites::AplicarDentro;
    }
    std::cerr << "  answered: apply every row (--allow-outside-limits)\n";
    return pricing::EscolhaLimites::AplicarTodos;
}

void LimitsDecision::mostraForaDosLimites(const pricing::ForaDosLimites& fora) {
    if (mode_ != Mode::Refuse)
        return;   // the question and its rows were printed with the answer
    std::cerr << "error: nothing applied, rows outside the limits: " << fora.resumo()
              << " (--skip-outside-limits applies the others, --allow-outside-limits applies them all)\n";
    printRows(fora);
}

}  // namespace cli

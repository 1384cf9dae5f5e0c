// Price formulas: compiled, bound to the price variables and evaluated with
// the values that follow the formula's line.
#include "FuzzTargets.h"

#include "platform/formula/Formula.h"
#include "platform/text/Numbers.h"
#include "pricing/formula/PriceFormulas.h"

#include <string>
#include <vector>

namespace fuzz {

namespace {

// A value line: a number when it reads as one, TRUE/FALSE, an error literal,
// empty for a blank line, text otherwise.
formula::Value valueOf(std::string_view line) {
    if (line.empty())
        return {};
    if (const auto n = text::parseNumberInvariant(line))
        return formula::Value::number(*n);
    if (line == "TRUE" || line == "FALSE")
        return formula::Value::boolean(line == "TRUE");
    if (const auto e = formula::errorFromText(line))
        return formula::Value::error(*e);
    return formula::Value::text(std::string(line));
}

}  // namespace

std::string formula(std::string_view input) {
    const size_t end = input.find('\n');
    const std::string_view text = input.substr(0, end);
    std::vector<std::string> names;
    for (const auto& v : pricing::variaveisFormula())
        names.emplace_back(v.nome);
    std::vector<formula::Value> values(names.size());
    if (end != std::string_view::npos) {
        std::string_view rest = input.substr(end + 1);
        for (size_t i = 0; i < values.size() && !rest.empty(); ++i) {
            const size_t lineEnd = rest.find('\n');
            values[i] = valueOf(rest.substr(0, lineEnd));
            rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        }
    }
    formula::Formula compiled;
    try {
        compiled = formula::Formula::compile(text);
    } catch (const formula::SyntaxError& e) {
        return std::string("syntax error: ") + e.what();
    }
    const formula::Formula bound = compiled.bindNames(names);
    const formula::Value first = bound.evaluate(values);
    // A compiled formula is evaluated many times: the same values give the same value.
    const formula::Value again = bound.evaluate(values);
    if (!(first == again) && !(first.isNumber() && again.isNumber() && first.asNumber() != first.asNumber()))
        throw std::logic_error("two evaluations differ: " + formula::describe(first) + " / " + formula::describe(again));
    return formula::describe(first);
}

}  // namespace fuzz

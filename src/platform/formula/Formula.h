#pragma once
// A spreadsheet cell formula compiled once and evaluated many times.
//
//   auto f = formula::Formula::compile("=ROUND(preco_base*(1+percentual_margem/100),2)");
//   auto bound = f.bindNames({"preco_base", "percentual_margem"});
//   formula::Value price = bound.evaluate(values);   // values[0], values[1]
//
// compile() accepts the cell-formula language of spreadsheet files (with or
// without a leading "="): numbers, texts in double quotes, TRUE/FALSE, error
// literals, names, A1 cell references (with an optional sheet), operators
// with spreadsheet precedence and the functions of Functions.h. Any text
// either compiles or throws SyntaxError saying what is wrong and where.
// A compiled formula is immutable and cheap to copy (shared).
#include "platform/formula/Value.h"

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace formula {

// A text that is not a valid formula. The message says what and where:
// "Erro de sintaxe na posição 7 da fórmula: falta ')' ...".
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(const std::string& what, int position);
    int position() const { return position_; }   // 1-based, in characters
    const std::string& detail() const { return detail_; }   // what, without where
private:
    std::string detail_;
    int position_;
};

// Something a formula reads: a defined name or a cell.
struct Reference {
    std::string sheet;   // as written before '!'; empty when not given
    std::string name;    // the name as written; empty for a cell
    int column = -1;     // cell: column from 0 ("A"), row from 1, as in "B8"
    int row = 0;
    bool isCell() const { return column >= 0; }
};

struct Program;

class Formula {
public:
    // Longest formula text accepted, as in spreadsheet files.
    static constexpr size_t maxLength = 8192;
    // Deepest nesting of parentheses and function calls accepted.
    static constexpr int maxNesting = 100;

    Formula() = default;   // an empty handle; evaluate() on it throws std::logic_error
    static Formula compile(std::string_view text);

    bool valid() const { return program_ != nullptr; }
    const std::string& text() const;
    // What the formula reads, each once (names compared without regard to
    // case), in order of first use. Slot i of an unbound formula is references()[i].
    const std::vector<Reference>& references() const;
    // Function names the engine does not know; they evaluate to #NAME?.
    const std::vector<std::string>& unknownFunctions() const;

    // The number of values evaluate() reads.
    size_t slotCount() const;
    // A copy whose references read the slots `slotOf` gives them; a reference
    // given -1 evaluates to #NAME?.
    Formula bind(const std::function<int(const Reference&)>& slotOf) const;
    // Binds each name to its index in `names` (without regard to case); other
    // names and all cell references give #NAME?.
    Formula bindNames(const std::vector<std::string>& names) const;

    // The formula's value with `slots` as the values of its references. A
    // result that is a blank cell's value reads as 0, as a spreadsheet shows
    // it. Throws std::invalid_argument when fewer than slotCount() values are given.
    Value evaluate(std::span<const Value> slots) const;

private:
    explicit Formula(std::shared_ptr<const Program> p) : program_(std::move(p)) {}
    const Program& program() const;
    std::shared_ptr<const Program> program_;
};

}  // namespace formula

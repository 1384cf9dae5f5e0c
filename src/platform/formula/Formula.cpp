#include "platform/formula/Formula.h"

#include "platform/formula/Program.h"

#include <algorithm>
#include <strings.h>

namespace formula {

SyntaxError::SyntaxError(const std::string& what, int position)
    : std::runtime_error("Erro de sintaxe na posição " + std::to_string(position) + " da fórmula: " + what),
      detail_(what), position_(position) {}

Formula Formula::compile(std::string_view text) { return Formula(std::make_shared<const Program>(parse(text))); }

const Program& Formula::program() const {
    if (!program_)
        throw std::logic_error("formula::Formula used before compile()");
    return *program_;
}

const std::string& Formula::text() const { return program().text; }
const std::vector<Reference>& Formula::references() const { return program().references; }
const std::vector<std::string>& Formula::unknownFunctions() const { return program().unknownFunctions; }
size_t Formula::slotCount() const { return program().slotCount; }

Formula Formula::bind(const std::function<int(const Reference&)>& slotOf) const {
    const Program& source = program();
    std::vector<int> slots;
    slots.reserve(source.references.size());
    for (const Reference& r : source.references)
        slots.push_back(slotOf(r));
    auto bound = std::make_shared<Program>(source);
    bound->slotCount = 0;
    for (Instruction& in : bound->code) {
        if (in.op != Op::Load)
            continue;
        const int slot = slots[in.index];
        if (slot < 0) {
            in.op = Op::Error;
            in.index = static_cast<std::uint32_t>(ErrorCode::Name);
        } else {
            in.index = static_cast<std::uint32_t>(slot);
            bound->slotCount = std::max(bound->slotCount, static_cast<size_t>(slot) + 1);
        }
    }
    return Formula(std::move(bound));
}

Formula Formula::bindNames(const std::vector<std::string>& names) const {
    return bind([&](const Reference& r) {
        if (r.isCell())
            return -1;
        for (size_t i = 0; i < names.size(); ++i)
            if (strcasecmp(names[i].c_str(), r.name.c_str()) == 0)
                return static_cast<int>(i);
        return -1;
    });
}

Value Formula::evaluate(std::span<const Value> slots) const {
    const Program& p = program();
    if (slots.size() < p.slotCount)
        throw std::invalid_argument("formula::Formula::evaluate: " + std::to_string(p.slotCount) +
                                    " values needed, " + std::to_string(slots.size()) + " given");
    return run(p, slots);
}

}  // namespace formula

#pragma once
// The price of a child-table product as the screen computes it: through the
// screen's formula workbook, prepared, loaded with the row's variables,
// recalculated once and ten more times, and read under the name `valor`.
#include "pricing/children/ChildPriceEvaluator.h"

#include <memory>

namespace data {
class Messages;
}
namespace formula {
class Workbook;
}

namespace pricing::children {

class FormulaPriceEvaluator final : public ChildPriceEvaluator {
public:
    // On a workbook of its own. `messages` receives the workbook's refusal
    // of a formula.
    explicit FormulaPriceEvaluator(data::Messages& messages);
    ~FormulaPriceEvaluator() override;

    double evaluate(db::Statement& qAtualizaPreco) override;

private:
    data::Messages& messages_;
    std::unique_ptr<formula::Workbook> xls_;
};

}  // namespace pricing::children

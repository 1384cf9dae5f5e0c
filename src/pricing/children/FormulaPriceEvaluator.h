#pragma once
// The price of a child-table product as the screen computes it: through the
// screen's formula workbook, prepared, loaded with the row's variables,
// recalculated once and ten more times, and read under the name `valor`.
#include "pricing/children/ChildPriceEvaluator.h"

#include <memory>

namespace formula {
class Workbook;
}

namespace pricing::children {

class FormulaPriceEvaluator final : public ChildPriceEvaluator {
public:
    // On a workbook of its own.
    FormulaPriceEvaluator();
    ~FormulaPriceEvaluator() override;

    double evaluate(db::Statement& qAtualizaPreco, data::Messages& messages) override;

private:
    std::unique_ptr<formula::Workbook> xls_;
};

}  // namespace pricing::children

#pragma once
// The price of one child-table product: the evaluation of the child table's
// formula over the current row of Q_AtualizaPreco, read as `valor`.
#include "platform/db/Statement.h"

namespace pricing::children {

class ChildPriceEvaluator {
public:
    virtual ~ChildPriceEvaluator() = default;
    // Evaluates the current row of `qAtualizaPreco`. Throws, with the
    // message the user reads, when `valor` cannot be read as a number.
    virtual double evaluate(db::Statement& qAtualizaPreco) = 0;
};

}  // namespace pricing::children

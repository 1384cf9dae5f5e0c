#pragma once
// The price of one child-table product: the evaluation of the child table's
// formula over the current row of Q_AtualizaPreco, read as `valor`.
#include "data/Messages.h"
#include "platform/db/Statement.h"

namespace pricing::children {

class ChildPriceEvaluator {
public:
    virtual ~ChildPriceEvaluator() = default;
    // Evaluates the current row of `qAtualizaPreco`. A formula the evaluator
    // refuses is shown through `messages` first. Throws, with the message the
    // user reads, when `valor` cannot be read as a number.
    virtual double evaluate(db::Statement& qAtualizaPreco, data::Messages& messages) = 0;
};

}  // namespace pricing::children

#include "pricing/children/FormulaPriceEvaluator.h"

#include "platform/formula/Workbook.h"
#include "pricing/formula/PriceFormulas.h"

namespace pricing::children {

FormulaPriceEvaluator::FormulaPriceEvaluator(data::Messages& messages)
    : messages_(messages), own_(std::make_unique<formula::Workbook>()), xls_(*own_) {}

FormulaPriceEvaluator::FormulaPriceEvaluator(data::Messages& messages, formula::Workbook& XLS)
    : messages_(messages), xls_(XLS) {}

FormulaPriceEvaluator::~FormulaPriceEvaluator() = default;

double FormulaPriceEvaluator::evaluate(db::Statement& qAtualizaPreco) {
    return CalculaPrecoFormula(xls_, qAtualizaPreco, messages_);
}

}  // namespace pricing::children

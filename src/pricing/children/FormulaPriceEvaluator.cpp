#include "pricing/children/FormulaPriceEvaluator.h"

#include "platform/formula/Workbook.h"
#include "pricing/formula/PriceFormulas.h"

namespace pricing::children {

FormulaPriceEvaluator::FormulaPriceEvaluator(data::Messages& messages)
    : messages_(messages), xls_(std::make_unique<formula::Workbook>()) {}

FormulaPriceEvaluator::~FormulaPriceEvaluator() = default;

double FormulaPriceEvaluator::evaluate(db::Statement& qAtualizaPreco) {
    return CalculaPrecoFormula(*xls_, qAtualizaPreco, messages_);
}

}  // namespace pricing::children

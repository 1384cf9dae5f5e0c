#include "pricing/children/FormulaPriceEvaluator.h"

#include "platform/formula/Workbook.h"
#include "pricing/formula/PriceFormulas.h"

namespace pricing::children {

FormulaPriceEvaluator::FormulaPriceEvaluator() : xls_(std::make_unique<formula::Workbook>()) {}

FormulaPriceEvaluator::~FormulaPriceEvaluator() = default;

double FormulaPriceEvaluator::evaluate(db::Statement& qAtualizaPreco, data::Messages& messages) {
    return CalculaPrecoFormula(*xls_, qAtualizaPreco, messages);
}

}  // namespace pricing::children

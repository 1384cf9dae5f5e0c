#include "pricing/PricingContext.h"

#include "pricing/calc/Calculation.h"

namespace pricing {

PricingContext::PricingContext(db::Connection& c, data::Messages& m)
    : connection(c), messages(m), Q_TabelaPreco(c), MainTable(c), defaultView_(MemPlanilha), view_(&defaultView_) {
    MemPlanilha.setBeforePost([this] { MemPlanilhaBeforePost(*this); });
}

}  // namespace pricing

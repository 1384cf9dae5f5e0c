#include "pricing/ui/PricingScreenFactory.h"

#include "pricing/ui/TF_PrecificacaoProdutos.h"

namespace pricing {

QWidget* createPricingScreen(db::Connection& connection) { return new ui::TF_PrecificacaoProdutos(connection); }

}  // namespace pricing

#pragma once
// Creates a new Product Pricing screen (TF_PrecificacaoProdutos) on the
// module's main connection. The caller owns the widget.
class QWidget;

namespace db { class Connection; }

namespace pricing {

QWidget* createPricingScreen(db::Connection& connection);

}  // namespace pricing

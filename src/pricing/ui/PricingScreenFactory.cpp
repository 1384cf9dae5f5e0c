#include "pricing/ui/PricingScreenFactory.h"

#include <QWidget>

namespace pricing {

// The screen's widgets are built by TF_PrecificacaoProdutos; until it exists
// the module opens an empty window with the screen's caption.
QWidget* createPricingScreen(db::Connection&) {
    auto* screen = new QWidget;
    screen->setObjectName("F_PrecificacaoProdutos");
    screen->setWindowTitle(QString::fromUtf8("Precificação Produtos"));
    return screen;
}

}  // namespace pricing

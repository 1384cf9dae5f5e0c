#pragma once
// The screen's answer to an application with selected rows outside the
// margin limits: a question with three buttons ("Aplicar &Todos", "Aplicar
// Só os de &Dentro", "&Voltar", the last also on Esc), and, on "Voltar", the
// worksheet grid filtered to the rows outside until the user clears it.
#include "pricing/limits/ConfirmacaoLimites.h"

class QWidget;

namespace pricing::ui {

class BandedGrid;

class LimitesDecisao final : public DecisaoLimites {
public:
    LimitesDecisao(QWidget* parent, BandedGrid& grid) : parent_(parent), grid_(grid) {}
    EscolhaLimites escolhe(const std::string& texto, const ForaDosLimites& fora) override;
    void mostraForaDosLimites(const ForaDosLimites& fora) override;

private:
    QWidget* parent_;
    BandedGrid& grid_;
};

}  // namespace pricing::ui

#pragma once
// "Arredondamento": the compact control of the parameter panel that sets the
// rounding rule of the adjusted prices: the step ("Nenhum" for no rule), the
// ending (none by default) and the direction.
#include "pricing/rounding/RegraArredondamento.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QDoubleSpinBox;

namespace pricing::ui {

class ArredondamentoEdit : public QWidget {
    Q_OBJECT
public:
    explicit ArredondamentoEdit(QWidget* parent = nullptr);

    QComboBox* cbPasso = nullptr;
    QDoubleSpinBox* edtFinal = nullptr;
    QComboBox* cbDirecao = nullptr;

    // The rule shown; none while the step is "Nenhum".
    std::optional<RegraArredondamento> regra() const;
    // Shows `regra` (a step outside the list is added to it). Emits no signal.
    void setRegra(const std::optional<RegraArredondamento>& regra);

signals:
    // The user changed the rule.
    void regraChanged();

private:
    void passoChanged();
    bool updating_ = false;
};

}  // namespace pricing::ui

#pragma once
// "Limites Marg.Aj.": the compact control of the parameter panel that sets
// the limits the application of prices holds the selected rows to: the
// lowest and the highest adjusted margin in percent (empty for none) and the
// below-cost guard.
#include "pricing/limits/LimitesMargem.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace pricing::ui {

class LimitesEdit : public QWidget {
    Q_OBJECT
public:
    explicit LimitesEdit(QWidget* parent = nullptr);

    QLineEdit* edtMargemMinima = nullptr;
    QLineEdit* edtMargemMaxima = nullptr;
    QCheckBox* chkAbaixoDoCusto = nullptr;

    // The limits shown; a margin edit without a number sets no limit.
    LimitesMargem limites() const;
    // Shows `limites` (numbers in the locale). Emits no signal.
    void setLimites(const LimitesMargem& limites);

signals:
    // The user finished changing a limit.
    void limitesChanged();
};

}  // namespace pricing::ui

#pragma once
// A date editor of the history period (Data, DataFinal): day, month and year
// through a mask with a calendar to pick from, and no time part. It can be
// left empty: Delete or Backspace over the whole text empties it, and an
// empty editor reads 0.
#include <QDateEdit>

namespace pricing::ui {

class PeriodoEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit PeriodoEdit(QWidget* parent = nullptr);

    // Days since 1899-12-30, 0 when empty.
    double dias() const;
    void setDias(double dias);
    bool vazio() const { return date() == minimumDate(); }
    void limpa() { setDate(minimumDate()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace pricing::ui

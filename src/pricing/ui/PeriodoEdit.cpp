#include "pricing/ui/PeriodoEdit.h"

#include "platform/text/DateTime.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace pricing::ui {

namespace {
// Stands for "no date": shown as blank.
const QDate kVazio(1900, 1, 1);
}  // namespace

PeriodoEdit::PeriodoEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kVazio);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kVazio);
}

double PeriodoEdit::dias() const {
    if (vazio())
        return 0;
    const QDate d = date();
    return text::encodeDate(d.year(), d.month(), d.day());
}

void PeriodoEdit::setDias(double dias) {
    if (dias == 0) {
        limpa();
        return;
    }
    const text::CivilDateTime c = text::decodeDateTime(std::floor(dias));
    setDate(QDate(c.year, c.month, c.day));
}

void PeriodoEdit::keyPressEvent(QKeyEvent* event) {
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && (lineEdit()->selectedText() == lineEdit()->text() || vazio())) {
        limpa();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

}  // namespace pricing::ui

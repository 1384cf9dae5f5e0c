#include "pricing/ui/limits/LimitesEdit.h"

#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace pricing::ui {

namespace {

QLineEdit* margemEdit(QWidget* parent, const char* name, const QString& placeholder, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(placeholder);
    e->setToolTip(hint);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(64);
    // A percentage with the locale's decimal separator, at most four decimals.
    const QString separator = QRegularExpression::escape(QString(QChar(text::formatSettings().decimalSeparator)));
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,6}(%1\\d{0,4})?").arg(separator)), e));
    return e;
}

std::optional<double> margem(const QLineEdit* e) { return text::parseNumber(e->text().toStdString()); }

QString textoMargem(const std::optional<double>& v) {
    return v ? QString::fromStdString(text::formatNumber(*v)) : QString();
}

}  // namespace

LimitesEdit::LimitesEdit(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("edtLimites"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    edtMargemMinima = margemEdit(this, "edtMargemMinima", QStringLiteral("mín. %"),
                                 QStringLiteral("Margem ajustada mínima (%); vazio para nenhuma"));
    edtMargemMaxima = margemEdit(this, "edtMargemMaxima", QStringLiteral("máx. %"),
                                 QStringLiteral("Margem ajustada máxima (%); vazio para nenhuma"));
    chkAbaixoDoCusto = new QCheckBox(QStringLiteral("Abaixo do custo"), this);
    chkAbaixoDoCusto->setObjectName(QStringLiteral("chkAbaixoDoCusto"));
    chkAbaixoDoCusto->setToolTip(QStringLiteral("Avisar, antes de aplicar, os preços ajustados abaixo da base de cálculo"));
    row->addWidget(edtMargemMinima);
    row->addWidget(edtMargemMaxima);
    row->addWidget(chkAbaixoDoCusto);
    setFocusProxy(edtMargemMinima);

    for (QLineEdit* e : {edtMargemMinima, edtMargemMaxima})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (e->isModified()) {
                e->setModified(false);
                emit limitesChanged();
            }
        });
    connect(chkAbaixoDoCusto, &QCheckBox::toggled, this, &LimitesEdit::limitesChanged);
}

LimitesMargem LimitesEdit::limites() const {
    LimitesMargem l;
    l.margemMinima = margem(edtMargemMinima);
    l.margemMaxima = margem(edtMargemMaxima);
    l.abaixoDoCusto = chkAbaixoDoCusto->isChecked();
    return l;
}

void LimitesEdit::setLimites(const LimitesMargem& l) {
    const QSignalBlocker block(chkAbaixoDoCusto);
    edtMargemMinima->setText(textoMargem(l.margemMinima));
    edtMargemMaxima->setText(textoMargem(l.margemMaxima));
    chkAbaixoDoCusto->setChecked(l.abaixoDoCusto);
}

}  // namespace pricing::ui

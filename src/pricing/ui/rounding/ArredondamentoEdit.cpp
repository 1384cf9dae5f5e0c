#include "pricing/ui/rounding/ArredondamentoEdit.h"

#include "platform/text/Numbers.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cmath>

namespace pricing::ui {

namespace {

constexpr std::int64_t kEscala = RegraArredondamento::kEscala;
constexpr std::int64_t kPassos[] = {100, 500, 1000, 5000, 10000, 50000, 100000};   // 0,01 to 10,00

QString textoPasso(std::int64_t passo) {
    return QString::fromStdString(text::formatFixed(static_cast<double>(passo) / kEscala, passo % 100 ? 4 : 2, true));
}

std::int64_t escalado(double v) { return static_cast<std::int64_t>(std::llround(v * kEscala)); }

}  // namespace

ArredondamentoEdit::ArredondamentoEdit(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("edtArredondamento"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);

    cbPasso = new QComboBox(this);
    cbPasso->setObjectName(QStringLiteral("cbArredondamentoPasso"));
    cbPasso->setToolTip(QStringLiteral("Passo do arredondamento do preço ajustado"));
    cbPasso->addItem(QStringLiteral("Nenhum"), QVariant::fromValue<qlonglong>(0));
    for (std::int64_t p : kPassos)
        cbPasso->addItem(textoPasso(p), QVariant::fromValue<qlonglong>(p));

    edtFinal = new QDoubleSpinBox(this);
    edtFinal->setObjectName(QStringLiteral("edtArredondamentoFinal"));
    edtFinal->setToolTip(QStringLiteral("Final do preço (ex.: 0,99 com passo 1,00); \"sem final\" para múltiplos do passo"));
    edtFinal->setDecimals(2);
    edtFinal->setSingleStep(0.01);
    edtFinal->setSpecialValueText(QStringLiteral("sem final"));

    cbDirecao = new QComboBox(this);
    cbDirecao->setObjectName(QStringLiteral("cbArredondamentoDirecao"));
    cbDirecao->setToolTip(QStringLiteral("Para qual preço da regra o ajustado vai"));
    cbDirecao->addItem(QStringLiteral("Mais próximo"), static_cast<int>(DirecaoArredondamento::Proximo));
    cbDirecao->addItem(QStringLiteral("Para cima"), static_cast<int>(DirecaoArredondamento::Acima));
    cbDirecao->addItem(QStringLiteral("Para baixo"), static_cast<int>(DirecaoArredondamento::Abaixo));

    row->addWidget(cbPasso);
    row->addWidget(edtFinal);
    row->addWidget(cbDirecao);
    setFocusProxy(cbPasso);

    connect(cbPasso, &QComboBox::currentIndexChanged, this, [this] {
        passoChanged();
        if (!updating_)
            emit regraChanged();
    });
    connect(edtFinal, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!updating_)
            emit regraChanged();
    });
    connect(cbDirecao, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating_)
            emit regraChanged();
    });
    passoChanged();
}

void ArredondamentoEdit::passoChanged() {
    const std::int64_t passo = cbPasso->currentData().toLongLong();
    const bool ativo = passo > 0;
    edtFinal->setEnabled(ativo);
    cbDirecao->setEnabled(ativo);
    // The ending, in cents, stays below the step; 0 is "sem final".
    const QSignalBlocker block(edtFinal);
    edtFinal->setMaximum(passo > 100 ? static_cast<double>(passo - 100) / kEscala : 0);
}

std::optional<RegraArredondamento> ArredondamentoEdit::regra() const {
    const std::int64_t passo = cbPasso->currentData().toLongLong();
    if (passo <= 0)
        return std::nullopt;
    const std::int64_t final = std::min(escalado(edtFinal->value()), passo - 1);
    return RegraArredondamento(passo, final,
                               static_cast<DirecaoArredondamento>(cbDirecao->currentData().toInt()));
}

void ArredondamentoEdit::setRegra(const std::optional<RegraArredondamento>& regra) {
    updating_ = true;
    if (!regra) {
        cbPasso->setCurrentIndex(0);
    } else {
        int i = cbPasso->findData(QVariant::fromValue<qlonglong>(regra->passo()));
        if (i < 0) {
            cbPasso->addItem(textoPasso(regra->passo()), QVariant::fromValue<qlonglong>(regra->passo()));
            i = cbPasso->count() - 1;
        }
        cbPasso->setCurrentIndex(i);
        passoChanged();
        edtFinal->setValue(static_cast<double>(regra->terminacao()) / kEscala);
        cbDirecao->setCurrentIndex(cbDirecao->findData(static_cast<int>(regra->direcao())));
    }
    passoChanged();
    updating_ = false;
}

}  // namespace pricing::ui

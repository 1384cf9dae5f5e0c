#include "pricing/ui/preview/FormulaCheckDialog.h"

#include "platform/text/Numbers.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pricing::ui {

namespace {

QString numberText(double v) { return QString::fromStdString(text::formatNumber(v)); }

}  // namespace

FormulaCheckDialog::FormulaCheckDialog(const TabelaPrevia& tabela, QWidget* parent)
    : QDialog(parent), tabela_(tabela) {
    setWindowTitle(QStringLiteral("Testar Fórmula - Tabela %1").arg(QString::fromStdString(tabela.numeroTabela)));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Fórmula:"), this));
    formulaEdit = new QPlainTextEdit(QString::fromStdString(tabela.formula), this);
    formulaEdit->setObjectName(QStringLiteral("formulaEdit"));
    formulaEdit->setMaximumHeight(90);
    layout->addWidget(formulaEdit);

    auto* form = new QFormLayout;
    produtoCombo = new QComboBox(this);
    produtoCombo->setObjectName(QStringLiteral("produtoCombo"));
    for (const ProdutoPrevia& p : tabela.produtos) {
        linhas_.push_back(p.variaveis);
        produtoCombo->addItem(QString::fromStdString(p.codigoProduto + " - " + p.descricao));
    }
    if (tabela.variaveisFalha) {
        linhas_.push_back(*tabela.variaveisFalha);
        produtoCombo->addItem(QString::fromStdString(tabela.variaveisFalha->codigoProduto + " (falhou)"));
    }
    if (linhas_.empty()) {
        linhas_.emplace_back();
        linhas_.back().formula = tabela.formula;
    }
    form->addRow(QStringLiteral("Produto:"), produtoCombo);
    for (const VariavelFormula& v : variaveisFormula()) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(v.nome.data(), static_cast<int>(v.nome.size())));
        edit->setAlignment(Qt::AlignRight);
        if (v.coluna.empty())
            edit->setReadOnly(true);
        else
            connect(edit, &QLineEdit::textEdited, this, &FormulaCheckDialog::recompute);
        variavelEdits.push_back(edit);
        form->addRow(QString::fromUtf8(v.nome.data(), static_cast<int>(v.nome.size())) + QLatin1Char(':'), edit);
    }
    layout->addLayout(form);

    resultadoLabel = new QLabel(this);
    resultadoLabel->setObjectName(QStringLiteral("resultadoLabel"));
    resultadoLabel->setWordWrap(true);
    resultadoLabel->setTextFormat(Qt::PlainText);
    // Fixed width, so that the caret stands under the character where the syntax fails.
    resultadoLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(resultadoLabel);

    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(fechar, 0, Qt::AlignRight);

    connect(produtoCombo, &QComboBox::currentIndexChanged, this, &FormulaCheckDialog::loadProduct);
    connect(formulaEdit, &QPlainTextEdit::textChanged, this, &FormulaCheckDialog::recompute);
    loadProduct(0);
}

void FormulaCheckDialog::loadProduct(int index) {
    if (index < 0 || index >= static_cast<int>(linhas_.size()))
        return;
    loading_ = true;
    const LinhaFormula& linha = linhas_[static_cast<size_t>(index)];
    const auto variaveis = variaveisFormula();
    for (size_t i = 0; i < variaveis.size(); ++i)
        if (!variaveis[i].coluna.empty())
            variavelEdits[i]->setText(numberText(linha.valores[i]));
    loading_ = false;
    recompute();
}

void FormulaCheckDialog::recompute() {
    if (loading_)
        return;
    const int index = std::max(0, produtoCombo->currentIndex());
    LinhaFormula linha = linhas_[static_cast<size_t>(index)];
    linha.formula = formulaEdit->toPlainText().toStdString();
    const auto variaveis = variaveisFormula();
    QStringList unreadable;
    for (size_t i = 0; i < variaveis.size(); ++i) {
        if (variaveis[i].coluna.empty())
            continue;
        const auto v = text::parseTypedNumber(variavelEdits[i]->text().toStdString());
        // A text that is no number is marked and its old value kept.
        variavelEdits[i]->setStyleSheet(v ? QString() : QStringLiteral("background: #FFC0C0;"));
        if (v)
            linha.valores[i] = *v;
        else
            unreadable << QString::fromUtf8(variaveis[i].nome.data(), static_cast<int>(variaveis[i].nome.size()));
    }
    resultado_ = TestaFormula(linha);
    QLineEdit* valor = nullptr;
    for (size_t i = 0; i < variaveis.size(); ++i)
        if (variaveis[i].coluna.empty())
            valor = variavelEdits[i];
    QString message;
    if (resultado_.preco) {
        const QString shown = QString::fromStdString(resultado_.textoPreco);
        message = QStringLiteral("Resultado: %1").arg(shown);
        valor->setText(shown);
    } else {
        valor->clear();
        message = QStringLiteral("Erro: %1").arg(QString::fromStdString(resultado_.erro));
        if (resultado_.posicaoSintaxe > 0) {
            const QString one = QString::fromStdString(resultado_.formulaLinha);
            message += QStringLiteral("\n%1\n%2^").arg(one, QString(resultado_.posicaoSintaxe - 1, QLatin1Char(' ')));
        }
    }
    if (!unreadable.isEmpty())
        message += QStringLiteral("\nValores não numéricos (lidos como antes): %1").arg(unreadable.join(QStringLiteral(", ")));
    resultadoLabel->setText(message);
}

}  // namespace pricing::ui

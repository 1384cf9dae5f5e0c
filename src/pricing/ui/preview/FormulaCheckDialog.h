#pragma once
// "Testar Fórmula": a child table's formula (several lines allowed), the
// sixteen variables with the values of a product chosen from the table, and
// the result, the error value or the syntax message with where it fails,
// recomputed as the user edits. The formula is never written back.
#include "pricing/preview/ChildTablesPreview.h"
#include "pricing/preview/FormulaCheck.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace pricing::ui {

class FormulaCheckDialog final : public QDialog {
    Q_OBJECT
public:
    FormulaCheckDialog(const TabelaPrevia& tabela, QWidget* parent = nullptr);

    QPlainTextEdit* formulaEdit = nullptr;
    QComboBox* produtoCombo = nullptr;
    // One per variable, in the order of variaveisFormula(); `valor`'s is read-only
    // and shows the result.
    std::vector<QLineEdit*> variavelEdits;
    QLabel* resultadoLabel = nullptr;

    const ResultadoTesteFormula& resultado() const { return resultado_; }

private:
    void loadProduct(int index);
    void recompute();

    const TabelaPrevia& tabela_;
    std::vector<LinhaFormula> linhas_;
    ResultadoTesteFormula resultado_;
    bool loading_ = false;
};

}  // namespace pricing::ui

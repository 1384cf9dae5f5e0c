// "Limites Marg.Aj." on the pricing screen, on a private copy of the small
// demo database: the question that names the rows outside, going back to the
// grid filtered to them, applying only the rows inside, and the limits
// remembered for the database user.
#include "PreferencesSession.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/limits/LimitesEdit.h"
#include "support/GuiTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

using pricing::ui::TF_PrecificacaoProdutos;
using F = pricing::WorksheetField;

namespace {

using testsupport::click;

class LimitsOnScreen : public testsupport::PreferencesTest {};
INSTANTIATE_ON_BACKENDS(LimitsOnScreen);

// Clicks the button of the question named `name`.
testsupport::ModalScript::Handler answerWith(const char* name) {
    return [name](QWidget* box) {
        auto* button = box->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };
}

TEST_P(LimitsOnScreen, NamesTheRowsOutsideGoesBackFilteredAndAppliesTheOthers) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    EXPECT_FALSE(screen.edtLimites->chkAbaixoDoCusto->isChecked()) << "no guard until the user sets it";
    testsupport::loadTable1(s, screen);

    // Five rows with a positive base: two priced below it, three 20 % above.
    pricing::Worksheet& w = screen.context().MemPlanilha;
    std::vector<int> rows;
    for (int r = 0; r < w.rowCount() && rows.size() < 5; ++r)
        if (w.asFloat(r, F::BASE_CALCULO) > 0)
            rows.push_back(r);
    ASSERT_EQ(rows.size(), 5u);
    screen.context().state.Alteracao = true;   // as after an edit in the grid: posts recalculate Marg.Aj.
    for (size_t i = 0; i < rows.size(); ++i) {
        w.setCurrentRow(rows[i]);
        w.edit();
        w.setFloat(F::SELECIONA, 1);
        w.setFloat(F::AJUSTADO, std::round(w.asFloat(F::BASE_CALCULO) * (i < 2 ? 0.9 : 1.2) * 100) / 100);
        w.post();
    }
    click(screen.edtLimites->chkAbaixoDoCusto);
    ASSERT_TRUE(screen.edtLimites->chkAbaixoDoCusto->isChecked());

    // "Voltar": nothing written, the grid shows the two rows below cost.
    const std::string countSql = "SELECT COUNT(*) FROM KALDO_VEN.HISTORICO_PRECIFICACAO";
    const double historyBefore = s.scalar(countSql).asDouble();
    s.modals.then(answerWith("btnVoltar"));
    click(screen.btnAplicarPrecos);
    ASSERT_TRUE(s.settle());
    ASSERT_EQ(s.modals.texts().size(), 1u);
    const std::string question = s.modals.texts()[0];
    EXPECT_NE(question.find("Fora dos limites: 2 produtos abaixo do custo."), std::string::npos) << question;
    EXPECT_NE(question.find(w.text(rows[0], F::CODIGO_PRODUTO) + " - "), std::string::npos) << question;
    EXPECT_EQ(s.scalar(countSql).asDouble(), historyBefore);
    std::vector<int> shown = screen.planilhaProxy()->admittedSourceRows();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{rows[0], rows[1]}));
    EXPECT_NE(screen.grdPlanilha->filterSummary().indexOf(QStringLiteral("fora dos limites")), -1)
        << screen.grdPlanilha->filterSummary().toStdString();
    testsupport::saveArtifact(screen, QStringLiteral("limits_rows_outside"));

    // The filter cleared, "Aplicar Só os de Dentro" writes the three others only.
    screen.grdPlanilha->clearFilters();
    EXPECT_EQ(screen.planilhaProxy()->admittedCount(), w.rowCount());
    s.modals.then(answerWith("btnAplicarDentro"));
    s.modals.answerOk();
    click(screen.btnAplicarPrecos);
    ASSERT_TRUE(s.settle(120000));
    EXPECT_EQ(s.modals.texts().back(), "Atualização concluída com sucesso!");
    EXPECT_EQ(s.scalar(countSql).asDouble(), historyBefore + 1);
    std::vector<double> applied;
    for (const auto& row : testsupport::queryRows(
             s.library.DBXConnection,
             "SELECT SEQUENCIAL_ITEM_PRECO FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE ID_HISTORICO_PRECIFICACAO = "
             "(SELECT MAX(ID_HISTORICO_PRECIFICACAO) FROM KALDO_VEN.HISTORICO_PRECIFICACAO) ORDER BY 1"))
        applied.push_back(row[0].asDouble());
    std::vector<double> inside;
    for (size_t i = 2; i < rows.size(); ++i)
        inside.push_back(w.asFloat(rows[i], F::SEQUENCIAL_ITEM_PRECO));
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(applied, inside);

    // Remembered for the database user; a lower limit above the upper is refused.
    s.screen.reset();
    TF_PrecificacaoProdutos& again = s.open();
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(again.edtLimites->chkAbaixoDoCusto->isChecked());
    EXPECT_TRUE(again.context().inputs.limites.abaixoDoCusto);
    testsupport::typeInto(again.edtLimites->edtMargemMaxima, "20");
    testsupport::typeInto(again.edtLimites->edtMargemMinima, "30");
    s.modals.answerOk();
    QTest::keyClick(again.edtLimites->edtMargemMinima, Qt::Key_Tab);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts().back(), "A margem mínima não pode ser maior que a margem máxima.");
    EXPECT_EQ(again.edtLimites->edtMargemMinima->text(), QString());
    EXPECT_EQ(again.context().inputs.limites.margemMaxima, std::optional<double>(20));
    EXPECT_EQ(again.context().inputs.limites.margemMinima, std::nullopt);
}

}  // namespace

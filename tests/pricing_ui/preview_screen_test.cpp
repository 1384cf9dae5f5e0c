// "Pré-&visualizar Filhas" on the pricing screen: the preview dialog over the
// selected rows, nothing written until its "Aplicar &Preços" is confirmed.
#include "ScreenSession.h"
#include "common/NumEdit.h"
#include "pricing/ui/preview/ChildPreviewDialog.h"
#include "pricing/ui/preview/PreviewTreeModel.h"
#include "support/GuiTest.h"

#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using pricing::ui::ChildPreviewDialog;
using pricing::ui::TF_PrecificacaoProdutos;
using testsupport::ScreenSession;
using F = pricing::WorksheetField;

namespace {

using testsupport::click;
using testsupport::typeInto;

class PreviewFromScreen : public testsupport::ScreenTest {};
INSTANTIATE_ON_BACKENDS(PreviewFromScreen);

TEST_P(PreviewFromScreen, ShowsTheChildTablesWritesNothingAndAppliesOnConfirmation) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    typeInto(screen.edtNumeroTabela, "1");
    QTest::keyClick(screen.edtNumeroTabela, Qt::Key_Tab);
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    pricing::Worksheet& w = screen.context().MemPlanilha;
    ASSERT_GT(w.rowCount(), 0);
    click(screen.b_SelecionarTodos);
    typeInto(screen.edtMargem, "25");
    click(screen.btnAplicarMargem);
    ASSERT_TRUE(s.settle());
    click(screen.btnRecalcularMargem);
    ASSERT_TRUE(s.settle());
    // Rows without a base price stay at 0 and would be refused: unselected, as a user would.
    int selected = 0;
    for (int r = 0; r < w.rowCount(); ++r) {
        if (w.asFloat(r, F::AJUSTADO) > 0) {
            ++selected;
            continue;
        }
        w.setCurrentRow(r);
        w.edit();
        w.setFloat(F::SELECIONA, 0);
        w.post();
    }
    ASSERT_GT(selected, 0);
    int first = 0;
    while (w.asFloat(first, F::AJUSTADO) <= 0)
        ++first;

    const double sequencial = w.asFloat(first, F::SEQUENCIAL_ITEM_PRECO);
    const double ajustado = w.asFloat(first, F::AJUSTADO);
    const std::string precoSql = "SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S";
    const double antes = s.scalar(precoSql, "S", sequencial).asDouble();
    ASSERT_NE(antes, ajustado);
    const std::string childrenSql = "SELECT SUM(PRECO) FROM KALDO_VEN.ITEM_PRECO I, KALDO_VEN.TABELA_PRECO T "
                                    "WHERE I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO "
                                    "AND T.SEQUENCIAL_TABELA_BASE = :B";
    const double base = screen.context().state.vSequencialTabelaPreco;
    const double filhasAntes = s.scalar(childrenSql, "B", base).asDouble();

    // Looked at and closed.
    int tables = 0;
    s.modals.then([&](QWidget* dialog) {
        auto* preview = qobject_cast<ChildPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr) << dialog->metaObject()->className() << " "
                                    << (s.modals.seen.empty() ? "" : s.modals.seen.back().text);
        tables = preview->tree->model()->rowCount();
        testsupport::saveArtifact(*preview, QStringLiteral("preview_from_screen"));
        preview->reject();
    });
    click(screen.btnPreVisualizarFilhas);
    ASSERT_TRUE(s.settle(60000));
    EXPECT_EQ(tables, s.scalar("SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_BASE = :B", "B",
                               base).asDouble());
    EXPECT_GT(tables, 0);
    EXPECT_TRUE(s.modals.texts().empty()) << "no question and no message";
    EXPECT_EQ(s.scalar(precoSql, "S", sequencial).asDouble(), antes);
    EXPECT_EQ(s.scalar(childrenSql, "B", base).asDouble(), filhasAntes);

    // Applied from the dialog, after its confirmation.
    s.modals.then([&](QWidget* dialog) {
        auto* preview = qobject_cast<ChildPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr);
        preview->btnAplicarPrecos->click();
    });
    s.modals.answer(QMessageBox::Yes);
    s.modals.answerOk();
    click(screen.btnPreVisualizarFilhas);
    ASSERT_TRUE(s.settle(120000));
    const auto texts = s.modals.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Atualização concluída com sucesso!");
    EXPECT_NEAR(s.scalar(precoSql, "S", sequencial).asDouble(), ajustado, 0.00005 + 1e-9) << "rounded to four places";
    EXPECT_NE(s.scalar(childrenSql, "B", base).asDouble(), filhasAntes);
}

}  // namespace

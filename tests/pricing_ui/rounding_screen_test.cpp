// "Arredondamento" on the pricing screen, on a private copy of the small demo
// database: "Recalcular Ajustado" rounds as the CLI does for the same rows,
// and the rule chosen is remembered for the database user.
#include "PreferencesSession.h"
#include "platform/text/Numbers.h"
#include "pricing/rounding/RegraArredondamento.h"
#include "pricing/ui/rounding/ArredondamentoEdit.h"
#include "support/GuiTest.h"
#include "support/RunCommand.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <map>

using pricing::ui::TF_PrecificacaoProdutos;
using F = pricing::WorksheetField;

namespace {

using testsupport::click;
using testsupport::typeInto;
using testsupport::loadTable1;

class RoundingOnScreen : public testsupport::PreferencesTest {};
INSTANTIATE_ON_BACKENDS(RoundingOnScreen);

TEST_P(RoundingOnScreen, GivesTheCliPricesAndIsRememberedForTheUser) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(screen.edtArredondamento->regra(), std::nullopt) << "no rule until the user picks one";
    loadTable1(s, screen);

    // Step 1,00 with ending 0,99, nearest: chosen in the control.
    QComboBox* passo = screen.edtArredondamento->cbPasso;
    passo->setCurrentIndex(passo->findData(QVariant::fromValue<qlonglong>(10000)));
    screen.edtArredondamento->edtFinal->setValue(0.99);
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(s.modals.texts().empty());

    // Eight products with a positive base.
    pricing::Worksheet& w = screen.context().MemPlanilha;
    std::map<std::string, int> rowOf;
    for (int r = 0; r < w.rowCount() && rowOf.size() < 8; ++r) {
        const std::string code = w.text(r, F::CODIGO_PRODUTO);
        if (w.asFloat(r, F::BASE_CALCULO) <= 0 || rowOf.count(code))
            continue;
        rowOf[code] = r;
        w.setCurrentRow(r);
        w.edit();
        w.setFloat(F::SELECIONA, 1);
        w.post();
    }
    ASSERT_EQ(rowOf.size(), 8u);
    typeInto(screen.edtMargem, "35");
    click(screen.btnAplicarMargem);
    ASSERT_TRUE(s.settle());
    click(screen.btnRecalcularMargem);
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(s.modals.texts().empty());

    std::string codes;
    for (const auto& [code, row] : rowOf) {
        const double ajustado = w.asFloat(row, F::AJUSTADO);
        EXPECT_EQ(std::llround(ajustado * 100) % 100, 99) << code << " " << ajustado;
        EXPECT_LT(std::fabs(ajustado - w.asFloat(row, F::CALCULADO)), 0.5 + 1e-9) << code;
        codes += (codes.empty() ? "" : ",") + code;
    }

    // The CLI on the same rows writes the very prices the screen shows.
    const auto cli = testsupport::runCli("apply --settings " + testsupport::shellQuoted(s.demo.settings.settingsFile) +
                                             " --warehouse 1 --table 1 --products " + codes +
                                             " --margin 35 --recalculate --round 1 --ending 0.99 --yes",
                                         true);
    ASSERT_EQ(cli.status, 0) << cli.err;
    for (const auto& [code, row] : rowOf) {
        const double preco = s.scalar("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S", "S",
                                      w.asFloat(row, F::SEQUENCIAL_ITEM_PRECO))
                                 .asDouble();
        EXPECT_EQ(preco, w.asFloat(row, F::AJUSTADO)) << code;
    }

    // Remembered for the database user: a new screen starts with it. The
    // section is the name in upper case, as the server compares user names
    // (PostgreSQL keeps it in lower case).
    const std::string saved = testsupport::readFile(preferences.path());
    EXPECT_NE(saved.find("[" + text::upper(s.demo.settings.user) + "]"), std::string::npos) << saved;
    s.screen.reset();
    TF_PrecificacaoProdutos& again = s.open();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(again.edtArredondamento->regra(),
              pricing::RegraArredondamento(10000, 9900, pricing::DirecaoArredondamento::Proximo));
    EXPECT_EQ(again.context().inputs.arredondamento, again.edtArredondamento->regra());

    // "Nenhum" removes it.
    again.edtArredondamento->cbPasso->setCurrentIndex(0);
    ASSERT_TRUE(s.settle());
    s.screen.reset();
    EXPECT_EQ(s.open().edtArredondamento->regra(), std::nullopt);
}

}  // namespace

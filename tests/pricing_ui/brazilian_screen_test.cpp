// The screen as a Brazilian analyst uses it, driven by real key events:
// numbers typed in the module's notation reach the worksheet as meant (and a
// point is never taken for a thousands mark when it cannot be one), Qt's own
// texts are Portuguese from its translation, and the keyboard alone walks
// every control. Pictures go to <build>/artifacts.
#include "ScreenSession.h"
#include "common/NumEdit.h"
#include "common/QtMessages.h"
#include "common/ToolkitLocale.h"
#include "data/export/GridExport.h"
#include "pricing/ui/PeriodoEdit.h"
#include "pricing/ui/QtExportFileChooser.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/historico/HistoricoGrid.h"
#include "pricing/ui/preview/FormulaCheckDialog.h"
#include "pricing/worksheet/WorksheetModel.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace pricing;
using namespace pricing::ui;
using testsupport::ScreenSession;
using F = pricing::WorksheetField;

namespace {

using testsupport::click;
using testsupport::typeInto;

// The session starts in the Brazilian setting.
class BrazilianScreenSession : public testsupport::ScreenTest {};
// A TEST_P suite runs only for the parameters it is instantiated with, and this macro supplies
// them. The plain TEST cases below open no session, so they run once each.
INSTANTIATE_ON_BACKENDS(BrazilianScreenSession);

// Reads the number held in worksheet memory, past the proxy and its formatting. Paired with
// shown(), it tells a wrong value from a wrong display.
double field(TF_PrecificacaoProdutos& screen, int row, F f) { return screen.context().MemPlanilha.asFloat(row, f); }

QString shown(TF_PrecificacaoProdutos& screen, int row, F f) {
    return screen.planilhaProxy()->mapFromSource(row, index(f)).data(Qt::DisplayRole).toString();
}

// The cell made current, then what a user does: F2, the keys, Tab.
void typeIntoCell(TF_PrecificacaoProdutos& screen, int row, F f, const QString& keys) {
    // A row that the filter hides has no proxy index. A failed ASSERT leaves only this helper, and
    // the calling test goes on to its own checks.
    const QModelIndex cell = screen.planilhaProxy()->mapFromSource(row, index(f));
    ASSERT_TRUE(cell.isValid());
    screen.grdPlanilha->setCurrentIndex(cell);
    // The grid consists of several views, and F2 must go to the one that shows this column.
    QTreeView* view = screen.grdPlanilha->viewOf(index(f));
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view, Qt::Key_F2);
    // An open editor takes the focus, so it is found there and not through the view.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no editor opened";
    QTest::keyClicks(editor, keys);
    // Tab commits the text and moves to the next cell, so after this call the current cell is no
    // longer the one passed in.
    QTest::keyClick(editor, Qt::Key_Tab);
}

TEST_P(BrazilianScreenSession, TypedNumbersReachTheWorksheetAsMeant) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();
    // Rows in the order shown. The typed price and the typed margin go to two different rows, so
    // neither edit disturbs the other's check.
    const std::vector<int> rows = screen.planilhaProxy()->admittedSourceRows();
    const int first = rows[0], second = rows[1];

    typeIntoCell(screen, first, F::AJUSTADO, "15,99");
    EXPECT_DOUBLE_EQ(field(screen, first, F::AJUSTADO), 15.99);
    EXPECT_EQ(shown(screen, first, F::AJUSTADO), "15,9900");

    // The base is read before the edit, as the calculated price is expected to be the base plus
    // 30.5 percent of it: a base of 100 would give 130.5.
    const double base = field(screen, second, F::BASE_CALCULO);
    typeIntoCell(screen, second, F::MARGEM, "30,5");
    EXPECT_DOUBLE_EQ(field(screen, second, F::MARGEM), 30.5);
    EXPECT_DOUBLE_EQ(field(screen, second, F::CALCULADO), base + (30.5 * base) / 100);
    // Tab stops at the next cell a user types in.
    EXPECT_EQ(screen.grdPlanilha->currentIndex().column(), index(F::AJUSTADO));

    // A text that is no number is refused where it is typed: the editor stays.
    const double before = field(screen, second, F::AJUSTADO);
    screen.grdPlanilha->setCurrentIndex(screen.planilhaProxy()->mapFromSource(second, index(F::AJUSTADO)));
    QTreeView* right = screen.grdPlanilha->viewOf(index(F::AJUSTADO));
    right->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(right, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Neither notation fits: there are two points, and the digits between them do not form groups
    // of three.
    QTest::keyClicks(editor, "1.2.3");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // The refused text still sits in the editor, so Escape has to drop it. The stored value must
    // then equal the earlier one exactly.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(field(screen, second, F::AJUSTADO), before);

    // "Margem" on the selected row, in the module's notation and with a point.
    screen.grdPlanilha->setCurrentIndex(screen.planilhaProxy()->mapFromSource(first, index(F::SELECIONA)));
    screen.grdPlanilha->views()[0]->setFocus(Qt::OtherFocusReason);
    // Space ticks the row's box, and the margin button below works on ticked rows, so the test
    // stops here if the tick did not arrive.
    QTest::keyClick(screen.grdPlanilha->views()[0], Qt::Key_Space);
    ASSERT_EQ(field(screen, first, F::SELECIONA), 1);
    typeInto(screen.edtMargem, "12,5");
    click(screen.btnAplicarMargem);
    ASSERT_TRUE(s.settle());
    EXPECT_DOUBLE_EQ(field(screen, first, F::MARGEM), 12.5);
    EXPECT_EQ(shown(screen, first, F::MARGEM), "12,5000");
    // The edit shows two decimals and its suffix, while the grid shows the same margin with four.
    EXPECT_EQ(screen.edtMargem->TextoExibido() + screen.edtMargem->Suffix(), "12,50 %");

    // One digit after the point cannot be a thousands group, so the point is read as the decimal
    // mark even in the Brazilian setting.
    typeInto(screen.edtMargem, "12.5");
    EXPECT_DOUBLE_EQ(screen.edtMargem->Value(), 12.5);
    // The row already holds 12.5 from the first click, so this second one shows that applying the
    // point form does not turn it into 125.
    click(screen.btnAplicarMargem);
    ASSERT_TRUE(s.settle());
    EXPECT_DOUBLE_EQ(field(screen, first, F::MARGEM), 12.5);   // never 125

    // Codes are never grouped; "% Atual" shows four places like its neighbours.
    for (int r : rows) {
        EXPECT_FALSE(shown(screen, r, F::CODIGO_PRODUTO).contains(u'.'));
        // Takes everything after the first comma, which is the decimal part, and counts its
        // digits.
        EXPECT_EQ(shown(screen, r, F::MARGEM_ATUAL).section(u',', 1).size(), 4);
    }
    // A grouped number would read "9.991" here. The table number is set back to 1 afterwards.
    screen.edtNumeroTabela->SetValue(9991);
    EXPECT_EQ(screen.edtNumeroTabela->TextoExibido(), "9991");
    screen.edtNumeroTabela->SetValue(1);
    // Covers the whole test: no step above may have raised a message box, not even the refused
    // number.
    EXPECT_TRUE(s.modals.seen.empty());
    testsupport::saveArtifact(screen, "planilha_formatos_brasileiros");
}

TEST_P(BrazilianScreenSession, AnEnglishSettingReadsThePoint) {
    // Set before the screen is opened, so the screen is built under this setting. It replaces the
    // session's Brazilian one until the test ends.
    testsupport::LocaleGuard english(text::FormatSettings::dotDecimal());
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();
    const int first = screen.planilhaProxy()->admittedSourceRows().front();
    typeIntoCell(screen, first, F::AJUSTADO, "15.99");
    EXPECT_DOUBLE_EQ(field(screen, first, F::AJUSTADO), 15.99);
    EXPECT_EQ(shown(screen, first, F::AJUSTADO), "15.9900");
    EXPECT_EQ(QLocale().decimalPoint(), ".");   // Qt's own widgets follow
}

TEST(BrazilianScreen, QtWidgetsFollowTheModuleSeparators) {
    testsupport::LocaleGuard brazilian(text::FormatSettings::brazilian());
    // A default-constructed QLocale takes the application-wide default, so this shows that the
    // guard reaches Qt as well as the module's own settings.
    EXPECT_EQ(QLocale().decimalPoint(), ",");
    EXPECT_EQ(QLocale().groupSeparator(), ".");
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), "1.234,50");
}

TEST(BrazilianScreen, FormulaCheckReadsTheVariablesAndShowsTheEngineText) {
    testsupport::LocaleGuard brazilian(text::FormatSettings::brazilian());
    TabelaPrevia tabela;
    tabela.numeroTabela = "10";
    // The formula keeps the point as its decimal mark in the Brazilian setting too. Only the
    // numbers typed into fields and shown in results use the comma.
    tabela.formula = "preco_base + 0.1 + 0.2";
    ProdutoPrevia produto;
    produto.codigoProduto = "100073";
    produto.descricao = "Arroz";
    // The product's variables carry the formula too, so it is copied from the table to keep the
    // two the same.
    produto.variaveis.formula = tabela.formula;
    produto.variaveis.valor("preco_base") = 8;
    tabela.produtos.push_back(produto);
    FormulaCheckDialog dialog(tabela);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The field of a variable has the variable's name as its object name.
    QLineEdit* precoBase = dialog.findChild<QLineEdit*>("preco_base");
    ASSERT_NE(precoBase, nullptr);
    EXPECT_EQ(precoBase->text(), "8");
    // No button is pressed: typing alone works out the result again.
    typeInto(precoBase, "10,5");
    ASSERT_TRUE(dialog.resultado().preco);
    // The expected value is added up in the same order as the formula, so both sides carry the
    // same rounding.
    EXPECT_DOUBLE_EQ(*dialog.resultado().preco, 10.5 + 0.1 + 0.2);
    // 15 significant digits, the module's separator: not 10.799999999999999.
    EXPECT_EQ(dialog.resultadoLabel->text(), "Resultado: 10,8");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("valor")->text(), "10,8");

    // A name that is not among the variables. The earlier price must be dropped, not kept beside
    // the error text.
    dialog.formulaEdit->setPlainText("preco_bse * 2");
    EXPECT_FALSE(dialog.resultado().preco);
    EXPECT_EQ(dialog.resultadoLabel->text(), "Erro: Nome desconhecido na fórmula: preco_bse");
}

// Qt's translation, not captions of our own: a confirmation answers "Sim" or
// "Não" and the export's file dialog is Portuguese; a name typed without an
// extension gets ".xls".
TEST(BrazilianScreen, ConfirmationAndFileDialogSpeakPortuguese) {
    EXPECT_TRUE(common::arquivoTraducaoToolkit().endsWith("qtbase_pt_BR.qm"))
        << common::arquivoTraducaoToolkit().toStdString();
    QWidget owner;
    owner.resize(900, 600);
    owner.show();
    testsupport::ModalScript modals;

    // Filled inside the handler while the box is open, and compared after it has closed.
    QStringList buttons;
    // confirm() does not return while its box is open, so the handler that answers has to be
    // queued before the call.
    modals.then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        buttons << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
        // The picture is taken before the click, because the click closes the box.
        testsupport::saveArtifact(*box, "confirmacao");
        box->button(QMessageBox::Yes)->click();
    });
    common::QtMessages messages(&owner);
    EXPECT_TRUE(messages.confirm("Arquivo já existe. Deseja substituí-lo?"));
    // The ampersand marks the shortcut letter and is part of the button's text.
    EXPECT_EQ(buttons, (QStringList{"&Sim", "&Não"}));

    const QString folder = QDir::tempPath();
    QStringList texts;
    modals.then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(folder);
        // Object names of the child widgets in Qt's own file dialog. Their order here fixes the
        // first three entries of texts, which are compared with the expected labels below.
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto* label = dialog->findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr) << name;
            texts << label->text();
        }
        auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        testsupport::saveArtifact(*dialog, "dialogo_arquivo");
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("planilha");
        // QFileDialog declares accept() protected, while QDialog has it public. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();   // as the Save button does
    });
    QtExportFileChooser chooser(&owner);
    const std::string chosen = chooser.chooseSaveFile(data::exportDialogOptions());
    // The typed name was just "planilha"; the ending is added on the way out.
    EXPECT_EQ(chosen, (folder + "/planilha.xls").toStdString());
    // Asks Qt's translator for the same strings the dialog uses, so the Portuguese wording is not
    // repeated here.
    const QStringList expected = {
        QCoreApplication::translate("QFileDialog", "Look in:"), QCoreApplication::translate("QFileDialog", "File &name:"),
        QCoreApplication::translate("QFileDialog", "Files of type:")};
    // Three labels and at least two buttons. It also guards the access to texts[0].
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(0, 3), expected);
    // translate() returns the source text when it finds no translation, so without this check two
    // untranslated sides would agree and pass.
    EXPECT_NE(texts[0], "Look in:");
    // Either form will do, with or without a shortcut mark.
    EXPECT_TRUE(texts.contains("&Salvar") || texts.contains("Salvar")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Cancelar") || texts.contains("&Cancelar")) << texts.join('|').toStdString();
}

// The table number's edit, then Tab after Tab: the parameter panel, the
// filter row, into the data (where Tab walks the typed cells), Ctrl+Tab out,
// and on to "Exportar para Excel", which Space opens.
TEST_P(BrazilianScreenSession, TheKeyboardAloneReachesTheExport) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();
    BandedGrid* grid = screen.grdPlanilha;
    screen.edtNumeroTabela->setFocus(Qt::TabFocusReason);

    auto focused = [] { return QApplication::focusWidget(); };
    // The focus may land in any of the grid's views, so all of them are compared.
    auto inData = [&] {
        for (QTreeView* v : grid->views())
            if (focused() == v)
                return true;
        return false;
    };
    QStringList path;
    QLineEdit* filterCell = nullptr;
    // The limit ends the loop when the tab order never reaches the data. The recorded path then
    // shows in the failure message where the focus went.
    for (int presses = 0; presses < 80 && !inData(); ++presses) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        path << focused()->objectName();
        // Keeps the first filter cell on the way, for the focus frame check below.
        if (!filterCell && focused()->objectName().startsWith("filtro_"))
            filterCell = qobject_cast<QLineEdit*>(focused());
    }
    ASSERT_TRUE(inData()) << path.join(' ').toStdString();
    // The path starts after the table number's edit, so its first eight names must be exactly
    // these controls in this order.
    const QStringList panel = {"cbBaseCalculo", "edtMedia", "edtMargem", "cbAgrupamento", "btnAplicarMargem",
                               "btnRecalcularMargem", "btnAplicarPrecos", "btnPreVisualizarFilhas"};
    EXPECT_EQ(path.mid(0, panel.size()), panel);
    ASSERT_NE(filterCell, nullptr) << "the filter row is on the way";

    // The focused filter cell is framed: it paints differently once left.
    filterCell->setFocus(Qt::TabFocusReason);
    // The cell is painted with and without the focus. Nothing else changes in between, so a
    // difference comes from the focus.
    const QImage withFocus = filterCell->grab().toImage();
    grid->views()[0]->setFocus(Qt::TabFocusReason);
    EXPECT_NE(filterCell->grab().toImage(), withFocus);

    // In the data, Tab walks "Marg. %" and "Ajustado" row by row.
    const std::vector<int> rows = screen.planilhaProxy()->admittedSourceRows();
    // The description is not a typed cell. Starting there shows that Tab goes to the next cell
    // that takes input, not to the next column.
    grid->setCurrentIndex(screen.planilhaProxy()->mapFromSource(rows[0], index(F::DESCRICAO_PRODUTO)));
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), index(F::MARGEM));
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), index(F::AJUSTADO));
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), index(F::MARGEM));
    EXPECT_EQ(screen.planilhaProxy()->mapToSourceRow(grid->currentIndex()), rows[1]);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(grid->currentIndex().column(), index(F::AJUSTADO));
    EXPECT_EQ(screen.planilhaProxy()->mapToSourceRow(grid->currentIndex()), rows[0]);

    // Plain Tab is used up by the walk through the cells, so leaving the grid needs Ctrl.
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(focused(), screen.b_SelecionarTodos) << focused()->objectName().toStdString();
    QStringList after;
    for (int presses = 0; presses < 10 && focused() != screen.btnExportaExcel; ++presses) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        after << focused()->objectName();
    }
    ASSERT_EQ(focused(), screen.btnExportaExcel) << after.join(' ').toStdString();
    // One step back and one forward again, which leaves the focus on the export button before
    // Space is sent.
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), screen.b_Retrair);
    QTest::keyClick(focused(), Qt::Key_Tab);

    // Queued before the key press, as the file dialog waits for an answer. Rejecting it ends the
    // export without a file name.
    s.modals.then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QTest::keyClick(screen.btnExportaExcel, Qt::Key_Space);
    ASSERT_TRUE(s.settle());
    // Exactly one dialog in the whole test, and the two checks below need that entry to exist.
    ASSERT_EQ(s.modals.seen.size(), 1u);
    EXPECT_EQ(s.modals.seen[0].className, "QFileDialog");
    EXPECT_EQ(s.modals.seen[0].title, "Exportar dados do grid");

    // The history page: its period, the undo, its list, then the bottom panel.
    screen.pcPrincipal->setCurrentWidget(screen.tbsHistorico);
    screen.Data->setFocus(Qt::TabFocusReason);
    QStringList history;
    // The history page ends at the same export button as the worksheet page. Apart from that, only
    // the presence of two stops is checked, not their order.
    for (int presses = 0; presses < 20 && focused() != screen.btnExportaExcel; ++presses) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        history << focused()->objectName();
    }
    EXPECT_EQ(focused(), screen.btnExportaExcel) << history.join(' ').toStdString();
    EXPECT_TRUE(history.contains("btnDesfazerAtualizacao")) << history.join(' ').toStdString();
    EXPECT_TRUE(history.contains("b_Expandir"));
}

// The refused warehouse's name is gone while its message shows.
TEST_P(BrazilianScreenSession, AWarehouseNotFoundClearsTheOldName) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    // There has to be a name to begin with, or finding it empty later would prove nothing.
    ASSERT_FALSE(screen.lblDescAlmoxarifado->text().isEmpty());
    // Differs from the expected empty text, so the test also fails when no message appears.
    QString duringMessage = "not seen";
    s.modals.then([&](QWidget* box) {
        // Read before Ok is clicked, while the message is still on the screen.
        duringMessage = screen.lblDescAlmoxarifado->text();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    typeInto(screen.edtAlmoxarifado, "99");
    // Leaving the field is what starts the lookup of the typed number.
    QTest::keyClick(screen.edtAlmoxarifado, Qt::Key_Tab);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(duringMessage, "");
    EXPECT_EQ(screen.lblDescAlmoxarifado->text(), "");
}

}  // namespace

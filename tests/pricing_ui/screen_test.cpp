// The pricing screen on a demo database, driven with real input events.
#include "ScreenSession.h"
#include "common/NumEdit.h"
#include "pricing/ui/PeriodoEdit.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/historico/HistoricoGrid.h"
#include "support/GuiTest.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace pricing;
using namespace pricing::ui;
using testsupport::ScreenSession;
using F = pricing::WorksheetField;

namespace {

using testsupport::click;
using testsupport::clickCell;
using testsupport::typeInto;

QString u(const char* s) { return QString::fromUtf8(s); }

class PricingScreen : public testsupport::ScreenTest {};
INSTANTIATE_ON_BACKENDS(PricingScreen);

TEST_P(PricingScreen, OpensWithItsDefaultsAndTheFocusOnTheTable) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(screen.windowTitle(), u("Precificação Produtos"));
    EXPECT_EQ(screen.pcPrincipal->currentWidget(), screen.tbsPlanilha);
    EXPECT_EQ(screen.pcPrincipal->tabText(0), u("  Planilha de Precificação  "));
    EXPECT_EQ(screen.pcPrincipal->tabText(1), u("  Histórico  "));
    EXPECT_EQ(screen.edtAlmoxarifado->Value(), 1);
    EXPECT_EQ(screen.lblDescAlmoxarifado->text(), u("Depósito Central São Paulo"));
    EXPECT_EQ(screen.lblTabelaPreco->text(), u("<Nenhum>"));
    EXPECT_EQ(screen.context().state.vEmpresaAlmoxarifado, 1);
    EXPECT_EQ(screen.focusWidget(), screen.edtNumeroTabela);
    EXPECT_EQ(screen.cbBaseCalculo->currentText(), u("Última Entrada"));
    EXPECT_EQ(screen.edtMedia->value(), 3);
    EXPECT_EQ(screen.edtMargem->Value(), 0);
    EXPECT_EQ(screen.edtMargem->TextoExibido() + screen.edtMargem->Suffix(), "0,00 %");
    EXPECT_EQ(screen.cbAgrupamento->currentText(), "Familia / Grupo");
    const double today = s.scalar("SELECT TRUNC(SYSDATE) FROM DUAL").asDateTime();
    EXPECT_EQ(screen.Data->dias(), today);
    EXPECT_EQ(screen.DataFinal->dias(), today);
    EXPECT_EQ(screen.grdPlanilha->overlayText(), u("< Não há dados >"));
    EXPECT_TRUE(screen.btnLocaliza->isVisible());
    EXPECT_TRUE(screen.btnSair->isVisible());
    for (QWidget* hidden : std::initializer_list<QWidget*>{screen.btnNovo, screen.btnAltera, screen.btnExclui,
                                                            screen.btnFiltro, screen.btnImprime, screen.btnPesquisa})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(screen.b_SelecionarTodos->isVisible());
    EXPECT_FALSE(screen.ProgressBar1->isVisible());
    EXPECT_TRUE(s.modals.seen.empty());
}

// ---- driving helpers ---------------------------------------------------------

double field(TF_PrecificacaoProdutos& screen, int row, F f) { return screen.context().MemPlanilha.asFloat(row, f); }

// The whole pass of a working session: open, warehouse and table (refusals
// included, typed and looked up), load, filter, select, margin, an edited
// margin left with Tab, recalculation, prices applied, the history searched,
// one entry marked and undone.
TEST_P(PricingScreen, WholePass) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    PricingContext& ctx = screen.context();

    // A warehouse that does not exist, then the lookup (F3) with a search.
    s.modals.answerOk();
    typeInto(screen.edtAlmoxarifado, "99");
    QTest::keyClick(screen.focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(s.settle());
    ASSERT_EQ(s.modals.texts(), std::vector<std::string>{"O almoxarifado informado não foi encontrado!"});
    EXPECT_EQ(s.modals.seen.back().title, "Precificação Produtos");
    EXPECT_EQ(s.modals.seen.back().icon, QMessageBox::Information);
    EXPECT_EQ(screen.focusWidget(), screen.edtAlmoxarifado);
    EXPECT_EQ(screen.lblDescAlmoxarifado->text(), "");
    EXPECT_EQ(ctx.state.vEmpresaAlmoxarifado, 0);

    s.modals.then([](QWidget* dialog) {
        auto* lookup = qobject_cast<common::TPesquisaGlobal*>(dialog);
        ASSERT_NE(lookup, nullptr);
        lookup->Word_Search->setText("Central");
        click(lookup->B_Localiza);   // one row: confirmed and closed
    });
    QTest::keyClick(screen.edtAlmoxarifado, Qt::Key_F3);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(screen.edtAlmoxarifado->Value(), 1);
    EXPECT_EQ(screen.lblDescAlmoxarifado->text(), u("Depósito Central São Paulo"));
    EXPECT_EQ(ctx.state.vEmpresaAlmoxarifado, 1);

    // A table with invalid formulas, a table that does not exist, then the lookup.
    s.modals.answerOk();
    typeInto(screen.edtNumeroTabela, "21");
    QTest::keyClick(screen.edtNumeroTabela, Qt::Key_Tab);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(screen.focusWidget(), screen.edtNumeroTabela);
    s.modals.answerOk();
    typeInto(screen.edtNumeroTabela, "999");
    QTest::keyClick(screen.edtNumeroTabela, Qt::Key_Tab);
    ASSERT_TRUE(s.settle());
    const auto texts = s.modals.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "A tabela selecionada contém erros nas fórmulas.\nVerifique as fórmulas da Tabela "
                        "\"21 - Varejo Conveniência\".");
    EXPECT_EQ(texts[2], "Número de Tabela não localizado!\nVerifique se o número foi digitado corretamente.");
    EXPECT_EQ(s.modals.seen.back().title, " Atenção ");
    EXPECT_EQ(s.modals.seen.back().icon, QMessageBox::Warning);
    EXPECT_EQ(ctx.state.vSequencialTabelaPreco, 0);
    EXPECT_FALSE(ctx.state.vFormulaValida);

    s.modals.then([](QWidget* dialog) {
        auto* lookup = qobject_cast<common::TPesquisaGlobal*>(dialog);
        ASSERT_NE(lookup, nullptr);
        lookup->Word_Search->setText("Base Atacado");
        click(lookup->B_Localiza);
    });
    click(screen.btnPesquisaNumeroTabela);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(screen.edtNumeroTabela->Value(), 1);
    EXPECT_EQ(screen.lblTabelaPreco->text(), "Tabela Base Atacado");
    EXPECT_GT(ctx.state.vSequencialTabelaPreco, 0);
    EXPECT_TRUE(ctx.state.vFormulaValida);

    // Load.
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    const int rows = ctx.MemPlanilha.rowCount();
    ASSERT_GT(rows, 20);
    GroupingProxyModel* proxy = screen.planilhaProxy();
    EXPECT_EQ(proxy->admittedCount(), rows);
    EXPECT_TRUE(screen.grdPlanilha->overlayText().isEmpty());
    EXPECT_TRUE(proxy->isGroup(proxy->index(0, 0)));
    EXPECT_TRUE(screen.grdPlanilha->views()[0]->isExpanded(proxy->index(0, 0)));
    EXPECT_FALSE(ctx.state.Alteracao);
    EXPECT_EQ(proxy->mapToSourceRow(screen.grdPlanilha->currentIndex()), proxy->admittedSourceRows().front());

    // Filter on the first word of the first product shown.
    const int first = proxy->admittedSourceRows().front();
    const QString word = QString::fromStdString(ctx.MemPlanilha.text(first, F::DESCRICAO_PRODUTO)).section(' ', 0, 0);
    BandedHeader* header = screen.grdPlanilha->headerOf(index(F::DESCRICAO_PRODUTO));
    QTest::keyClicks(header->filterEditor(index(F::DESCRICAO_PRODUTO)), word);
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy->admittedCount() < rows; }, 5000));
    const std::vector<int> admitted = proxy->admittedSourceRows();
    ASSERT_FALSE(admitted.empty());
    for (int r : admitted)
        EXPECT_TRUE(QString::fromStdString(ctx.MemPlanilha.text(r, F::DESCRICAO_PRODUTO)).contains(word, Qt::CaseInsensitive));

    // Select: one box by the mouse, then every admitted row.
    QTreeView* left = screen.grdPlanilha->views()[0];
    clickCell(left, proxy->mapFromSource(admitted.front(), index(F::SELECIONA)));
    EXPECT_EQ(field(screen, admitted.front(), F::SELECIONA), 1);
    click(screen.b_SelecionarTodos);
    int selected = 0;
    for (int r = 0; r < rows; ++r)
        selected += field(screen, r, F::SELECIONA) == 1;
    EXPECT_EQ(selected, static_cast<int>(admitted.size()));

    // Margin 25 on the selected rows: "Calculado" follows, "Ajustado" waits.
    const int row = admitted.front();
    const double base = field(screen, row, F::ULTIMA_ENTRADA);
    const double ajustadoAntes = field(screen, row, F::AJUSTADO);
    typeInto(screen.edtMargem, "25");
    click(screen.btnAplicarMargem);
    ASSERT_TRUE(s.settle());
    EXPECT_DOUBLE_EQ(field(screen, row, F::CALCULADO), base + (25 * base) / 100);
    EXPECT_EQ(field(screen, row, F::AJUSTADO), ajustadoAntes);
    click(screen.btnRecalcularMargem);
    EXPECT_EQ(field(screen, row, F::AJUSTADO), field(screen, row, F::CALCULADO));
    EXPECT_TRUE(ctx.state.Alteracao);

    // "Marg. %" typed into the grid and left with Tab (to "Ajustado", the next
    // cell a user types in): the row is recalculated at once.
    QTreeView* right = screen.grdPlanilha->views()[2];
    clickCell(right, proxy->mapFromSource(row, index(F::MARGEM)));
    ASSERT_EQ(screen.grdPlanilha->currentIndex().column(), index(F::MARGEM));
    // A click on a cell of the selected row opens its editor, as a double click would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(screen.focusWidget()) != nullptr; }, 3000));
    auto* editor = qobject_cast<QLineEdit*>(screen.focusWidget());
    QTest::keyClicks(editor, "40");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(screen.grdPlanilha->currentIndex().column(), index(F::AJUSTADO));
    EXPECT_EQ(field(screen, row, F::MARGEM), 40);
    EXPECT_DOUBLE_EQ(field(screen, row, F::CALCULADO), base + (40 * base) / 100);
    EXPECT_EQ(field(screen, row, F::AJUSTADO), field(screen, row, F::CALCULADO));
    const double ajustado = field(screen, row, F::AJUSTADO);
    const double precoAnterior = field(screen, row, F::PRECO_ANTERIOR);
    const double sequencial = field(screen, row, F::SEQUENCIAL_ITEM_PRECO);
    testsupport::saveArtifact(screen, "precificacao_planilha");

    // Apply the prices of the selected rows.
    s.modals.answer(QMessageBox::Yes);
    click(screen.btnAplicarPrecos);
    ASSERT_TRUE(s.settle(60000));
    const auto applied = s.modals.texts();
    EXPECT_NE(std::find(applied.begin(), applied.end(),
                        "Confirma a atualização do Preço Ajustado dos Produtos selecionados na Tabela \"1 - Tabela "
                        "Base Atacado\" e tabelas filhas?"),
              applied.end());
    EXPECT_EQ(applied.back(), "Atualização concluída com sucesso!");
    EXPECT_FALSE(ctx.state.Alteracao);
    EXPECT_FALSE(screen.ProgressBar1->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const std::string precoSql = "SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S";
    EXPECT_NEAR(s.scalar(precoSql, "S", sequencial).asDouble(), ajustado, 0.00005);
    const double idHistorico = s.scalar("SELECT MAX(ID_HISTORICO_PRECIFICACAO) FROM KALDO_VEN.HISTORICO_PRECIFICACAO").asDouble();
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE ID_HISTORICO_PRECIFICACAO = :I",
                       "I", idHistorico)
                  .asDouble(),
              static_cast<double>(admitted.size()));

    // The history page: the selection buttons go, the search lists today's applications.
    QTabBar* tabs = screen.pcPrincipal->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(screen.pcPrincipal->currentWidget(), screen.tbsHistorico);
    EXPECT_FALSE(screen.b_SelecionarTodos->isVisible());
    EXPECT_FALSE(screen.b_DesmarcarTodos->isVisible());
    EXPECT_FALSE(screen.b_InverterSelecao->isVisible());
    EXPECT_TRUE(screen.b_Expandir->isVisible());
    EXPECT_EQ(screen.grdHistorico->overlayText(), u("< Não há dados >"));
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    const auto& entries = screen.historico().entries();
    ASSERT_FALSE(entries.empty());
    int entry = -1;
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].ID_HISTORICO_PRECIFICACAO.asDouble() == idHistorico)
            entry = static_cast<int>(e);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(ctx.MemPlanilha.rowCount(), rows);   // the worksheet stays as loaded

    // Mark the entry by its box, show its product rows.
    QTreeView* list = screen.grdHistorico->viewHistorico();
    clickCell(list, screen.grdHistorico->rowOf(entry));
    EXPECT_EQ(entries[entry].SELECIONA, 1);
    click(screen.b_Expandir);
    QTableView* detail = screen.grdHistorico->detailOf(entry);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->model()->rowCount(), static_cast<int>(admitted.size()));
    testsupport::saveArtifact(screen, "precificacao_historico");

    // Undo it: the previous price is back and the entry gone.
    s.modals.answer(QMessageBox::Yes);
    click(screen.btnDesfazerAtualizacao);
    ASSERT_TRUE(s.settle(60000));
    EXPECT_EQ(s.modals.texts()[applied.size()], "Deseja desfazer o Processo de Atualização do Registro Selecionado?");
    EXPECT_NEAR(s.scalar(precoSql, "S", sequencial).asDouble(), precoAnterior, 0.00005);
    EXPECT_TRUE(s.scalar("SELECT ID_HISTORICO_PRECIFICACAO FROM KALDO_VEN.HISTORICO_PRECIFICACAO "
                         "WHERE ID_HISTORICO_PRECIFICACAO = :I",
                         "I", idHistorico)
                    .isNull());
    for (const auto& e : screen.historico().entries())
        EXPECT_NE(e.ID_HISTORICO_PRECIFICACAO.asDouble(), idHistorico);
}

}  // namespace

namespace {

TEST_P(PricingScreen, LoadRefusalsAndTheQuestionBeforeDiscardingAdjustments) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    // No table typed yet.
    s.modals.answerOk();
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts().back(), "Tabela de Referência não informada!");
    EXPECT_EQ(s.modals.seen.back().icon, QMessageBox::Warning);
    EXPECT_EQ(screen.focusWidget(), screen.edtNumeroTabela);

    s.loadTable1();
    const int rows = screen.context().MemPlanilha.rowCount();
    screen.context().state.Alteracao = true;
    s.modals.answer(QMessageBox::No);
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts().back(), "Os Preços de alguns produtos já foram Ajustados! Deseja limpar estes valores e "
                                       "efetuar uma nova consulta?");
    EXPECT_EQ(screen.context().MemPlanilha.rowCount(), rows);
    EXPECT_TRUE(screen.context().state.Alteracao);

    // The warehouse emptied: refused first.
    screen.edtAlmoxarifado->clear();
    s.modals.answerOk();
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts().back(), "Almoxarifado não informado!");
    EXPECT_EQ(screen.focusWidget(), screen.edtAlmoxarifado);
}

TEST_P(PricingScreen, ADatabaseErrorReachesTheErrorDisplayAndLeavesNothingLocked) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();
    s.library.DBXConnection.close();   // the server is gone
    s.modals.answerOk();
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    ASSERT_EQ(s.modals.seen.size(), 1u);
    EXPECT_EQ(s.modals.seen.back().icon, QMessageBox::Critical);
    EXPECT_FALSE(s.modals.seen.back().text.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(screen.grdPlanilha->locked());
    EXPECT_TRUE(screen.grdPlanilha->views()[0]->isEnabled());
    // Emptied before the statement ran.
    EXPECT_EQ(screen.grdPlanilha->overlayText(), u("< Não há dados >"));
}

TEST_P(PricingScreen, PricesNeedSelectedRows) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();
    s.modals.answerOk();
    click(screen.btnAplicarPrecos);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts(), std::vector<std::string>{"Não há registros selecionados para aplicar preços!"});
    s.modals.answerOk();
    click(screen.btnAplicarMargem);   // margin 0
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts().back(), "Margem não informada!");
    EXPECT_EQ(screen.focusWidget(), screen.edtMargem);
}

TEST_P(PricingScreen, EnterMovesToTheNextControlButFromCellToCellInTheGrid) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    click(screen.edtMedia);
    QTest::keyClick(screen.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(screen.focusWidget(), screen.edtMargem);

    s.loadTable1();
    QTreeView* left = screen.grdPlanilha->views()[0];
    const QModelIndex start = screen.grdPlanilha->currentIndex();
    ASSERT_EQ(start.column(), index(F::DESCRICAO_PRODUTO));
    left->setFocus();
    QTest::keyClick(left, Qt::Key_Return);
    EXPECT_EQ(screen.grdPlanilha->currentIndex().column(), index(F::CODIGO_UNIDADE_MEDIDA));
    EXPECT_EQ(screen.grdPlanilha->currentIndex().row(), start.row());
    EXPECT_TRUE(left->hasFocus() || screen.focusWidget() == left);
}

TEST_P(PricingScreen, GroupingFollowsTheChoiceAndExpansionActsOnTheActivePage) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();
    GroupingProxyModel* proxy = screen.planilhaProxy();
    screen.cbAgrupamento->setCurrentIndex(1);
    emit screen.cbAgrupamento->activated(1);   // the list closed on "Linha de Produto"
    EXPECT_EQ(proxy->groupColumns(), QList<int>{index(F::DESCRICAO_LINHA)});
    EXPECT_TRUE(proxy->index(0, 0).data().toString().startsWith("Linha: "));
    QTreeView* left = screen.grdPlanilha->views()[0];
    EXPECT_TRUE(left->isExpanded(proxy->index(0, 0)));
    click(screen.b_Retrair);
    EXPECT_FALSE(left->isExpanded(proxy->index(0, 0)));
    EXPECT_EQ(proxy->admittedCount(), screen.context().MemPlanilha.rowCount());
    click(screen.b_Expandir);
    EXPECT_TRUE(left->isExpanded(proxy->index(0, 0)));

    // On the history page the same buttons leave the worksheet alone.
    screen.pcPrincipal->setCurrentWidget(screen.tbsHistorico);
    click(screen.b_Retrair);
    EXPECT_TRUE(left->isExpanded(proxy->index(0, 0)));
}

TEST_P(PricingScreen, ExportWritesTheWorksheetFromTheHistoryPage) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();
    screen.pcPrincipal->setCurrentWidget(screen.tbsHistorico);
    const QString file = QString::fromStdString(s.demo.dir->file("planilha.xls"));
    s.modals.then([file](QWidget* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Exportar dados do grid");
        // The name typed into the dialog's own name field.
        const QFileInfo target(file);
        chooser->setDirectory(target.absolutePath());
        auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(target.fileName());
        static_cast<QDialog*>(chooser)->accept();   // as the Save button does
    });
    s.modals.answerOk();
    click(screen.btnExportaExcel);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts(), std::vector<std::string>{"Exportação do grid concluída."});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));   // an OLE2 compound file
    EXPECT_GT(written.size(), 10000);
}

TEST_P(PricingScreen, HistorySearchRefusesAnEmptyOrInvertedPeriod) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    screen.pcPrincipal->setCurrentWidget(screen.tbsHistorico);
    // Emptied by the keyboard: the whole text selected, then Delete.
    click(screen.DataFinal);
    QTest::keyClick(screen.DataFinal, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(screen.DataFinal, Qt::Key_Delete);
    EXPECT_EQ(screen.DataFinal->dias(), 0);
    s.modals.answerOk();
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts(), std::vector<std::string>{"Data Inicial e Data Final não podem ser nulas!"});
    EXPECT_EQ(screen.focusWidget(), screen.Data);

    screen.DataFinal->setDias(screen.Data->dias() - 1);
    s.modals.answerOk();
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.modals.texts().back(), "Data inicial não pode ser maior que a final!");
    EXPECT_EQ(screen.focusWidget(), screen.Data);
    EXPECT_FALSE(screen.historico().isOpen());
}

}  // namespace

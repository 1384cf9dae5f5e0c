// The preview dialog and the formula check on a private copy of the small
// demo database, on each backend: the tree of child tables and products, sorting, the grid's
// filter, the threshold, the export, "Aplicar &Preços", and the formula check
// recomputing as the user edits. Screenshots are kept under <build>/artifacts.
#include "ChartTexts.h"
#include "common/NumEdit.h"
#include "data/GlobalLibrary.h"
#include "pricing/PricingContext.h"
#include "pricing/calc/Calculation.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/selection/ReferenceSelection.h"
#include "platform/text/Numbers.h"
#include "pricing/preview/HistogramaVariacoes.h"
#include "pricing/ui/charts/HistogramaVariacoesView.h"
#include "pricing/ui/preview/ChildPreviewDialog.h"
#include "pricing/ui/preview/FormulaCheckDialog.h"
#include "pricing/ui/preview/PreviewFilterProxy.h"
#include "pricing/ui/preview/PreviewTreeModel.h"
#include "support/DemoConnection.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/GuiTest.h"
#include "support/ScriptedMessages.h"
#include "support/Sql.h"
#include "support/XlsReadBack.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QComboBox>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <QHeaderView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <cmath>
#include <set>

using pricing::ui::PreviewColumn;
using WF = pricing::WorksheetField;

namespace {

void keepScreenshot(QWidget& w, const QString& name) {
    w.show();
    // Lets the pending layout and paint events run, so the picture shows the finished window.
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path = testsupport::artifactPath(name);
    // A picture left by an earlier run would let the last check pass although nothing new was
    // written. That check reads the file back to prove that it decodes as an image.
    QFile::remove(path);
    ASSERT_TRUE(shot.save(path));
    EXPECT_FALSE(QImage(path).isNull());
}

// Answers the export's request for a file name without opening a dialog. A test sets `file` before
// it clicks the export button.
struct ScriptedChooser : data::ExportFileChooser {
    std::string chooseSaveFile(const data::SaveFileDialogOptions&) override { return file; }
    std::string file;
};

int col(PreviewColumn c) { return static_cast<int>(c); }

class PreviewDialog : public testing::TestWithParam<testsupport::Backend> {
protected:
    // Goes through the same steps as a user: pick warehouse and table, load, tick products, apply
    // the margin, ask for the preview. Each step works on what the one before left in the context,
    // so the order matters.
    PreviewDialog() {
        testsupport::connectToDemo(library_, demo_.settings);
        ctx_ = std::make_unique<pricing::PricingContext>(library_.DBXConnection, messages_);
        // Table 1 of warehouse 1, three products priced 30% over their base.
        ctx_->inputs.edtAlmoxarifado.setText("1");
        // Setting the text does not run the field's exit handler, so it is called by hand, as if
        // the user had left the field. The table number follows the warehouse.
        EXPECT_TRUE(pricing::edtAlmoxarifadoExit(*ctx_));
        ctx_->inputs.edtNumeroTabela.setText("1");
        EXPECT_TRUE(pricing::edtNumeroTabelaExit(*ctx_));
        EXPECT_TRUE(pricing::CarregaPlanilha(*ctx_));
        pricing::Worksheet& w = ctx_->MemPlanilha;
        const std::set<double> codes{100073, 100075, 100078};
        for (int row = 0; row < w.rowCount(); ++row) {
            if (!codes.count(w.asFloat(row, WF::CODIGO_PRODUTO)))
                continue;
            // edit() and setFloat() take no row and work on the current one, so it must be moved
            // first. post() then ends the edit before the loop goes on.
            w.setCurrentRow(row);
            w.edit();
            w.setFloat(WF::SELECIONA, 1);
            w.post();
        }
        ctx_->inputs.edtMargem = 30;
        EXPECT_TRUE(pricing::AplicaMargem(*ctx_));
        auto previa = pricing::PreVisualizaFilhas(*ctx_, evaluator_);
        EXPECT_TRUE(previa);
        // An ASSERT cannot be used in a constructor, so a failed preview leaves dialog_ null and
        // the tests begin by asserting on it.
        if (previa)
            dialog_ = std::make_unique<pricing::ui::ChildPreviewDialog>(*ctx_, evaluator_, std::move(*previa), nullptr,
                                                                        &chooser_);
    }

    // Visible product rows of the tree, under every table.
    std::vector<QModelIndex> visibleProducts(int column) {
        std::vector<QModelIndex> out;
        // This is the model the tree shows, with filter and sorting applied, so products that the
        // filter hides are not collected.
        const QAbstractItemModel* m = dialog_->tree->model();
        for (int t = 0; t < m->rowCount(); ++t) {
            // Children hang under column 0 of their table, whatever column the caller asks for.
            // `column` only picks the cell returned for each product.
            const QModelIndex table = m->index(t, 0);
            for (int p = 0; p < m->rowCount(table); ++p)
                out.push_back(m->index(p, column, table));
        }
        return out;
    }

    // Each test works on its own copy for its backend, so prices written by one test cannot reach
    // another.
    testsupport::DemoCopy demo_ = testsupport::copySmallDemo(GetParam());
    data::TGlobal_Library library_;
    testsupport::ScriptedMessages messages_;
    std::unique_ptr<pricing::PricingContext> ctx_;
    pricing::children::FormulaPriceEvaluator evaluator_;
    ScriptedChooser chooser_;
    // Declared last and so destroyed first: the dialog is built on the context, the evaluator and
    // the chooser, which must outlive it.
    std::unique_ptr<pricing::ui::ChildPreviewDialog> dialog_;
};

INSTANTIATE_ON_BACKENDS(PreviewDialog);

TEST_P(PreviewDialog, TreeSortsFiltersMarksAndExports) {
    ASSERT_TRUE(dialog_);
    const QAbstractItemModel* m = dialog_->tree->model();
    ASSERT_EQ(m->rowCount(), 5) << "the five direct children of table 1";
    // The cancelled one and the one that does not follow its base say why
    // they are not repriced, in the action column of their table row.
    std::map<QString, QString> leftAlone;
    for (int t = 0; t < m->rowCount(); ++t) {
        const QString reason = m->index(t, col(PreviewColumn::Acao)).data().toString();
        // An empty action cell marks a table that is repriced. The others are keyed by table
        // number, so the comparison does not depend on the order of the rows.
        if (!reason.isEmpty())
            leftAlone[m->index(t, col(PreviewColumn::Codigo)).data().toString()] = reason;
    }
    EXPECT_EQ(leftAlone, (std::map<QString, QString>{
                             {QStringLiteral("12"), QStringLiteral("Não reprecificada: tabela cancelada.")},
                             {QStringLiteral("30"),
                              QStringLiteral("Não reprecificada: tabela não atualiza conforme a tabela base.")}}));
    const auto& previa = dialog_->model().previa();
    int products = 0, inserted = 0;
    // The totals come from the preview's own data and are then held against what the tree shows,
    // both with and without a filter.
    for (const auto& t : previa.tabelas) {
        products += static_cast<int>(t.produtos.size());
        inserted += t.inseridos;
    }
    EXPECT_EQ(static_cast<int>(visibleProducts(0).size()), products);
    EXPECT_EQ(m->index(0, col(PreviewColumn::Codigo)).data().toString(),
              QString::fromStdString(previa.tabelas[0].numeroTabela));

    // Sorting by the change, largest first, within every table.
    dialog_->tree->sortByColumn(col(PreviewColumn::Variacao), Qt::DescendingOrder);
    for (int t = 0; t < m->rowCount(); ++t) {
        const QModelIndex table = m->index(t, 0);
        // Starting from infinity lets the first product of each table pass, and starting again for
        // each table keeps the order a matter within tables.
        double previous = INFINITY;
        for (int p = 0; p < m->rowCount(table); ++p) {
            // The sort role gives the number behind the displayed text. A product without a change
            // gives an invalid value and has no place in the order to check.
            const QVariant v = m->index(p, col(PreviewColumn::Variacao), table).data(pricing::ui::PreviewTreeModel::SortRole);
            if (!v.isValid())
                continue;
            EXPECT_LE(v.toDouble(), previous);
            previous = v.toDouble();
        }
    }

    // The grid's filter on the action column.
    dialog_->filtroColuna->setCurrentIndex(col(PreviewColumn::Acao));
    // Typed in lower case against cells that read "Inserido": the filter ignores case.
    dialog_->filtroTexto->setText(QStringLiteral("inserido"));
    const auto shown = visibleProducts(col(PreviewColumn::Acao));
    EXPECT_EQ(static_cast<int>(shown.size()), inserted);
    for (const auto& i : shown)
        EXPECT_EQ(i.data().toString(), QStringLiteral("Inserido"));
    dialog_->filtroTexto->clear();
    EXPECT_EQ(static_cast<int>(visibleProducts(0).size()), products);

    // The threshold marks again.
    dialog_->limiteEdit->SetValue(1);
    int beyond = 0, expected = 0;
    for (const auto& t : dialog_->model().previa().tabelas)
        for (const auto& p : t.produtos) {
            beyond += p.alemDoLimite;
            // Beyond means strictly more than the threshold in either direction: with 1, a change
            // of -1.5 counts and one of exactly 1 does not. A product without a change never
            // counts.
            expected += p.variacao && std::fabs(*p.variacao) > 1;
        }
    EXPECT_EQ(beyond, expected);
    // Without this the comparison above would also hold if nothing were marked at all.
    EXPECT_GT(beyond, 0);
    keepScreenshot(*dialog_, QStringLiteral("preview_dialog.png"));

    // Export: a group row per table, then its products.
    testsupport::TempDir dir;
    // The name must be in place before the click, since the chooser is asked while the click is
    // handled.
    chooser_.file = dir.path() + "/previa.xls";
    QTest::mouseClick(dialog_->btnExportar, Qt::LeftButton);
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().text, "Exportação do grid concluída.");
    const auto book = testsupport::readXls(chooser_.file);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].rows, 1 + 5 + products) << "header, table groups, products";
    EXPECT_EQ(book.sheets[0].cell(0, 3).value, "Preço Novo");
}

// Child tables by number and their products by code, the adjustment's
// situation in words, and every column in sight on a 1366x768 display.
TEST_P(PreviewDialog, ListsByTableAndCodeInWordsAndFitsTheDisplay) {
    ASSERT_TRUE(dialog_);
    const QAbstractItemModel* m = dialog_->tree->model();
    const int sortRole = pricing::ui::PreviewTreeModel::SortRole;
    double previousTable = -INFINITY;
    QSet<QString> situations;
    for (int t = 0; t < m->rowCount(); ++t) {
        const QModelIndex table = m->index(t, 0);
        // Numbers are compared through the sort role, so table 12 comes before table 30 as a
        // number and not as text.
        EXPECT_GE(table.data(sortRole).toDouble(), previousTable);
        previousTable = table.data(sortRole).toDouble();
        // Begins anew for each table. The comparison below is strict, so a product listed twice in
        // one table fails as well.
        double previousCode = -INFINITY;
        for (int p = 0; p < m->rowCount(table); ++p) {
            const double code = m->index(p, col(PreviewColumn::Codigo), table).data(sortRole).toDouble();
            EXPECT_GT(code, previousCode);
            previousCode = code;
            situations << m->index(p, col(PreviewColumn::Situacao), table).data().toString();
        }
    }
    // Products without a situation give an empty text, which is not one of the wordings. At least
    // one wording must remain, or the loop below would check nothing.
    situations.remove(QString());
    ASSERT_FALSE(situations.isEmpty());
    for (const QString& s : situations)
        EXPECT_TRUE(s == QString::fromUtf8("Pela fórmula") || s == QString::fromUtf8("Sem preço base") ||
                    s == QString::fromUtf8("Incluído"))
            << s.toStdString();

    // The area given is 40 pixels lower than the 768 of the display, and the window has to stay
    // inside it.
    dialog_->ajustaTamanho(QRect(0, 0, 1366, 728));
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    EXPECT_LE(dialog_->width(), 1366);
    EXPECT_LE(dialog_->height(), 728);
    // The header's length is the sum of its column widths, so staying within the viewport means
    // that nothing has to be scrolled sideways.
    EXPECT_LE(dialog_->tree->header()->length(), dialog_->tree->viewport()->width());
    // The minimum width keeps the fit from being reached by squeezing a column to nothing. Count
    // is one past the last column.
    for (int c = 0; c < col(PreviewColumn::Count); ++c)
        EXPECT_GE(dialog_->tree->columnWidth(c), 36) << c;

    keepScreenshot(*dialog_, QStringLiteral("previa_filhas_1366.png"));
}

TEST_P(PreviewDialog, FormulaCheckRecomputesAndNeverWritesTheFormula) {
    ASSERT_TRUE(dialog_);
    const pricing::TabelaPrevia& table = dialog_->model().previa().tabelas[0];
    ASSERT_FALSE(table.produtos.empty());
    // A copy taken before the dialog opens, to compare with both the editor and, at the end, the
    // database.
    const std::string stored = table.formula;
    pricing::ui::FormulaCheckDialog check(table);
    EXPECT_EQ(check.formulaEdit->toPlainText().toStdString(), stored);
    // The dialog already has a result when it opens, before any edit.
    ASSERT_TRUE(check.resultado().preco) << check.resultado().erro;
    // The same variables evaluated without the dialog, which shows that it starts from the first
    // product of the table.
    const auto direct = pricing::TestaFormula(table.produtos[0].variaveis);
    ASSERT_TRUE(direct.preco);
    EXPECT_DOUBLE_EQ(*check.resultado().preco, *direct.preco);
    keepScreenshot(check, QStringLiteral("formula_check.png"));

    // A value edited by the user: the price follows.
    QLineEdit* precoBase = check.findChild<QLineEdit*>(QStringLiteral("preco_base"));
    ASSERT_TRUE(precoBase);
    precoBase->selectAll();
    // All the text is selected, so the key replaces it and the base price becomes 0.
    QTest::keyClicks(precoBase, QStringLiteral("0"));
    ASSERT_TRUE(check.resultado().preco);
    EXPECT_NE(*check.resultado().preco, *direct.preco);

    // A broken formula: where it fails.
    check.formulaEdit->setPlainText(QStringLiteral("preco_base * * 2"));
    EXPECT_FALSE(check.resultado().preco);
    // Positions count from 1: preco_base takes 1 to 10, the first asterisk is at 12 and the
    // second, where the parser stops, at 14. The label marks the place with a caret.
    EXPECT_EQ(check.resultado().posicaoSintaxe, 14);
    EXPECT_TRUE(check.resultadoLabel->text().contains(QLatin1Char('^')));
    check.formulaEdit->setPlainText(QStringLiteral("preco_base / 0"));
    EXPECT_FALSE(check.resultado().preco);
    // Position 0 means that the syntax is fine: this formula parses and fails only when it is
    // evaluated. The error text is filled all the same.
    EXPECT_EQ(check.resultado().posicaoSintaxe, 0);
    EXPECT_FALSE(check.resultado().erro.empty());

    // Reads the formula from the database after all the edits above, since the check must leave
    // the stored one alone.
    db::Statement q(library_.DBXConnection);
    q.setText("SELECT FORMULA FROM KALDO_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T");
    q.paramByName("T").setValue(table.sequencialTabelaPreco);
    q.open();
    EXPECT_EQ(q.fieldByName("FORMULA").asString(), stored);
}

TEST_P(PreviewDialog, AplicarPrecosRunsTheApplicationWithItsConfirmation) {
    ASSERT_TRUE(dialog_);
    const auto& t = dialog_->model().previa().tabelas[0];
    const pricing::ProdutoPrevia* updated = nullptr;
    // Takes the first product with an updated price, as its row already exists in the child table
    // and has a current price to compare with.
    for (const auto& p : t.produtos)
        if (p.acao == pricing::AcaoPrevia::Atualizado && !updated)
            updated = &p;
    ASSERT_TRUE(updated);
    // Runs a new query on each call, so it sees what is stored at that moment and not what the
    // dialog holds.
    const auto childPrice = [&] {
        db::Statement q(library_.DBXConnection);
        q.setText("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T AND SEQUENCIAL_PRODUTO = :P");
        q.paramByName("T").setValue(t.sequencialTabelaPreco);
        q.paramByName("P").setValue(updated->sequencialProduto);
        q.open();
        return q.fieldByName("PRECO").asFloat();
    };
    // The preview alone has not changed the stored price.
    ASSERT_DOUBLE_EQ(childPrice(), *updated->precoAtual);

    // The scripted answer to the confirmation. Declining must leave both the dialog's flag and the
    // stored price as they were.
    messages_.answers = {false};
    QTest::mouseClick(dialog_->btnAplicarPrecos, Qt::LeftButton);
    EXPECT_FALSE(dialog_->aplicou());
    EXPECT_DOUBLE_EQ(childPrice(), *updated->precoAtual) << "declined";

    messages_.answers = {true};
    QTest::mouseClick(dialog_->btnAplicarPrecos, Qt::LeftButton);
    EXPECT_TRUE(dialog_->aplicou());
    // `updated` points into the dialog's preview, which is still read after the prices were
    // applied.
    EXPECT_NEAR(childPrice(), *updated->precoNovo, 1e-9);
    EXPECT_EQ(messages_.shown.back().text, "Atualização concluída com sucesso!");
}

// The bars, their captions and the threshold lines of `view` are those of `h`.
void expectDraws(pricing::ui::HistogramaVariacoesView& view, const pricing::HistogramaVariacoes& h) {
    // An ASSERT in here leaves only this helper and not the test that calls it, though the test is
    // still marked as failed.
    ASSERT_FALSE(h.vazio());
    ASSERT_NE(view.normais(), nullptr);
    ASSERT_NE(view.abaixoDoCusto(), nullptr);
    // Both sets need a value for every band, zero included, because the bars are matched to the
    // captions by position.
    ASSERT_EQ(view.normais()->count(), static_cast<int>(h.faixas.size()));
    ASSERT_EQ(view.abaixoDoCusto()->count(), static_cast<int>(h.faixas.size()));
    QStringList captions;
    for (size_t i = 0; i < h.faixas.size(); ++i) {
        EXPECT_EQ(view.normais()->at(static_cast<int>(i)), h.faixas[i].normais) << i;
        EXPECT_EQ(view.abaixoDoCusto()->at(static_cast<int>(i)), h.faixas[i].abaixoDoCusto) << i;
        captions << QString::fromStdString(pricing::rotuloFaixa(h, h.faixas[i]));
    }
    EXPECT_EQ(view.eixoFaixas()->categories().join(u'|').toStdString(), captions.join(u'|').toStdString());
    EXPECT_GE(view.eixoProdutos()->max(), h.maiorContagem());
    // The category axis counts bands and not percentages, so posicao() turns the two ends of the
    // threshold, minus and plus, into places along it.
    const QList<double> ends{h.posicao(-h.limite), h.posicao(h.limite)};
    ASSERT_EQ(view.linhasLimite().size(), ends.size());
    for (int i = 0; i < ends.size(); ++i) {
        // Each limit is a vertical line: two points with the same x, from zero up to the top of
        // the axis. It has to follow the axis whenever its maximum changes.
        const QList<QPointF> line = view.linhasLimite()[i]->points();
        ASSERT_EQ(line.size(), 2);
        EXPECT_DOUBLE_EQ(line[0].x(), ends[i]);
        EXPECT_DOUBLE_EQ(line[1].x(), ends[i]);
        EXPECT_EQ(line[0].y(), 0);
        EXPECT_EQ(line[1].y(), view.eixoProdutos()->max());
    }
}

// The entries of the chart's legend that show, in order.
std::string legendOf(QChartView& view) {
    QApplication::processEvents();   // the legend lays its markers out later
    QStringList shown;
    // Hidden markers are skipped. The two threshold lines thus show up as a single entry in the
    // expected legends.
    for (QLegendMarker* m : view.chart()->legend()->markers())
        if (m->isVisible())
            shown << m->label();
    return shown.join(u'|').toStdString();
}

int total(const QBarSet& set) {
    int sum = 0;
    for (int i = 0; i < set.count(); ++i)
        sum += static_cast<int>(set.at(i));
    return sum;
}

// Below the list, the histogram of the price changes: of every child table
// together first, then of the table of the line the user clicks, with the
// threshold the user types marked on it and the below-cost prices apart.
TEST_P(PreviewDialog, HistogramOfAllChildTablesOrOfTheCurrentOne) {
    ASSERT_TRUE(dialog_);
    // A child table's price is below cost under the cost of the base table's
    // item: that cost 2 % above the base price, the child prices that stay
    // below it are below cost.
    const auto& before = dialog_->model().previa().tabelas;
    ASSERT_FALSE(before.empty());
    // A base price of 100 gets a cost of 102: a child price of 101 is then below cost and one of
    // 103 is not. The base table is looked up from the first child, and at least one row must have
    // changed.
    EXPECT_GT(testsupport::exec(library_.DBXConnection,
                                "UPDATE KALDO_VEN.ITEM_PRECO SET PRECO_CUSTO = PRECO * 1.02 "
                                "WHERE SEQUENCIAL_TABELA_PRECO = (SELECT SEQUENCIAL_TABELA_BASE "
                                "FROM KALDO_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T)",
                                {{"T", before.front().sequencialTabelaPreco}}),
              0);
    // The preview made by the fixture was computed with the old costs, so it is made again and the
    // dialog rebuilt on it. `before` refers into the old dialog and must not be used past that
    // point.
    auto again = pricing::PreVisualizaFilhas(*ctx_, evaluator_);
    ASSERT_TRUE(again);
    dialog_ = std::make_unique<pricing::ui::ChildPreviewDialog>(*ctx_, evaluator_, std::move(*again), nullptr,
                                                                &chooser_);
    dialog_->ajustaTamanho(QRect(0, 0, 1366, 728));
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    pricing::ui::HistogramaVariacoesView& chart = *dialog_->histograma;
    const pricing::PreviaFilhas& previa = dialog_->model().previa();

    EXPECT_EQ(dialog_->graficoTabela->currentText().toStdString(), "Todas as tabelas filhas");
    // A null table asks for the histogram of all child tables together.
    expectDraws(chart, pricing::MontaHistograma(previa, nullptr));
    int withChange = 0, belowCost = 0;
    for (const auto& t : previa.tabelas)
        for (const auto& p : t.produtos)
            if (p.variacao) {
                ++withChange;
                belowCost += p.abaixoDoCusto ? 1 : 0;
            }
    ASSERT_GT(withChange, 0);
    ASSERT_GT(belowCost, 0);
    // The two sets do not overlap: each product with a change is counted once, either among the
    // normal ones or among those below cost. Products without a change are in neither.
    EXPECT_EQ(total(*chart.normais()) + total(*chart.abaixoDoCusto()), withChange);
    EXPECT_EQ(total(*chart.abaixoDoCusto()), belowCost);
    EXPECT_EQ(chart.chart()->title().toStdString(), "Todas as tabelas filhas: " +
                                                        text::formatFixed(withChange, 0, true) +
                                                        " produtos com variação, " +
                                                        text::formatFixed(belowCost, 0, true) +
                                                        " abaixo do custo");
    EXPECT_EQ(chart.eixoFaixas()->titleText().toStdString(), "Variação de preço (%)");
    EXPECT_EQ(chart.eixoProdutos()->titleText().toStdString(), "Produtos");
    EXPECT_EQ(chart.abaixoDoCusto()->color(), pricing::ui::HistogramaVariacoesView::corAbaixoDoCusto());
    EXPECT_NE(chart.abaixoDoCusto()->color(), chart.normais()->color());
    EXPECT_EQ(legendOf(chart), "Produtos|Abaixo do custo|Limite (±20%)");
    // The texts are read from the drawn chart as well, because an axis title can be set and still
    // not appear.
    const QStringList texts = testsupport::chartTexts(chart);
    EXPECT_TRUE(texts.contains(QStringLiteral("Variação de preço (%)"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Produtos")));
    keepScreenshot(chart, QStringLiteral("histograma_todas_limite_20.png"));

    // A product line of another repriced child table: the histogram is that table's.
    const QAbstractItemModel* m = dialog_->tree->model();
    QModelIndex product;
    int table = -1;
    // Walks backwards and stops short of table 0, so the table found is not the first one. The
    // search ends at the first product that has a change.
    for (int t = m->rowCount() - 1; t > 0 && table < 0; --t) {
        const QModelIndex line = m->index(t, 0);
        // The tree hands out proxy indexes, while the model understands only its own, so each one
        // is mapped back before it is looked up.
        const pricing::TabelaPrevia* tp = dialog_->model().tabelaOf(dialog_->proxy().mapToSource(line));
        for (int p = 0; p < m->rowCount(line) && table < 0; ++p)
            if (dialog_->model().produtoOf(dialog_->proxy().mapToSource(m->index(p, 0, line)))->variacao) {
                product = m->index(p, 0, line);
                // The distance from the start of the vector is the table's position in the
                // preview, the value that the list above the chart keeps as its data.
                table = static_cast<int>(tp - previa.tabelas.data());
            }
    }
    ASSERT_GE(table, 0);
    testsupport::clickCell(dialog_->tree, product);
    // The data is compared and not the list index, because the entry for all tables takes index 0.
    EXPECT_EQ(dialog_->graficoTabela->currentData().toInt(), table);
    const pricing::TabelaPrevia& current = previa.tabelas[static_cast<size_t>(table)];
    expectDraws(chart, pricing::MontaHistograma(previa, &current));
    EXPECT_TRUE(chart.chart()->title().startsWith(
        QStringLiteral("Tabela %1 - ").arg(QString::fromStdString(current.numeroTabela))));

    // A new threshold moves its lines and marks the products again.
    testsupport::typeInto(dialog_->limiteEdit, "2,5");
    ASSERT_EQ(previa.limite, 2.5);
    // A new threshold redraws the chart but must not throw it back to all tables.
    EXPECT_EQ(dialog_->graficoTabela->currentData().toInt(), table);
    expectDraws(chart, pricing::MontaHistograma(previa, &current));
    EXPECT_EQ(legendOf(chart), "Produtos|Abaixo do custo|Limite (±2,5%)");

    // Back to all of them by the list above the chart.
    dialog_->graficoTabela->setCurrentIndex(0);
    expectDraws(chart, pricing::MontaHistograma(previa, nullptr));
    keepScreenshot(*dialog_, QStringLiteral("previa_filhas_histograma.png"));
    keepScreenshot(chart, QStringLiteral("histograma_todas_limite_2,5.png"));
}

}  // namespace

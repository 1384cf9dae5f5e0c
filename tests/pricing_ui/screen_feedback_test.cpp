// What the pricing screen shows while a command works, driven with real
// input events: no wait cursor over a refusal or a question, the wait cursor
// and a freshly painted window once the work starts, the undo's progress,
// and the undo's end told over the list already searched again.
#include "ScreenSession.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/historico/HistoricoGrid.h"
#include "support/GuiTest.h"

#include <QCursor>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

using pricing::ui::TF_PrecificacaoProdutos;
using testsupport::ScreenSession;
using F = pricing::WorksheetField;

namespace {

using testsupport::click;
using testsupport::clickCell;

bool waitCursorShown() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// Watches a command at work (once armed, with the wait cursor on and no box
// open): how often the screen's window was painted, whether the event loop
// ran, and the largest maximum of `bar` while it showed.
class WorkWatch : public QObject {
public:
    WorkWatch(QWidget& screen, QProgressBar* bar) : screen_(screen), bar_(bar) {
        qApp->installEventFilter(this);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (!working())
                return;
            ++samples;
            if (bar_ && bar_->isVisible())
                progressMax = std::max(progressMax, bar_->maximum());
        });
        timer_.start();
    }
    ~WorkWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && working())
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == &screen_)
                ++paints;
        return false;
    }

    // Armed once `box` is gone: the question was answered and its event loop
    // has ended, so what follows is the command's own work.
    void armAfter(QWidget* box) {
        QObject::connect(box, &QObject::destroyed, this, [this] { armed_ = true; });
    }

    int paints = 0;
    int samples = 0;
    int progressMax = 0;

private:
    bool working() const { return armed_ && waitCursorShown() && !QApplication::activeModalWidget(); }
    bool armed_ = false;
    QWidget& screen_;
    QProgressBar* bar_;
    QTimer timer_;
};

// A message box seen: its text and whether the wait cursor was over it.
struct Box {
    std::string text;
    bool underWaitCursor;
    bool operator==(const Box&) const = default;
};
void PrintTo(const Box& b, std::ostream* os) { *os << "{" << b.text << ", wait " << b.underWaitCursor << "}"; }

class PricingScreenFeedback : public testsupport::ScreenTest {};
INSTANTIATE_ON_BACKENDS(PricingScreenFeedback);

TEST_P(PricingScreenFeedback, TheWaitCursorCoversOnlyTheWorkAndTheUndoShowsItsProgressAndEnd) {
    TF_PrecificacaoProdutos& screen = s.open();
    ASSERT_TRUE(s.settle());
    s.loadTable1();

    std::vector<Box> boxes;
    // `before` is given the box as it is answered.
    auto answer = [&](QMessageBox::StandardButton button, std::function<void(QWidget*)> before = {}) {
        s.modals.then([&, button, before](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            boxes.push_back({box->text().toStdString(), waitCursorShown()});
            if (before)
                before(box);
            box->button(button)->click();
        });
    };

    // A refusal: no row selected.
    answer(QMessageBox::Ok);
    click(screen.btnAplicarPrecos);
    ASSERT_TRUE(s.settle());

    // One row selected and applied.
    pricing::ui::GroupingProxyModel* proxy = screen.planilhaProxy();
    const int row = proxy->admittedSourceRows().front();
    clickCell(screen.grdPlanilha->views()[0], proxy->mapFromSource(row, pricing::index(F::SELECIONA)));
    ASSERT_EQ(screen.context().MemPlanilha.asFloat(row, F::SELECIONA), 1);
    {
        WorkWatch applying(screen, screen.ProgressBar1);
        answer(QMessageBox::Yes, [&](QWidget* box) { applying.armAfter(box); });
        answer(QMessageBox::Ok);
        click(screen.btnAplicarPrecos);
        EXPECT_TRUE(s.settle(60000));
        EXPECT_GT(applying.samples, 0) << "the wait cursor did not show while the prices were applied";
    }
    const std::string tabela =
        (screen.edtNumeroTabela->text() + " - " + screen.lblTabelaPreco->text()).toStdString();
    EXPECT_EQ(boxes, (std::vector<Box>{{"Não há registros selecionados para aplicar preços!", false},
                                       {"Confirma a atualização do Preço Ajustado dos Produtos selecionados na "
                                        "Tabela \"" + tabela + "\" e tabelas filhas?",
                                        false},
                                       {"Atualização concluída com sucesso!", false}}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(screen.ProgressBar1->isVisible());
    const double id = s.scalar("SELECT MAX(ID_HISTORICO_PRECIFICACAO) FROM KALDO_VEN.HISTORICO_PRECIFICACAO").asDouble();

    // The history page: the application listed and marked.
    QTabBar* tabs = screen.pcPrincipal->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    auto entryOf = [&](double key) {
        const auto& entries = screen.historico().entries();
        for (size_t e = 0; e < entries.size(); ++e)
            if (entries[e].ID_HISTORICO_PRECIFICACAO.asDouble() == key)
                return static_cast<int>(e);
        return -1;
    };
    const int entry = entryOf(id);
    ASSERT_GE(entry, 0);
    clickCell(screen.grdHistorico->viewHistorico(), screen.grdHistorico->rowOf(entry));
    ASSERT_EQ(screen.historico().entries()[static_cast<size_t>(entry)].SELECIONA, 1);

    // Undone: the question with the normal cursor, the work painted and
    // showing its progress, the end told once the list no longer holds it.
    auto* bar = screen.findChild<QProgressBar*>("ProgressBarHistorico");
    EXPECT_NE(bar, nullptr) << "the history page has no progress bar";
    bool listedAtEnd = true;
    boxes.clear();
    WorkWatch undoing(screen, bar);
    answer(QMessageBox::Yes, [&](QWidget* box) { undoing.armAfter(box); });
    answer(QMessageBox::Ok, [&](QWidget*) { listedAtEnd = entryOf(id) >= 0; });
    click(screen.btnDesfazerAtualizacao);
    EXPECT_TRUE(s.settle(60000));
    EXPECT_EQ(boxes, (std::vector<Box>{{"Deseja desfazer o Processo de Atualização do Registro Selecionado?", false},
                                       {"Atualização desfeita com sucesso!", false}}));
    EXPECT_FALSE(listedAtEnd) << "the end was told before the list was searched again";
    EXPECT_GT(undoing.paints, 0) << "the window was not painted while the undo worked";
    EXPECT_GT(undoing.progressMax, 0) << "no progress was shown while the child tables were repriced";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (bar) {
        EXPECT_FALSE(bar->isVisible());
    }
    EXPECT_EQ(entryOf(id), -1);
}

}  // namespace

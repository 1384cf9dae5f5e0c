#pragma once
// TF_PrecificacaoProdutos, the Product Pricing screen: the worksheet page
// (warehouse and reference table, the parameter panel, the banded worksheet
// grid) and the history page (period, undo, the applications with their
// product rows), the bottom panel of selection, expansion and export
// commands, and the toolbar's search. Every rule lives in the pricing logic;
// the screen copies its inputs in, calls the logic and shows what it left.
#include "common/EntryGridXE.h"
#include "common/QtMessages.h"
#include "pricing/PricingContext.h"
#include "pricing/history/HistoryList.h"
#include "pricing/selection/ReferenceSelection.h"

#include <memory>

class QAbstractItemModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace common {
class TNumEdit;
}
namespace data {
class UserSettings;
}
namespace pricing::children {
class ChildPriceEvaluator;
}

namespace pricing::ui {

class ArredondamentoEdit;
class BandedGrid;
class CaminhoPrecoView;
class GroupingProxyModel;
class HistoricoGrid;
class LimitesDecisao;
class LimitesEdit;
class HistoricoView;
class PeriodoEdit;
class PlanilhaExportSource;
class PlanilhaView;
class ProgressBarProgress;
class QtExportFileChooser;

class TF_PrecificacaoProdutos : public common::TCF_EntryGridXE {
    Q_OBJECT
public:
    explicit TF_PrecificacaoProdutos(db::Connection& connection, QWidget* parent = nullptr);
    ~TF_PrecificacaoProdutos() override;

    PricingContext& context() { return *ctx_; }
    history::HistoryList& historico() { return *historyList_; }
    GroupingProxyModel* planilhaProxy() const { return planilhaProxy_; }
    QAbstractItemModel* planilhaModel() const { return planilhaModel_; }

    QTabWidget* pcPrincipal = nullptr;
    QWidget* tbsPlanilha = nullptr;
    QWidget* tbsHistorico = nullptr;

    QLabel* lblAlmoxarifado = nullptr;
    common::TNumEdit* edtAlmoxarifado = nullptr;
    QToolButton* btnAlmoxarifado = nullptr;
    QLabel* lblDescAlmoxarifado = nullptr;
    QLabel* lblNumeroTabela = nullptr;
    common::TNumEdit* edtNumeroTabela = nullptr;
    QToolButton* btnPesquisaNumeroTabela = nullptr;
    QLabel* lblTabelaPreco = nullptr;
    QComboBox* cbBaseCalculo = nullptr;
    QSpinBox* edtMedia = nullptr;
    common::TNumEdit* edtMargem = nullptr;
    QComboBox* cbAgrupamento = nullptr;
    ArredondamentoEdit* edtArredondamento = nullptr;
    LimitesEdit* edtLimites = nullptr;
    QPushButton* btnAplicarMargem = nullptr;
    QPushButton* btnRecalcularMargem = nullptr;
    QPushButton* btnAplicarPrecos = nullptr;
    QPushButton* btnPreVisualizarFilhas = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    BandedGrid* grdPlanilha = nullptr;

    PeriodoEdit* Data = nullptr;
    PeriodoEdit* DataFinal = nullptr;
    QPushButton* btnDesfazerAtualizacao = nullptr;
    QProgressBar* ProgressBarHistorico = nullptr;   // the undo's child tables
    HistoricoGrid* grdHistorico = nullptr;
    // Beside the history list: the path of the current product row's price.
    CaminhoPrecoView* graficoCaminhoPreco = nullptr;

    QWidget* pnlSelecaoRomaneios = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QToolButton* b_Expandir = nullptr;
    QToolButton* b_Retrair = nullptr;
    QToolButton* btnExportaExcel = nullptr;

    // Handlers, by control and event.
    void FormShow();
    void edtAlmoxarifadoExit();
    void edtAlmoxarifadoKeyDown(int key);
    void btnAlmoxarifadoClick();
    void edtNumeroTabelaExit();
    void edtNumeroTabelaKeyDown(int key);
    void btnPesquisaNumeroTabelaClick();
    void btnLocalizaClick();
    void cbAgrupamentoPropertiesCloseUp();
    void btnAplicarMargemClick();
    void btnRecalcularMargemClick();
    void btnAplicarPrecosClick();
    void btnPreVisualizarFilhasClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void b_ExpandirClick();
    void b_RetrairClick();
    void btnExportaExcelClick();
    void pcPrincipalChange();
    void btnDesfazerAtualizacaoClick();
    void viewPlanilhaFocusedItemChanged(const QModelIndex& current, const QModelIndex& previous);
    // The rounding rule changed: remembered for the database user.
    void edtArredondamentoChange();
    // The margin limits changed: checked, then remembered for the database user.
    void edtLimitesChange();

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPlanilhaPage();
    void buildHistoricoPage();
    void buildBottomPanel();
    void buildTabOrder();
    void wire();

    // Widgets into ctx_->inputs, and back.
    void readInputs();
    void showInputs();
    void focusInput(ScreenInput input);
    // Ends an edit open in a grid cell, writing what was typed.
    void commitGridEdit();
    // Runs a command of the logic; an error reaches the general error display.
    template <class Fn> void run(Fn&& command);
    void focusFirstRow();
    // Opens the module's lookup dialog for `request`; the chosen value or null.
    db::Value openLookup(const LookupRequest& request);

    // Message boxes that first show the inputs as the logic left them, so
    // that a refusal never stands beside a stale value (the name of a
    // warehouse that was not found).
    class ScreenMessages final : public common::QtMessages {
    public:
        explicit ScreenMessages(TF_PrecificacaoProdutos* screen) : common::QtMessages(screen), screen_(screen) {}
        bool present(data::MessageKind kind, const std::string& text, const std::string& title) override;

    private:
        TF_PrecificacaoProdutos* screen_;
    };
    ScreenMessages messages_;
    std::unique_ptr<PricingContext> ctx_;
    std::unique_ptr<history::HistoryList> historyList_;
    std::unique_ptr<children::ChildPriceEvaluator> evaluator_;
    QAbstractItemModel* planilhaModel_ = nullptr;
    GroupingProxyModel* planilhaProxy_ = nullptr;
    std::unique_ptr<PlanilhaView> planilhaView_;
    std::unique_ptr<HistoricoView> historicoView_;
    std::unique_ptr<ProgressBarProgress> progress_;
    std::unique_ptr<ProgressBarProgress> progressHistorico_;
    std::unique_ptr<PlanilhaExportSource> exportSource_;
    std::unique_ptr<QtExportFileChooser> fileChooser_;
    // What this database user keeps from one session to the next.
    std::unique_ptr<data::UserSettings> preferencias_;
    std::unique_ptr<LimitesDecisao> decisaoLimites_;
};

}  // namespace pricing::ui

#include "pricing/ui/TF_PrecificacaoProdutos.h"

#include "common/FormControls.h"
#include "common/NumEdit.h"
#include "common/PesquisaGlobal.h"
#include "data/UserSettings.h"
#include "data/export/GridExport.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/calc/Calculation.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/history/CaminhoPreco.h"
#include "pricing/history/HistoryCommands.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/preferences/PreferenciasUsuario.h"
#include "pricing/selection/ReferenceSelection.h"
#include "pricing/selection/RowSelection.h"
#include "pricing/ui/PeriodoEdit.h"
#include "pricing/ui/PlanilhaExportSource.h"
#include "pricing/ui/ProgressBarProgress.h"
#include "pricing/ui/QtExportFileChooser.h"
#include "pricing/ui/charts/CaminhoPrecoView.h"
#include "pricing/ui/charts/GraficoPadrao.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/historico/HistoricoGrid.h"
#include "pricing/ui/preview/ChildPreviewDialog.h"
#include "pricing/ui/limits/LimitesDecisao.h"
#include "pricing/ui/limits/LimitesEdit.h"
#include "pricing/ui/rounding/ArredondamentoEdit.h"
#include "pricing/ui/planilha/PlanilhaLayout.h"
#include "pricing/ui/planilha/PlanilhaView.h"
#include "pricing/worksheet/WorksheetModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

namespace pricing::ui {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

common::TNumEdit* codeEdit(QWidget* parent, const char* name) {
    auto* e = new common::TNumEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDecimals(0);
    // Codes are never grouped: table 9991 is not "9.991".
    e->SetShowSeparator(false);
    e->setFixedWidth(80);
    return e;
}

QToolButton* lookupButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Pesquisar (F3)"));
    // Clicking it does not leave the edit beside it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* descriptionLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(qs(kNenhum), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(260);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QToolButton* panelButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon) {
    QToolButton* b = common::toolButton(parent, name, hint, icon);
    b->setToolTip(hint);
    return b;
}

}  // namespace

TF_PrecificacaoProdutos::TF_PrecificacaoProdutos(db::Connection& connection, QWidget* parent)
    : common::TCF_EntryGridXE(connection, parent),
      messages_(this),
      ctx_(std::make_unique<PricingContext>(connection, messages_)),
      historyList_(std::make_unique<history::HistoryList>(connection)),
      evaluator_(std::make_unique<children::FormulaPriceEvaluator>()) {
    setObjectName(QStringLiteral("F_PrecificacaoProdutos"));
    setWindowTitle(qs(kScreenCaption));
    setAttribute(Qt::WA_DeleteOnClose, false);

    for (QWidget* w : std::initializer_list<QWidget*>{btnNovo, btnAltera, btnExclui, Template_Separator2, btnFiltro,
                                                       btnImprime})
        w->hide();

    auto* client = new QVBoxLayout(ClientArea);
    client->setContentsMargins(4, 4, 4, 4);
    client->setSpacing(4);
    pcPrincipal = new QTabWidget(ClientArea);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    client->addWidget(pcPrincipal, 1);
    buildPlanilhaPage();
    buildHistoricoPage();
    buildBottomPanel();
    client->addWidget(pnlSelecaoRomaneios);
    wire();

    preferencias_ = std::make_unique<data::UserSettings>(data::UserSettings::path(),
                                                         connection.param("User_Name").value_or(""));
    const PreferenciasUsuario preferencias = lePreferencias(*preferencias_);
    edtArredondamento->setRegra(preferencias.arredondamento);
    ctx_->inputs.arredondamento = preferencias.arredondamento;
    edtLimites->setLimites(preferencias.limites);
    ctx_->inputs.limites = preferencias.limites;
    buildTabOrder();
    // Shown maximised; where the window manager does not maximise, it still
    // opens nearly as large as the display, not at the base form's size.
    if (const QScreen* display = screen()) {
        const QSize room = display->availableGeometry().size();
        resize(room.width() * 95 / 100, room.height() * 90 / 100);
    }
}

TF_PrecificacaoProdutos::~TF_PrecificacaoProdutos() {
    // The logic's view of the grid goes before the grid does.
    ctx_->setView(nullptr);
    ctx_->decisaoLimites = nullptr;
    // The grid's and the history's models observe the worksheet and the
    // history list, which are members: the children go first, not after the
    // members in ~QWidget, and nothing they signal while going reaches this
    // screen's slots.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    while (!children().isEmpty())
        delete children().constLast();
}

void TF_PrecificacaoProdutos::buildPlanilhaPage() {
    tbsPlanilha = new QWidget;
    tbsPlanilha->setObjectName(QStringLiteral("tbsPlanilha"));
    pcPrincipal->addTab(tbsPlanilha, QStringLiteral("  Planilha de Precificação  "));
    auto* page = new QVBoxLayout(tbsPlanilha);
    page->setContentsMargins(4, 4, 4, 4);

    auto* panel = new QFrame(tbsPlanilha);
    panel->setObjectName(QStringLiteral("pnlParametros"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(6);

    lblAlmoxarifado = new QLabel(QStringLiteral("Almo&xarifado"), panel);
    edtAlmoxarifado = codeEdit(panel, "edtAlmoxarifado");
    lblAlmoxarifado->setBuddy(edtAlmoxarifado);
    btnAlmoxarifado = lookupButton(panel, "btnAlmoxarifado");
    lblDescAlmoxarifado = descriptionLabel(panel, "lblDescAlmoxarifado");
    lblNumeroTabela = new QLabel(QStringLiteral("&Tabela de Preços (Referência)"), panel);
    edtNumeroTabela = codeEdit(panel, "edtNumeroTabela");
    lblNumeroTabela->setBuddy(edtNumeroTabela);
    btnPesquisaNumeroTabela = lookupButton(panel, "btnPesquisaNumeroTabela");
    lblTabelaPreco = descriptionLabel(panel, "lblTabelaPreco");
    g->addWidget(lblAlmoxarifado, 0, 0);
    g->addWidget(edtAlmoxarifado, 0, 1);
    g->addWidget(btnAlmoxarifado, 0, 2);
    g->addWidget(lblDescAlmoxarifado, 0, 3);
    g->addWidget(lblNumeroTabela, 1, 0);
    g->addWidget(edtNumeroTabela, 1, 1);
    g->addWidget(btnPesquisaNumeroTabela, 1, 2);
    g->addWidget(lblTabelaPreco, 1, 3);

    cbBaseCalculo = new QComboBox(panel);
    cbBaseCalculo->setObjectName(QStringLiteral("cbBaseCalculo"));
    for (std::string_view caption : kBaseCalculoCaptions)
        cbBaseCalculo->addItem(qs(caption));
    cbBaseCalculo->setCurrentIndex(1);   // "Última Entrada"
    edtMedia = new QSpinBox(panel);
    edtMedia->setObjectName(QStringLiteral("edtMedia"));
    edtMedia->setRange(1, 120);
    edtMedia->setValue(3);
    // Typed in the module's notation ("12,5" is 12.5 %), painted "12,50 %".
    edtMargem = new common::TNumEdit(panel);
    edtMargem->setObjectName(QStringLiteral("edtMargem"));
    edtMargem->SetDecimals(2);
    edtMargem->SetSuffix(QStringLiteral(" %"));
    edtMargem->SetValue(0);
    edtMargem->setFixedWidth(100);
    cbAgrupamento = new QComboBox(panel);
    cbAgrupamento->setObjectName(QStringLiteral("cbAgrupamento"));
    for (std::string_view caption : kAgrupamentoCaptions)
        cbAgrupamento->addItem(qs(caption));
    cbAgrupamento->setCurrentIndex(0);

    auto addLabelled = [&](int row, int column, const QString& caption, QWidget* input) {
        auto* l = new QLabel(caption, panel);
        l->setBuddy(input);
        g->addWidget(l, row, column, Qt::AlignRight);
        g->addWidget(input, row, column + 1);
    };
    addLabelled(0, 4, QStringLiteral("&Base de Cálculo"), cbBaseCalculo);
    addLabelled(1, 4, QStringLiteral("Média dos Últimos &Meses"), edtMedia);
    addLabelled(0, 6, QStringLiteral("Mar&gem"), edtMargem);
    addLabelled(1, 6, QStringLiteral("Agr&upamento"), cbAgrupamento);

    btnAplicarMargem = new QPushButton(QStringLiteral("&Aplicar Margem"), panel);
    btnAplicarMargem->setObjectName(QStringLiteral("btnAplicarMargem"));
    btnRecalcularMargem = new QPushButton(QStringLiteral("&Recalcular Ajustado"), panel);
    btnRecalcularMargem->setObjectName(QStringLiteral("btnRecalcularMargem"));
    btnAplicarPrecos = new QPushButton(QStringLiteral("Aplicar &Preços"), panel);
    btnAplicarPrecos->setObjectName(QStringLiteral("btnAplicarPrecos"));
    btnPreVisualizarFilhas = new QPushButton(QStringLiteral("Pré-&visualizar Filhas"), panel);
    btnPreVisualizarFilhas->setObjectName(QStringLiteral("btnPreVisualizarFilhas"));
    for (QPushButton* b : {btnAplicarMargem, btnRecalcularMargem, btnAplicarPrecos, btnPreVisualizarFilhas})
        b->setAutoDefault(false);
    g->addWidget(btnAplicarMargem, 0, 8);
    g->addWidget(btnRecalcularMargem, 1, 8);
    g->addWidget(btnAplicarPrecos, 0, 9);
    g->addWidget(btnPreVisualizarFilhas, 1, 9);
    edtArredondamento = new ArredondamentoEdit(panel);
    auto* lblArredondamento = new QLabel(QStringLiteral("Arredo&ndamento"), panel);
    lblArredondamento->setBuddy(edtArredondamento);
    g->addWidget(lblArredondamento, 0, 10, Qt::AlignRight);
    g->addWidget(edtArredondamento, 0, 11);
    edtLimites = new LimitesEdit(panel);
    auto* lblLimites = new QLabel(QStringLiteral("&Limites Marg.Aj."), panel);
    lblLimites->setBuddy(edtLimites);
    g->addWidget(lblLimites, 1, 10, Qt::AlignRight);
    g->addWidget(edtLimites, 1, 11);
    ProgressBar1 = new QProgressBar(panel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Its room is kept while hidden: showing it moves nothing, so it never
    // lands on the grid's header while the work holds the event loop.
    QSizePolicy keepRoom = ProgressBar1->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keepRoom);
    ProgressBar1->hide();
    g->addWidget(ProgressBar1, 2, 0, 1, 12);
    g->setColumnStretch(3, 1);
    page->addWidget(panel);

    planilhaModel_ = new WorksheetModel(*ctx_, this);
    planilhaProxy_ = new GroupingProxyModel(this);
    planilhaProxy_->setSourceModel(planilhaModel_);
    planilhaProxy_->setGroupValuesFixed(true);   // family, group and line are read-only
    grdPlanilha = new BandedGrid(tbsPlanilha);
    grdPlanilha->setObjectName(QStringLiteral("grdPlanilha"));
    configurePlanilhaGrid(*grdPlanilha);
    grdPlanilha->setModel(planilhaProxy_);
    page->addWidget(grdPlanilha, 1);

    planilhaView_ = std::make_unique<PlanilhaView>(ctx_->MemPlanilha, *grdPlanilha, *planilhaProxy_,
                                                   [this](ScreenInput input) { focusInput(input); });
    ctx_->setView(planilhaView_.get());
    decisaoLimites_ = std::make_unique<LimitesDecisao>(this, *grdPlanilha);
    ctx_->decisaoLimites = decisaoLimites_.get();
    progress_ = std::make_unique<ProgressBarProgress>(*ProgressBar1);
    exportSource_ = std::make_unique<PlanilhaExportSource>(ctx_->MemPlanilha, *grdPlanilha, *planilhaProxy_);
    fileChooser_ = std::make_unique<QtExportFileChooser>(this);

}

void TF_PrecificacaoProdutos::buildHistoricoPage() {
    tbsHistorico = new QWidget;
    tbsHistorico->setObjectName(QStringLiteral("tbsHistorico"));
    pcPrincipal->addTab(tbsHistorico, QStringLiteral("  Histórico  "));
    auto* page = new QVBoxLayout(tbsHistorico);
    page->setContentsMargins(4, 4, 4, 4);

    auto* periodo = new QHBoxLayout;
    auto* lblPeriodo = new QLabel(QStringLiteral("&Período"), tbsHistorico);
    Data = new PeriodoEdit(tbsHistorico);
    Data->setObjectName(QStringLiteral("Data"));
    lblPeriodo->setBuddy(Data);
    auto* lblA = new QLabel(QStringLiteral("a"), tbsHistorico);
    DataFinal = new PeriodoEdit(tbsHistorico);
    DataFinal->setObjectName(QStringLiteral("DataFinal"));
    periodo->addWidget(lblPeriodo);
    periodo->addWidget(Data);
    periodo->addWidget(lblA);
    periodo->addWidget(DataFinal);
    periodo->addStretch(1);
    page->addLayout(periodo);

    auto* bar = new QFrame(tbsHistorico);
    bar->setObjectName(QStringLiteral("pnlDesfazer"));
    bar->setAutoFillBackground(true);
    QPalette grey = bar->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    bar->setPalette(grey);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    ProgressBarHistorico = new QProgressBar(bar);
    ProgressBarHistorico->setObjectName(QStringLiteral("ProgressBarHistorico"));
    ProgressBarHistorico->hide();
    barLayout->addWidget(ProgressBarHistorico, 1);
    barLayout->addStretch(1);
    btnDesfazerAtualizacao = new QPushButton(QStringLiteral("&Desfazer Atualização"), bar);
    btnDesfazerAtualizacao->setObjectName(QStringLiteral("btnDesfazerAtualizacao"));
    btnDesfazerAtualizacao->setAutoDefault(false);
    QFont bold = btnDesfazerAtualizacao->font();
    bold.setBold(true);
    btnDesfazerAtualizacao->setFont(bold);
    QPalette navy = btnDesfazerAtualizacao->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    btnDesfazerAtualizacao->setPalette(navy);
    barLayout->addWidget(btnDesfazerAtualizacao);
    page->addWidget(bar);

    progressHistorico_ = std::make_unique<ProgressBarProgress>(*ProgressBarHistorico);
    grdHistorico = new HistoricoGrid(*historyList_, tbsHistorico);
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    graficoCaminhoPreco = new CaminhoPrecoView(tbsHistorico);
    QSplitter* divisor = divisorComGrafico(Qt::Horizontal, grdHistorico, graficoCaminhoPreco, 5, 2, tbsHistorico);
    divisor->setObjectName(QStringLiteral("divisorHistorico"));
    page->addWidget(divisor, 1);
    connect(grdHistorico, &HistoricoGrid::currentProductChanged, this, [this](int product) {
        if (product < 0)
            graficoCaminhoPreco->limpa();
        else
            graficoCaminhoPreco->mostra(
                history::MontaCaminho(historyList_->entries(), historyList_->products(), product));
    });
    historicoView_ = std::make_unique<HistoricoView>(*grdHistorico, [this] {
        if (Data->isVisible() && Data->isEnabled())
            Data->setFocus(Qt::OtherFocusReason);
    });
}

void TF_PrecificacaoProdutos::buildBottomPanel() {
    pnlSelecaoRomaneios = new QFrame(ClientArea);
    pnlSelecaoRomaneios->setObjectName(QStringLiteral("pnlSelecaoRomaneios"));
    auto* row = new QHBoxLayout(pnlSelecaoRomaneios);
    row->setContentsMargins(2, 2, 2, 2);
    b_SelecionarTodos = panelButton(pnlSelecaoRomaneios, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                                    QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = panelButton(pnlSelecaoRomaneios, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                                   QStyle::SP_DialogResetButton);
    b_InverterSelecao = panelButton(pnlSelecaoRomaneios, "b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                                    QStyle::SP_BrowserReload);
    b_Expandir = panelButton(pnlSelecaoRomaneios, "b_Expandir", QStringLiteral("Expandir Ítens"), QStyle::SP_ArrowDown);
    b_Retrair = panelButton(pnlSelecaoRomaneios, "b_Retrair", QStringLiteral("Retrair Ítens"), QStyle::SP_ArrowUp);
    btnExportaExcel = panelButton(pnlSelecaoRomaneios, "btnExportaExcel", QStringLiteral("Exportar para Excel"),
                                  QStyle::SP_DialogSaveButton);
    for (QToolButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao, b_Expandir, b_Retrair,
                           btnExportaExcel})
        row->addWidget(b);
    row->addStretch(1);
}

// Top to bottom, left to right: the parameter panel, the grid's filter row
// and data (Ctrl+Tab leaves the data), the history page's period and undo,
// then the bottom panel. Hidden controls are skipped by Qt, so one chain
// serves both pages.
void TF_PrecificacaoProdutos::buildTabOrder() {
    QList<QWidget*> chain = {edtAlmoxarifado,    edtNumeroTabela,     cbBaseCalculo,
                             edtMedia,           edtMargem,           cbAgrupamento,
                             btnAplicarMargem,   btnRecalcularMargem, btnAplicarPrecos,
                             btnPreVisualizarFilhas, edtArredondamento->cbPasso, edtArredondamento->edtFinal,
                             edtArredondamento->cbDirecao, edtLimites->edtMargemMinima,
                             edtLimites->edtMargemMaxima, edtLimites->chkAbaixoDoCusto};
    chain += grdPlanilha->tabChain();
    chain += {Data, DataFinal, btnDesfazerAtualizacao, grdHistorico->viewHistorico()};
    chain += {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao, b_Expandir, b_Retrair, btnExportaExcel};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TF_PrecificacaoProdutos::wire() {
    connect(edtAlmoxarifado, &common::TNumEdit::exited, this, &TF_PrecificacaoProdutos::edtAlmoxarifadoExit);
    connect(edtAlmoxarifado, &common::TNumEdit::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { edtAlmoxarifadoKeyDown(key); });
    connect(btnAlmoxarifado, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::btnAlmoxarifadoClick);
    connect(edtNumeroTabela, &common::TNumEdit::exited, this, &TF_PrecificacaoProdutos::edtNumeroTabelaExit);
    connect(edtNumeroTabela, &common::TNumEdit::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { edtNumeroTabelaKeyDown(key); });
    connect(btnPesquisaNumeroTabela, &QToolButton::clicked, this,
            &TF_PrecificacaoProdutos::btnPesquisaNumeroTabelaClick);
    connect(btnLocaliza, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::btnLocalizaClick);
    connect(cbAgrupamento, &QComboBox::activated, this, &TF_PrecificacaoProdutos::cbAgrupamentoPropertiesCloseUp);
    connect(btnAplicarMargem, &QPushButton::clicked, this, &TF_PrecificacaoProdutos::btnAplicarMargemClick);
    connect(btnRecalcularMargem, &QPushButton::clicked, this, &TF_PrecificacaoProdutos::btnRecalcularMargemClick);
    connect(btnAplicarPrecos, &QPushButton::clicked, this, &TF_PrecificacaoProdutos::btnAplicarPrecosClick);
    connect(btnPreVisualizarFilhas, &QPushButton::clicked, this,
            &TF_PrecificacaoProdutos::btnPreVisualizarFilhasClick);
    connect(b_SelecionarTodos, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::b_SelecionarTodosClick);
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::b_DesmarcarTodosClick);
    connect(b_InverterSelecao, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::b_InverterSelecaoClick);
    connect(b_Expandir, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::b_ExpandirClick);
    connect(b_Retrair, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::b_RetrairClick);
    connect(btnExportaExcel, &QToolButton::clicked, this, &TF_PrecificacaoProdutos::btnExportaExcelClick);
    connect(pcPrincipal, &QTabWidget::currentChanged, this, &TF_PrecificacaoProdutos::pcPrincipalChange);
    connect(btnDesfazerAtualizacao, &QPushButton::clicked, this,
            &TF_PrecificacaoProdutos::btnDesfazerAtualizacaoClick);
    connect(grdPlanilha, &BandedGrid::currentChanged, this, &TF_PrecificacaoProdutos::viewPlanilhaFocusedItemChanged);
    connect(edtArredondamento, &ArredondamentoEdit::regraChanged, this,
            &TF_PrecificacaoProdutos::edtArredondamentoChange);
    connect(edtLimites, &LimitesEdit::limitesChanged, this, &TF_PrecificacaoProdutos::edtLimitesChange);
}

// ---- inputs ------------------------------------------------------------------

void TF_PrecificacaoProdutos::readInputs() {
    ScreenInputs& in = ctx_->inputs;
    in.edtAlmoxarifado.text = edtAlmoxarifado->text().toStdString();
    in.edtAlmoxarifado.value = edtAlmoxarifado->Value();
    in.edtNumeroTabela.text = edtNumeroTabela->text().toStdString();
    in.edtNumeroTabela.value = edtNumeroTabela->Value();
    in.cbBaseCalculo = cbBaseCalculo->currentIndex();
    in.edtMedia = edtMedia->value();
    in.edtMargem = edtMargem->Value();
    in.cbAgrupamento = cbAgrupamento->currentIndex();
    in.arredondamento = edtArredondamento->regra();
    in.limites = edtLimites->limites();
    in.Data = Data->dias();
    in.DataFinal = DataFinal->dias();
}

void TF_PrecificacaoProdutos::showInputs() {
    const ScreenInputs& in = ctx_->inputs;
    auto setText = [](QLineEdit* e, const std::string& t) {
        const QString text = QString::fromStdString(t);
        if (e->text() != text)
            e->setText(text);
    };
    setText(edtAlmoxarifado, in.edtAlmoxarifado.text);
    setText(edtNumeroTabela, in.edtNumeroTabela.text);
    lblDescAlmoxarifado->setText(QString::fromStdString(in.lblDescAlmoxarifado));
    lblTabelaPreco->setText(QString::fromStdString(in.lblTabelaPreco));
    Data->setDias(in.Data);
    DataFinal->setDias(in.DataFinal);
}

void TF_PrecificacaoProdutos::focusInput(ScreenInput input) {
    QWidget* target = nullptr;
    switch (input) {
    case ScreenInput::Almoxarifado: target = edtAlmoxarifado; break;
    case ScreenInput::NumeroTabela: target = edtNumeroTabela; break;
    case ScreenInput::Media: target = edtMedia; break;
    case ScreenInput::Margem: target = edtMargem; break;
    }
    if (target && target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void TF_PrecificacaoProdutos::commitGridEdit() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && qobject_cast<QLineEdit*>(focused) &&
        (grdPlanilha->isAncestorOf(focused) || grdHistorico->isAncestorOf(focused)))
        focused->clearFocus();
}

bool TF_PrecificacaoProdutos::ScreenMessages::present(data::MessageKind kind, const std::string& text,
                                                     const std::string& title) {
    screen_->showInputs();
    return common::QtMessages::present(kind, text, title);
}

template <class Fn>
void TF_PrecificacaoProdutos::run(Fn&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        showInputs();
        common::showError(e.what());
        return;
    }
    showInputs();
}

// ---- opening and selection ------------------------------------------------------

void TF_PrecificacaoProdutos::showEvent(QShowEvent* event) {
    common::TCF_EntryGridXE::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_PrecificacaoProdutos::FormShow() {
    pcPrincipal->setCurrentWidget(tbsPlanilha);
    readInputs();
    run([this] { pricing::FormShow(*ctx_); });
}

void TF_PrecificacaoProdutos::edtAlmoxarifadoExit() {
    readInputs();
    run([this] { pricing::edtAlmoxarifadoExit(*ctx_); });
}

void TF_PrecificacaoProdutos::edtAlmoxarifadoKeyDown(int key) {
    if (key == Qt::Key_F3)
        btnAlmoxarifadoClick();
}

void TF_PrecificacaoProdutos::btnAlmoxarifadoClick() {
    readInputs();
    run([this] {
        AlmoxarifadoEscolhido(*ctx_, openLookup(AlmoxarifadoLookup()));
    });
}

void TF_PrecificacaoProdutos::edtNumeroTabelaExit() {
    readInputs();
    run([this] { pricing::edtNumeroTabelaExit(*ctx_); });
}

void TF_PrecificacaoProdutos::edtNumeroTabelaKeyDown(int key) {
    if (key == Qt::Key_F3)
        btnPesquisaNumeroTabelaClick();
}

void TF_PrecificacaoProdutos::btnPesquisaNumeroTabelaClick() {
    readInputs();
    run([this] {
        const std::optional<LookupRequest> r = NumeroTabelaLookup(*ctx_);
        showInputs();
        if (!r)
            return;
        NumeroTabelaEscolhida(*ctx_, openLookup(*r));
    });
}

db::Value TF_PrecificacaoProdutos::openLookup(const LookupRequest& r) {
    // The lookup dialogs are the module's, made when it starts with its own
    // messages; a screen never makes them, so they never point back into it.
    if (!common::F_PesquisaGlobal7)
        throw std::logic_error("A janela de pesquisa não foi criada.");
    return common::F_PesquisaGlobal7->Open(r.sql, r.resultField, r.defaultField, r.defaultOperator,
                                           r.wordSearch ? common::pgWordSearch : common::pgSingle, r.orderField);
}

// ---- the toolbar's search ---------------------------------------------------------

void TF_PrecificacaoProdutos::btnLocalizaClick() {
    commitGridEdit();
    readInputs();
    if (pcPrincipal->currentWidget() != tbsPlanilha) {
        run([this] { history::LocalizaHistorico(*ctx_, *historyList_, *historicoView_); });
        return;
    }
    bool loaded = false;
    run([&] { loaded = CarregaPlanilha(*ctx_); });
    if (loaded) {
        AtualizaBotoes();
        focusFirstRow();
    }
}

void TF_PrecificacaoProdutos::focusFirstRow() {
    const std::vector<int> rows = planilhaProxy_->admittedSourceRows();
    if (rows.empty())
        return;
    grdPlanilha->setCurrentIndex(
        planilhaProxy_->mapFromSource(rows.front(), index(WorksheetField::DESCRICAO_PRODUTO)));
}

void TF_PrecificacaoProdutos::cbAgrupamentoPropertiesCloseUp() {
    readInputs();
    run([this] { Reagrupa(*ctx_); });
}

// ---- parameter panel -----------------------------------------------------------

void TF_PrecificacaoProdutos::btnAplicarMargemClick() {
    commitGridEdit();
    readInputs();
    run([this] { AplicaMargem(*ctx_); });
}

void TF_PrecificacaoProdutos::btnRecalcularMargemClick() {
    commitGridEdit();
    readInputs();
    run([this] { RecalculaAjustado(*ctx_); });
}

void TF_PrecificacaoProdutos::btnAplicarPrecosClick() {
    commitGridEdit();
    readInputs();
    run([this] {
        ProgressBarProgress::Command command(*progress_);
        pricing::btnAplicarPrecosClick(*ctx_, *evaluator_, *progress_);
    });
}

void TF_PrecificacaoProdutos::btnPreVisualizarFilhasClick() {
    commitGridEdit();
    readInputs();
    run([this] { PreVisualizarFilhas(*ctx_, *evaluator_, this); });
}

void TF_PrecificacaoProdutos::edtArredondamentoChange() {
    readInputs();
    run([this] { gravaArredondamento(*preferencias_, ctx_->inputs.arredondamento); });
}

void TF_PrecificacaoProdutos::edtLimitesChange() {
    const LimitesMargem limites = edtLimites->limites();
    if (const std::string problema = ProblemaDosLimites(limites); !problema.empty()) {
        messages_.warning(problema);
        edtLimites->setLimites(ctx_->inputs.limites);   // back to the limits in force
        edtLimites->edtMargemMinima->setFocus(Qt::OtherFocusReason);
        return;
    }
    readInputs();
    run([this] { gravaLimites(*preferencias_, ctx_->inputs.limites); });
}

// ---- worksheet grid ---------------------------------------------------------------

void TF_PrecificacaoProdutos::viewPlanilhaFocusedItemChanged(const QModelIndex& current, const QModelIndex& previous) {
    Worksheet& w = ctx_->MemPlanilha;
    const int row = planilhaProxy_->mapToSourceRow(current);
    const int previousRow = planilhaProxy_->mapToSourceRow(previous);
    run([&] {
        if (row != previousRow || current.parent() != previous.parent()) {
            // Another row: the worksheet follows, posting the row left.
            if (row >= 0)
                w.setCurrentRow(row);
            else if (w.editing())
                w.post();
            return;
        }
        if (previous.column() == index(WorksheetField::MARGEM) && current.column() != previous.column() &&
            w.editing())
            RecalculaLinha(*ctx_, true);
    });
}

// ---- bottom panel ------------------------------------------------------------------

void TF_PrecificacaoProdutos::b_SelecionarTodosClick() {
    commitGridEdit();
    run([this] { MarcaTodos(*ctx_, 1); });
}

void TF_PrecificacaoProdutos::b_DesmarcarTodosClick() {
    commitGridEdit();
    run([this] { MarcaTodos(*ctx_, 0); });
}

void TF_PrecificacaoProdutos::b_InverterSelecaoClick() {
    commitGridEdit();
    run([this] { InverteSelecao(*ctx_); });
}

void TF_PrecificacaoProdutos::b_ExpandirClick() {
    if (pcPrincipal->currentWidget() == tbsPlanilha)
        grdPlanilha->expandAll();
    else
        grdHistorico->expandAll();
}

void TF_PrecificacaoProdutos::b_RetrairClick() {
    if (pcPrincipal->currentWidget() == tbsPlanilha)
        grdPlanilha->collapseAll();
    else
        grdHistorico->collapseAll();
}

void TF_PrecificacaoProdutos::btnExportaExcelClick() {
    commitGridEdit();
    run([this] { data::ExportaGridExcel(*exportSource_, *fileChooser_, messages_); });
}

// ---- history page ----------------------------------------------------------------

void TF_PrecificacaoProdutos::pcPrincipalChange() {
    const bool planilha = pcPrincipal->currentWidget() == tbsPlanilha;
    b_SelecionarTodos->setVisible(planilha);
    b_DesmarcarTodos->setVisible(planilha);
    b_InverterSelecao->setVisible(planilha);
}

void TF_PrecificacaoProdutos::btnDesfazerAtualizacaoClick() {
    readInputs();
    run([this] {
        ProgressBarProgress::Command command(*progressHistorico_);
        history::btnDesfazerAtualizacaoClick(*ctx_, *historyList_, *historicoView_, *evaluator_,
                                             *progressHistorico_);
    });
}

// Enter moves from cell to cell inside the worksheet grid (the grid handles
// it, in its editors too); anywhere else it moves to the next control.
bool TF_PrecificacaoProdutos::FormKeyPress(QKeyEvent* event) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && grdPlanilha->isAncestorOf(focused))
        return false;
    return common::TCF_EntryGridXE::FormKeyPress(event);
}

}  // namespace pricing::ui

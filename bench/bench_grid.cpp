// The worksheet grid with 100,000 rows: the selection walks and the margin
// command through the grid (its filter model, three views, display
// suspended as the commands do it), next to the same commands over the bare
// worksheet (the lower bound: the logic alone), and scrolling the grid page
// by page with every page painted.
#include "platform/text/FormatSettings.h"
#include "pricing/PricingContext.h"
#include "pricing/calc/Calculation.h"
#include "pricing/selection/RowSelection.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/planilha/PlanilhaLayout.h"
#include "pricing/ui/planilha/PlanilhaView.h"
#include "pricing/worksheet/WorksheetModel.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <memory>

using namespace pricing;
using F = WorksheetField;

namespace {

constexpr int kRows = 100000;
constexpr int kFamilies = 40;
constexpr int kGroupsPerFamily = 12;

std::array<db::Value, kWorksheetFieldCount> row(int i) {
    std::array<db::Value, kWorksheetFieldCount> v;
    auto set = [&](F f, db::Value value) { v[static_cast<size_t>(index(f))] = std::move(value); };
    auto num = [](double d) { return db::Value::number(d); };
    // In the statement's order: by family, the groups of a family interleaved.
    const int family = i / (kRows / kFamilies);
    const int group = i % kGroupsPerFamily;
    set(F::SELECIONA, num(0));
    set(F::DESCRICAO_FAMILIA, db::Value::text("FAMILIA " + std::to_string(family)));
    set(F::GRUPO_PRODUTO, db::Value::text("GRUPO " + std::to_string(family) + "." + std::to_string(group)));
    set(F::DESCRICAO_LINHA, db::Value::text("LINHA " + std::to_string(i % 25)));
    set(F::CODIGO_PRODUTO, num(100000 + i));
    set(F::DESCRICAO_PRODUTO, db::Value::text("PRODUTO DE TESTE NUMERO " + std::to_string(i)));
    set(F::CODIGO_UNIDADE_MEDIDA, db::Value::text(i % 3 ? "UN" : "KG"));
    for (F f : {F::ESTOQUE, F::VOLUME, F::TRANSITO, F::TOTAL, F::QTDE_VENDIDA, F::MEDIA_QTDE, F::MEDIA_VALOR,
                F::SEMANA_1, F::SEMANA_2, F::SEMANA_3, F::COMPRAS, F::QUANTIDADE_SOLICITACAO})
        set(f, num((i % 977) * 1.25));
    const double base = 5 + (i % 311) * 0.37;
    for (F f : {F::CUSTO_MEDIO_PONDERADO, F::ULTIMA_ENTRADA, F::ULTIMA_COMPRA, F::BASE_CALCULO})
        set(f, num(base));
    set(F::VALOR_REFERENCIA, num(base * 1.3));
    set(F::PRECO_ANTERIOR, num(base * 1.3));
    set(F::MARGEM_ATUAL, num(30));
    set(F::MARGEM, num(30));
    set(F::CALCULADO, num(base * 1.3));
    set(F::AJUSTADO, num(base * 1.3));
    set(F::MARGEM_AJUSTADA, num(30));
    set(F::SEQUENCIAL_ITEM_PRECO, num(1 + i));
    set(F::SITUACAO, db::Value::text(i % 50 ? "Desbloqueado" : "Bloqueado"));
    return v;
}

// One worksheet of kRows rows, either bare (WholeWorksheetView) or shown in
// the grid.
struct Sheet {
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    PricingContext ctx{connection, messages};
    std::unique_ptr<WorksheetModel> model;
    std::unique_ptr<ui::GroupingProxyModel> proxy;
    std::unique_ptr<ui::BandedGrid> grid;
    std::unique_ptr<ui::PlanilhaView> view;

    explicit Sheet(bool withGrid) {
        for (int i = 0; i < kRows; ++i)
            ctx.MemPlanilha.appendRow(row(i));
        if (!withGrid)
            return;
        model = std::make_unique<WorksheetModel>(ctx);
        proxy = std::make_unique<ui::GroupingProxyModel>();
        proxy->setSourceModel(model.get());
        proxy->setGroupValuesFixed(true);
        grid = std::make_unique<ui::BandedGrid>();
        ui::configurePlanilhaGrid(*grid);
        grid->setModel(proxy.get());
        view = std::make_unique<ui::PlanilhaView>(ctx.MemPlanilha, *grid, *proxy, nullptr);
        ctx.setView(view.get());
        view->setGrouping(Grouping::FamiliaGrupo);
        view->expandAll();
        view->fitColumns();
        grid->resize(1280, 720);
        grid->show();
        QApplication::processEvents();
    }
    ~Sheet() { ctx.setView(nullptr); }
};

// Built on first use; released before the application object goes.
std::unique_ptr<Sheet> gridSheet_, bareSheet_;
Sheet& gridSheet() {
    if (!gridSheet_)
        gridSheet_ = std::make_unique<Sheet>(true);
    return *gridSheet_;
}
Sheet& bareSheet() {
    if (!bareSheet_)
        bareSheet_ = std::make_unique<Sheet>(false);
    return *bareSheet_;
}
Sheet& sheetFor(const benchmark::State& state) { return state.range(0) ? gridSheet() : bareSheet(); }

void label(benchmark::State& state) { state.SetLabel(state.range(0) ? "grid" : "bare worksheet (lower bound)"); }

// Every iteration changes every row: all marked, then all unmarked.
void BM_SelecionarTodos(benchmark::State& state) {
    Sheet& s = sheetFor(state);
    int valor = 1;
    for (auto _ : state) {
        MarcaTodos(s.ctx, valor);
        valor = 1 - valor;
    }
    label(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InverterSelecao(benchmark::State& state) {
    Sheet& s = sheetFor(state);
    for (auto _ : state)
        InverteSelecao(s.ctx);
    label(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_AplicarMargem(benchmark::State& state) {
    Sheet& s = sheetFor(state);
    MarcaTodos(s.ctx, 1);
    int margem = 10;
    for (auto _ : state) {
        s.ctx.inputs.edtMargem = margem++;
        if (!AplicaMargem(s.ctx))
            state.SkipWithError("the margin was refused");
    }
    MarcaTodos(s.ctx, 0);
    label(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// One page down per iteration, the three views painted at once; from the
// top again at the end.
void BM_RolarPagina(benchmark::State& state) {
    Sheet& s = gridSheet();
    QScrollBar* bar = s.grid->verticalBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        for (QTreeView* v : s.grid->views())
            v->viewport()->repaint();
    }
    state.SetLabel("rows per page: " + std::to_string(bar->pageStep()));
}

// What a load costs the grid beyond the statement: the tree built again over
// every row, every group expanded in the three views (here by regrouping,
// which does the same work).
void BM_Reagrupar(benchmark::State& state) {
    Sheet& s = gridSheet();
    bool linha = true;
    for (auto _ : state) {
        s.view->setGrouping(linha ? Grouping::Linha : Grouping::FamiliaGrupo);
        s.view->expandAll();
        linha = !linha;
    }
    s.view->setGrouping(Grouping::FamiliaGrupo);
    s.view->expandAll();
}

void BM_AjustarColunas(benchmark::State& state) {
    Sheet& s = gridSheet();
    for (auto _ : state)
        s.view->fitColumns();
}

// A filter typed on "Descrição" and cleared: the tree rebuilt twice.
void BM_Filtrar(benchmark::State& state) {
    Sheet& s = gridSheet();
    for (auto _ : state) {
        s.grid->setFilterText(index(F::DESCRICAO_PRODUTO), "NUMERO 12");
        if (s.proxy->admittedCount() == 0)
            state.SkipWithError("the filter admitted nothing");
        s.grid->clearFilters();
    }
}

}  // namespace

BENCHMARK(BM_Reagrupar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AjustarColunas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filtrar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelecionarTodos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InverterSelecao)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AplicarMargem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RolarPagina)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    text::setFormatSettings(text::FormatSettings::brazilian());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gridSheet_.reset();
    bareSheet_.reset();
    return 0;
}

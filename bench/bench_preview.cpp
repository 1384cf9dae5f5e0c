// The preview of the child tables on the large demo database: 10,000 selected
// rows of the reference table with the most direct child tables, previewed
// and then applied on the same copy, so that the two are timed on the same
// files and the same selection. The preview commits nothing; the target is a
// quarter of the application's time.
//
// The database is built once into bench/data/large (git-ignored) and copied
// for every run, so the shared copy is never changed.
// Run: build/bench/bench_preview
#include "LargeDemo.h"
#include "data/GlobalLibrary.h"
#include "data/HostSettings.h"
#include "data/ModuleSettings.h"
#include "platform/db/Statement.h"
#include "platform/hostdb/DemoData.h"
#include "pricing/PricingContext.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/preview/ChildTablesPreview.h"
#include "support/ScriptedMessages.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 10000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using benchsupport::connect;
using benchsupport::largeDemoFolder;

struct RunCopy : benchsupport::RunCopy {
    RunCopy() : benchsupport::RunCopy("preview-run") {}
};

class NullProgress final : public pricing::Progress {
public:
    void start(int) override {}
    void advance() override {}
    void finish() override {}
};

void BM_PreviewNextToApplication(benchmark::State& state) {
    RunCopy copy;
    auto library = connect(copy.folder);
    db::Connection& conn = library->DBXConnection;

    // The reference table with the most direct child tables, then the most items.
    db::Statement q(conn);
    q.setText(
        "SELECT T.SEQUENCIAL_TABELA_PRECO, T.CODIGO_EMPRESA, T.NUMERO_TABELA, "
        "       (SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO F WHERE F.SEQUENCIAL_TABELA_BASE = T.SEQUENCIAL_TABELA_PRECO) FILHAS, "
        "       (SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO I WHERE I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO) ITENS "
        "  FROM KALDO_VEN.TABELA_PRECO T "
        " WHERE NVL(T.FORMULA_VALIDA, 'S') <> 'N' "
        " ORDER BY 4 DESC, 5 DESC");
    q.open();
    const double tabela = q.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat();
    const double filhas = q.fieldByName("FILHAS").asFloat();

    testsupport::ScriptedMessages messages;
    pricing::PricingContext ctx(conn, messages);
    ctx.state.vEmpresaAlmoxarifado = q.fieldByName("CODIGO_EMPRESA").asFloat();
    ctx.state.vSequencialTabelaPreco = tabela;
    ctx.state.vFormulaValida = true;
    ctx.inputs.edtNumeroTabela.setValue(q.fieldByName("NUMERO_TABELA").asFloat());

    // 10,000 priced items of the table, each 5% dearer.
    q.setText("SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T "
              "AND PRECO > 0 ORDER BY SEQUENCIAL_ITEM_PRECO");
    q.paramByName("T").setFloat(tabela);
    q.open();
    using WF = pricing::WorksheetField;
    for (q.first(); !q.eof() && ctx.MemPlanilha.rowCount() < kRows; q.next()) {
        std::array<db::Value, pricing::kWorksheetFieldCount> v;
        const double preco = q.field(1).asFloat();
        v[pricing::index(WF::SELECIONA)] = db::Value::number(1);
        v[pricing::index(WF::SEQUENCIAL_ITEM_PRECO)] = q.field(0).value();
        v[pricing::index(WF::PRECO_ANTERIOR)] = db::Value::number(preco);
        v[pricing::index(WF::BASE_CALCULO)] = db::Value::number(preco);
        v[pricing::index(WF::MARGEM)] = db::Value::number(5);
        v[pricing::index(WF::CALCULADO)] = db::Value::number(preco * 1.05);
        v[pricing::index(WF::AJUSTADO)] = db::Value::number(preco * 1.05);
        ctx.MemPlanilha.appendRow(v);
    }

    pricing::children::FormulaPriceEvaluator evaluator(messages);
    Clock::duration previewTime{}, applyTime{};
    long previewed = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto previa = pricing::PreVisualizaFilhas(ctx, evaluator);
        previewTime = Clock::now() - t0;
        if (!previa) {
            state.SkipWithError("the preview was refused");
            return;
        }
        for (const auto& t : previa->tabelas)
            previewed += static_cast<long>(t.produtos.size());

        // The application of the same selection, on the same files the preview left as they were.
        NullProgress progress;
        const auto t1 = Clock::now();
        if (!pricing::btnAplicarPrecosClick(ctx, evaluator, progress)) {
            state.SkipWithError("the application was refused");
            return;
        }
        applyTime = Clock::now() - t1;
    }
    state.counters["rows"] = static_cast<double>(ctx.MemPlanilha.rowCount());
    state.counters["child_tables"] = filhas;
    state.counters["child_rows_previewed"] = static_cast<double>(previewed);
    state.counters["preview_s"] = seconds(previewTime);
    state.counters["apply_s"] = seconds(applyTime);
    state.counters["preview_to_apply"] = seconds(previewTime) / seconds(applyTime);
}

}  // namespace

BENCHMARK(BM_PreviewNextToApplication)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();

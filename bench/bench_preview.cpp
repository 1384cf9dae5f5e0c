// The preview of the child tables on the large demo database: 10,000 selected
// rows of the reference table with the most direct child tables, previewed
// and then applied on the same copy, so that the two are timed on the same
// files and the same selection. The preview commits nothing; the target is a
// quarter of the application's time.
//
// The database is built once into bench/data/large (git-ignored) and copied
// for every run, so the shared copy is never changed.
// Run: build/bench/bench_preview
#include "ApplySelection.h"
#include "LargeDemo.h"
#include "platform/db/Statement.h"
#include "pricing/PricingContext.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/preview/ChildTablesPreview.h"
#include "support/ScriptedMessages.h"

#include <benchmark/benchmark.h>

#include <chrono>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 10000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using benchsupport::connect;

void BM_PreviewNextToApplication(benchmark::State& state) {
    benchsupport::RunCopy copy("preview-run");
    auto library = connect(copy.place);
    db::Connection& conn = library->DBXConnection;

    testsupport::ScriptedMessages messages;
    pricing::PricingContext ctx(conn, messages);
    // 10,000 priced items of the reference table with the most children, each 5% dearer.
    const benchsupport::AppliedTable table = benchsupport::prepareApplication(conn, ctx, kRows);

    pricing::children::FormulaPriceEvaluator evaluator;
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
        pricing::NoProgress progress;
        const auto t1 = Clock::now();
        if (!pricing::btnAplicarPrecosClick(ctx, evaluator, progress)) {
            state.SkipWithError("the application was refused");
            return;
        }
        applyTime = Clock::now() - t1;
    }
    state.counters["rows"] = static_cast<double>(ctx.MemPlanilha.rowCount());
    state.counters["child_tables"] = table.filhas;
    state.counters["child_rows_previewed"] = static_cast<double>(previewed);
    state.counters["preview_s"] = seconds(previewTime);
    state.counters["apply_s"] = seconds(applyTime);
    state.counters["preview_to_apply"] = seconds(previewTime) / seconds(applyTime);
}

}  // namespace

BENCHMARK(BM_PreviewNextToApplication)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();

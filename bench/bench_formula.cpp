// Evaluations per second of typical price formulas, compiled once and run
// with new variable values each time, against the same expressions written
// in C++ (the lower bound); and the cost of pricing one child-item row
// through the formula workbook (prepare, load, eleven recalculations, read).
//
//   build/bench/bench_formula [--benchmark_min_time=0.5]
#include "platform/formula/Formula.h"
#include "platform/formula/Workbook.h"
#include "pricing/formula/PriceFormulas.h"
#include "support/ScriptedMessages.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Both sides of the comparison start from these defaults, so the engine and the C++ code compute
// the same figures. The benchmarks overwrite only preco_base, and sob_consulta at 0 keeps the
// conditional formula on its rounding branch.
struct Variables {
    double percentual_comissao = 3, percentual_margem = 25, percentual_investimento = 1.5,
           percentual_taxa_contratual = 0.75, percentual_prazo_pagto = 2, percentual_imposto = 18, preco_base = 10,
           frete_kg = 0.35, frete_tonelada = 120, quilometragem = 340, sob_consulta = 0;
};

double round2(double x) { return std::round(x * 100) / 100; }
double roundUp2(double x) { return (x < 0 ? -1 : 1) * std::ceil(std::fabs(x) * 100) / 100; }

// The text and the native function must express the same calculation, or the ratio printed at the
// end compares different work.
struct PriceFormula {
    const char* label;
    const char* text;
    double (*native)(const Variables&);
};

// The position in this array is the benchmark argument. A new entry also needs the two DenseRange
// calls and the loop in main extended, and the workbook benchmark takes entry 1 by position.
const PriceFormula formulas[] = {
    {"margin", "preco_base*(1+percentual_margem/100)",
     [](const Variables& v) { return v.preco_base * (1 + v.percentual_margem / 100); }},
    {"markup_round", "ROUND(preco_base/(1-(percentual_comissao+percentual_imposto+percentual_margem)/100),2)",
     [](const Variables& v) {
         // With the defaults the percentages add up to 46, so 10 / 0.54 = 18.5185 rounds to 18.52.
         // A sum of 100 would make the divisor zero.
         return round2(v.preco_base / (1 - (v.percentual_comissao + v.percentual_imposto + v.percentual_margem) / 100));
     }},
    {"if_freight", "IF(sob_consulta=1,0,ROUND(preco_base*(1+percentual_margem/100)+frete_kg,2))",
     [](const Variables& v) {
         return v.sob_consulta == 1 ? 0.0 : round2(v.preco_base * (1 + v.percentual_margem / 100) + v.frete_kg);
     }},
    {"investment_km",
     "preco_base+preco_base*percentual_investimento/100+quilometragem*frete_tonelada/1000",
     [](const Variables& v) {
         // With the defaults: 10 + 0.15 + 340 * 120 / 1000 = 50.95.
         return v.preco_base + v.preco_base * v.percentual_investimento / 100 + v.quilometragem * v.frete_tonelada / 1000;
     }},
    {"max_roundup",
     "MAX(preco_base*1.1,ROUNDUP(preco_base*(1+(percentual_margem+percentual_taxa_contratual+percentual_prazo_pagto)/"
     "100),2))",
     [](const Variables& v) {
         // With the defaults the candidates are 11 and 12.775 rounded up to 12.78, so the second
         // wins.
         return std::max(v.preco_base * 1.1,
                         roundUp2(v.preco_base *
                                  (1 + (v.percentual_margem + v.percentual_taxa_contratual + v.percentual_prazo_pagto) /
                                           100)));
     }},
};

// The order is a contract with the values vector in BM_Engine, which is matched to these names by
// position alone.
const std::vector<std::string> names = {"percentual_comissao", "percentual_margem", "percentual_investimento",
                                        "percentual_taxa_contratual", "percentual_prazo_pagto", "percentual_imposto",
                                        "preco_base", "frete_kg", "frete_tonelada", "quilometragem", "sob_consulta"};

// The base price changes on every evaluation, as from one product to the next.
double basePrice(std::size_t i) { return 5 + static_cast<double>(i % 1000) * 0.37; }

void BM_Engine(benchmark::State& state) {
    const PriceFormula& pf = formulas[state.range(0)];
    // Compiling and binding stay outside the timed loop, so only evaluation is measured.
    const formula::Formula f = formula::Formula::compile(pf.text).bindNames(names);
    const Variables v;
    std::vector<formula::Value> values = {
        formula::Value::number(v.percentual_comissao),        formula::Value::number(v.percentual_margem),
        formula::Value::number(v.percentual_investimento),    formula::Value::number(v.percentual_taxa_contratual),
        formula::Value::number(v.percentual_prazo_pagto),     formula::Value::number(v.percentual_imposto),
        formula::Value::number(v.preco_base),                 formula::Value::number(v.frete_kg),
        formula::Value::number(v.frete_tonelada),             formula::Value::number(v.quilometragem),
        formula::Value::number(v.sob_consulta)};
    std::size_t i = 0;
    for (auto _ : state) {
        // Index 6 is preco_base in the order of names; the other values stay as they were set.
        values[6].setNumber(basePrice(i++));
        formula::Value r = f.evaluate(values);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(pf.label);
}

void BM_Native(benchmark::State& state) {
    const PriceFormula& pf = formulas[state.range(0)];
    Variables v;
    std::size_t i = 0;
    for (auto _ : state) {
        v.preco_base = basePrice(i++);
        // Makes the compiler assume that every field of v may have changed. Without it the
        // constant percentages could be folded into the formula and the lower bound would come out
        // too low.
        benchmark::DoNotOptimize(v);
        double r = pf.native(v);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(pf.label);
}

// One child-item row priced as the repricing of a child table does it.
void BM_WorkbookRow(benchmark::State& state) {
    // The workbook and the row are reused by all iterations; only the base price differs between
    // them.
    formula::Workbook xls;
    testsupport::ScriptedMessages messages;
    pricing::LinhaFormula linha;
    linha.valor("percentual_margem") = 25;
    linha.valor("percentual_comissao") = 3;
    linha.valor("percentual_imposto") = 18;
    // This is markup_round, whose four variables are exactly the ones this benchmark sets.
    linha.formula = formulas[1].text;
    std::size_t i = 0;
    for (auto _ : state) {
        linha.valor("preco_base") = basePrice(i++);
        double price = pricing::CalculaPrecoFormula(xls, linha, messages);
        benchmark::DoNotOptimize(price);
    }
}

BENCHMARK(BM_Engine)->DenseRange(0, 4);
BENCHMARK(BM_Native)->DenseRange(0, 4);
BENCHMARK(BM_WorkbookRow);

// Keeps the CPU time per iteration of every run (steadier than wall time on
// a shared machine) to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Aggregate rows such as means are passed over, and repeated runs of one name leave the last
    // time. The times are in nanoseconds because these benchmarks keep the library's default unit.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                nanoseconds[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-14s %12s %14s %12s %14s %8s\n", "formula", "engine ns", "engine eval/s", "C++ ns", "C++ eval/s",
                "ratio");
    // A formula is left out of the table unless both its runs were recorded, as when a
    // command-line filter excludes one.
    for (int i = 0; i < 5; ++i) {
        const auto e = reporter.nanoseconds.find("BM_Engine/" + std::to_string(i));
        const auto n = reporter.nanoseconds.find("BM_Native/" + std::to_string(i));
        if (e == reporter.nanoseconds.end() || n == reporter.nanoseconds.end())
            continue;
        // Times become rates through 1e9 / ns: 250 ns is 4,000,000 evaluations per second.
        std::printf("%-14s %12.1f %14.0f %12.2f %14.0f %8.1f\n", formulas[i].label, e->second, 1e9 / e->second,
                    n->second, 1e9 / n->second, e->second / n->second);
    }
    const auto row = reporter.nanoseconds.find("BM_WorkbookRow");
    if (row != reporter.nanoseconds.end())
        std::printf("\nworkbook, one child-item row: %.0f ns (%.0f rows/s)\n", row->second, 1e9 / row->second);
    benchmark::Shutdown();
    return 0;
}

// Worksheet load on the large demo database, next to a lower bound measured
// in the same run on the same engine: one pass that sums the period's invoice
// lines per product and day (the part of the load no statement can avoid).
// On the embedded stand-in and on a PostgreSQL server holding the same demo.
// Also the memory of a worksheet of 100,000 rows.
//
// The database is built once into bench/data/large (git-ignored) and reused;
// the PostgreSQL figures come from a throwaway server that this process
// starts and fills with a copy of it.
// Run: build/bench/bench_load
#include "LargeDemo.h"
#include "platform/db/Statement.h"
#include "pricing/PricingContext.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/selection/ReferenceSelection.h"
#include "support/ScriptedMessages.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kMonths = 3;

struct LargeDemo {
    std::unique_ptr<data::TGlobal_Library> library;
    double warehouse = 0;
    double company = 0;
    double tableNumber = 0;
    long items = 0;
};

LargeDemo& largeDemo(benchsupport::Engine engine) {
    static std::map<benchsupport::Engine, LargeDemo> demos;
    auto found = demos.find(engine);
    if (found != demos.end())
        return found->second;
    LargeDemo built = [engine] {
        LargeDemo d;
        const benchsupport::DemoPlace place = benchsupport::demoPlace(engine, hostdb::DemoScale::Large);
        d.library = benchsupport::connect(place);

        // The reference table with the most items among the default
        // warehouse's company, and that warehouse.
        db::Statement q(d.library->DBXConnection);
        q.setText(
            "SELECT PAR.ALMOXARIFADO_PADRAO, PAR.CODIGO_EMPRESA, TP.NUMERO_TABELA, COUNT(*) ITENS"
            "  FROM KALDO_VEN.PARAMETROS PAR"
            "  JOIN KALDO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = PAR.ALMOXARIFADO_PADRAO"
            "  JOIN KALDO_VEN.TABELA_PRECO TP ON TP.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
            "  JOIN KALDO_VEN.ITEM_PRECO IP ON IP.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO"
            " WHERE PAR.CODIGO_EMPRESA = KALDO.PKG_KALDO.Get_Empresa"
            "   AND TP.SEQUENCIAL_TABELA_BASE IS NULL AND TP.CANCELADO = 0 AND NVL(TP.FORMULA_VALIDA, 'S') <> 'N'"
            " GROUP BY PAR.ALMOXARIFADO_PADRAO, PAR.CODIGO_EMPRESA, TP.NUMERO_TABELA"
            " ORDER BY 4 DESC");
        q.open();
        if (q.isEmpty())
            throw std::runtime_error("the large demo has no reference table for the default warehouse");
        d.warehouse = q.fieldByName("ALMOXARIFADO_PADRAO").asFloat();
        d.company = q.fieldByName("CODIGO_EMPRESA").asFloat();
        d.tableNumber = q.fieldByName("NUMERO_TABELA").asFloat();
        d.items = static_cast<long>(q.fieldByName("ITENS").asInteger());
        return d;
    }();
    return demos.emplace(engine, std::move(built)).first->second;
}

// A line "Name:   N kB" of /proc/self/status, in KiB; 0 when missing.
long statusKiB(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return 0;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The load exactly as the screen runs it, warehouse and table already chosen.
class ScreenLoad {
public:
    explicit ScreenLoad(LargeDemo& demo) : ctx_(demo.library->DBXConnection, messages_) {
        ctx_.inputs.edtAlmoxarifado.setValue(demo.warehouse);
        ctx_.inputs.edtNumeroTabela.setValue(demo.tableNumber);
        ctx_.inputs.edtMedia = kMonths;
        ctx_.inputs.cbBaseCalculo = 1;
        if (!pricing::edtAlmoxarifadoExit(ctx_) || !pricing::edtNumeroTabelaExit(ctx_))
            throw std::runtime_error("warehouse or table refused");
    }
    void run() {
        if (!pricing::CarregaPlanilha(ctx_))
            throw std::runtime_error("load refused");
    }
    const pricing::Worksheet& worksheet() const { return ctx_.MemPlanilha; }

private:
    testsupport::ScriptedMessages messages_;
    pricing::PricingContext ctx_;
};

// One pass over the period's invoice lines, summed per product and day.
class SalesPass {
public:
    explicit SalesPass(LargeDemo& demo) : q_(demo.library->DBXConnection) {
        q_.setText(
            "SELECT FAT.SEQUENCIAL_PRODUTO, FAT.DATA_FATURAMENTO,"
            "       SUM(FAT.QUANTIDADE_PESO) QUANTIDADE_PESO, SUM(FAT.QUANTIDADE_UNITARIA) QUANTIDADE_UNITARIA,"
            "       SUM(FAT.VALOR_PRODUTO_ITEM) VALOR_PRODUTO_ITEM"
            "  FROM KALDO_VEN.V_RELACAO_FATURAMENTO FAT"
            " WHERE FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE-(:meses*30)) AND TRUNC(SYSDATE-1)"
            "   AND FAT.OPERACAO_CATEGORIA IN ('V', 'R')"
            "   AND FAT.SITUACAO_NOTA NOT IN ('C', 'R')"
            "   AND FAT.CODIGO_EMPRESA = :codigo_empresa"
            " GROUP BY FAT.SEQUENCIAL_PRODUTO, FAT.DATA_FATURAMENTO");
        q_.paramByName("meses").setFloat(kMonths);
        q_.paramByName("codigo_empresa").setFloat(demo.company);
    }
    void run() {
        q_.close();
        q_.open();
    }
    long productDays() const { return q_.recordCount(); }

private:
    db::Statement q_;
};

double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The stand-in works inside this process: its CPU time is the figure, and
// other processes on the machine move it least. A server does the work in
// its own process: the time this process waits for it.
double engineSeconds(benchsupport::Engine engine) {
    return clockSeconds(engine == benchsupport::Engine::StandIn ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The load and the bound in alternation, so that both see the same state of
// the machine (another process taking the caches or the other core moves both
// alike), after one unmeasured run of each; on the engine's clock.
void BM_LoadAgainstBound(benchmark::State& state, benchsupport::Engine engine) {
    // Three rounds on the server, where one load takes tens of seconds.
    const int kRounds = engine == benchsupport::Engine::StandIn ? 7 : 3;
    LargeDemo& demo = largeDemo(engine);
    ScreenLoad load(demo);
    SalesPass bound(demo);
    std::vector<double> loadTimes, boundTimes, ratios;
    for (auto _ : state) {
        bound.run();
        load.run();
        for (int round = 0; round < kRounds; ++round) {
            const double t0 = engineSeconds(engine);
            bound.run();
            const double t1 = engineSeconds(engine);
            load.run();
            const double t2 = engineSeconds(engine);
            boundTimes.push_back(t1 - t0);
            loadTimes.push_back(t2 - t1);
            ratios.push_back((t2 - t1) / (t1 - t0));
        }
    }
    state.counters["load_ms"] = median(loadTimes) * 1e3;
    state.counters["bound_ms"] = median(boundTimes) * 1e3;
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_worst"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["rows"] = load.worksheet().rowCount();
    state.counters["items_of_table"] = static_cast<double>(demo.items);
    state.counters["product_days"] = static_cast<double>(bound.productDays());
    state.counters["worksheet_MB"] = static_cast<double>(load.worksheet().memoryBytes()) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKiB()) / 1024.0;
    // The stand-in maps its files: resident file pages are shared and
    // dropped under pressure, the process's own memory is the anonymous part.
    state.counters["rss_anon_MB"] = static_cast<double>(statusKiB("RssAnon")) / 1024.0;
    state.counters["rss_file_MB"] = static_cast<double>(statusKiB("RssFile")) / 1024.0;
}

// A worksheet of 100,000 rows with realistic texts: bytes held.
void BM_Worksheet100kRows(benchmark::State& state) {
    for (auto _ : state) {
        pricing::Worksheet w;
        std::array<db::Value, pricing::kWorksheetFieldCount> row;
        for (int r = 0; r < 100000; ++r) {
            for (const auto& d : pricing::worksheetFields())
                row[static_cast<size_t>(pricing::index(d.field))] =
                    d.type == pricing::FieldType::Text ? db::Value() : db::Value::number(r * 1.25 + pricing::index(d.field));
            using F = pricing::WorksheetField;
            row[pricing::index(F::DESCRICAO_PRODUTO)] =
                db::Value::text("QUEIJO MUSSARELA FATIADO PACOTE 500 G PRODUTO " + std::to_string(r));
            row[pricing::index(F::DESCRICAO_FAMILIA)] = db::Value::text("LATICINIOS " + std::to_string(r % 40));
            row[pricing::index(F::GRUPO_PRODUTO)] = db::Value::text("QUEIJOS " + std::to_string(r % 300));
            row[pricing::index(F::DESCRICAO_LINHA)] = db::Value::text("LINHA " + std::to_string(r % 25));
            row[pricing::index(F::CODIGO_LINHA)] = db::Value::text(std::to_string(r % 25));
            row[pricing::index(F::CODIGO_UNIDADE_MEDIDA)] = db::Value::text(r % 3 ? "UN" : "KG");
            row[pricing::index(F::SITUACAO)] = db::Value::text(r % 50 ? "Desbloqueado" : "Bloqueado");
            w.appendRow(row);
        }
        state.counters["worksheet_MB"] = static_cast<double>(w.memoryBytes()) / 1e6;
        state.counters["bytes_per_row"] = static_cast<double>(w.memoryBytes()) / 100000.0;
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_LoadAgainstBound, StandIn, benchsupport::Engine::StandIn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadAgainstBound, PostgreSQL, benchsupport::Engine::Postgres)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Worksheet100kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

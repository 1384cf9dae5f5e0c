// Worksheet load on the large demo database, next to a lower bound measured
// in the same run: one pass that sums the period's invoice lines per product
// and day (the part of the load no statement can avoid). Also the memory of
// a worksheet of 100,000 rows.
//
// The database is built once into bench/data/large (git-ignored) and reused.
// Run: build/bench_load [--benchmark_repetitions=N]
#include "data/GlobalLibrary.h"
#include "data/HostSettings.h"
#include "data/ModuleSettings.h"
#include "platform/db/Statement.h"
#include "platform/hostdb/DemoData.h"
#include "platform/text/Numbers.h"
#include "pricing/PricingContext.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/selection/ReferenceSelection.h"
#include "support/ScriptedMessages.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int kMonths = 3;

struct LargeDemo {
    hostdb::DemoSettings settings;
    std::unique_ptr<data::TGlobal_Library> library;
    double warehouse = 0;
    double company = 0;
    double tableNumber = 0;
    long items = 0;
};

LargeDemo& largeDemo() {
    static LargeDemo demo = [] {
        LargeDemo d;
        const fs::path folder = fs::path(PREC_SOURCE_DIR) / "bench" / "data" / "large";
        if (!fs::exists(folder / "precificacao.ini")) {
            std::cerr << "building the large demo database in " << folder << " (once)...\n";
            fs::remove_all(folder);
            fs::create_directories(folder.parent_path());
            hostdb::DemoOptions options;
            options.scale = hostdb::DemoScale::Large;
            options.progress = [](const std::string& line) { std::cerr << "  " << line << "\n"; };
            d.settings = hostdb::createDemoDatabase(folder.string(), options);
        } else {
            d.settings.folder = folder.string();
        }
        // The settings files written by the generator are the source of truth.
        data::HostSettings host;
        {
            std::ifstream in(folder / "precificacao.ini", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            host = data::parseHostSettings(text.str());
        }
        d.library = std::make_unique<data::TGlobal_Library>();
        d.library->setRolePassword(data::ModuleSettings::loadFile((folder / "modulo.conf").string()).rolePassword);
        d.library->Connect(host);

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
    return demo;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The load exactly as the screen runs it, selection of warehouse and table included.
void BM_WorksheetLoad(benchmark::State& state) {
    LargeDemo& demo = largeDemo();
    testsupport::ScriptedMessages messages;
    pricing::PricingContext ctx(demo.library->DBXConnection, messages);
    ctx.inputs.edtAlmoxarifado.setValue(demo.warehouse);
    ctx.inputs.edtNumeroTabela.setValue(demo.tableNumber);
    ctx.inputs.edtMedia = kMonths;
    ctx.inputs.cbBaseCalculo = 1;
    if (!pricing::edtAlmoxarifadoExit(ctx) || !pricing::edtNumeroTabelaExit(ctx)) {
        state.SkipWithError("warehouse or table refused");
        return;
    }
    for (auto _ : state) {
        if (!pricing::CarregaPlanilha(ctx)) {
            state.SkipWithError("load refused");
            return;
        }
        benchmark::DoNotOptimize(ctx.MemPlanilha.rowCount());
    }
    state.counters["rows"] = ctx.MemPlanilha.rowCount();
    state.counters["items_of_table"] = static_cast<double>(demo.items);
    state.counters["worksheet_MB"] = static_cast<double>(ctx.MemPlanilha.memoryBytes()) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKiB()) / 1024.0;
}

// One pass over the period's invoice lines, summed per product and day.
void BM_LowerBoundSalesPass(benchmark::State& state) {
    LargeDemo& demo = largeDemo();
    db::Statement q(demo.library->DBXConnection);
    q.setText(
        "SELECT FAT.SEQUENCIAL_PRODUTO, FAT.DATA_FATURAMENTO,"
        "       SUM(FAT.QUANTIDADE_PESO) QUANTIDADE_PESO, SUM(FAT.QUANTIDADE_UNITARIA) QUANTIDADE_UNITARIA,"
        "       SUM(FAT.VALOR_PRODUTO_ITEM) VALOR_PRODUTO_ITEM"
        "  FROM KALDO_VEN.V_RELACAO_FATURAMENTO FAT"
        " WHERE FAT.DATA_FATURAMENTO BETWEEN TRUNC(SYSDATE-(:meses*30)) AND TRUNC(SYSDATE-1)"
        "   AND FAT.OPERACAO_CATEGORIA IN ('V', 'R')"
        "   AND FAT.SITUACAO_NOTA NOT IN ('C', 'R')"
        "   AND FAT.CODIGO_EMPRESA = :codigo_empresa"
        " GROUP BY FAT.SEQUENCIAL_PRODUTO, FAT.DATA_FATURAMENTO");
    q.paramByName("meses").setFloat(kMonths);
    q.paramByName("codigo_empresa").setFloat(demo.company);
    for (auto _ : state) {
        q.close();
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    state.counters["product_days"] = static_cast<double>(q.recordCount());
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

BENCHMARK(BM_LowerBoundSalesPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WorksheetLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Worksheet100kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

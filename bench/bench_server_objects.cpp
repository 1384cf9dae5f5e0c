// The stand-in's server objects as the worksheet statement calls them: once
// per item of the main reference table of the large demo database (about
// 20,000 items), each function and table function with the item's material.
// The lower bound reads the same figures from the same backing tables with
// plain correlated subqueries, without the objects in between.
#include "LargeDemo.h"
#include "platform/hostdb/Schema.h"
#include "platform/hostdb/ServerObjects.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// One SQLite handle with every owner's file attached and the server objects registered on it, used
// by both benchmarks. SQLite holds a pointer to the state member, so the object must stay where it
// was built. The destructor body closes the handle before the members are destroyed, so that
// pointer stays valid as long as the handle is open.
struct LargeDemo {
    std::string folder;
    hostdb::SessionState state;
    sqlite3* db = nullptr;
    double today = 0;

    LargeDemo() {
        // Read only: the shared large database, built once.
        folder = benchsupport::largeDemoFolder().string();
        sqlite3_open(":memory:", &db);
        // The main database is an empty one in memory. Attaching each file under its owner's name
        // makes names such as KALDO_VEN.ITEM_PRECO resolve unchanged.
        for (const char* owner : hostdb::ownerNames())
            exec("ATTACH '" + folder + "/" + owner + ".db' AS " + owner);
        state.user = "ANALISTA";
        state.roleEnabled = true;
        // The function gets the address of state and reads the user at each call, so it reports
        // the current value and not the one at registration.
        sqlite3_create_function(
            db, "HOSTDB_USER", 0, SQLITE_UTF8, &state,
            [](sqlite3_context* c, int, sqlite3_value**) {
                auto* s = static_cast<hostdb::SessionState*>(sqlite3_user_data(c));
                // SQLITE_TRANSIENT makes SQLite copy the text, so the result does not depend on
                // the string staying unchanged.
                sqlite3_result_text(c, s->user.c_str(), -1, SQLITE_TRANSIENT);
            },
            nullptr, nullptr);
        hostdb::registerServerObjects(db, &state);
        // The reference day comes from the data, not the clock: the day after the last stock
        // balance, without its fraction. A latest balance at 45291.75 gives 45292. With no
        // balances MAX is NULL, which reads as 0.
        today = std::floor(scalar("SELECT MAX(DATA_SALDO) + 1 FROM KALDO_MAT.SALDO_ESTOQUE"));
    }
    ~LargeDemo() { sqlite3_close(db); }

    void exec(const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    double scalar(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        sqlite3_step(s);
        const double v = sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        return v;
    }
    // Runs the statement with ?1 = today; returns the rows and a checksum.
    std::pair<long, double> run(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        // Both statements use ?1 in many places; this single bind fills them all.
        sqlite3_bind_double(s, 1, today);
        long rows = 0;
        double sum = 0;
        // Declared outside the loop because its last value tells a normal end, SQLITE_DONE, from
        // an error partway through the rows.
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++rows;
            // Starts at 1 to leave the item key in column 0 out of the checksum. A NULL figure
            // adds 0.
            for (int i = 1; i < sqlite3_column_count(s); ++i)
                sum += sqlite3_column_double(s, i);
        }
        // Finalized before the check, so the statement is released on the error path as well.
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        return {rows, sum};
    }
};

// Opened on the first call, which both benchmarks make before their loop, so attaching and
// registering are not timed.
LargeDemo& demo() {
    static LargeDemo instance;
    return instance;
}

// Shared tail of both statements, so they go over the same items of price table 1. The join
// supplies the material code and drops an item whose product is missing.
constexpr const char* kItems =
    " FROM KALDO_VEN.ITEM_PRECO i JOIN KALDO_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO"
    " WHERE i.SEQUENCIAL_TABELA_PRECO = 1";

// Seven figures per item. Scalar functions stand in the select list, while table functions are
// read through subqueries correlated on the item's material, so they are evaluated for each item.
const std::string kWithObjects = std::string(
    "SELECT i.SEQUENCIAL_ITEM_PRECO,"
    " KALDO_MAT__CUSTO_MEDIO(p.CODIGO_MATERIAL, ?1, 1),"
    " KALDO_MAT__VALOR_ULTIMA_COMPRA(p.CODIGO_MATERIAL, ?1 + 0.5),"
    " KALDO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(p.CODIGO_MATERIAL, 1),"
    " KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(p.CODIGO_MATERIAL, 1, 1, ?1, 0, 0),"
    " (SELECT s.PESO FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(1, 1, p.CODIGO_MATERIAL, ?1) s),"
    " (SELECT SUM(c.PESO_TRANSITO) FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_COMERCIAL_DISPONIVEL("
    "     1, p.CODIGO_MATERIAL, ?1, ?1) c WHERE c.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO),"
    " (SELECT COUNT(*) FROM KALDO_MAT__PPL_CONTA_CORRENTE_ESTOQUE__FNC_CONTA_CORRENTE_ESTOQUE("
    "     ?1, ?1, 1, 'ANALISTA', 0, 1) l WHERE l.CODIGO_MATERIAL = p.CODIGO_MATERIAL)") + kItems;

// The columns follow the order of kWithObjects, so a change to one statement needs its counterpart
// in the other. Latest values come from a descending sort with LIMIT 1, and "< ?1 + 1" takes in
// the whole reference day: for 45292, a cost dated 45292.9 counts and one dated 45293 does not.
// The two-argument MAX works per line, so 10 ordered and 12 received counts as 0 instead of
// reducing other lines. The last figure can only be 0 or 1, as the material is fixed.
const std::string kPlainSql = std::string(
    "SELECT i.SEQUENCIAL_ITEM_PRECO,"
    " (SELECT CUSTO_MEDIO FROM KALDO_MAT.CUSTO_MATERIAL WHERE CODIGO_MATERIAL = p.CODIGO_MATERIAL"
    "   AND CODIGO_EMPRESA = 1 AND DATA_CUSTO < ?1 + 1 ORDER BY DATA_CUSTO DESC LIMIT 1),"
    " (SELECT VALOR_UNITARIO FROM KALDO_MAT.ENTRADA_MATERIAL WHERE CODIGO_MATERIAL = p.CODIGO_MATERIAL"
    "   AND DATA_ENTRADA <= ?1 + 0.5 ORDER BY DATA_ENTRADA DESC, SEQUENCIAL_ENTRADA DESC LIMIT 1),"
    " (SELECT SUM(MAX(i2.QUANTIDADE - i2.QUANTIDADE_RECEBIDA, 0)) FROM KALDO_MAT.ITEM_COMPRA i2"
    "   JOIN KALDO_MAT.ORDEM_COMPRA o USING (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
    "   WHERE i2.CODIGO_MATERIAL = p.CODIGO_MATERIAL AND o.CODIGO_EMPRESA = 1 AND o.SITUACAO = 'A' AND i2.CANCELADO = 0),"
    " (SELECT SUM(MAX(QUANTIDADE - QUANTIDADE_ATENDIDA, 0)) FROM KALDO_MAT.SOLICITACAO_COMPRA"
    "   WHERE CODIGO_MATERIAL = p.CODIGO_MATERIAL AND CODIGO_ALMOXARIFADO = 1 AND CODIGO_EMPRESA = 1"
    "   AND DATA_SOLICITACAO < ?1 + 1 AND SITUACAO = 'A'),"
    " (SELECT PESO FROM KALDO_MAT.SALDO_ESTOQUE WHERE CODIGO_EMPRESA = 1 AND CODIGO_ALMOXARIFADO = 1"
    "   AND CODIGO_MATERIAL = p.CODIGO_MATERIAL AND DATA_SALDO < ?1 + 1 ORDER BY DATA_SALDO DESC LIMIT 1),"
    " (SELECT SUM(PESO_TRANSITO) FROM KALDO_MAT.SALDO_COMERCIAL WHERE CODIGO_ALMOXARIFADO = 1"
    "   AND CODIGO_MATERIAL = p.CODIGO_MATERIAL AND SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO),"
    " (SELECT COUNT(DISTINCT CODIGO_MATERIAL) FROM KALDO_MAT.MOVIMENTO_ESTOQUE WHERE CODIGO_ALMOXARIFADO = 1"
    "   AND CODIGO_MATERIAL = p.CODIGO_MATERIAL AND DATA_MOVIMENTO >= ?1 AND DATA_MOVIMENTO < ?1 + 1)") + kItems;

void BM_ServerObjectsPerItem(benchmark::State& state) {
    LargeDemo& d = demo();
    long rows = 0;
    for (auto _ : state) {
        const auto [n, sum] = d.run(kWithObjects.c_str());
        rows = n;
        // The checksum uses every figure read, and this keeps it from being optimized away.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["items"] = static_cast<double>(rows);
    // The rows are those of one iteration; the flag multiplies them by the iteration count before
    // dividing by the time. 20,000 items at half a second per iteration show as 40,000 per second.
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

// Same loop and counters as above, so the items/s of the two can be compared directly.
void BM_PlainSqlLowerBound(benchmark::State& state) {
    LargeDemo& d = demo();
    long rows = 0;
    for (auto _ : state) {
        const auto [n, sum] = d.run(kPlainSql.c_str());
        rows = n;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["items"] = static_cast<double>(rows);
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ServerObjectsPerItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqlLowerBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

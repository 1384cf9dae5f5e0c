// The stand-in server's cost per statement, next to SQLite doing the same
// work directly (the lower bound): the price-application row block that the
// apply runs once per worksheet row, a key lookup as the helper routines run
// it, and the translation of the worksheet statement.
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/Schema.h"
#include "platform/dialect/Command.h"
#include "pricing/load/WorksheetStatement.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Rows loaded into ITEM_PRECO, with keys 1 to kItems. The loops below cycle through the same
// range, so each update or lookup has a row to hit.
constexpr int kItems = 2000;

// A fresh database folder with one user and an open session on it. The member order matters:
// folder is computed from dir, and destruction runs in reverse, so the connection goes before the
// directory it works in.
struct Server {
    testsupport::TempDir dir;
    std::string folder = dir.file("server");
    std::unique_ptr<db::Connection> connection;

    Server() {
        hostdb::createSchema(folder);
        hostdb::Admin admin(folder);
        // The user and the role's password are set up through Admin before the connection logs in,
        // because open() and the SET ROLE below present exactly these values.
        admin.createUser("bench", "bench");
        admin.setRolePassword("KALDO_USER", "BENCHROLE");
        admin.grantRole("bench", "KALDO_USER");
        connection = std::make_unique<db::Connection>();
        connection->setParam("Database", folder);
        connection->setParam("User_Name", "bench");
        connection->setParam("Password", "bench");
        connection->open();
        run("SET ROLE KALDO_USER IDENTIFIED BY BENCHROLE");
        // One transaction around the whole fill, so the 2,000 inserts share a single commit.
        db::Connection::Transaction t(*connection);
        db::Statement q(*connection);
        // The key doubles as the product number: k = 7 gives item 7 of price table 1, for product
        // 7, at price 10.
        q.setText("INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO) "
                  "VALUES (:k, 1, :k, 10)");
        for (int k = 1; k <= kItems; ++k) {
            q.paramByName("k").setFloat(k);
            q.execSQL();
        }
        t.commit();
    }
    void run(const std::string& sql) {
        db::Statement q(*connection);
        q.setText(sql);
        q.execSQL();
    }
};

// Built on the first call and shared by the benchmarks that use it. They call it ahead of their
// timing loop, so the setup is not measured, and whichever runs first, even alone under a filter,
// finds the data in place. Prices and history rows written by one benchmark stay there for the
// next.
Server& server() {
    static Server s;
    return s;
}

// The block carries its own COMMIT, so one execSQL is one complete transaction.
// SEQUENCIAL_ITEM_PRECO occurs in both statements but is set once by name.
const char* kRowBlock =
    "BEGIN \n"
    "   UPDATE /*PRG#7679*/ kaldo_ven.item_preco \n"
    "      SET  PRECO = round(:PRECO,4) \n"
    "    WHERE SEQUENCIAL_ITEM_PRECO = :SEQUENCIAL_ITEM_PRECO; \n"
    "   INSERT INTO KALDO_VEN.HIST_PRECIFICACAO_PROD \n"
    "     (HIST_PRECIFICACAO_PROD, ID_HISTORICO_PRECIFICACAO, SEQUENCIAL_ITEM_PRECO, PRECO_ANTERIOR, TIPO_BASE, \n"
    "      BASE_CALCULO, MARGEM, PRECO_CALCULADO, PRECO_AJUSTADO) \n"
    "   VALUES (:HIST_PRECIFICACAO_PROD, :ID_HISTORICO_PRECIFICACAO, :SEQUENCIAL_ITEM_PRECO, :PRECO_ANTERIOR, \n"
    "      :TIPO_BASE, :BASE_CALCULO, :MARGEM, :PRECO_CALCULADO, :PRECO_AJUSTADO); \n"
    "   COMMIT; \n"
    "END; ";

// One worksheet row applied as the module does it: the next history key,
// then the row block with its commit.
void BM_ApplyRowBlock(benchmark::State& state) {
    Server& s = server();
    // Both statements live outside the loop and keep their text; an iteration only sets parameters
    // and runs them.
    db::Statement key(*s.connection), block(*s.connection);
    key.setText("SELECT KALDO_VEN.SQ_HIST_PRECIFICACAO_PROD.NEXTVAL SEQUENCIAL FROM DUAL");
    block.setText(kRowBlock);
    int item = 0;
    for (auto _ : state) {
        // Each open draws a new sequence number, which becomes the key of this iteration's history
        // row.
        key.open();
        const double hist = key.fieldByName("SEQUENCIAL").asFloat();
        // Steps through 1 to kItems and wraps: 0 gives 1, 1999 gives 2000, and 2000 gives 1 again.
        item = item % kItems + 1;
        // The price depends on the item, from 10.01 for item 1 to 30 for item 2000.
        block.paramByName("PRECO").setFloat(10 + item * 0.01);
        block.paramByName("SEQUENCIAL_ITEM_PRECO").setFloat(item);
        block.paramByName("HIST_PRECIFICACAO_PROD").setFloat(hist);
        block.paramByName("ID_HISTORICO_PRECIFICACAO").setFloat(1);
        block.paramByName("PRECO_ANTERIOR").setFloat(10);
        block.paramByName("TIPO_BASE").setString("Última Entrada");
        block.paramByName("BASE_CALCULO").setFloat(8);
        block.paramByName("MARGEM").setFloat(25);
        block.paramByName("PRECO_CALCULADO").setFloat(10);
        block.paramByName("PRECO_AJUSTADO").setFloat(10 + item * 0.01);
        block.execSQL();
    }
}
BENCHMARK(BM_ApplyRowBlock)->Unit(benchmark::kMicrosecond);

// The same writes on the same files straight through SQLite: a sequence
// step committed on its own, then update, insert and commit.
void BM_ApplyRowLowerBound(benchmark::State& state) {
    // Needed for its side effect too: it creates the files that are opened directly below.
    Server& s = server();
    sqlite3* db = nullptr;
    sqlite3* system = nullptr;
    // Each owner's tables are in a file of their own, so the statements here name tables without
    // the owner. The sequences are in SYSTEM.db, and a separate handle lets their step commit
    // apart from the row's transaction.
    sqlite3_open((s.folder + "/KALDO_VEN.db").c_str(), &db);
    sqlite3_open((s.folder + "/SYSTEM.db").c_str(), &system);
    for (sqlite3* d : {db, system}) {
        // The shared server still has its connection open on these files, so a lock held there is
        // waited for up to 10 seconds instead of failing at once.
        sqlite3_busy_timeout(d, 10000);
        // The synchronous setting belongs to the handle, not the file, so it must be set on both.
        // With FULL in WAL mode each commit syncs the log, and that cost is part of the bound.
        sqlite3_exec(d, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt *next = nullptr, *update = nullptr, *insert = nullptr, *begin = nullptr, *commit = nullptr;
    sqlite3_prepare_v2(system, "UPDATE SEQUENCES SET NEXT_VALUE = NEXT_VALUE + 1 WHERE NAME = 'KALDO_VEN.SQ_HIST_PRECIFICACAO_PROD' "
                               "RETURNING NEXT_VALUE - 1", -1, &next, nullptr);
    sqlite3_prepare_v2(db, "UPDATE ITEM_PRECO SET PRECO = round(?1, 4) WHERE SEQUENCIAL_ITEM_PRECO = ?2", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO HIST_PRECIFICACAO_PROD (HIST_PRECIFICACAO_PROD, ID_HISTORICO_PRECIFICACAO, "
                           "SEQUENCIAL_ITEM_PRECO, PRECO_ANTERIOR, TIPO_BASE, BASE_CALCULO, MARGEM, PRECO_CALCULADO, PRECO_AJUSTADO) "
                           "VALUES (?1, 1, ?2, 10, 'Última Entrada', 8, 25, 10, ?3)", -1, &insert, nullptr);
    // IMMEDIATE takes the write lock at the start, not at the first update.
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    if (!next || !update || !insert || !begin || !commit)
        throw std::runtime_error(sqlite3_errmsg(db));
    int item = 0;
    for (auto _ : state) {
        sqlite3_step(next);
        // Read before the next step, which would discard the row. The offset puts these history
        // keys in a range of their own: a drawn 2001 is stored as 1000002001.
        const double hist = sqlite3_column_double(next, 0) + 1e9;
        // Runs the statement to its end, so that its automatic commit happens here, before the
        // row's transaction begins.
        while (sqlite3_step(next) == SQLITE_ROW) {
        }
        sqlite3_reset(next);
        item = item % kItems + 1;
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_double(update, 1, 10 + item * 0.01);
        sqlite3_bind_int(update, 2, item);
        sqlite3_step(update);
        // A statement that has been stepped must be reset before new values can be bound to it in
        // the next round.
        sqlite3_reset(update);
        sqlite3_bind_double(insert, 1, hist);
        sqlite3_bind_int(insert, 2, item);
        sqlite3_bind_double(insert, 3, 10 + item * 0.01);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(insert);
        sqlite3_step(commit);
        sqlite3_reset(commit);
    }
    // Statements are finalized first, since sqlite3_close refuses a handle that still has any.
    for (sqlite3_stmt* st : {next, update, insert, begin, commit})
        sqlite3_finalize(st);
    sqlite3_close(db);
    sqlite3_close(system);
}
BENCHMARK(BM_ApplyRowLowerBound)->Unit(benchmark::kMicrosecond);

// A key lookup as BuscaValor sends it, the statement text the same each time.
void BM_LookupByKey(benchmark::State& state) {
    Server& s = server();
    db::Statement q(*s.connection);
    q.setText("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :1");
    int item = 0;
    for (auto _ : state) {
        item = item % kItems + 1;
        q.paramByName("1").setFloat(item);
        q.open();
        // Reads the price and keeps the compiler from dropping the unused result.
        benchmark::DoNotOptimize(q.field(0).asFloat());
    }
}
BENCHMARK(BM_LookupByKey)->Unit(benchmark::kMicrosecond);

// The same lookup on one prepared statement: bind, step, read and reset, with the preparation
// outside the timing.
void BM_LookupByKeyLowerBound(benchmark::State& state) {
    Server& s = server();
    sqlite3* db = nullptr;
    sqlite3_open((s.folder + "/KALDO_VEN.db").c_str(), &db);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT PRECO FROM ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = ?1", -1, &q, nullptr);
    int item = 0;
    for (auto _ : state) {
        item = item % kItems + 1;
        sqlite3_bind_double(q, 1, item);
        sqlite3_step(q);
        // The column must be read before the reset, which ends the row. The reset also ends the
        // read transaction, so each lookup starts its own, as separate statements would.
        benchmark::DoNotOptimize(sqlite3_column_double(q, 0));
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
}
BENCHMARK(BM_LookupByKeyLowerBound)->Unit(benchmark::kMicrosecond);

// Parsing and translating the worksheet statement (done once per session:
// the session keeps the result).
void BM_TranslateWorksheetStatement(benchmark::State& state) {
    // The text is obtained once, ahead of the loop. Calling parseCommand directly leaves out the
    // session and the result it keeps.
    const std::string sql = pricing::WorksheetSql();
    for (auto _ : state)
        benchmark::DoNotOptimize(dialect::parseCommand(sql));
}
BENCHMARK(BM_TranslateWorksheetStatement)->Unit(benchmark::kMicrosecond);

}  // namespace


BENCHMARK_MAIN();

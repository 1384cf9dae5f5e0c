// Applying prices on the large demo database: 10,000 rows of a reference
// table whose direct child tables are then repriced, next to the lower bound
// measured in the same run on the same files: as many single-row committed
// transactions as the application committed, over the rows of the reference
// and child tables. Also the share of the child repricing spent evaluating
// formulas, the same bound over the 10,000 selected rows only, and the cost
// of the sequence values the application took.
//
// The database is built once into bench/data/large (git-ignored) and copied
// for every run, so the shared copy is never changed.
// Run: build/bench_apply
#include "ApplySelection.h"
#include "LargeDemo.h"
#include "data/DbHelpers.h"
#include "platform/db/Statement.h"
#include "platform/hostdb/HostDriver.h"
#include "pricing/PricingContext.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "support/ScriptedMessages.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 10000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Counts the statements that commit (PL/SQL blocks and single deletions) and
// the sequence values taken (each NEXTVAL in a statement).
class CountingDriver : public db::Driver {
public:
    explicit CountingDriver(std::shared_ptr<db::Driver> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<db::Session> connect(const db::ParamList& params) override {
        return std::make_unique<Session>(inner_->connect(params), writes, sequenceValues);
    }
    std::atomic<long> writes{0};
    std::atomic<long> sequenceValues{0};

private:
    class Session : public db::Session {
    public:
        Session(std::unique_ptr<db::Session> inner, std::atomic<long>& writes, std::atomic<long>& sequenceValues)
            : inner_(std::move(inner)), writes_(writes), sequenceValues_(sequenceValues) {}
        std::unique_ptr<db::Cursor> run(const std::string& sql, const db::BindList& binds,
                                        std::int64_t* rowsAffected) override {
            if (sql.rfind("BEGIN", 0) == 0 || sql.rfind("DELETE", 0) == 0)
                ++writes_;
            if (sql.find(".NEXTVAL") != std::string::npos)
                ++sequenceValues_;
            return inner_->run(sql, binds, rowsAffected);
        }
        void beginTransaction() override { inner_->beginTransaction(); }
        void commit() override { inner_->commit(); }
        void rollback() override { inner_->rollback(); }
        bool inTransaction() const override { return inner_->inTransaction(); }
        void savepoint(const std::string& name) override { inner_->savepoint(name); }
        void rollbackToSavepoint(const std::string& name) override { inner_->rollbackToSavepoint(name); }
        void releaseSavepoint(const std::string& name) override { inner_->releaseSavepoint(name); }
    private:
        std::unique_ptr<db::Session> inner_;
        std::atomic<long>& writes_;
        std::atomic<long>& sequenceValues_;
    };
    std::shared_ptr<db::Driver> inner_;
};

// Times every evaluation of a child-table product.
class TimedEvaluator : public pricing::children::ChildPriceEvaluator {
public:
    explicit TimedEvaluator(pricing::children::ChildPriceEvaluator& inner) : inner_(inner) {}
    double evaluate(db::Statement& q, data::Messages& messages) override {
        const auto t0 = Clock::now();
        const double v = inner_.evaluate(q, messages);
        spent += Clock::now() - t0;
        ++evaluations;
        return v;
    }
    Clock::duration spent{};
    long evaluations = 0;
private:
    pricing::children::ChildPriceEvaluator& inner_;
};

// The repricing runs between the progress display's start and finish.
class TimedProgress : public pricing::Progress {
public:
    void start(int max) override { tables = max; begun = Clock::now(); }
    void advance() override {}
    void finish() override { ended = Clock::now(); }
    int tables = 0;
    Clock::time_point begun{}, ended{};
};

using benchsupport::connect;

void BM_ApplyPrices(benchmark::State& state) {
    benchsupport::RunCopy copy("apply-run");
    auto counter = std::make_shared<CountingDriver>(hostdb::makeDriver());
    db::overrideDriver("Ora", counter);
    auto library = connect(copy.folder);
    db::Connection& conn = library->DBXConnection;

    testsupport::ScriptedMessages messages;
    pricing::PricingContext ctx(conn, messages);
    // 10,000 priced items of the reference table with the most children, each 5% dearer.
    const benchsupport::AppliedTable table = benchsupport::prepareApplication(conn, ctx, kRows);

    db::Statement q(conn);
    // The rows the lower bound writes: the items of the reference table and of
    // its children, table by table, as the application meets them.
    q.setText("SELECT I.SEQUENCIAL_ITEM_PRECO FROM KALDO_VEN.ITEM_PRECO I "
              " WHERE I.SEQUENCIAL_TABELA_PRECO = :T OR I.SEQUENCIAL_TABELA_PRECO IN "
              "       (SELECT F.SEQUENCIAL_TABELA_PRECO FROM KALDO_VEN.TABELA_PRECO F WHERE F.SEQUENCIAL_TABELA_BASE = :T) "
              " ORDER BY I.SEQUENCIAL_TABELA_PRECO, I.SEQUENCIAL_PRODUTO");
    q.paramByName("T").setFloat(table.sequencial);
    q.open();
    std::vector<double> keys;
    for (q.first(); !q.eof(); q.next())
        keys.push_back(q.field(0).asFloat());

    pricing::children::FormulaPriceEvaluator formulas;
    TimedEvaluator evaluator(formulas);
    TimedProgress progress;
    Clock::duration applyTime{}, boundTime{}, hotBoundTime{}, sequenceTime{};
    long writes = 0, sequenceValues = 0;
    for (auto _ : state) {
        counter->writes = 0;
        counter->sequenceValues = 0;
        const auto t0 = Clock::now();
        if (!pricing::btnAplicarPrecosClick(ctx, evaluator, progress)) {
            state.SkipWithError("the application was refused");
            return;
        }
        applyTime = Clock::now() - t0;
        writes = counter->writes;
        sequenceValues = counter->sequenceValues;

        // The lower bound: as many single-row committed transactions, on the
        // same files and over the same rows (each one changed).
        db::Statement one(conn);
        one.setText("BEGIN UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = :P WHERE SEQUENCIAL_ITEM_PRECO = :K; COMMIT; END;");
        const auto singleRowCommits = [&](const std::vector<double>& rows) {
            const auto t = Clock::now();
            for (long i = 0; i < writes; ++i) {
                one.paramByName("K").setFloat(rows[static_cast<size_t>(i) % rows.size()]);
                // A new price every time: a write that changes nothing would commit nothing.
                one.paramByName("P").setFloat(1 + static_cast<double>(i) / 10000);
                one.execSQL();
            }
            return Clock::now() - t;
        };
        boundTime = singleRowCommits(keys);
        // The same over the selected rows only: a few pages written again and again.
        hotBoundTime = singleRowCommits(table.selectedKeys);

        // Not part of the bound: what the sequence values the application
        // took cost by themselves on this server.
        const auto t2 = Clock::now();
        for (long i = 0; i < sequenceValues; ++i)
            data::ProximoSequencial(conn, "KALDO_VEN.SQ_AJUSTE_PRECO_ITEM");
        sequenceTime = Clock::now() - t2;
    }
    const double repricing = seconds(progress.ended - progress.begun);
    state.counters["rows"] = static_cast<double>(ctx.MemPlanilha.rowCount());
    state.counters["child_tables"] = table.filhas;
    state.counters["child_rows_evaluated"] = static_cast<double>(evaluator.evaluations);
    state.counters["child_table_failures"] = static_cast<double>(messages.shown.size()) - 2;   // less confirmation and success
    state.counters["committed_writes"] = static_cast<double>(writes);
    state.counters["apply_s"] = seconds(applyTime);
    state.counters["lower_bound_s"] = seconds(boundTime);
    state.counters["ratio_to_bound"] = seconds(applyTime) / seconds(boundTime);
    state.counters["rows_of_bound"] = static_cast<double>(keys.size());
    state.counters["lower_bound_hot_rows_s"] = seconds(hotBoundTime);
    state.counters["sequence_values"] = static_cast<double>(sequenceValues);
    state.counters["sequence_values_s"] = seconds(sequenceTime);
    state.counters["repricing_s"] = repricing;
    state.counters["formula_share"] = repricing > 0 ? seconds(evaluator.spent) / repricing : 0;
    db::overrideDriver("Ora", nullptr);
}

}  // namespace

BENCHMARK(BM_ApplyPrices)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();

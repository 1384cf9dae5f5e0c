// Applying prices, with the writes committed in groups (the default) and with
// one commit per block (the module setting), next to the preview of the same
// selection, which reads and evaluates the same rows inside one transaction
// that is rolled back: the lower bound of an application that must write.
//
// Large demo: 10,000 rows of the reference table with the most direct child
// tables (ten), whose children are then repriced. While the grouped
// application runs, a second process writes to the reference table every few
// milliseconds and times each write: how long it is kept waiting.
// Medium demo: 5 rows of the same kind of table (every product of its child
// tables is still repriced).
//
// Each on the embedded stand-in and on a PostgreSQL server holding the same
// demo (a throwaway server that this process starts, flushing every commit
// to disk as a real server does).
//
// The databases are built once into bench/data/<scale> (git-ignored); every
// application works on a copy of its own (a folder beside it, or a database
// on the server made from the demo's), removed afterwards.
// Run: build/bench/bench_apply
#include "ApplySelection.h"
#include "LargeDemo.h"
#include "platform/db/Statement.h"
#include "platform/db/Driver.h"
#include "pricing/PricingContext.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/preview/ChildTablesPreview.h"
#include "support/ScriptedMessages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Counts what the sessions of this process send: the blocks and single
// deletions (each of which commits on its own outside a group), the commits
// of explicit transactions (a group each) and the savepoints (a unit each).
class CountingDriver : public db::Driver {
public:
    explicit CountingDriver(std::shared_ptr<db::Driver> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<db::Session> connect(const db::ParamList& params) override {
        return std::make_unique<Session>(inner_->connect(params), *this);
    }
    void reset() { blocks = commits = units = 0; }
    std::atomic<long> blocks{0}, commits{0}, units{0};

private:
    class Session : public db::Session {
    public:
        Session(std::unique_ptr<db::Session> inner, CountingDriver& counts) : inner_(std::move(inner)), c_(counts) {}
        std::unique_ptr<db::Cursor> run(const std::string& sql, const db::BindList& binds,
                                        std::int64_t* rowsAffected) override {
            if (sql.rfind("BEGIN", 0) == 0 || sql.rfind("DELETE", 0) == 0)
                ++c_.blocks;
            return inner_->run(sql, binds, rowsAffected);
        }
        void beginTransaction() override { inner_->beginTransaction(); }
        bool answersByRoundTrip() const override { return inner_->answersByRoundTrip(); }
        void commit() override {
            inner_->commit();
            ++c_.commits;
        }
        void rollback() override { inner_->rollback(); }
        bool inTransaction() const override { return inner_->inTransaction(); }
        void savepoint(const std::string& name) override {
            inner_->savepoint(name);
            ++c_.units;
        }
        void rollbackToSavepoint(const std::string& name) override { inner_->rollbackToSavepoint(name); }
        void releaseSavepoint(const std::string& name) override { inner_->releaseSavepoint(name); }
    private:
        std::unique_ptr<db::Session> inner_;
        CountingDriver& c_;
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
        return v;
    }
    Clock::duration spent{};
private:
    pricing::children::ChildPriceEvaluator& inner_;
};

// The repricing runs between the progress display's start and finish.
class TimedProgress : public pricing::Progress {
public:
    void start(int) override { begun = Clock::now(); }
    void advance() override {}
    void finish() override { ended = Clock::now(); }
    Clock::time_point begun{}, ended{};
};

// A process of its own that, from start() to stop(), changes the price of
// one of a few items of the reference table every few milliseconds, each
// change a block with its COMMIT on a session of its own, and times each one.
// It is forked before this process opens the copy it writes to: a process
// must not take SQLite's connections, or its bookkeeping of their locks,
// across a fork.
class ConcurrentWriter {
public:
    struct Waits {
        long writes = 0;
        double longestS = 0, medianS = 0;
        long overOneSecond = 0;
        long failures = 0;
    };

    explicit ConcurrentWriter(const benchsupport::DemoPlace& place) {
        if (pipe(control_) != 0 || pipe(report_) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            close(control_[1]);
            close(report_[0]);
            double tabela = 0;
            Waits w;
            if (::read(control_[0], &tabela, sizeof tabela) == sizeof tabela)
                w = write(place, tabela);
            (void)!::write(report_[1], &w, sizeof w);
            _exit(0);
        }
        close(control_[0]);
        close(report_[1]);
    }
    ~ConcurrentWriter() {
        if (pid_ > 0 && !stopped_) {
            close(control_[1]);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Begins writing to items of the reference table `tabela`.
    void start(double tabela) { (void)!::write(control_[1], &tabela, sizeof tabela); }

    Waits stop() {
        (void)!::write(control_[1], "x", 1);
        Waits w;
        (void)!::read(report_[0], &w, sizeof w);
        waitpid(pid_, nullptr, 0);
        close(control_[1]);
        close(report_[0]);
        stopped_ = true;
        return w;
    }

private:
    Waits write(const benchsupport::DemoPlace& place, double tabela) {
        fcntl(control_[0], F_SETFL, O_NONBLOCK);
        Waits w;
        std::vector<double> waits;
        try {
            auto library = benchsupport::connect(place);
            // The items at the end of the table, which the selection leaves out.
            db::Statement items(library->DBXConnection);
            items.setText("SELECT SEQUENCIAL_ITEM_PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T "
                          "ORDER BY SEQUENCIAL_ITEM_PRECO DESC");
            items.paramByName("T").setFloat(tabela);
            items.open();
            db::Statement q(library->DBXConnection);
            q.setText("BEGIN UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = :P WHERE SEQUENCIAL_ITEM_PRECO = :K; COMMIT; END;");
            char c;
            for (long i = 0; ::read(control_[0], &c, 1) != 1; ++i) {
                q.paramByName("K").setFloat(items.row(i % std::min(50L, items.recordCount()))[0].asDouble());
                q.paramByName("P").setFloat(10 + static_cast<double>(i % 100) / 100);
                const auto t0 = Clock::now();
                try {
                    q.execSQL();
                } catch (const std::exception&) {
                    ++w.failures;   // gave up waiting
                }
                waits.push_back(seconds(Clock::now() - t0));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } catch (const std::exception&) {
            ++w.failures;
        }
        w.writes = static_cast<long>(waits.size());
        if (!waits.empty()) {
            std::sort(waits.begin(), waits.end());
            w.longestS = waits.back();
            w.medianS = waits[waits.size() / 2];
            w.overOneSecond = std::count_if(waits.begin(), waits.end(), [](double s) { return s > 1; });
        }
        return w;
    }

    pid_t pid_ = -1;
    bool stopped_ = false;
    int control_[2]{}, report_[2]{};
};

struct Measured {
    double previewS = 0, groupedS = 0, perBlockS = 0;
    long groupedCommits = 0, groupedUnits = 0, perBlockCommits = 0;
    double rows = 0, childTables = 0, childFailures = 0;
    double repricingS = 0, formulaS = 0;
    ConcurrentWriter::Waits waits;
};

// One application of `rows` rows on a fresh copy of the `scale` demo on
// `engine`, in the given commit mode; the preview first, on the same copy,
// when asked; a concurrent writer during the application, when asked.
void applyOnCopy(benchsupport::Engine engine, hostdb::DemoScale scale, int rows, bool grouped, bool preview,
                 bool concurrentWriter, CountingDriver& counter, Measured& m) {
    benchsupport::RunCopy copy(grouped ? "apply-grouped" : "apply-per-block", scale, engine);
    std::unique_ptr<ConcurrentWriter> writer;
    if (concurrentWriter)
        writer = std::make_unique<ConcurrentWriter>(copy.place);
    auto library = benchsupport::connect(copy.place);
    db::Connection& conn = library->DBXConnection;
    conn.commitPolicy.grouped = grouped;
    testsupport::ScriptedMessages messages;
    pricing::PricingContext ctx(conn, messages);
    const benchsupport::AppliedTable table = benchsupport::prepareApplication(conn, ctx, rows);
    m.rows = static_cast<double>(ctx.MemPlanilha.rowCount());
    m.childTables = table.filhas;
    pricing::children::FormulaPriceEvaluator formulas;
    TimedEvaluator evaluator(formulas);

    if (preview) {
        const auto t0 = Clock::now();
        if (!pricing::PreVisualizaFilhas(ctx, evaluator))
            throw std::runtime_error("the preview was refused");
        m.previewS = seconds(Clock::now() - t0);
        evaluator.spent = {};
    }

    if (writer) {
        writer->start(table.sequencial);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));   // it is writing
    }

    TimedProgress progress;
    counter.reset();
    const auto t0 = Clock::now();
    if (!pricing::btnAplicarPrecosClick(ctx, evaluator, progress))
        throw std::runtime_error("the application was refused");
    const double took = seconds(Clock::now() - t0);
    if (writer)
        m.waits = writer->stop();
    if (grouped) {
        m.groupedS = took;
        m.groupedCommits = counter.commits;
        m.groupedUnits = counter.units;
        m.repricingS = seconds(progress.ended - progress.begun);
        m.formulaS = seconds(evaluator.spent);
    } else {
        m.perBlockS = took;
        m.perBlockCommits = counter.blocks;
    }
    m.childFailures = static_cast<double>(messages.texts(data::MessageKind::Error).size());
}

void report(benchmark::State& state, const Measured& m, bool withWriter) {
    state.counters["rows"] = m.rows;
    state.counters["child_tables"] = m.childTables;
    state.counters["child_table_failures"] = m.childFailures;
    state.counters["preview_s"] = m.previewS;
    state.counters["grouped_s"] = m.groupedS;
    state.counters["per_block_s"] = m.perBlockS;
    state.counters["grouped_to_preview"] = m.groupedS / m.previewS;
    state.counters["per_block_to_preview"] = m.perBlockS / m.previewS;
    state.counters["grouped_commits"] = static_cast<double>(m.groupedCommits);
    state.counters["grouped_units"] = static_cast<double>(m.groupedUnits);
    state.counters["per_block_commits"] = static_cast<double>(m.perBlockCommits);
    state.counters["grouped_repricing_s"] = m.repricingS;
    state.counters["grouped_formula_s"] = m.formulaS;
    if (withWriter) {
        state.counters["writer_writes"] = static_cast<double>(m.waits.writes);
        state.counters["writer_longest_wait_s"] = m.waits.longestS;
        state.counters["writer_median_wait_s"] = m.waits.medianS;
        state.counters["writer_waits_over_1s"] = static_cast<double>(m.waits.overOneSecond);
        state.counters["writer_failures"] = static_cast<double>(m.waits.failures);
    }
}

// The grouped application after its preview; then, when `perBlock`, the
// same application with one commit per block on a fresh copy.
void runApplications(benchmark::State& state, benchsupport::Engine engine, hostdb::DemoScale scale, int rows,
                     bool withWriter, bool perBlock) {
    auto counter = std::make_shared<CountingDriver>(db::driverFor("Ora"));
    db::overrideDriver("Ora", counter);
    Measured m;
    for (auto _ : state) {
        try {
            applyOnCopy(engine, scale, rows, true, true, withWriter, *counter, m);
            // PREC_BENCH_GROUPED_ONLY=1 leaves out the long one-commit-per-block runs.
            if (perBlock && !std::getenv("PREC_BENCH_GROUPED_ONLY"))
                applyOnCopy(engine, scale, rows, false, false, false, *counter, m);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    db::overrideDriver("Ora", nullptr);
    report(state, m, withWriter);
}

void BM_ApplyMediumFiveProducts(benchmark::State& state, benchsupport::Engine engine) {
    runApplications(state, engine, hostdb::DemoScale::Medium, 5, false, true);
}

// One commit per block of the large application is measured on the stand-in
// only: 333,216 commits, each waiting for the disk, for a figure that is no
// target.
void BM_ApplyLargeTenThousandRows(benchmark::State& state, benchsupport::Engine engine) {
    runApplications(state, engine, hostdb::DemoScale::Large, 10000, true, engine == benchsupport::Engine::StandIn);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ApplyMediumFiveProducts, StandIn, benchsupport::Engine::StandIn)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ApplyMediumFiveProducts, PostgreSQL, benchsupport::Engine::Postgres)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ApplyLargeTenThousandRows, StandIn, benchsupport::Engine::StandIn)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ApplyLargeTenThousandRows, PostgreSQL, benchsupport::Engine::Postgres)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();

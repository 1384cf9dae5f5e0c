// A process applying prices with grouped commits, killed at random points
// (between any two calls it makes on its session, or after a random time),
// leaves the database as the application would have left it up to some
// point: each applied row with its price and its history row or neither,
// each child product with all of its writes or none, and a history entry
// whose child-table flag agrees with what was written.
//
// Every run works on its own copy of the small demo database and applies
// the same selection; an application that is not interrupted, on a copy of
// its own, gives the state "after", the copy the state "before".
#include "data/GlobalLibrary.h"
#include "platform/db/DbError.h"
#include "platform/db/Driver.h"
#include "pricing/PricingContext.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/load/WorksheetLoad.h"
#include "support/DemoConnection.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/ScriptedMessages.h"
#include "support/Sql.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

using WF = pricing::WorksheetField;
using testsupport::queryRows;
using testsupport::scalar;
using Clock = std::chrono::steady_clock;

db::Value num(double v) { return db::Value::number(v); }

// The demo's reference table 1 of company 1 and its direct child tables.
constexpr double kTabela = 1;
constexpr double kEmpresa = 1;

// Kills its own process once the sessions it opened have made `killAfter`
// calls (statements, savepoints, commits); 0 never does.
class KillingDriver : public db::Driver {
public:
    // Over the driver the module would use: the stand-in or the server the
    // settings name.
    explicit KillingDriver(long killAfter) : inner_(db::driverFor("Ora")), killAfter_(killAfter) {}
    std::unique_ptr<db::Session> connect(const db::ParamList& params) override {
        return std::make_unique<Session>(inner_->connect(params), *this);
    }
    long calls() const { return calls_; }

private:
    void step() {
        if (++calls_ == killAfter_)
            raise(SIGKILL);
    }
    class Session : public db::Session {
    public:
        Session(std::unique_ptr<db::Session> inner, KillingDriver& d) : inner_(std::move(inner)), d_(d) {}
        std::unique_ptr<db::Cursor> run(const std::string& sql, const db::BindList& binds,
                                        std::int64_t* rowsAffected) override {
            auto cursor = inner_->run(sql, binds, rowsAffected);
            d_.step();
            return cursor;
        }
        void beginTransaction() override { inner_->beginTransaction(); d_.step(); }
        void commit() override { inner_->commit(); d_.step(); }
        void rollback() override { inner_->rollback(); d_.step(); }
        bool inTransaction() const override { return inner_->inTransaction(); }
        void savepoint(const std::string& n) override { inner_->savepoint(n); d_.step(); }
        void rollbackToSavepoint(const std::string& n) override { inner_->rollbackToSavepoint(n); d_.step(); }
        void releaseSavepoint(const std::string& n) override { inner_->releaseSavepoint(n); d_.step(); }
    private:
        std::unique_ptr<db::Session> inner_;
        KillingDriver& d_;
    };
    std::shared_ptr<db::Driver> inner_;
    long killAfter_;
    long calls_ = 0;
};

// What an application changes, without sequence keys and dates.
struct State {
    std::map<double, std::string> appliedRows;   // selected item -> "price|history rows of the new entry"
    std::optional<double> flag;                  // of the new entry; none without an entry
    // (child table, product) -> "item columns ; adjustment item of this application"
    std::map<std::pair<double, double>, std::string> childProducts;
    std::map<double, int> headers;               // child table -> adjustment headers of this application
};

struct Keys {
    double historico = 0, ajuste = 0;   // the largest keys before the application
};

Keys keysBefore(db::Connection& c) {
    return {scalar(c, "SELECT NVL(MAX(ID_HISTORICO_PRECIFICACAO), 0) FROM KALDO_VEN.HISTORICO_PRECIFICACAO").asDouble(),
            scalar(c, "SELECT NVL(MAX(ID_AJUSTE_PRECO), 0) FROM KALDO_VEN.AJUSTE_PRECO").asDouble()};
}

State readState(db::Connection& c, const Keys& before, const std::vector<double>& selected) {
    State s;
    const db::BindList h{{"H", num(before.historico)}};
    const auto entries = queryRows(c, "SELECT ATUALIZOU_TABELA_FILHA FROM KALDO_VEN.HISTORICO_PRECIFICACAO "
                                      "WHERE ID_HISTORICO_PRECIFICACAO > :H", h);
    EXPECT_LE(entries.size(), 1u) << "one history entry per application";
    if (!entries.empty())
        s.flag = entries[0][0].asDouble();
    std::map<double, int> history;
    for (const auto& r : queryRows(c, "SELECT SEQUENCIAL_ITEM_PRECO FROM KALDO_VEN.HIST_PRECIFICACAO_PROD "
                                      "WHERE ID_HISTORICO_PRECIFICACAO > :H", h))
        ++history[r[0].asDouble()];
    std::map<double, double> prices;
    for (const auto& r : queryRows(c, "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO "
                                      "WHERE SEQUENCIAL_TABELA_PRECO = :T", {{"T", num(kTabela)}}))
        prices[r[0].asDouble()] = r[1].asDouble();
    for (double item : selected)
        s.appliedRows[item] = db::Value::number(prices[item]).asText() + "|" + std::to_string(history[item]);

    const db::BindList t{{"T", num(kTabela)}};
    for (const auto& r : queryRows(c,
             "SELECT I.SEQUENCIAL_TABELA_PRECO, I.SEQUENCIAL_PRODUTO, I.PRECO, I.PERMITE_DESCONTO, I.VENDA_LIBERADA, "
             "I.PERMITE_ALTERAR_PRECO, I.SOB_CONSULTA, I.FORMA_APURACAO, I.FATOR_APURACAO, I.PERCENTUAL_MARGEM "
             "FROM KALDO_VEN.ITEM_PRECO I JOIN KALDO_VEN.TABELA_PRECO F "
             "ON F.SEQUENCIAL_TABELA_PRECO = I.SEQUENCIAL_TABELA_PRECO WHERE F.SEQUENCIAL_TABELA_BASE = :T", t)) {
        std::string item;
        for (size_t i = 2; i < r.size(); ++i)
            item += r[i].asText() + "|";
        s.childProducts[{r[0].asDouble(), r[1].asDouble()}] = item + ";";
    }
    for (const auto& r : queryRows(c,
             "SELECT A.ID_TABELA_PRECO, COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO A WHERE A.ID_AJUSTE_PRECO > :A "
             "GROUP BY A.ID_TABELA_PRECO", {{"A", num(before.ajuste)}}))
        s.headers[r[0].asDouble()] = static_cast<int>(r[1].asInteger());
    for (const auto& r : queryRows(c,
             "SELECT A.ID_TABELA_PRECO, I.SEQUENCIAL_PRODUTO, I.PRECO_ANTERIOR, I.PRECO_BASE, I.PRECO_CALCULADO, "
             "I.SITUACAO FROM KALDO_VEN.AJUSTE_PRECO_ITEM I JOIN KALDO_VEN.AJUSTE_PRECO A "
             "ON A.ID_AJUSTE_PRECO = I.ID_AJUSTE_PRECO WHERE A.ID_AJUSTE_PRECO > :A", {{"A", num(before.ajuste)}})) {
        std::string& product = s.childProducts[{r[0].asDouble(), r[1].asDouble()}];
        if (product.empty())
            product = "<absent>;";
        product += r[2].asText() + "|" + r[3].asText() + "|" + r[4].asText() + "|" + r[5].asText() + ";";
    }
    return s;
}

class ApplyKilled : public testing::TestWithParam<testsupport::Backend> {
public:
    // The selection: every priced item of the reference table, 5% dearer.
    static std::vector<std::pair<double, double>> selection(db::Connection& c) {
        std::vector<std::pair<double, double>> rows;
        for (const auto& r : queryRows(c, "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO "
                                          "WHERE SEQUENCIAL_TABELA_PRECO = :T AND PRECO > 0 ORDER BY 1",
                                       {{"T", num(kTabela)}}))
            rows.emplace_back(r[0].asDouble(), r[1].asDouble());
        return rows;
    }

    // Applies the selection on `demo` through `driver` (nullptr: the stand-in).
    static bool apply(const hostdb::DemoSettings& demo, std::shared_ptr<db::Driver> driver,
                      const std::vector<std::pair<double, double>>& rows) {
        if (driver)
            db::overrideDriver("Ora", driver);
        data::TGlobal_Library library;
        testsupport::connectToDemo(library, demo);
        library.DBXConnection.commitPolicy = db::CommitPolicy{};   // grouped, as by default
        testsupport::ScriptedMessages messages;
        pricing::PricingContext ctx(library.DBXConnection, messages);
        ctx.state.vEmpresaAlmoxarifado = kEmpresa;
        ctx.state.vSequencialTabelaPreco = kTabela;
        ctx.state.vFormulaValida = true;
        ctx.inputs.edtNumeroTabela.setText("1");
        ctx.state.vNumeroTabela = 1;
        for (const auto& [item, preco] : rows) {
            std::array<db::Value, pricing::kWorksheetFieldCount> v;
            v[pricing::index(WF::SELECIONA)] = num(1);
            v[pricing::index(WF::SEQUENCIAL_ITEM_PRECO)] = num(item);
            v[pricing::index(WF::PRECO_ANTERIOR)] = num(preco);
            v[pricing::index(WF::AJUSTADO)] = num(std::round(preco * 105) / 100 + 0.01);
            ctx.MemPlanilha.appendRow(v);
        }
        // The rows are filled here, as a load of this table would.
        pricing::MarcaPlanilhaCarregada(ctx);
        pricing::children::FormulaPriceEvaluator evaluator;
        pricing::NoProgress progress;
        const bool applied = pricing::btnAplicarPrecosClick(ctx, evaluator, progress);
        if (driver)
            db::overrideDriver("Ora", nullptr);
        return applied;
    }

    // Forks a process that applies the selection on `demo` and is killed
    // after `killAfter` session calls (0: not by itself) or by this process
    // `killAfterMs` after it began to apply (negative: never). True when it
    // was killed.
    static bool runAndKill(const hostdb::DemoSettings& demo, const std::vector<std::pair<double, double>>& rows,
                           long killAfter, int killAfterMs) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            int status = 3;
            try {
                (void)!write(ready[1], "x", 1);
                status = apply(demo, std::make_shared<KillingDriver>(killAfter), rows) ? 0 : 4;
            } catch (...) {
                status = 5;
            }
            _exit(status);
        }
        close(ready[1]);
        char c;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        if (killAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            kill(child, SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the application failed on its own";
        }
        return WIFSIGNALED(status);
    }
};

TEST_P(ApplyKilled, LeavesEveryUnitWholeAndTheFlagTrue) {
    // The state before and after an application that is not interrupted.
    testsupport::DemoCopy reference = testsupport::copySmallDemo(GetParam());
    std::vector<std::pair<double, double>> rows;
    std::vector<double> selected;
    Keys keys;
    State before, after;
    {
        data::TGlobal_Library library;
        testsupport::connectToDemo(library, reference.settings);
        rows = selection(library.DBXConnection);
        for (const auto& r : rows)
            selected.push_back(r.first);
        keys = keysBefore(library.DBXConnection);
        before = readState(library.DBXConnection, keys, selected);
    }
    ASSERT_GT(rows.size(), 100u);
    auto counting = std::make_shared<KillingDriver>(0);
    const auto t0 = Clock::now();
    ASSERT_TRUE(apply(reference.settings, counting, rows));
    const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    {
        data::TGlobal_Library library;
        testsupport::connectToDemo(library, reference.settings);
        after = readState(library.DBXConnection, keys, selected);
    }
    ASSERT_EQ(after.flag, std::optional<double>(1));
    ASSERT_GT(after.headers.size(), 1u);
    const long calls = counting->calls();

    const unsigned seed = static_cast<unsigned>(Clock::now().time_since_epoch().count());
    SCOPED_TRACE("kill points drawn with seed " + std::to_string(seed));
    std::mt19937 random(seed);
    struct Point {
        long afterCalls;
        int afterMs;
    };
    std::vector<Point> points;
    for (int i = 0; i < 6; ++i)
        points.push_back({std::uniform_int_distribution<long>(1, calls)(random), -1});
    for (int i = 0; i < 2; ++i)
        points.push_back({0, std::uniform_int_distribution<int>(0, static_cast<int>(duration.count()))(random)});

    int midway = 0;
    for (const Point& point : points) {
        SCOPED_TRACE("killed after " + std::to_string(point.afterCalls) + " of " + std::to_string(calls) +
                     " calls / " + std::to_string(point.afterMs) + " ms");
        testsupport::DemoCopy copy = testsupport::copySmallDemo(GetParam());
        const bool killed = runAndKill(copy.settings, rows, point.afterCalls, point.afterMs);
        if (point.afterCalls > 0) {
            EXPECT_TRUE(killed);
        }
        data::TGlobal_Library library;
        testsupport::connectToDemo(library, copy.settings);
        const State k = readState(library.DBXConnection, keys, selected);

        int rowsApplied = 0;
        for (const auto& [item, row] : k.appliedRows) {
            EXPECT_TRUE(row == before.appliedRows[item] || row == after.appliedRows[item])
                << "item " << item << ": " << row;
            rowsApplied += row == after.appliedRows[item];
        }
        int productsWritten = 0;
        std::set<std::pair<double, double>> products;
        for (const State* s : std::initializer_list<const State*>{&before, &after, &k})
            for (const auto& entry : s->childProducts)
                products.insert(entry.first);
        const auto of = [](const State& s, const std::pair<double, double>& key) {
            const auto it = s.childProducts.find(key);
            return it == s.childProducts.end() ? std::string("<absent>;") : it->second;
        };
        for (const auto& key : products) {
            const std::string product = of(k, key), b = of(before, key), a = of(after, key);
            EXPECT_TRUE(product == b || product == a)
                << "child table " << key.first << ", product " << key.second << ": " << product << " (before " << b
                << ", after " << a << ")";
            productsWritten += product != b;
        }
        for (const auto& [table, n] : k.headers)
            EXPECT_EQ(n, 1) << "child table " << table;

        // The entry: none before the first row; its flag set only when every
        // child table is done; child writes only after every row.
        if (!k.flag) {
            EXPECT_EQ(rowsApplied, 0);
        }
        if (productsWritten > 0 || !k.headers.empty()) {
            EXPECT_EQ(rowsApplied, static_cast<int>(rows.size()));
        }
        if (k.flag == 1.0) {
            EXPECT_EQ(k.childProducts, after.childProducts);
            EXPECT_EQ(k.headers, after.headers);
        }
        if (rowsApplied > 0 && k.flag != 1.0)
            ++midway;
    }
    EXPECT_GT(midway, 0) << "no kill point fell inside the application";
}

// Two analysts apply prices to different rows of the same reference table at
// the same time: both finish, and every price agrees with its history row.
TEST_P(ApplyKilled, TwoApplicationsAtOnceBothFinish) {
    testsupport::DemoCopy copy = testsupport::copySmallDemo(GetParam());
    std::vector<std::pair<double, double>> rows;
    Keys keys;
    {
        data::TGlobal_Library library;
        testsupport::connectToDemo(library, copy.settings);
        rows = selection(library.DBXConnection);
        keys = keysBefore(library.DBXConnection);
    }
    ASSERT_GT(rows.size(), 100u);
    std::vector<std::pair<double, double>> halves[2];
    for (size_t i = 0; i < rows.size(); ++i)
        halves[i % 2].push_back(rows[i]);

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);   // end of file: both start together
            int status = 3;
            try {
                status = apply(copy.settings, nullptr, halves[k]) ? 0 : 4;
            } catch (...) {
                status = 5;
            }
            _exit(status);
        }
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "an application failed";
    }

    data::TGlobal_Library library;
    testsupport::connectToDemo(library, copy.settings);
    EXPECT_EQ(scalar(library.DBXConnection, "SELECT COUNT(*) FROM KALDO_VEN.HISTORICO_PRECIFICACAO "
                                            "WHERE ID_HISTORICO_PRECIFICACAO > :H", {{"H", num(keys.historico)}})
                  .asDouble(),
              2);
    std::map<double, std::vector<double>> history;
    for (const auto& r : queryRows(library.DBXConnection,
                                   "SELECT SEQUENCIAL_ITEM_PRECO, PRECO_AJUSTADO FROM KALDO_VEN.HIST_PRECIFICACAO_PROD "
                                   "WHERE ID_HISTORICO_PRECIFICACAO > :H", {{"H", num(keys.historico)}}))
        history[r[0].asDouble()].push_back(r[1].asDouble());
    std::map<double, double> prices;
    for (const auto& r : queryRows(library.DBXConnection, "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO "
                                                          "WHERE SEQUENCIAL_TABELA_PRECO = :T", {{"T", num(kTabela)}}))
        prices[r[0].asDouble()] = r[1].asDouble();
    for (const auto& [item, old] : rows) {
        ASSERT_EQ(history[item].size(), 1u) << "item " << item;
        EXPECT_DOUBLE_EQ(prices[item], history[item][0]) << "item " << item;
        EXPECT_NEAR(prices[item], std::round(old * 105) / 100 + 0.01, 1e-9) << "item " << item;
    }
}

INSTANTIATE_ON_BACKENDS(ApplyKilled);

}  // namespace

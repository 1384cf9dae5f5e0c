// A process killed in the middle of an application of prices leaves every row
// with both its new price and its history row, or with neither.
#include "apply_Fixture.h"

#include "data/DbHelpers.h"
#include "platform/db/Driver.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/load/WorksheetLoad.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

using namespace applytest;
using WF = pricing::WorksheetField;

namespace {

constexpr int kRows = 600;

// Every statement of the child takes a millisecond longer (over the module's
// own driver: the stand-in or the server). Rows are committed
// a group at a time: without it the last group could end the application
// between the moment the parent sees enough rows and the moment it kills.
class SlowDriver final : public db::Driver {
public:
    std::unique_ptr<db::Session> connect(const db::ParamList& params) override {
        return std::make_unique<Session>(inner_->connect(params));
    }

private:
    class Session final : public db::Session {
    public:
        explicit Session(std::unique_ptr<db::Session> inner) : inner_(std::move(inner)) {}
        std::unique_ptr<db::Cursor> run(const std::string& sql, const db::BindList& binds,
                                        std::int64_t* rowsAffected) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return inner_->run(sql, binds, rowsAffected);
        }
        void beginTransaction() override { inner_->beginTransaction(); }
        void commit() override { inner_->commit(); }
        void rollback() override { inner_->rollback(); }
        bool inTransaction() const override { return inner_->inTransaction(); }
        void savepoint(const std::string& n) override { inner_->savepoint(n); }
        void rollbackToSavepoint(const std::string& n) override { inner_->rollbackToSavepoint(n); }
        void releaseSavepoint(const std::string& n) override { inner_->releaseSavepoint(n); }

    private:
        std::unique_ptr<db::Session> inner_;
    };
    std::shared_ptr<db::Driver> inner_ = db::driverFor("Ora");
};

class ApplyCrash : public ApplyFixture {
public:
    // A reference table of its own, without children, with its items: every
    // product of the demo, several times over, written in a few blocks.
    void createBigTable() {
        big_ = scalar(conn(), "SELECT MAX(SEQUENCIAL_TABELA_PRECO) FROM KALDO_VEN.TABELA_PRECO").asDouble() + 1;
        exec(conn(), "INSERT INTO KALDO_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, "
                     "DESCRICAO, FORMULA_VALIDA, CANCELADO, TIPO_PRECO) VALUES (:K, :E, 9200, 'GRANDE', 'S', 0, 'CO')",
             {{"K", num(big_)}, {"E", num(kEmpresa)}});
        while (scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T",
                      {{"T", num(big_)}}).asDouble() < kRows)
            exec(conn(), "BEGIN FOR r IN (SELECT SEQUENCIAL_PRODUTO FROM KALDO_VEN.PRODUTO) LOOP "
                         "INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, "
                         "SEQUENCIAL_PRODUTO, PRECO) VALUES (KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL, :T, r.SEQUENCIAL_PRODUTO, "
                         "100 + r.SEQUENCIAL_PRODUTO); END LOOP; COMMIT; END;",
                 {{"T", num(big_)}});
        for (const auto& r : rows(conn(), "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO "
                                          "WHERE SEQUENCIAL_TABELA_PRECO = :T ORDER BY SEQUENCIAL_ITEM_PRECO",
                                  {{"T", num(big_)}})) {
            if (static_cast<int>(items_.size()) == kRows)
                break;
            items_.push_back(r[0].asDouble());
            oldPrices_.push_back(r[1].asDouble());
        }
    }

    double oldPrice(int i) const { return oldPrices_[static_cast<size_t>(i)]; }
    double newPrice(int i) const { return oldPrice(i) + 1000.5; }

    // Runs in the child process: applies every row, then leaves at once.
    [[noreturn]] void applyInChild() {
        int status = 3;
        try {
            // The parent's connection is left alone (never closed here): the
            // child opens its own.
            (void)library_.release();
            connect(std::make_shared<SlowDriver>());
            auto ctx = context();
            ctx->state.vSequencialTabelaPreco = big_;
            pricing::MarcaPlanilhaCarregada(*ctx);
            for (int i = 0; i < kRows; ++i) {
                std::array<db::Value, pricing::kWorksheetFieldCount> v;
                v[pricing::index(WF::SELECIONA)] = num(1);
                v[pricing::index(WF::SEQUENCIAL_ITEM_PRECO)] = num(items_[static_cast<size_t>(i)]);
                v[pricing::index(WF::PRECO_ANTERIOR)] = num(oldPrice(i));
                v[pricing::index(WF::AJUSTADO)] = num(newPrice(i));
                ctx->MemPlanilha.appendRow(v);
            }
            pricing::children::FormulaPriceEvaluator evaluator;
            pricing::NoProgress progress;
            status = pricing::btnAplicarPrecosClick(*ctx, evaluator, progress) ? 0 : 4;
        } catch (...) {
            status = 5;
        }
        _exit(status);
    }

    double appliedRows() {
        return scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD").asDouble() - historyBefore_;
    }

    double big_ = 0;
    std::vector<double> items_, oldPrices_;
    double historyBefore_ = 0;
};

INSTANTIATE_ON_BACKENDS(ApplyCrash);

TEST_P(ApplyCrash, KilledMidwayLeavesEveryRowWhole) {
    createBigTable();
    historyBefore_ = scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD").asDouble();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        applyInChild();

    // Kill it once a sixth of the rows are in, at whatever point of a block it is.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    bool exited = false;
    while (appliedRows() < kRows / 6 && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!exited) {
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_FALSE(exited) << "the application ended on its own (status " << WEXITSTATUS(status) << ")";
    ASSERT_TRUE(WIFSIGNALED(status));

    std::map<double, int> historyRows;
    for (const auto& r : rows(conn(), "SELECT h.SEQUENCIAL_ITEM_PRECO, COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD h "
                                      "JOIN KALDO_VEN.ITEM_PRECO i ON i.SEQUENCIAL_ITEM_PRECO = h.SEQUENCIAL_ITEM_PRECO "
                                      "WHERE i.SEQUENCIAL_TABELA_PRECO = :T GROUP BY h.SEQUENCIAL_ITEM_PRECO",
                              {{"T", num(big_)}}))
        historyRows[r[0].asDouble()] = static_cast<int>(r[1].asDouble());
    std::map<double, double> prices;
    for (const auto& r : rows(conn(), "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO "
                                      "WHERE SEQUENCIAL_TABELA_PRECO = :T", {{"T", num(big_)}}))
        prices[r[0].asDouble()] = r[1].asDouble();

    int applied = 0;
    for (int i = 0; i < kRows; ++i) {
        const double key = items_[static_cast<size_t>(i)];
        const bool hasHistory = historyRows.count(key) > 0;
        if (hasHistory) {
            ++applied;
            EXPECT_EQ(historyRows[key], 1) << "row " << i;
            EXPECT_DOUBLE_EQ(prices[key], newPrice(i)) << "row " << i << " has its history but not its price";
        } else {
            EXPECT_DOUBLE_EQ(prices[key], oldPrice(i)) << "row " << i << " has its price but not its history";
        }
    }
    EXPECT_GE(applied, kRows / 6);
    EXPECT_LT(applied, kRows);
}

}  // namespace

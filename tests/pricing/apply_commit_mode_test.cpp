// When the writes of an application become visible to other sessions, under
// the commit policy that the module settings give (this suite runs once with
// the default, grouped commits, and once with one commit per block), and
// that no transaction is open while a message is shown.
#include "apply_Fixture.h"

#include "data/ModuleSettings.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "support/DemoConnection.h"

using namespace applytest;
using WF = pricing::WorksheetField;

namespace {

class ApplyCommitMode : public ApplyFixture {
public:
    ApplyCommitMode() {
        testsupport::connectToDemo(other_, demo_.settings);
        // A group that would commit only when asked: what is seen below is
        // what the operation commits on purpose.
        conn().commitPolicy.maxAge = std::chrono::hours(1);
        conn().commitPolicy.maxUnits = 1000000;
    }

    // What another session sees of the application's writes.
    struct Seen {
        double productRows = 0;   // HIST_PRECIFICACAO_PROD
        double c2Items = 0;       // AJUSTE_PRECO_ITEM of c2
        bool transactionOpen = false;
        bool operator==(const Seen&) const = default;
        friend void PrintTo(const Seen& s, std::ostream* os) {
            *os << "{product rows " << s.productRows << ", c2 items " << s.c2Items
                << (s.transactionOpen ? ", transaction open}" : ", no transaction}");
        }
    };
    Seen seen() {
        return {scalar(other_.DBXConnection, "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD").asDouble() -
                    productRowsBefore_,
                scalar(other_.DBXConnection,
                       "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO_ITEM i JOIN KALDO_VEN.AJUSTE_PRECO a "
                       "ON a.ID_AJUSTE_PRECO = i.ID_AJUSTE_PRECO WHERE a.ID_TABELA_PRECO = :T",
                       {{"T", num(t_.c2)}}).asDouble(),
                conn().session().inTransaction()};
    }

    // Notes what another session sees as each message is shown.
    struct WatchingMessages : testsupport::ScriptedMessages {
        explicit WatchingMessages(ApplyCommitMode& f) : fixture(f) {}
        bool present(data::MessageKind kind, const std::string& text, const std::string& title) override {
            if (kind != data::MessageKind::Confirmation)
                atMessages.push_back(fixture.seen());
            return ScriptedMessages::present(kind, text, title);
        }
        ApplyCommitMode& fixture;
        std::vector<Seen> atMessages;
    };

    // Notes what another session sees when the child tables begin.
    struct WatchingProgress : pricing::Progress {
        explicit WatchingProgress(ApplyCommitMode& f) : fixture(f) {}
        void start(int) override { atStart = fixture.seen(); }
        void advance() override {}
        void finish() override {}
        ApplyCommitMode& fixture;
        Seen atStart;
    };

    bool apply(WatchingMessages& messages, WatchingProgress& progress) {
        auto ctx = context(&messages);
        for (int i = 0; i < 2; ++i) {
            std::array<db::Value, pricing::kWorksheetFieldCount> v;
            v[pricing::index(WF::SELECIONA)] = num(1);
            v[pricing::index(WF::SEQUENCIAL_ITEM_PRECO)] = num(t_.refItems[i]);
            v[pricing::index(WF::PRECO_ANTERIOR)] = num(10.0 * (i + 1));
            v[pricing::index(WF::AJUSTADO)] = num(20.0 * (i + 1));
            ctx->MemPlanilha.appendRow(v);
        }
        productRowsBefore_ = scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD").asDouble();
        pricing::children::FormulaPriceEvaluator evaluator;
        return pricing::btnAplicarPrecosClick(*ctx, evaluator, progress);
    }

    data::TGlobal_Library other_;
    double productRowsBefore_ = 0;
};

INSTANTIATE_ON_BACKENDS(ApplyCommitMode);

TEST_P(ApplyCommitMode, RowsAreSeenAsTheModuleSettingsSay) {
    const bool perBlock = data::ModuleSettings::load().commitPerBlock;
    ASSERT_EQ(conn().commitPolicy.grouped, !perBlock) << "the connection follows the module settings";
    // c2 fails on the product whose base price is 30 (not applied), after
    // the writes of the products before it in the child-item statement's
    // order, which is the database's.
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET FORMULA = 'IF(preco_base = 30, 1 / 0, preco_base + 1)' "
                 "WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c2)}});

    WatchingMessages messages(*this);
    WatchingProgress progress(*this);
    ASSERT_TRUE(apply(messages, progress));
    const Seen after = seen();
    EXPECT_EQ(after.productRows, 2);
    EXPECT_GE(after.c2Items, 1) << "c2 wrote before its failure";
    EXPECT_LT(after.c2Items, 4) << "c2 stopped at its failure";
    EXPECT_FALSE(after.transactionOpen);

    // Each row visible the moment it is written, or with its group.
    EXPECT_EQ(progress.atStart, (perBlock ? Seen{2, 0, false} : Seen{0, 0, true}));
    // Nothing is pending while a message shows: the error of c2 (its writes
    // before the failure made), then the success message.
    ASSERT_EQ(messages.texts(data::MessageKind::Error).size(), 1u);
    EXPECT_EQ(messages.atMessages, (std::vector<Seen>{after, after}));
}

}  // namespace

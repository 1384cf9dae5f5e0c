// The pricing history on a real database, on each backend: the period search
// and its refusals, the count of marks over the admitted entries, and the
// undo.
#include "apply_Fixture.h"

#include "data/DbHelpers.h"
#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/history/HistoryCommands.h"


#include <cmath>
#include <optional>

using namespace applytest;
using WF = pricing::WorksheetField;
namespace history = pricing::history;

namespace {

// A history list whose filter admits the entries the predicate accepts.
class FilteredHistoryView : public history::WholeHistoryView {
public:
    using WholeHistoryView::WholeHistoryView;
    std::vector<int> admittedEntries() const override {
        std::vector<int> out;
        for (int e : WholeHistoryView::admittedEntries())
            if (!admits || admits(list_.entries()[static_cast<size_t>(e)]))
                out.push_back(e);
        return out;
    }
    std::function<bool(const history::HistoryEntry&)> admits;
};

// What the undo showed of its work: when it began (as the number of
// messages shown by then) and its steps.
struct UndoProgress : pricing::Progress {
    explicit UndoProgress(const testsupport::ScriptedMessages& m) : messages(m) {}
    void working() override { workingAfter.push_back(messages.shown.size()); }
    void start(int max) override { steps = max; }
    void advance() override { ++advanced; }
    void finish() override { ++finished; }
    const testsupport::ScriptedMessages& messages;
    std::vector<size_t> workingAfter;
    int steps = -1, advanced = 0, finished = 0;
};

class History : public ApplyFixture {
public:
    History() : ctx_(context()), list_(conn()), view_(list_) {
        today_ = std::floor(data::DataServidor(conn()));
        ctx_->inputs.Data = today_;
        ctx_->inputs.DataFinal = today_;
    }

    // Applies prices to ref's items p0..p(n-1), each at `factor` times its price.
    double applyPrices(int n, double factor) {
        auto ctx = context();
        for (int i = 0; i < n; ++i) {
            std::array<db::Value, pricing::kWorksheetFieldCount> v;
            v[pricing::index(WF::SELECIONA)] = num(1);
            v[pricing::index(WF::SEQUENCIAL_ITEM_PRECO)] = num(t_.refItems[i]);
            v[pricing::index(WF::PRECO_ANTERIOR)] = price(t_.ref, t_.p[i]);
            v[pricing::index(WF::AJUSTADO)] = num(price(t_.ref, t_.p[i]).asDouble() * factor);
            ctx->MemPlanilha.appendRow(v);
        }
        pricing::NoProgress progress;
        pricing::AplicacaoPrecos aplicacao;
        EXPECT_TRUE(pricing::btnAplicarPrecosClick(*ctx, evaluator_, progress, &aplicacao));
        return aplicacao.idHistorico;
    }

    int entryOf(double id) {
        for (size_t i = 0; i < list_.entries().size(); ++i)
            if (list_.entries()[i].ID_HISTORICO_PRECIFICACAO.asDouble() == id)
                return static_cast<int>(i);
        return -1;
    }

    bool undo() { return history::btnDesfazerAtualizacaoClick(*ctx_, list_, view_, evaluator_, progress_); }

    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& m : messages_.shown)
            if (m.kind == data::MessageKind::Warning)
                out.push_back(m.text);
        return out;
    }

    std::unique_ptr<pricing::PricingContext> ctx_;
    pricing::children::FormulaPriceEvaluator evaluator_;
    history::HistoryList list_;
    FilteredHistoryView view_;
    UndoProgress progress_{messages_};
    double today_ = 0;
};

INSTANTIATE_ON_BACKENDS(History);

TEST_P(History, ListsTheDaysEntriesWithTheirProducts) {
    const double id = applyPrices(2, 2);
    ASSERT_TRUE(history::LocalizaHistorico(*ctx_, list_, view_));
    const int e = entryOf(id);
    ASSERT_GE(e, 0);
    const auto& entry = list_.entries()[static_cast<size_t>(e)];
    EXPECT_EQ(entry.SELECIONA, 0);
    EXPECT_EQ(entry.NUMERO_TABELA.asDouble(), 9100);
    EXPECT_EQ(entry.TABELA_PRECO_DESCRICAO.asText(), "TABELA TESTE 9100");
    EXPECT_EQ(entry.ATUALIZOU_TABELA_FILHA_STR.asText(), "Sim");
    const auto& products = list_.productRows(e);
    ASSERT_EQ(products.size(), 2u);
    const auto& first = list_.products()[static_cast<size_t>(products[0])];
    EXPECT_EQ(first.CODIGO_PRODUTO, num(t_.p[0].codigo));
    EXPECT_DOUBLE_EQ(first.PRECO_ANTERIOR.asDouble(), 10);
    EXPECT_DOUBLE_EQ(first.PRECO_AJUSTADO.asDouble(), 20);
    EXPECT_EQ(first.TIPO_BASE.asText(), "Última Entrada");

    // Another day lists nothing.
    ctx_->inputs.Data = ctx_->inputs.DataFinal = today_ - 1;
    ASSERT_TRUE(history::LocalizaHistorico(*ctx_, list_, view_));
    EXPECT_EQ(entryOf(id), -1);
}

TEST_P(History, PeriodComparesDaysOnly) {
    const double id = applyPrices(1, 2);
    // Applied at 23:59 on the last day; the editors carry a time of day too.
    exec(conn(), "UPDATE KALDO_VEN.HISTORICO_PRECIFICACAO SET DATA = :D WHERE ID_HISTORICO_PRECIFICACAO = :H",
         {{"D", db::Value::dateTime(today_ + 1 + 1439.0 / 1440)}, {"H", num(id)}});
    ctx_->inputs.Data = today_ + 0.75;
    ctx_->inputs.DataFinal = today_ + 1 + 0.25;
    ASSERT_TRUE(history::LocalizaHistorico(*ctx_, list_, view_));
    EXPECT_GE(entryOf(id), 0);
    ctx_->inputs.Data = today_ + 2;
    ctx_->inputs.DataFinal = today_ + 2;
    ASSERT_TRUE(history::LocalizaHistorico(*ctx_, list_, view_));
    EXPECT_EQ(entryOf(id), -1);
}

TEST_P(History, FlagReadsNaoWithoutChildRows) {
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET SEQUENCIAL_TABELA_BASE = NULL WHERE SEQUENCIAL_TABELA_BASE = :R",
         {{"R", num(t_.ref)}});
    const double id = applyPrices(1, 2);
    history::LocalizaHistorico(*ctx_, list_, view_);
    EXPECT_EQ(list_.entries().at(static_cast<size_t>(entryOf(id))).ATUALIZOU_TABELA_FILHA_STR.asText(), "Não");
}

TEST_P(History, PeriodRefusals) {
    struct Case {
        double data, dataFinal;
        const char* message;
    } cases[] = {{0, 1, "Data Inicial e Data Final não podem ser nulas!"},
                 {1, 0, "Data Inicial e Data Final não podem ser nulas!"},
                 {46000, 45999, "Data inicial não pode ser maior que a final!"}};
    applyPrices(1, 2);
    ASSERT_TRUE(history::LocalizaHistorico(*ctx_, list_, view_));
    const size_t listed = list_.entries().size();
    for (const auto& c : cases) {
        messages_.shown.clear();
        ctx_->inputs.Data = c.data;
        ctx_->inputs.DataFinal = c.dataFinal;
        EXPECT_FALSE(history::LocalizaHistorico(*ctx_, list_, view_));
        EXPECT_EQ(warnings(), std::vector<std::string>{c.message});
        EXPECT_EQ(list_.entries().size(), listed) << "the lists keep their content";
    }
    EXPECT_EQ(view_.focusDataCount, 3);
}

TEST_P(History, CountsMarksOfAdmittedEntriesOnly) {
    const double a = applyPrices(1, 2);
    const double b = applyPrices(1, 3);
    history::LocalizaHistorico(*ctx_, list_, view_);
    list_.setMark(entryOf(a), true);
    view_.admits = [&](const history::HistoryEntry& e) { return e.ID_HISTORICO_PRECIFICACAO.asDouble() != a; };
    list_.setMark(entryOf(b), true);
    EXPECT_EQ(history::ContaHistoricosSelecionados(list_, view_), 1);
    view_.admits = nullptr;
    list_.setCurrentEntry(0);
    EXPECT_EQ(history::ContaHistoricosSelecionados(list_, view_), 2);
    EXPECT_EQ(list_.currentEntry(), 0) << "the current entry is restored";
    EXPECT_FALSE(list_.controlsDisabled());
}

TEST_P(History, UndoRefusals) {
    // Before any search: nothing at all.
    EXPECT_FALSE(undo());
    EXPECT_TRUE(messages_.shown.empty());

    const double a = applyPrices(1, 2);
    const double b = applyPrices(1, 3);
    history::LocalizaHistorico(*ctx_, list_, view_);
    messages_.shown.clear();
    EXPECT_FALSE(undo());
    list_.setMark(entryOf(a), true);
    list_.setMark(entryOf(b), true);
    EXPECT_FALSE(undo());
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "Não foi selecionado um registro.",
                              "É permitido selecionar apenas um registro para desfazer a atualização ."}));
    list_.setMark(entryOf(a), false);
    messages_.answers.push_back(false);
    EXPECT_FALSE(undo());
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 60);
    EXPECT_GE(entryOf(b), 0);
    EXPECT_TRUE(progress_.workingAfter.empty()) << "no work begins before the confirmation is answered Yes";
}

TEST_P(History, UndoRestoresPricesDeletesEntryAndRepricesChildren) {
    const double id = applyPrices(2, 2);
    ASSERT_DOUBLE_EQ(price(t_.c1, t_.p[0]).asDouble(), 22);
    // Someone changes a child price meanwhile; the undo's repricing puts it right.
    exec(conn(), "UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = 1 WHERE SEQUENCIAL_TABELA_PRECO = :T "
                 "AND SEQUENCIAL_PRODUTO = :P", {{"T", num(t_.c3)}, {"P", num(t_.p[0].sequencial)}});
    const double headersBefore = scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO").asDouble();

    history::LocalizaHistorico(*ctx_, list_, view_);
    list_.setMark(entryOf(id), true);
    messages_.shown.clear();
    ASSERT_TRUE(undo());

    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 10);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[1]).asDouble(), 20);
    EXPECT_TRUE(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HISTORICO_PRECIFICACAO WHERE "
                               "ID_HISTORICO_PRECIFICACAO = :H", {{"H", num(id)}}).asDouble() == 0);
    EXPECT_TRUE(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE "
                               "ID_HISTORICO_PRECIFICACAO = :H", {{"H", num(id)}}).asDouble() == 0);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[0]).asDouble(), 11);
    EXPECT_DOUBLE_EQ(price(t_.c3, t_.p[0]).asDouble(), 10);
    EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO").asDouble(), headersBefore + 3);

    EXPECT_EQ(entryOf(id), -1) << "the list is searched again";
    EXPECT_EQ(view_.collapseCount, 1);
    EXPECT_FALSE(list_.controlsDisabled());
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[0].text, "Deseja desfazer o Processo de Atualização do Registro Selecionado?");
    // The work began once the question was answered; the end is told after the list was searched again.
    EXPECT_EQ(progress_.workingAfter, std::vector<size_t>{1});
    EXPECT_EQ(messages_.shown[1].kind, data::MessageKind::Information);
    EXPECT_EQ(messages_.shown[1].text, "Atualização desfeita com sucesso!");
    // One step per direct child table (c1, c2, c3).
    EXPECT_EQ(progress_.steps, 3);
    EXPECT_EQ(progress_.advanced, 3);
    EXPECT_EQ(progress_.finished, 1);
}

// A cancelled child table and one that does not follow its base stay exactly
// as they were through an application and its undo: items and adjustments.
TEST_P(History, ApplicationAndUndoLeaveCancelledAndNotFollowingChildTablesAsTheyWere) {
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET CANCELADO = 1 WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c2)}});
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET ATUALIZA_CONFORME_TABELA_BASE = 0 WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c3)}});
    const auto contentOf = [&](double tabela) {
        auto content = rows(conn(), "SELECT * FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T "
                                    "ORDER BY SEQUENCIAL_ITEM_PRECO", {{"T", num(tabela)}});
        for (auto& r : rows(conn(), "SELECT A.*, I.* FROM KALDO_VEN.AJUSTE_PRECO A LEFT JOIN KALDO_VEN.AJUSTE_PRECO_ITEM I "
                                    "ON I.ID_AJUSTE_PRECO = A.ID_AJUSTE_PRECO WHERE A.ID_TABELA_PRECO = :T "
                                    "ORDER BY A.ID_AJUSTE_PRECO, I.ID_AJUSTE_PRECO_ITEM", {{"T", num(tabela)}}))
            content.push_back(r);
        return content;
    };
    const auto c2 = contentOf(t_.c2), c3 = contentOf(t_.c3);
    ASSERT_FALSE(c2.empty());
    ASSERT_FALSE(c3.empty());

    const double id = applyPrices(4, 3);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[0]).asDouble(), 33) << "the child that follows is repriced";
    EXPECT_EQ(contentOf(t_.c2), c2);
    EXPECT_EQ(contentOf(t_.c3), c3);

    history::LocalizaHistorico(*ctx_, list_, view_);
    list_.setMark(entryOf(id), true);
    ASSERT_TRUE(undo());
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[0]).asDouble(), 11);
    EXPECT_EQ(contentOf(t_.c2), c2);
    EXPECT_EQ(contentOf(t_.c3), c3);
}

// The undo reprices the entry's children with the switches of the company
// that owns its table, whatever company the screen is on, unless it is given
// one. Company 99 neither inserts nor deletes; company 1 does both.
TEST_P(History, UndoFollowsTheSwitchesOfTheEntrysCompanyUnlessGivenOne) {
    struct Case {
        const char* name;
        std::optional<double> empresa;
        bool switchesOn;
    } cases[] = {{"owner", std::nullopt, false}, {"given company 1", 1.0, true}};
    setSwitches(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double id = applyPrices(2, 2);
        ASSERT_DOUBLE_EQ(price(t_.c1, t_.p[5]).asDouble(), 7) << "kept by company 99's application";
        ASSERT_TRUE(price(t_.c1, t_.p[2]).isNull()) << "not inserted by company 99's application";
        // The screen has since moved to a warehouse of company 1.
        ctx_->state.vEmpresaAlmoxarifado = 1;
        history::LocalizaHistorico(*ctx_, list_, view_);
        list_.setMark(entryOf(id), true);
        ASSERT_TRUE(history::btnDesfazerAtualizacaoClick(*ctx_, list_, view_, evaluator_, progress_, c.empresa));
        EXPECT_EQ(price(t_.c1, t_.p[5]).isNull(), c.switchesOn) << "p5, which ref lacks, deleted";
        EXPECT_EQ(!price(t_.c1, t_.p[2]).isNull(), c.switchesOn) << "p2, which c1 lacks, inserted";
    }
}

TEST_P(History, UndoOfOlderEntryRestoresItsPricesOverNewerOnes) {
    const double older = applyPrices(1, 2);   // 10 -> 20
    const double newer = applyPrices(1, 3);   // 20 -> 60
    history::LocalizaHistorico(*ctx_, list_, view_);
    list_.setMark(entryOf(older), true);
    ASSERT_TRUE(undo());
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 10);
    EXPECT_GE(entryOf(newer), 0);
}

TEST_P(History, FailingUndoBlockChangesNothing) {
    const double id = applyPrices(3, 2);
    history::LocalizaHistorico(*ctx_, list_, view_);
    list_.setMark(entryOf(id), true);
    // The server refuses to restore the second product's price: the block
    // fails after the first product was already restored and its row deleted.
    failServerUpdateOf(t_.refItems[1]);
    const double c1Before = price(t_.c1, t_.p[0]).asDouble();
    EXPECT_ANY_THROW(undo());

    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[i]).asDouble(), 20.0 * (i + 1)) << i;
    EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE "
                             "ID_HISTORICO_PRECIFICACAO = :H", {{"H", num(id)}}).asDouble(), 3);
    EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HISTORICO_PRECIFICACAO WHERE "
                             "ID_HISTORICO_PRECIFICACAO = :H", {{"H", num(id)}}).asDouble(), 1);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[0]).asDouble(), c1Before) << "no repricing after a failed block";
    EXPECT_GE(entryOf(id), 0) << "the lists are not reloaded";
    EXPECT_FALSE(list_.controlsDisabled());
}

}  // namespace

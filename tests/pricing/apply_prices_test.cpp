// Applying prices on a real database, on each backend: refusals in order, the history
// header and one product row per applied row, reference prices rounded to
// four places, the child tables, the flag and the failure rules.
#include "apply_Fixture.h"

#include "pricing/apply/ApplyPrices.h"
#include "pricing/selection/ReferenceSelection.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "data/DbHelpers.h"
#include "platform/text/Numbers.h"

using namespace applytest;
using pricing::WorksheetField;
using WF = pricing::WorksheetField;

namespace {

// Stands in for the progress display and records what it is told. started begins at -1, so a test
// can tell that start was never called from a call with a maximum of 0.
struct NullProgress : pricing::Progress {
    void working() override { ++workingCalls; }
    void start(int max) override { started = max; }
    void advance() override {}
    void finish() override {}
    int started = -1;
    int workingCalls = 0;
};

// Shared by the three suites below. A test fills the worksheet in memory with addRow, changes the
// context if its case needs it, calls apply, then reads the tables back over conn() and looks at
// messages_ and progress_. The members are public because the case tables further down reach them
// from lambdas outside the class.
class PricesDatabase : public ApplyDatabase {
public:
    // The base class opens the database first; only then can the context be made on it. A test
    // that connects again has to make the context again too, as RowBlockAsSent does.
    void open(testsupport::Backend backend) {
        ApplyDatabase::open(backend);
        ctx_ = context();
    }

    // A worksheet row for item i of the reference table.
    void addRow(int i, double ajustado, bool selected = true) {
        // Fields that set does not name keep a default-constructed value. The numbers of a row
        // agree with each other: for i = 1 the base is 16 and the margin 25, which gives 16 * 1.25
        // = 20, the calculated and the previous price. i indexes both t_.refItems and t_.p and is
        // not checked.
        std::array<db::Value, pricing::kWorksheetFieldCount> v;
        const auto set = [&](WF f, db::Value x) { v[pricing::index(f)] = std::move(x); };
        set(WF::SELECIONA, num(selected ? 1 : 0));
        set(WF::SEQUENCIAL_ITEM_PRECO, num(t_.refItems[i]));
        set(WF::CODIGO_PRODUTO, num(t_.p[i].codigo));
        set(WF::PRECO_ANTERIOR, num(10.0 * (i + 1)));
        set(WF::VALOR_REFERENCIA, num(10.0 * (i + 1)));
        set(WF::BASE_CALCULO, num(8.0 * (i + 1)));
        set(WF::MARGEM, num(25));
        set(WF::CALCULADO, num(10.0 * (i + 1)));
        set(WF::AJUSTADO, num(ajustado));
        // Only the worksheet in memory changes here; the database still has the old price until
        // apply runs.
        ctx_->MemPlanilha.appendRow(v);
    }

    // Runs the real button handler and hands back its result. The optional argument receives the
    // key of the new history entry, which tests use to read just their own rows. It is filled in
    // even when the handler throws later, and FailurePartWayKeepsWhatWasWritten depends on that.
    bool apply(pricing::AplicacaoPrecos* aplicacao = nullptr) {
        return pricing::btnAplicarPrecosClick(*ctx_, evaluator_, progress_, aplicacao);
    }

    // Counts the whole table, whoever wrote the rows, so it is of use only as a comparison of
    // before and after.
    double count(const std::string& table) {
        return scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN." + table).asDouble();
    }

    std::vector<std::string> texts(data::MessageKind kind) const { return messages_.texts(kind); }

    std::unique_ptr<pricing::PricingContext> ctx_;
    pricing::children::FormulaPriceEvaluator evaluator_;
    NullProgress progress_;
};

using ApplyPrices = testsupport::OnBackends<PricesDatabase>;
INSTANTIATE_ON_BACKENDS(ApplyPrices);

TEST_P(ApplyPrices, WritesPricesHistoryAndChildren) {
    ctx_->inputs.cbBaseCalculo = 2;   // "CMP", whatever the worksheet was loaded with
    // Set beforehand so that the check for false near the end shows that a successful application
    // clears it.
    ctx_->state.Alteracao = true;
    // Five decimal places tell the rounded price from the unrounded one. The reference table must
    // hold 12.3457 and the history 12.34567. Child table c1 must start from the rounded price:
    // 12.3457 * 1.1 gives 13.5803, while 12.34567 * 1.1 would give 13.5802.
    addRow(0, 12.34567);
    addRow(1, 25);
    addRow(2, 99, false);
    pricing::AplicacaoPrecos aplicacao;
    ASSERT_TRUE(apply(&aplicacao));

    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 12.3457);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[1]).asDouble(), 25);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[2]).asDouble(), 30) << "not selected";

    const auto header = rows(conn(), "SELECT SEQUENCIAL_TABELA_PRECO, USUARIO, DATA, ATUALIZOU_TABELA_FILHA "
                                     "FROM KALDO_VEN.HISTORICO_PRECIFICACAO WHERE ID_HISTORICO_PRECIFICACAO = :H",
                             {{"H", num(aplicacao.idHistorico)}});
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0][0], num(t_.ref));
    // Both sides are put in upper case, so the case in which the user name was given or stored
    // does not matter.
    EXPECT_EQ(text::upper(header[0][1].asText()), text::upper(demo_.settings.user));
    // The server's date is asked for again after the application has ended, so the two values can
    // be close but not equal.
    EXPECT_NEAR(header[0][2].asDateTime(), data::DataServidor(conn()), 0.01);
    EXPECT_EQ(header[0][3].asDouble(), 1);

    // Ordering by the table's own key gives the rows in the order their keys were drawn, which
    // lets products[0] be checked against worksheet row 0 and products[1] against row 1.
    const auto products = rows(conn(),
        "SELECT SEQUENCIAL_ITEM_PRECO, PRECO_ANTERIOR, TIPO_BASE, BASE_CALCULO, MARGEM, PRECO_CALCULADO, "
        "PRECO_AJUSTADO FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE ID_HISTORICO_PRECIFICACAO = :H "
        "ORDER BY HIST_PRECIFICACAO_PROD", {{"H", num(aplicacao.idHistorico)}});
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0][0], num(t_.refItems[0]));
    EXPECT_DOUBLE_EQ(products[0][1].asDouble(), 10);
    EXPECT_EQ(products[0][2].asText(), "CMP");
    EXPECT_DOUBLE_EQ(products[0][3].asDouble(), 8);
    EXPECT_DOUBLE_EQ(products[0][4].asDouble(), 25);
    EXPECT_DOUBLE_EQ(products[0][5].asDouble(), 10);
    EXPECT_DOUBLE_EQ(products[0][6].asDouble(), 12.34567);
    EXPECT_EQ(products[1][0], num(t_.refItems[1]));

    // The child tables follow the new reference prices.
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[0]).asDouble(), 13.5803);   // 12.3457 * 1.1
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[1]).asDouble(), 27.5);
    // The price of the grandchild table is unchanged: an application reprices the direct children
    // of the reference table and does not go further down.
    EXPECT_DOUBLE_EQ(price(t_.grandchild, t_.p[0]).asDouble(), 1);
    EXPECT_EQ(progress_.started, 3);
    EXPECT_EQ(progress_.workingCalls, 1);

    EXPECT_FALSE(ctx_->state.Alteracao);
    EXPECT_EQ(texts(data::MessageKind::Confirmation),
              std::vector<std::string>{"Confirma a atualização do Preço Ajustado dos Produtos selecionados na "
                                       "Tabela \"9100 - TABELA TESTE\" e tabelas filhas?"});
    EXPECT_EQ(texts(data::MessageKind::Information), std::vector<std::string>{"Atualização concluída com sucesso!"});
    // Each suspension of the view made during the application has been undone; a depth above zero
    // would leave it suspended.
    EXPECT_EQ(ctx_->defaultView().suspendDepth(), 0);
}

// Clearing the base table of every child leaves the reference table without children. The price
// row and its history are still written, but the flag, the progress bar and the adjustment tables
// stay untouched.
TEST_P(ApplyPrices, WithoutChildRowsTheFlagStaysZero) {
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET SEQUENCIAL_TABELA_BASE = NULL WHERE SEQUENCIAL_TABELA_BASE = :R",
         {{"R", num(t_.ref)}});
    addRow(0, 12);
    const double adjustments = count("AJUSTE_PRECO");
    pricing::AplicacaoPrecos aplicacao;
    ASSERT_TRUE(apply(&aplicacao));
    EXPECT_EQ(scalar(conn(), "SELECT ATUALIZOU_TABELA_FILHA FROM KALDO_VEN.HISTORICO_PRECIFICACAO "
                             "WHERE ID_HISTORICO_PRECIFICACAO = :H", {{"H", num(aplicacao.idHistorico)}}).asDouble(),
              0);
    EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE ID_HISTORICO_PRECIFICACAO = :H",
                     {{"H", num(aplicacao.idHistorico)}}).asDouble(), 1);
    EXPECT_EQ(progress_.started, -1) << "no progress without child tables";
    EXPECT_EQ(count("AJUSTE_PRECO"), adjustments);
}

// One reason for refusing an application: setup brings the fixture into that state, and message is
// the exact warning expected.
struct Refusal {
    const char* name;
    std::function<void(PricesDatabase&)> setup;
    std::string message;   // empty: refused without a message
};

using ApplyRefusals = testsupport::OnBackends<PricesDatabase, std::tuple<testsupport::Backend, Refusal>>;

TEST_P(ApplyRefusals, ChangeNothing) {
    const Refusal& refusal = std::get<1>(GetParam());
    refusal.setup(*this);
    // Counted after setup, so that anything setup wrote would not be taken for the work of apply.
    const double before = count("HISTORICO_PRECIFICACAO");
    EXPECT_FALSE(apply());
    EXPECT_EQ(count("HISTORICO_PRECIFICACAO"), before);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 10);
    // Two cases have no message: the empty worksheet, and the declined confirmation, where the
    // user has already answered a question and gets no warning on top.
    if (refusal.message.empty()) {
        EXPECT_TRUE(texts(data::MessageKind::Warning).empty());
    } else {
        // Must stop the test on a mismatch, since the next line reads element 0.
        ASSERT_EQ(texts(data::MessageKind::Warning).size(), 1u);
        EXPECT_EQ(texts(data::MessageKind::Warning)[0], refusal.message);
    }
    EXPECT_TRUE(texts(data::MessageKind::Information).empty());
    EXPECT_EQ(progress_.workingCalls, 0) << "the work began before the checks and the confirmation";
}

// Apart from the empty worksheet, each case starts from a row that could be applied or differs
// from one in a single point, so only the named reason can cause the refusal. The two price cases
// pair a bad row with a good one, once after it and once before it, to show that one bad row stops
// the whole application wherever it stands. The queued false answers the confirmation.
const Refusal kRefusals[] = {
    {"EmptyWorksheet", [](PricesDatabase&) {}, ""},
    {"InvalidFormulas",
     [](PricesDatabase& f) { f.addRow(0, 12); f.ctx_->state.vFormulaValida = false; },
     "A tabela selecionada contém erros nas fórmulas.\nVerifique as fórmulas da Tabela \"9100 - TABELA TESTE\"."},
    {"NothingSelected", [](PricesDatabase& f) { f.addRow(0, 12, false); },
     "Não há registros selecionados para aplicar preços!"},
    {"OneAdjustedPriceZero", [](PricesDatabase& f) { f.addRow(0, 12); f.addRow(1, 0); },
     "Para aplicar preços, todos os registros selecionados devem estar com a coluna \"Ajustado\" maior que zero!"},
    {"OneAdjustedPriceNegative", [](PricesDatabase& f) { f.addRow(0, -1); f.addRow(1, 12); },
     "Para aplicar preços, todos os registros selecionados devem estar com a coluna \"Ajustado\" maior que zero!"},
    {"ConfirmationDeclined", [](PricesDatabase& f) { f.addRow(0, 12); f.messages_.answers.push_back(false); }, ""},
};

// Runs each refusal on each backend; the test takes the refusal from the second element of the
// parameter.
INSTANTIATE_CASES_ON_BACKENDS(ApplyRefusals, testing::ValuesIn(kRefusals));

// After the load the user names another table or company: the worksheet
// still holds the loaded table's rows, so nothing is applied until it is
// loaded again.
struct FieldsChange {
    const char* name;
    // Returns void because the lambdas use ASSERT macros, which need that. A failed ASSERT leaves
    // only the lambda, and the test body goes on after it.
    std::function<void(pricing::PricingContext&)> change;
};

using ApplyAfterFieldsChange =
    testsupport::OnBackends<PricesDatabase, std::tuple<testsupport::Backend, FieldsChange>>;

TEST_P(ApplyAfterFieldsChange, IsRefusedAndWritesNothing) {
    addRow(0, 12);
    std::get<1>(GetParam()).change(*ctx_);
    // Leaving a field may show messages of its own. They are dropped here, so that the exact list
    // compared below holds only what apply showed.
    messages_.shown.clear();
    const double histories = count("HISTORICO_PRECIFICACAO"), adjustments = count("AJUSTE_PRECO");
    EXPECT_FALSE(apply());
    EXPECT_EQ(texts(data::MessageKind::Warning),
              std::vector<std::string>{"A planilha foi carregada para a tabela 9100 - TABELA TESTE. Localize novamente "
                                       "antes de aplicar preços."});
    // The check comes before the question: the user is not asked to confirm something that will be
    // refused.
    EXPECT_TRUE(texts(data::MessageKind::Confirmation).empty());
    EXPECT_EQ(count("HISTORICO_PRECIFICACAO"), histories);
    EXPECT_EQ(count("AJUSTE_PRECO"), adjustments);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 10);
    EXPECT_DOUBLE_EQ(price(t_.grandchild, t_.p[0]).asDouble(), 1) << "c1's children are not repriced either";
}

INSTANTIATE_CASES_ON_BACKENDS(
    ApplyAfterFieldsChange,
    testing::Values(
        FieldsChange{"AnotherTableChosen",
                     [](pricing::PricingContext& ctx) {
                         // The exit handler runs here, so the context has moved to table 9101 by
                         // the time apply is called. In the next case only the text changes and no
                         // handler runs, so the refusal must also notice what is typed in the
                         // field.
                         ctx.inputs.edtAlmoxarifado.setText("1");
                         ctx.inputs.edtNumeroTabela.setText("9101");
                         ASSERT_TRUE(pricing::edtNumeroTabelaExit(ctx));
                     }},
        FieldsChange{"AnotherTableTypedNotYetLeft",
                     [](pricing::PricingContext& ctx) { ctx.inputs.edtNumeroTabela.setText("9101"); }},
        FieldsChange{"WarehouseOfAnotherCompany",
                     [](pricing::PricingContext& ctx) {
                         // The table number stays as it was and only the company changes, through
                         // the warehouse. The same number under company 2 is not the table that
                         // was loaded.
                         ctx.inputs.edtAlmoxarifado.setText("10");
                         ASSERT_TRUE(pricing::edtAlmoxarifadoExit(ctx));
                         ASSERT_EQ(ctx.state.vEmpresaAlmoxarifado, 2);
                     }},
        FieldsChange{"TableNotFound",
                     [](pricing::PricingContext& ctx) {
                         ctx.inputs.edtAlmoxarifado.setText("1");
                         ctx.inputs.edtNumeroTabela.setText("9199");
                         // A failed lookup is the point of this case: the field names no existing
                         // table, and the rows still in the worksheet must not be applied to the
                         // one loaded before.
                         EXPECT_FALSE(pricing::edtNumeroTabelaExit(ctx));
                     }}));

// Going to another table and back is no reason to refuse. What counts is whether the table named
// at the moment of applying is the loaded one, not whether the fields were touched in between.
TEST_P(ApplyPrices, TheLoadedTableChosenAgainIsApplied) {
    addRow(0, 12);
    ctx_->inputs.edtAlmoxarifado.setText("1");
    ctx_->inputs.edtNumeroTabela.setText("9101");
    ASSERT_TRUE(pricing::edtNumeroTabelaExit(*ctx_));
    ctx_->inputs.edtNumeroTabela.setText("9100");
    ASSERT_TRUE(pricing::edtNumeroTabelaExit(*ctx_));
    pricing::AplicacaoPrecos aplicacao;
    ASSERT_TRUE(apply(&aplicacao));
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 12);
    EXPECT_EQ(scalar(conn(), "SELECT SEQUENCIAL_TABELA_PRECO FROM KALDO_VEN.HISTORICO_PRECIFICACAO "
                             "WHERE ID_HISTORICO_PRECIFICACAO = :H", {{"H", num(aplicacao.idHistorico)}}),
              num(t_.ref));
}

// The counterpart of OneAdjustedPriceZero: the same zero price in a row that is not selected is
// not checked.
TEST_P(ApplyPrices, UnselectedZeroDoesNotBlock) {
    addRow(0, 12);
    addRow(1, 0, false);
    EXPECT_TRUE(apply());
}

TEST_P(ApplyPrices, FilteredOutRowsAreNotApplied) {
    addRow(0, 12);
    addRow(1, 0);   // selected but hidden by the grid's filter
    // The view keeps only the row whose item key is that of row 0. Row 1 is selected with a price
    // of zero, so if hidden rows were checked the application would be refused, and if they were
    // applied its price would not stay at 20.
    pricing::FilteredWorksheetView view(ctx_->MemPlanilha, [&](const pricing::Worksheet& w, int row) {
        return w.asFloat(row, WF::SEQUENCIAL_ITEM_PRECO) == t_.refItems[0];
    });
    ctx_->setView(&view);
    EXPECT_TRUE(apply());
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[1]).asDouble(), 20);
    // The view is a local variable and the context outlives it, so the pointer is taken out before
    // the view is destroyed.
    ctx_->setView(nullptr);
}

TEST_P(ApplyPrices, FailurePartWayKeepsWhatWasWritten) {
    // The third row's history key is already taken: its block fails whole.
    const double next = data::ProximoSequencial(conn(), "KALDO_VEN.SQ_HIST_PRECIFICACAO_PROD");
    // Reading the sequence used up the value next, so the application draws the ones after it.
    // With next = 50 the rows get 51, 52 and 53, and 53 is the key planted here. The planted row
    // belongs to entry 0, so the count by the new entry's key below does not include it.
    exec(conn(), "INSERT INTO KALDO_VEN.HIST_PRECIFICACAO_PROD (HIST_PRECIFICACAO_PROD, ID_HISTORICO_PRECIFICACAO, "
                 "SEQUENCIAL_ITEM_PRECO) VALUES (:K, 0, 0)", {{"K", num(next + 3)}});
    // Four rows put two before the failing one and one after it, so both sides of the failure can
    // be checked.
    for (int i = 0; i < 4; ++i)
        addRow(i, 100.0 + i);
    ctx_->state.Alteracao = true;
    pricing::AplicacaoPrecos aplicacao;
    EXPECT_ANY_THROW(apply(&aplicacao));

    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 100);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[1]).asDouble(), 101);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[2]).asDouble(), 30) << "the failed block changed nothing";
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[3]).asDouble(), 40) << "nothing after the failure";
    EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE ID_HISTORICO_PRECIFICACAO = :H",
                     {{"H", num(aplicacao.idHistorico)}}).asDouble(), 2);
    EXPECT_EQ(scalar(conn(), "SELECT ATUALIZOU_TABELA_FILHA FROM KALDO_VEN.HISTORICO_PRECIFICACAO "
                             "WHERE ID_HISTORICO_PRECIFICACAO = :H", {{"H", num(aplicacao.idHistorico)}}).asDouble(),
              0);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[1]).asDouble(), 5) << "children are not repriced";
    // The change mark is cleared only by an application that ends well; here it stays set.
    EXPECT_TRUE(ctx_->state.Alteracao);
    EXPECT_TRUE(texts(data::MessageKind::Information).empty());
    // The exception passes through code that had changed the state of the view; both depths must
    // be back at zero on this path too.
    EXPECT_EQ(ctx_->defaultView().suspendDepth(), 0);
    EXPECT_EQ(ctx_->defaultView().rememberDepth(), 0);
}

TEST_P(ApplyPrices, FailingChildTableStillEndsWithSuccess) {
    // The division by zero makes the formula of c2 fail when it is evaluated. That gives one error
    // message but does not stop the others: c3 still gets its new price, and apply returns true
    // with the usual closing message.
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET FORMULA = '1 / 0' WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c2)}});
    addRow(0, 12);
    EXPECT_TRUE(apply());
    EXPECT_EQ(texts(data::MessageKind::Error).size(), 1u);
    EXPECT_EQ(texts(data::MessageKind::Information), std::vector<std::string>{"Atualização concluída com sucesso!"});
    EXPECT_DOUBLE_EQ(price(t_.c3, t_.p[0]).asDouble(), 12);
}

TEST_P(ApplyPrices, RowBlockAsSent) {
    auto recorder = recordingDriver();
    // Replaces the connection made by open with one whose statements are recorded. The context
    // made by open belongs to the earlier connection, so it is made anew before any row is added.
    connect(recorder);
    ctx_ = context();
    addRow(0, 12.5);
    ASSERT_TRUE(apply());
    const auto sent = recorder->statements();
    const db::RecordedStatement* row = nullptr;
    for (const auto& s : sent)
        if (s.sql.rfind("BEGIN \n   UPDATE /*PRG#7679*/ kaldo_ven.item_preco \n", 0) == 0)
            row = &s;
    // row points into sent, which must stay alive and unchanged while it is used.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bind("PRECO"), num(12.5));
    EXPECT_EQ(row->bind("SEQUENCIAL_ITEM_PRECO"), num(t_.refItems[0]));
    // This test leaves cbBaseCalculo as the context has it, so another text is sent than the
    // \"CMP\" that choice 2 gives in the first test.
    EXPECT_EQ(row->bind("TIPO_BASE"), db::Value::text("Última Entrada"));
    // The commit is part of the block itself, so the row is made permanent by the same statement
    // that changes its price, without a further call from the client.
    EXPECT_TRUE(row->sql.find("   COMMIT; \nEND; ") != std::string::npos);
    // The flag block comes once, after every write of the children.
    size_t flag = sent.size(), lastChildWrite = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        // flag starts at sent.size(), meaning not found yet. That value serves both checks: a
        // second match finds flag already changed, and no match at all fails the ASSERT_LT after
        // the loop.
        if (sent[i].sql.find("SET ATUALIZOU_TABELA_FILHA = 1") != std::string::npos) {
            EXPECT_EQ(flag, sent.size()) << "sent twice";
            flag = i;
        }
        // The search also matches AJUSTE_PRECO_ITEM, so headers and items of the adjustments both
        // move lastChildWrite forward.
        if (sent[i].sql.find("AJUSTE_PRECO") != std::string::npos)
            lastChildWrite = i;
    }
    ASSERT_LT(flag, sent.size());
    EXPECT_GT(flag, lastChildWrite);
}

}  // namespace

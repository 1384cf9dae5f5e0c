// The preview of the child tables on a private demo copy, on each backend:
// it agrees with the writes that applying the same selection then makes, it
// leaves every table of the database as it was (also when it fails
// part-way), and it refuses with the application's messages.
#include "apply_Fixture.h"

#include "pricing/apply/ApplyPrices.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "platform/text/Numbers.h"
#include "pricing/preview/ChildTablesPreview.h"
#include "pricing/preview/FormulaCheck.h"
#include "pricing/selection/ReferenceSelection.h"

#include "platform/pgdb/PgSession.h"
#include "support/DatabaseDump.h"

#include <sqlite3.h>

#include <map>

using namespace applytest;
using WF = pricing::WorksheetField;
using pricing::AcaoPrevia;

namespace {

using testsupport::dumpDatabase;

class PreviewDatabase : public ApplyDatabase {
public:
    void open(testsupport::Backend backend) {
        ApplyDatabase::open(backend);
        ctx_ = context();
    }

    void addRow(int i, double ajustado, bool selected = true) {
        std::array<db::Value, pricing::kWorksheetFieldCount> v;
        v[pricing::index(WF::SELECIONA)] = num(selected ? 1 : 0);
        v[pricing::index(WF::SEQUENCIAL_ITEM_PRECO)] = num(t_.refItems[i]);
        v[pricing::index(WF::CODIGO_PRODUTO)] = num(t_.p[i].codigo);
        v[pricing::index(WF::PRECO_ANTERIOR)] = price(t_.ref, t_.p[i]);
        v[pricing::index(WF::AJUSTADO)] = num(ajustado);
        ctx_->MemPlanilha.appendRow(v);
    }

    std::optional<pricing::PreviaFilhas> preview(double limite = pricing::kLimiteVariacaoPadrao) {
        return pricing::PreVisualizaFilhas(*ctx_, evaluator_, limite);
    }

    const pricing::TabelaPrevia& table(const pricing::PreviaFilhas& p, const std::string& numero) {
        for (const auto& t : p.tabelas)
            if (t.numeroTabela == numero)
                return t;
        ADD_FAILURE() << "no child table " << numero;
        static pricing::TabelaPrevia none;
        return none;
    }

    std::unique_ptr<pricing::PricingContext> ctx_;
    pricing::children::FormulaPriceEvaluator evaluator_;
};

using Preview = testsupport::OnBackends<PreviewDatabase>;
INSTANTIATE_ON_BACKENDS(Preview);

TEST_P(Preview, AgreesWithTheApplicationAndWritesNothing) {
    // c2's formula has two lines, as stored.
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET FORMULA = :F WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"F", db::Value::text("preco_base\r\n+ 1")}, {"T", num(t_.c2)}});
    addRow(0, 12.34567);
    addRow(1, 25);
    addRow(2, 99, false);
    addRow(3, 4);
    const auto before = dumpDatabase(demo_);

    const auto previa = preview();
    ASSERT_TRUE(previa);
    EXPECT_EQ(dumpDatabase(demo_), before);
    EXPECT_TRUE(messages_.shown.empty()) << "no confirmation and no message";

    ASSERT_EQ(previa->tabelas.size(), 3u) << "direct children only";
    const auto& c1 = table(*previa, "9101");
    EXPECT_EQ(c1.descricao, "TABELA TESTE 9101");
    EXPECT_EQ(table(*previa, "9102").formulaLinha, "preco_base + 1");
    EXPECT_EQ(table(*previa, "9102").formula, "preco_base\r\n+ 1");

    // c1 (margin 10): p0 11 -> 13.58027, p1 5 -> 27.5, p2..p4 new, p5 has no base item.
    std::map<std::string, const pricing::ProdutoPrevia*> byCode;
    for (const auto& p : c1.produtos)
        byCode[p.codigoProduto] = &p;
    const auto code = [&](int i) { return text::formatNumberInvariant(t_.p[i].codigo); };
    ASSERT_TRUE(byCode.count(code(0)) && byCode.count(code(1)) && byCode.count(code(5)));
    EXPECT_EQ(byCode[code(0)]->acao, AcaoPrevia::Atualizado);
    EXPECT_NEAR(*byCode[code(0)]->precoNovo, 13.5803, 1e-9) << "12.3457 * 1.1, stored to four places";
    EXPECT_NEAR(*byCode[code(0)]->variacao, (13.5803 - 11) / 11 * 100, 1e-9);
    EXPECT_TRUE(byCode[code(0)]->alemDoLimite) << "23.46% beyond 20%";
    // The product's variables as evaluated: the formula check gives the same price.
    EXPECT_DOUBLE_EQ(byCode[code(0)]->variaveis.precoBase(), 12.3457);
    const auto check = pricing::TestaFormula(byCode[code(0)]->variaveis);
    ASSERT_TRUE(check.preco) << check.erro;
    EXPECT_NEAR(*check.preco, 12.3457 * 1.1, 1e-9);
    EXPECT_EQ(byCode[code(1)]->acao, AcaoPrevia::Atualizado);
    EXPECT_NEAR(*byCode[code(1)]->variacao, 450, 1e-9);
    EXPECT_TRUE(byCode[code(1)]->alemDoLimite);
    EXPECT_EQ(byCode[code(5)]->acao, AcaoPrevia::Excluido);
    EXPECT_EQ(byCode[code(5)]->situacao, 1);
    EXPECT_EQ(c1.excluidos, 1);
    EXPECT_EQ(c1.inseridos, 2) << "p2 and p3; p4 has no price";
    EXPECT_EQ(c1.atualizados, 2);
    EXPECT_EQ(c1.inseridos + c1.atualizados + c1.excluidos + c1.inalterados, static_cast<int>(c1.produtos.size()));
    EXPECT_NEAR(*c1.maiorVariacao, 450, 1e-9);

    // The application of the same selection then makes exactly these writes.
    std::map<double, std::map<double, Row>> itemsBefore;
    for (const auto& t : previa->tabelas)
        for (auto& r : rows(conn(), "SELECT SEQUENCIAL_PRODUTO, PRECO FROM KALDO_VEN.ITEM_PRECO "
                                    "WHERE SEQUENCIAL_TABELA_PRECO = :T", {{"T", t.sequencialTabelaPreco}}))
            itemsBefore[t.sequencialTabelaPreco.asDouble()][r[0].asDouble()] = r;
    pricing::NoProgress progress;
    ASSERT_TRUE(pricing::btnAplicarPrecosClick(*ctx_, evaluator_, progress));

    for (const auto& t : previa->tabelas) {
        SCOPED_TRACE("table " + t.numeroTabela);
        const double key = t.sequencialTabelaPreco.asDouble();
        std::map<double, Row> after;
        for (auto& r : rows(conn(), "SELECT SEQUENCIAL_PRODUTO, PRECO FROM KALDO_VEN.ITEM_PRECO "
                                    "WHERE SEQUENCIAL_TABELA_PRECO = :T", {{"T", num(key)}}))
            after[r[0].asDouble()] = r;
        std::map<double, Row> adjustments;
        for (auto& r : rows(conn(), "SELECT I.SEQUENCIAL_PRODUTO, I.SITUACAO, I.PRECO_ANTERIOR, I.PRECO_CALCULADO "
                                    "FROM KALDO_VEN.AJUSTE_PRECO_ITEM I, KALDO_VEN.AJUSTE_PRECO A "
                                    "WHERE I.ID_AJUSTE_PRECO = A.ID_AJUSTE_PRECO AND A.ID_TABELA_PRECO = :T",
                            {{"T", num(key)}}))
            adjustments[r[0].asDouble()] = r;
        size_t withSituation = 0;
        for (const auto& p : t.produtos) {
            SCOPED_TRACE("product " + p.codigoProduto);
            const double produto = p.sequencialProduto.asDouble();
            if (p.precoNovo) {
                ASSERT_TRUE(after.count(produto));
                EXPECT_NEAR(after[produto][1].asDouble(), *p.precoNovo, 1e-9);
            } else {
                EXPECT_FALSE(after.count(produto));
            }
            EXPECT_EQ(p.acao == AcaoPrevia::Inserido, !itemsBefore[key].count(produto) && after.count(produto));
            if (p.acao == AcaoPrevia::Inalterado && itemsBefore[key].count(produto)) {
                EXPECT_EQ(after[produto][1], itemsBefore[key][produto][1]);
            }
            if (p.situacao) {
                ++withSituation;
                ASSERT_TRUE(adjustments.count(produto));
                EXPECT_EQ(adjustments[produto][1].asInteger(), *p.situacao);
            } else {
                EXPECT_FALSE(adjustments.count(produto));
            }
        }
        EXPECT_EQ(adjustments.size(), withSituation);
        // Nothing else in the child table changed.
        for (const auto& [produto, r] : after) {
            bool previewed = false;
            for (const auto& p : t.produtos)
                previewed = previewed || p.sequencialProduto.asDouble() == produto;
            if (!previewed) {
                EXPECT_EQ(r, itemsBefore[key][produto]);
            }
        }
    }
}

TEST_P(Preview, FailingChildTableIsReportedAsTheApplicationWould) {
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET FORMULA = '1 / 0' WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c2)}});
    addRow(0, 12);
    const auto before = dumpDatabase(demo_);
    const auto previa = preview();
    ASSERT_TRUE(previa);
    EXPECT_EQ(dumpDatabase(demo_), before);
    const auto& c2 = table(*previa, "9102");
    EXPECT_EQ(c2.falhas, 1);
    EXPECT_TRUE(c2.produtos.empty());
    ASSERT_TRUE(c2.variaveisFalha);
    EXPECT_EQ(c2.variaveisFalha->formula, "1 / 0");
    EXPECT_EQ(table(*previa, "9103").falhas, 0);

    pricing::NoProgress progress;
    messages_.shown.clear();
    ASSERT_TRUE(pricing::btnAplicarPrecosClick(*ctx_, evaluator_, progress));
    EXPECT_EQ(messages_.texts(data::MessageKind::Error), std::vector<std::string>{c2.falha});
}

TEST_P(Preview, ListsTheChildTablesTheApplicationLeavesAloneWithTheReason) {
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET CANCELADO = 1 WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c2)}});
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET ATUALIZA_CONFORME_TABELA_BASE = 0 WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c3)}});
    addRow(0, 12);
    const auto previa = preview();
    ASSERT_TRUE(previa);
    ASSERT_EQ(previa->tabelas.size(), 3u) << "every direct child is listed";
    EXPECT_TRUE(table(*previa, "9101").naoReprecificada.empty());
    EXPECT_FALSE(table(*previa, "9101").produtos.empty());
    const auto& c2 = table(*previa, "9102");
    EXPECT_EQ(c2.naoReprecificada, "Não reprecificada: tabela cancelada.");
    EXPECT_EQ(c2.descricao, "TABELA TESTE 9102");
    EXPECT_TRUE(c2.produtos.empty());
    const auto& c3 = table(*previa, "9103");
    EXPECT_EQ(c3.naoReprecificada, "Não reprecificada: tabela não atualiza conforme a tabela base.");
    EXPECT_TRUE(c3.produtos.empty());
    EXPECT_EQ(c3.falhas, 0);
}

TEST_P(Preview, FailurePartWayRollsBack) {
    addRow(0, 100);
    addRow(1, 101);
    addRow(2, 102);
    failServerUpdateOf(t_.refItems[2]);
    const auto before = dumpDatabase(demo_);
    EXPECT_ANY_THROW(preview());
    EXPECT_EQ(dumpDatabase(demo_), before);
    EXPECT_DOUBLE_EQ(price(t_.ref, t_.p[0]).asDouble(), 10) << "seen by the preview's own connection too";
    // The connection is usable afterwards and commits on its own again.
    exec(conn(), "UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = 11 WHERE SEQUENCIAL_ITEM_PRECO = :K",
         {{"K", num(t_.refItems[0])}});
    EXPECT_NE(dumpDatabase(demo_), before);
}

TEST_P(Preview, ThresholdMarksAndCost) {
    addRow(0, 10.5);   // c1: 11 -> 11.55 (+5%); c3: 1 -> 10.5
    const auto previa = preview(4);
    ASSERT_TRUE(previa);
    const auto& c1 = table(*previa, "9101");
    const auto code0 = text::formatNumberInvariant(t_.p[0].codigo);
    int seen = 0;
    for (const auto& p : c1.produtos) {
        if (p.codigoProduto == code0) {
            ++seen;
            EXPECT_TRUE(p.alemDoLimite);
            EXPECT_FALSE(p.abaixoDoCusto) << "the base item's cost is 5";
        }
    }
    auto marked = *previa;
    pricing::MarcaLimite(marked, 6);
    for (const auto& p : table(marked, "9101").produtos) {
        if (p.codigoProduto == code0) {
            ++seen;
            EXPECT_FALSE(p.alemDoLimite);
        }
    }
    exec(conn(), "UPDATE KALDO_VEN.ITEM_PRECO SET PRECO_CUSTO = 50 WHERE SEQUENCIAL_ITEM_PRECO = :K",
         {{"K", num(t_.refItems[0])}});
    const auto again = preview();
    ASSERT_TRUE(again);
    for (const auto& p : table(*again, "9103").produtos) {
        if (p.codigoProduto == code0) {
            ++seen;
            EXPECT_TRUE(p.abaixoDoCusto) << "10.5 below the base item's cost 50";
        }
    }
    EXPECT_EQ(seen, 3);
}

TEST_P(Preview, AnotherTableInTheFieldsIsRefused) {
    addRow(0, 12);
    ctx_->inputs.edtAlmoxarifado.setText("1");
    ctx_->inputs.edtNumeroTabela.setText("9101");
    ASSERT_TRUE(pricing::edtNumeroTabelaExit(*ctx_));
    const auto before = dumpDatabase(demo_);
    EXPECT_FALSE(preview());
    EXPECT_EQ(messages_.texts(data::MessageKind::Warning),
              std::vector<std::string>{"A planilha foi carregada para a tabela 9100 - TABELA TESTE. Localize novamente "
                                       "antes de aplicar preços."});
    EXPECT_EQ(dumpDatabase(demo_), before);
}

// Whether another connection could start writing now: on the stand-in the
// server's write lock is free; on the server no other session of the
// database holds a transaction that has written (and so row locks).
bool writeLockFree(const testsupport::DemoCopy& copy) {
    if (copy.backend == testsupport::Backend::Postgres)
        return testsupport::administratorSession(copy)
                   ->run("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                         "AND pid <> pg_backend_pid() AND backend_xid IS NOT NULL")
                   .rows.at(0)
                   .at(0)
                   .asDouble() == 0;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((copy.settings.folder + "/KALDO_VEN.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 0);
    const bool free = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (free)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return free;
}

// Records, with every message, whether the write lock was free while it was shown.
class LockWatchingMessages final : public data::Messages {
public:
    explicit LockWatchingMessages(const testsupport::DemoCopy& copy) : copy_(copy) {}
    struct Shown {
        data::MessageKind kind;
        std::string text;
        bool lockFree;
    };
    std::vector<Shown> shown;

protected:
    bool present(data::MessageKind kind, const std::string& text, const std::string&) override {
        shown.push_back({kind, text, writeLockFree(copy_)});
        return true;
    }

private:
    const testsupport::DemoCopy& copy_;
};

TEST_P(Preview, ARefusedFormulaIsShownOnlyAfterTheRollback) {
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET FORMULA = 'preco_base * * 2' WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c2)}});
    LockWatchingMessages watching(demo_);
    ctx_ = context(&watching);
    addRow(0, 12);
    ASSERT_TRUE(writeLockFree(demo_));

    const auto previa = preview();
    ASSERT_TRUE(previa);
    ASSERT_EQ(watching.shown.size(), 1u) << "the refusal of c2's formula for its first product";
    EXPECT_EQ(watching.shown[0].kind, data::MessageKind::Error);
    EXPECT_EQ(watching.shown[0].text.rfind("Falha no preço do produto de código ", 0), 0u) << watching.shown[0].text;
    EXPECT_NE(watching.shown[0].text.find(" da tabela 9102 -> "), std::string::npos) << watching.shown[0].text;
    EXPECT_TRUE(watching.shown[0].lockFree) << "shown while the preview held the write lock";
    EXPECT_EQ(table(*previa, "9102").falhas, 1);
}

struct RefusalCase {
    const char* name;
    bool formulasValid;
    bool selected;
    double ajustado;
    const char* message;
};

using PreviewRefusals = testsupport::OnBackends<PreviewDatabase, std::tuple<testsupport::Backend, RefusalCase>>;

TEST_P(PreviewRefusals, ShowTheApplicationsMessageAndWriteNothing) {
    const RefusalCase& c = std::get<1>(GetParam());
    ctx_->state.vFormulaValida = c.formulasValid;
    addRow(0, c.ajustado, c.selected);
    const auto before = dumpDatabase(demo_);
    EXPECT_FALSE(preview());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].kind, data::MessageKind::Warning);
    EXPECT_EQ(messages_.shown[0].text, c.message);
    EXPECT_EQ(dumpDatabase(demo_), before);
}

INSTANTIATE_CASES_ON_BACKENDS(
    PreviewRefusals,
    testing::Values(
        RefusalCase{"FormulasNotValid", false, true, 12,
                    "A tabela selecionada contém erros nas fórmulas.\nVerifique as fórmulas da Tabela "
                    "\"9100 - TABELA TESTE\"."},
        RefusalCase{"NothingSelected", true, false, 12, "Não há registros selecionados para aplicar preços!"},
        RefusalCase{"AdjustedZero", true, true, 0,
                    "Para aplicar preços, todos os registros selecionados devem estar com a coluna \"Ajustado\" "
                    "maior que zero!"}));

}  // namespace

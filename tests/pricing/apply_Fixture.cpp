#include "apply_Fixture.h"

#include "data/DbHelpers.h"
#include "platform/db/Driver.h"
#include "platform/pgdb/PgSession.h"
#include "pricing/load/WorksheetLoad.h"
#include "support/DemoConnection.h"

#include <sqlite3.h>

namespace applytest {

std::shared_ptr<db::RecordingDriver> recordingDriver() {
    return std::make_shared<db::RecordingDriver>(db::driverFor("Ora"));
}

void ApplyDatabase::open(testsupport::Backend backend) {
    demo_ = testsupport::copySmallDemo(backend);
    connect();
    createPriceTables();
}

ApplyDatabase::~ApplyDatabase() {
    library_.reset();
    if (driverOverridden_)
        db::overrideDriver("Ora", nullptr);
}

void ApplyDatabase::connect(std::shared_ptr<db::Driver> driver) {
    library_.reset();
    if (driver) {
        db::overrideDriver("Ora", driver);
        driverOverridden_ = true;
    }
    library_ = std::make_unique<data::TGlobal_Library>();
    testsupport::connectToDemo(*library_, demo_.settings);
}

void ApplyDatabase::failServerUpdateOf(double item) {
    const std::string key = std::to_string(static_cast<long long>(item));
    if (backend() == testsupport::Backend::Postgres) {
        const auto admin = testsupport::administratorSession(demo_);
        admin->run("CREATE FUNCTION kaldo_sys.recusa_item() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN RAISE EXCEPTION 'item bloqueado'; END $$");
        admin->run("CREATE TRIGGER recusa_item BEFORE UPDATE ON kaldo_ven.item_preco FOR EACH ROW "
                   "WHEN (OLD.sequencial_item_preco = " + key + ") EXECUTE FUNCTION kaldo_sys.recusa_item()");
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((demo_.settings.folder + "/KALDO_VEN.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const std::string sql = "CREATE TRIGGER RECUSA_ITEM BEFORE UPDATE ON ITEM_PRECO WHEN OLD.SEQUENCIAL_ITEM_PRECO = "
        + key + " BEGIN SELECT RAISE(ABORT, 'item bloqueado'); END";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

void ApplyDatabase::setSwitches(int insere, int exclui, int attributes) {
    exec(conn(), "DELETE FROM KALDO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", num(kEmpresa)}});
    exec(conn(),
         "INSERT INTO KALDO_VEN.PARAMETROS (CODIGO_EMPRESA, PERMITE_DESCONTO, VENDA_LIBERADA, "
         "PERMITE_ALTERAR_PRECO_VENDA, SOBCONSULTA, FORMA_APURACAO_VOLUME_VENDIDO, INSERE_PRODUTO_BASE, "
         "EXCLUI_PRODUTO_BASE) VALUES (:E, :A, :A, :A, :A, :A, :I, :X)",
         {{"E", num(kEmpresa)}, {"A", num(attributes)}, {"I", num(insere)}, {"X", num(exclui)}});
}

db::Value ApplyDatabase::itemColumn(double tabela, const Product& product, const std::string& column) {
    return scalar(conn(),
                  "SELECT " + column + " FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T "
                  "AND SEQUENCIAL_PRODUTO = :P",
                  {{"T", num(tabela)}, {"P", num(product.sequencial)}});
}

db::Value ApplyDatabase::price(double tabela, const Product& product) {
    return itemColumn(tabela, product, "PRECO");
}

std::unique_ptr<pricing::PricingContext> ApplyDatabase::context(data::Messages* messages) {
    auto ctx = std::make_unique<pricing::PricingContext>(conn(), messages ? *messages : messages_);
    ctx->state.vEmpresaAlmoxarifado = kEmpresa;
    ctx->state.vSequencialTabelaPreco = t_.ref;
    ctx->state.vNumeroTabela = 9100;
    ctx->state.vFormulaValida = true;
    ctx->inputs.edtNumeroTabela.setText("9100");
    ctx->inputs.lblTabelaPreco = "TABELA TESTE";
    // The tests fill the worksheet themselves, as a load of this table would.
    pricing::MarcaPlanilhaCarregada(*ctx);
    return ctx;
}

// Reference table ref (number 9100) with p0..p4 at 10, 20, 30, 40 and 0.
// c1 (9101): preco_base * (1 + percentual_margem / 100), margin 10, with
//   p0 at 11 (already right), p1 at 5, and p5, which ref lacks, at 7.
// c2 (9102): preco_base + 1 with p0..p3 at 1; the tests may replace its formula.
// c3 (9103): no formula (the base price), with p0 at 1.
// grandchild (9104): child of c1, preco_base * 2, with p0 at 1.
void ApplyDatabase::createPriceTables() {
    const auto produtos = rows(conn(), "SELECT SEQUENCIAL_PRODUTO, CODIGO_PRODUTO FROM KALDO_VEN.PRODUTO "
                                       "ORDER BY SEQUENCIAL_PRODUTO");
    ASSERT_GE(produtos.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        t_.p.push_back({produtos[i][0].asDouble(), produtos[i][1].asDouble()});

    const double next = scalar(conn(), "SELECT NVL(MAX(SEQUENCIAL_TABELA_PRECO), 0) FROM KALDO_VEN.TABELA_PRECO")
                            .asDouble() + 1;
    t_.ref = next;
    t_.c1 = next + 1;
    t_.c2 = next + 2;
    t_.c3 = next + 3;
    t_.grandchild = next + 4;
    const auto table = [&](double key, double numero, const db::Value& base, const std::string& formula) {
        exec(conn(),
             "INSERT INTO KALDO_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, DESCRICAO, "
             "FORMULA_VALIDA, CANCELADO, TIPO_PRECO, SEQUENCIAL_TABELA_BASE, ATUALIZA_CONFORME_TABELA_BASE, FORMULA, "
             "PERCENTUAL_COMISSAO, PERCENTUAL_MARGEM, PERCENTUAL_INVESTIMENTOS, PERCENTUAL_TAXA_CONTRATUAL, "
             "PERCENTUAL_PRAZO_PAGAMENTO, PERCENTUAL_IMPOSTOS, FRETE_KG, FRETE_TONELADA, QUANTIDADE_KM) "
             "VALUES (:K, :E, :N, :D, 'S', 0, 'CO', :B, 1, :F, 0, 10, 0, 0, 0, 0, 0, 0, 0)",
             {{"K", num(key)}, {"E", num(kEmpresa)}, {"N", num(numero)},
              {"D", db::Value::text("TABELA TESTE " + std::to_string(static_cast<int>(numero)))}, {"B", base},
              {"F", formula.empty() ? db::Value() : db::Value::text(formula)}});
    };
    table(t_.ref, 9100, db::Value(), "");
    table(t_.c1, 9101, num(t_.ref), "preco_base * (1 + percentual_margem / 100)");
    table(t_.c2, 9102, num(t_.ref), "preco_base + 1");
    table(t_.c3, 9103, num(t_.ref), "");
    table(t_.grandchild, 9104, num(t_.c1), "preco_base * 2");

    const auto item = [&](double tabela, const Product& p, double preco) {
        const double key = data::ProximoSequencial(conn(), "KALDO_VEN.SQ_ITEM_PRECO");
        exec(conn(),
             "INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, "
             "PRECO, PERCENTUAL_MARGEM, PERMITE_DESCONTO, CALCULO_AUTOMATICO, COMISSAO, DESCONTO, ALTERADO, "
             "VENDA_LIBERADA, PERMITE_ALTERAR_PRECO, ALTERADO2, PRECO_CUSTO, SOB_CONSULTA, FORMA_APURACAO, "
             "FATOR_APURACAO) VALUES (:K, :T, :P, :PRECO, 0, 1, 1, 2, 3, 0, 1, 0, 0, :CUSTO, 0, 1, 1)",
             {{"K", num(key)}, {"T", num(tabela)}, {"P", num(p.sequencial)}, {"PRECO", num(preco)},
              {"CUSTO", num(preco / 2)}});
        return key;
    };
    const double refPrices[] = {10, 20, 30, 40, 0};
    for (int i = 0; i < 5; ++i)
        t_.refItems.push_back(item(t_.ref, t_.p[i], refPrices[i]));
    item(t_.c1, t_.p[0], 11);
    item(t_.c1, t_.p[1], 5);
    item(t_.c1, t_.p[5], 7);
    for (int i = 0; i < 4; ++i)
        item(t_.c2, t_.p[i], 1);
    item(t_.c3, t_.p[0], 1);
    item(t_.grandchild, t_.p[0], 1);
    setSwitches(1, 1, 1);
}

}  // namespace applytest

// The server's procedures, functions and table functions over a small
// hand-made set of backing rows: what each returns, correlated calls, and the
// refusal of every object before the role is enabled.
#include "HostdbDataSupport.h"

#include "platform/hostdb/Admin.h"
#include "platform/hostdb/Schema.h"
#include "platform/hostdb/ServerObjects.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace hostdbtest;
using Rows = std::vector<std::vector<std::string>>;
using Numbers = std::vector<std::vector<std::optional<double>>>;

namespace {

// Whole day number, bound as :d by the session tests. The SQL strings above them spell 45900 out,
// so moving the day means changing those literals, the backing rows and this constant together.
constexpr double D = 45900;   // the day every call asks about

// Material 100 has two products (1001, 1002) and every kind of row; 200 has
// one product and few rows; 300 has nothing.
void fillBackingTables(RawServer& s) {
    // Several INSERTs name no columns, so their values depend on the column order createSchema
    // gives those tables. Most dated tables also hold a row after day 45900 with a value that
    // would stand out, such as weight 999 on 45901 or cost 99 on 45903: if a lookup loses its
    // upper date bound, that number shows up in the result.
    s.exec(R"(
INSERT INTO KALDO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL)
VALUES (1001, 11, 'Picanha Bovina Resfriada KG', 'KG', 100), (1002, 12, 'Picanha Bovina Bandeja 1KG', 'UN', 100),
       (2001, 21, 'Queijo Mussarela Fatiado 500G', 'UN', 200), (3001, 31, 'Óleo de Soja Garrafa 900ML', 'UN', 300);
INSERT INTO KALDO_MAT.SALDO_ESTOQUE VALUES
  (1, 1, 100, 45890, 50, 5), (1, 1, 100, 45899.6, 80, 8), (1, 1, 100, 45901, 999, 99),
  (2, 1, 100, 45899, 7, 7), (1, 1, 200, 45899, 3, 1);
INSERT INTO KALDO_MAT.SALDO_COMERCIAL VALUES
  (1, 100, 1001, 1, 80, 8, 10, 2), (1, 100, 1001, 2, 0, 0, 5, 1), (1, 100, 1002, 1, 0, 0, 0, 0),
  (2, 100, 1001, 1, 1, 1, 1, 1), (1, 200, 2001, 1, 3, 1, 4.5, 9);
INSERT INTO KALDO_MAT.CUSTO_MATERIAL VALUES
  (100, 1, 45870, 10.0), (100, 1, 45898, 12.5), (100, 1, 45903, 99), (100, 2, 45899, 20);
INSERT INTO KALDO_MAT.ENTRADA_MATERIAL (SEQUENCIAL_ENTRADA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL,
                                        DATA_ENTRADA, VALOR_UNITARIO)
VALUES (1, 1, 1, 100, 45880.5, 9.5), (2, 2, 10, 100, 45897.4, 11.25), (3, 1, 1, 100, 45902, 50);
INSERT INTO KALDO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, SITUACAO)
VALUES (2025, 1, 1, 'A'), (2025, 2, 1, 'F'), (2025, 3, 1, 'C'), (2025, 4, 2, 'A');
INSERT INTO KALDO_MAT.ITEM_COMPRA VALUES
  (2025, 1, 1, 100, 100, 30, 9.0, 0), (2025, 1, 2, 100, 50, 0, 9.1, 1), (2025, 2, 1, 100, 40, 0, 9.2, 0),
  (2025, 3, 1, 100, 10, 0, 9.3, 0), (2025, 4, 1, 100, 25, 5, 9.4, 0), (2025, 1, 3, 200, 12, 20, 5, 0);
INSERT INTO KALDO_MAT.SOLICITACAO_COMPRA VALUES
  (2025, 1, 1, 1, 1, 100, 45898, 40, 10, 1, 'A'), (2025, 2, 1, 1, 1, 100, 45899, 15, 0, 0, 'A'),
  (2025, 3, 1, 1, 1, 100, 45899, 99, 0, 1, 'C'), (2025, 4, 1, 1, 2, 100, 45899, 33, 0, 1, 'A'),
  (2025, 5, 1, 1, 1, 100, 45901, 7, 0, 1, 'A');
INSERT INTO KALDO_MAT.MOVIMENTO_ESTOQUE VALUES
  (1, 1, 1, 100, 45900.3, 'E', 5, 10, 100, 'compra'), (2, 1, 1, 100, 45900.5, 'S', 2, 4, 40, 'venda'),
  (3, 1, 1, 200, 45899, 'E', 1, 1, 1, 'ontem'), (4, 2, 1, 300, 45900.2, 'E', 1, 1, 1, 'outra empresa');
INSERT INTO KALDO.EMPRESAS_PERMITIDAS_USUARIO VALUES ('VENDAS', 1), ('OUTRO', 2);
)");
}

// Calls the objects by their SQLite names on a raw connection, without the host's dialect in
// between. The directory is declared before the server, so it is destroyed after the connection to
// the files inside it.
class ServerObjectsTest : public ::testing::Test {
protected:
    // The order matters: the schema must exist before RawServer opens the folder, and the tables
    // are filled before a test calls an object. Registration takes the state itself, so a test can
    // change a field later and the next call sees it, as the role test does with roleEnabled.
    void SetUp() override {
        folder = dir.file("server");
        hostdb::createSchema(folder);
        server = std::make_unique<RawServer>(folder);
        fillBackingTables(*server);
        state.user = "VENDAS";
        state.roleEnabled = true;
        server->registerObjects(state);
    }
    // Evaluates one expression as a SELECT without FROM. NULL comes back as an empty string, which
    // is why expected values use "" for it.
    std::string value(const std::string& expression) { return server->text("SELECT " + expression); }
    // Rows as numbers (stored whole numbers read back without decimals).
    Numbers numbers(const std::string& sql) {
        Numbers result;
        for (const auto& row : server->rows(sql)) {
            result.emplace_back();
            for (const auto& cell : row)
                result.back().push_back(cell.empty() ? std::nullopt : std::optional<double>(std::stod(cell)));
        }
        return result;
    }

    testsupport::TempDir dir;
    std::string folder;
    std::unique_ptr<RawServer> server;
    hostdb::SessionState state;
};

// The comparison is on text, so it checks the type as well as the value: "10.0" is a REAL, and an
// integer 10 would fail.
struct ScalarCase {
    const char* name;
    const char* call;
    const char* expected;   // as SQLite writes it; "" for NULL
};

TEST_F(ServerObjectsTest, ScalarFunctions) {
    // Costs for material 100, company 1 are 10.0 on 45870, 12.5 on 45898 and 99 on 45903, so day
    // 45900 gives 12.5. Pending for company 1 is 100 - 30 = 70: the second item is flagged
    // cancelled and the other orders are F or C. Material 200 has 12 - 20, counted as 0. Requested
    // is (40 - 10) + 15 = 45; requisition 2 is the unapproved one, so both approved-only and
    // leaving it out give 30. Without rows, cost is NULL while the last entry and the sums are
    // 0.0.
    const ScalarCase cases[] = {
        {"average cost of the latest date up to the day", "KALDO_MAT__CUSTO_MEDIO(100, 45900, 1)", "12.5"},
        {"average cost as it stood earlier", "KALDO_MAT__CUSTO_MEDIO(100, 45880.9, 1)", "10.0"},
        {"average cost of another company", "KALDO_MAT__CUSTO_MEDIO(100, 45900, 2)", "20.0"},
        {"average cost of a material never costed", "KALDO_MAT__CUSTO_MEDIO(300, 45900, 1)", ""},
        {"last entry up to that moment, any company", "KALDO_MAT__VALOR_ULTIMA_COMPRA(100, 45900.6)", "11.25"},
        {"last entry at an earlier moment", "KALDO_MAT__VALOR_ULTIMA_COMPRA(100, 45890)", "9.5"},
        {"last entry of a material never entered", "KALDO_MAT__VALOR_ULTIMA_COMPRA(300, 45900.6)", "0.0"},
        {"pending on open orders, cancelled items and other companies left out",
         "KALDO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(100, 1)", "70.0"},
        {"pending of another company", "KALDO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(100, 2)", "20.0"},
        {"nothing pending, over-received item counts as 0",
         "KALDO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(200, 1)", "0.0"},
        {"requested on open requisitions of the warehouse up to the day",
         "KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(100, 1, 1, 45900, 0, 0)", "45.0"},
        {"requested, approved only",
         "KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(100, 1, 1, 45900, 1, 0)", "30.0"},
        {"requested, leaving one requisition out",
         "KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(100, 1, 1, 45900, 0, 2)", "30.0"},
        {"requested in another warehouse",
         "KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(100, 2, 1, 45900, 0, 0)", "33.0"},
        {"nothing requested", "KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(300, 1, 1, 45900, 0, 0)",
         "0.0"},
        {"a NULL material gives NULL", "KALDO_MAT__CUSTO_MEDIO(NULL, 45900, 1)", ""},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
    // which one failed.
    for (const ScalarCase& c : cases)
        EXPECT_EQ(value(c.call), c.expected) << c.name;
}

// The setter writes to the SessionState that was registered and the getter reads it back, so the
// test looks at both the SQL result and the C++ field. A procedure called through SELECT yields
// NULL, read as "".
TEST_F(ServerObjectsTest, CompanyOfTheSession) {
    EXPECT_EQ(value("KALDO__PKG_KALDO__GET_EMPRESA()"), "0");
    EXPECT_EQ(value("KALDO__PKG_KALDO__SET_EMPRESA(3.0)"), "");
    EXPECT_EQ(state.empresa, 3);
    EXPECT_EQ(value("KALDO__PKG_KALDO__GET_EMPRESA()"), "3");
    // The company was passed as 3.0 but must come back as an integer; a REAL would print as "3.0"
    // and differ from the host's whole company number.
    EXPECT_EQ(value("typeof(KALDO__PKG_KALDO__GET_EMPRESA())"), "integer");
    // Text that is not a number raises an error before the state is touched, so company 3 from the
    // earlier call stays in force.
    EXPECT_THROW(value("KALDO__PKG_KALDO__SET_EMPRESA('abc')"), std::runtime_error);
    EXPECT_EQ(state.empresa, 3);
    EXPECT_EQ(value("KALDO__SET_NLS_PARAMETERS()"), "");
    EXPECT_TRUE(state.nlsSet);
}

TEST_F(ServerObjectsTest, CurrentStockIsOneRowAsItStoodOnTheDay) {
    // Three rows match company, warehouse and material: 45890 with 50, 45899.6 with 80 and 45901
    // with 999. The latest one not after the day wins, giving 80 and 8, and the older row is not
    // added to it.
    EXPECT_EQ(numbers("SELECT PESO, QUANTIDADE FROM "
                           "KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(1, 1, 100, 45900)"),
              (Numbers{{80, 8}}));
    EXPECT_EQ(numbers("SELECT PESO FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(2, 1, 100, 45900)"),
              (Numbers{{7}}));
    // Without a balance the function returns no row at all, rather than one row of zeros or NULLs.
    EXPECT_EQ(numbers("SELECT PESO FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(1, 1, 300, 45900)"),
              Numbers{});
}

TEST_F(ServerObjectsTest, CurrentStockCorrelatedWithTheMaterialOfEachRow) {
    // The material argument comes from the outer row, so the function has to run again with new
    // arguments within one statement. Products 1001 and 1002 share material 100 and both get 80;
    // for 3001 the function yields no row, which the scalar subquery turns into NULL.
    EXPECT_EQ(numbers("SELECT p.SEQUENCIAL_PRODUTO, "
                           "  (SELECT s.PESO FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL("
                           "     1, 1, p.CODIGO_MATERIAL, 45900) s) "
                           "FROM KALDO_VEN.PRODUTO p ORDER BY 1"),
              (Numbers{{1001, 80}, {1002, 80}, {2001, 3}, {3001, std::nullopt}}));
}

TEST_F(ServerObjectsTest, CommercialAvailabilityOneRowPerProductAndCompany) {
    // A row whose figures are all zero, as for product 1002, is still returned. The row whose
    // first column is 2 is left out because the first argument is 1. The query has no ORDER BY, so
    // the expected order is the one the function itself delivers.
    EXPECT_EQ(numbers("SELECT SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PESO_TRANSITO, QUANTIDADE_TRANSITO FROM "
                           "KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_COMERCIAL_DISPONIVEL(1, 100, 45900, 45900)"),
              (Numbers{{1001, 1, 10, 2}, {1001, 2, 5, 1}, {1002, 1, 0, 0}}));
    // Joined to each product, as the worksheet does, with its own material.
    EXPECT_EQ(server->rows("SELECT p.SEQUENCIAL_PRODUTO, c.CODIGO_EMPRESA FROM KALDO_VEN.PRODUTO p "
                           "JOIN KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_COMERCIAL_DISPONIVEL(1, p.CODIGO_MATERIAL, 45900, 45900) c "
                           "  ON c.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO "
                           " AND c.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KALDO.EMPRESAS_PERMITIDAS) "
                           "ORDER BY 1, 2"),
              (Rows{{"1001", "1"}, {"1002", "1"}, {"2001", "1"}}));
}

TEST_F(ServerObjectsTest, StockLedgerOfTheWarehouseForTheUsersCompanies) {
    const std::string call = "KALDO_MAT__PPL_CONTA_CORRENTE_ESTOQUE__FNC_CONTA_CORRENTE_ESTOQUE";
    // With 1 as third argument the movements are summed per material: entry 5 and exit 2 of
    // material 100 share one row. The movement at 45900.5 counts although the end is given as
    // 45900, so the last day is taken whole. The user's name matches in lower case too.
    EXPECT_EQ(numbers("SELECT CODIGO_MATERIAL, QUANTIDADE_ENTRADA, QUANTIDADE_SAIDA, PESO_SAIDA FROM " + call +
                           "(45900, 45900, 1, 'vendas', 0, 1)"),
              (Numbers{{100, 5, 2, 4}}));
    // With 0 as third argument each movement is its own row, and starting a day earlier brings in
    // number 3. Number 4 falls within the dates but belongs to company 2, which VENDAS is not
    // permitted, so it stays out.
    EXPECT_EQ(server->rows("SELECT SEQUENCIAL_MOVIMENTO, TIPO_MOVIMENTO FROM " + call + "(45899, 45900, 0, 'VENDAS', 0, 1)"),
              (Rows{{"1", "E"}, {"2", "S"}, {"3", "E"}}));
    EXPECT_EQ(server->rows("SELECT CODIGO_MATERIAL FROM " + call + "(45900, 45900, 1, 'VENDAS', 2, 1)"), Rows{});
    // Joined per material, as the worksheet does.
    EXPECT_EQ(numbers("SELECT p.SEQUENCIAL_PRODUTO, l.QUANTIDADE_ENTRADA FROM KALDO_VEN.PRODUTO p LEFT JOIN " +
                           call + "(45900, 45900, 1, 'VENDAS', 0, 1) l ON l.CODIGO_MATERIAL = p.CODIGO_MATERIAL ORDER BY 1"),
              (Numbers{{1001, 5}, {1002, 5}, {2001, std::nullopt}, {3001, std::nullopt}}));
}

TEST_F(ServerObjectsTest, TableFunctionWithoutItsArgumentsIsRefused) {
    // Two of the four arguments are given here and none below. Both forms must raise an error: an
    // empty result would look like a material without stock.
    EXPECT_THROW(server->rows("SELECT * FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(1, 1)"),
                 std::runtime_error);
    EXPECT_THROW(server->rows("SELECT * FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL"),
                 std::runtime_error);
}

TEST_F(ServerObjectsTest, EveryObjectRefusesBeforeTheRoleIsEnabled) {
    // The objects are already registered with the role enabled, so this shows that the check
    // happens at each call and not once at registration.
    state.roleEnabled = false;
    const char* calls[] = {
        "SELECT KALDO__SET_NLS_PARAMETERS()",
        "SELECT KALDO__PKG_KALDO__SET_EMPRESA(1)",
        "SELECT KALDO__PKG_KALDO__GET_EMPRESA()",
        "SELECT KALDO_MAT__CUSTO_MEDIO(100, 45900, 1)",
        "SELECT KALDO_MAT__VALOR_ULTIMA_COMPRA(100, 45900)",
        "SELECT KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(100, 1, 1, 45900, 0, 0)",
        "SELECT KALDO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(100, 1)",
        "SELECT * FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(1, 1, 100, 45900)",
        "SELECT * FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_COMERCIAL_DISPONIVEL(1, 100, 45900, 45900)",
        "SELECT * FROM KALDO_MAT__PPL_CONTA_CORRENTE_ESTOQUE__FNC_CONTA_CORRENTE_ESTOQUE(45900, 45900, 1, 'VENDAS', 0, 1)",
    };
    // The whole message is compared, not just its code. ADD_FAILURE records the problem without
    // leaving the test, so one object that answers does not hide the others.
    for (const char* call : calls) {
        try {
            server->rows(call);
            ADD_FAILURE() << call << " worked without the role";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "ORA-01031: insufficient privileges") << call;
        }
    }
    // The first two calls would have changed the state. A refusal must come before the effect, so
    // company and NLS flag keep their initial values.
    EXPECT_EQ(state.empresa, 0);
    EXPECT_FALSE(state.nlsSet);
}

TEST_F(ServerObjectsTest, EveryListedObjectIsRegistered) {
    // Looks each object up in SQLite's own lists instead of calling it. Table functions are
    // modules there; scalar functions and procedures are both plain functions. The count must be
    // exactly 1: a second registration with another number of arguments would add a row to the
    // function list and give 2.
    for (const hostdb::ServerObject& o : hostdb::serverObjects()) {
        const std::string table = o.kind == hostdb::ServerObjectKind::TableFunction ? "pragma_module_list"
                                                                                   : "pragma_function_list";
        EXPECT_EQ(server->text("SELECT COUNT(*) FROM " + table + " WHERE upper(name) = '" + o.sqliteName + "'"), "1")
            << o.oracleName;
    }
}

TEST_F(ServerObjectsTest, ConnectionClosesWithItsCachedStatements) {
    // A plain sqlite3_close refuses a connection with unfinalized statements:
    // the objects' cached statements must go when it closes.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    // The raw connection starts with an empty main database, so the file has to be attached under
    // the schema name that the objects' own SQL uses. Both calls below read from KALDO_MAT alone.
    const std::string attach = "ATTACH '" + folder + "/KALDO_MAT.db' AS KALDO_MAT";
    ASSERT_EQ(sqlite3_exec(raw, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Registration receives the address of this state, so it must stay alive for as long as calls
    // are made on the connection. The fixture's own state is not involved.
    hostdb::SessionState other;
    other.roleEnabled = true;
    hostdb::registerServerObjects(raw, &other);
    // One scalar function and one table function, as each kind is registered differently. Stepping
    // to a row makes the object run its inner query, and the test then finalizes its own
    // statement, so whatever remains belongs to the objects.
    for (const char* sql : {"SELECT KALDO_MAT__CUSTO_MEDIO(100, 45900, 1)",
                            "SELECT * FROM KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(1, 1, 100, 45900)"}) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sql;
        sqlite3_finalize(stmt);
    }
    // Without this check the close below could succeed simply because nothing had been cached.
    ASSERT_NE(sqlite3_next_stmt(raw, nullptr), nullptr);   // the cache holds statements
    // sqlite3_close returns SQLITE_BUSY while a statement remains; sqlite3_close_v2 would put the
    // closing off and hide the leak.
    EXPECT_EQ(sqlite3_close(raw), SQLITE_OK);
}

// Holds the list to its rules: byte order by Oracle name, and a SQLite name derived from the
// Oracle one. A new object needs its place in that order and a higher count here.
TEST(ServerObjectList, SortedAndFoundWithoutRegardToCase) {
    const auto list = hostdb::serverObjects();
    EXPECT_EQ(list.size(), 10u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.oracleName, b.oracleName) < 0;
    }));
    for (const auto& o : list) {
        std::string expected = o.oracleName;
        // Every dot becomes two underscores: KALDO.PKG_KALDO.GET_EMPRESA turns into
        // KALDO__PKG_KALDO__GET_EMPRESA. The replacement holds no dot, so searching again from the
        // start ends.
        for (size_t at = expected.find('.'); at != std::string::npos; at = expected.find('.'))
            expected.replace(at, 1, "__");
        EXPECT_EQ(std::string(o.sqliteName), expected);
    }
    const hostdb::ServerObject* getEmpresa = hostdb::findServerObject("kaldo.pkg_kaldo.Get_Empresa");
    ASSERT_NE(getEmpresa, nullptr);
    EXPECT_EQ(getEmpresa->kind, hostdb::ServerObjectKind::ScalarFunction);
    ASSERT_NE(hostdb::findServerObject("KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL"), nullptr);
    EXPECT_EQ(hostdb::findServerObject("KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL")->kind,
              hostdb::ServerObjectKind::TableFunction);
    EXPECT_EQ(hostdb::findServerObject("KALDO.SET_NLS_PARAMETERS")->kind, hostdb::ServerObjectKind::Procedure);
    // A lookup needs the whole name: neither a package without its member nor a known name with
    // one more letter may match.
    EXPECT_EQ(hostdb::findServerObject("KALDO.PKG_KALDO"), nullptr);
    EXPECT_EQ(hostdb::findServerObject("KALDO_MAT.CUSTO_MEDIOX"), nullptr);
}

// The same objects called in the host's dialect through a real session.
class ServerObjectsSessionTest : public ::testing::Test {
protected:
    // The inner block closes the raw connection before Admin and the session open the same folder.
    // The user is granted the role but logs on without it enabled, so each test decides when to
    // call enableRole.
    void SetUp() override {
        folder = dir.file("server");
        hostdb::createSchema(folder);
        {
            RawServer raw(folder);
            fillBackingTables(raw);
        }
        hostdb::Admin admin(folder);
        admin.createUser("VENDAS", "SENHA1");
        admin.setRolePassword("KALDO_USER", "PAPEL1");
        admin.grantRole("VENDAS", "KALDO_USER");
        session = logon(folder, "VENDAS", "SENHA1");
    }
    void enableRole() { query(*session, "SET ROLE KALDO_USER IDENTIFIED BY PAPEL1"); }

    testsupport::TempDir dir;
    std::string folder;
    std::unique_ptr<db::Session> session;
};

TEST_F(ServerObjectsSessionTest, RefusedBeforeTheRoleAndAnsweredAfter) {
    // Looks for the code within the message, since the session may put more text around it. The
    // grant alone is not enough: the same statement on the same session answers 12.5 once SET ROLE
    // has run.
    EXPECT_NE(errorOf(*session, "SELECT KALDO_MAT.CUSTO_MEDIO(100, :d, 1) V FROM DUAL", {{"d", db::Value::dateTime(D)}})
                  .find("ORA-01031"),
              std::string::npos);
    enableRole();
    EXPECT_DOUBLE_EQ(
        single(*session, "SELECT KALDO_MAT.CUSTO_MEDIO(100, :d, 1) V FROM DUAL", {{"d", db::Value::dateTime(D)}}).asDouble(),
        12.5);
}

TEST_F(ServerObjectsSessionTest, CompanyPackageAndProcedures) {
    enableRole();
    // Procedures are called in an anonymous block, the first without parentheses, and the function
    // below is read without them as well. The company set by one statement must still be there for
    // the next one on this session.
    query(*session, "BEGIN KALDO.SET_NLS_PARAMETERS; END;");
    query(*session, "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;", {{"empresa", db::Value::number(2)}});
    EXPECT_EQ(single(*session, "select KALDO.PKG_KALDO.Get_Empresa EMPRESA from dual").asInteger(), 2);
}

TEST_F(ServerObjectsSessionTest, TableFunctionsInTheHostsDialect) {
    enableRole();
    // One bound value serves each :d, also in the statements that name it twice.
    const db::BindList day{{"d", db::Value::dateTime(D)}};
    const auto stock = query(*session,
                             "SELECT s.PESO, s.QUANTIDADE FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL("
                             "1, 1, 100, :d)) s",
                             day);
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_DOUBLE_EQ(stock[0][0].asDouble(), 80);
    EXPECT_DOUBLE_EQ(stock[0][1].asDouble(), 8);

    // The table function takes its material from the product listed before it in FROM, as a comma
    // join in Oracle allows. Company 1 leaves products 1001, 1002 and 2001, so the first row has
    // 10 in transit and the third is 2001.
    const auto available = query(
        *session,
        "SELECT p.SEQUENCIAL_PRODUTO, c.CODIGO_EMPRESA, c.PESO_TRANSITO FROM KALDO_VEN.PRODUTO p, "
        "TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL(1, p.CODIGO_MATERIAL, :d, :d)) c "
        "WHERE c.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO "
        "AND c.CODIGO_EMPRESA IN (select codigo_empresa from kaldo.empresas_permitidas) ORDER BY 1, 2",
        day);
    ASSERT_EQ(available.size(), 3u);
    EXPECT_DOUBLE_EQ(available[0][2].asDouble(), 10);
    EXPECT_DOUBLE_EQ(available[2][0].asDouble(), 2001);

    // USER must resolve to the logged-on VENDAS, whose permitted company 1 moved just material 100
    // on that day; the two movements are summed into one row.
    const auto ledger = query(*session,
                              "SELECT l.CODIGO_MATERIAL FROM TABLE(KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE."
                              "FNC_CONTA_CORRENTE_ESTOQUE(:d, :d, 1, USER, 0, 1)) l",
                              day);
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_DOUBLE_EQ(ledger[0][0].asDouble(), 100);
}

}  // namespace

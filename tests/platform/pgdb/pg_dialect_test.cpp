// The host's dialect on both of its targets: the same statements, sent to the
// stand-in and to a PostgreSQL server holding the same owners, give the same
// columns, values and errors.
#include "platform/db/DbError.h"
#include "platform/dialect/Command.h"
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/HostDriver.h"
#include "platform/hostdb/Schema.h"
#include "platform/pgdb/PgHostSession.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "platform/text/DateTime.h"
#include "support/PgCluster.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

constexpr const char* kUser = "ana";
constexpr const char* kPassword = "Segredo-1";
constexpr const char* kRolePassword = "ROLEPW2024";

// One stand-in folder and one PostgreSQL server for the whole suite.
struct Backends {
    testsupport::TempDir dir;
    testsupport::PgCluster cluster;
    std::unique_ptr<db::Session> standIn, server;

    Backends() {
        const std::string folder = dir.file("server");
        hostdb::createSchema(folder);
        hostdb::Admin admin(folder);
        admin.createUser(kUser, kPassword);
        admin.setRolePassword("KALDO_USER", kRolePassword);
        admin.grantRole(kUser, "KALDO_USER");
        standIn = hostdb::makeDriver()->connect({{"Database", folder}, {"User_Name", kUser}, {"Password", kPassword}});
        standIn->run(std::string("SET ROLE KALDO_USER IDENTIFIED BY ") + kRolePassword, {});

        pgdb::PgSession pgAdmin(cluster.uri(), testsupport::PgCluster::kAdmin, cluster.adminPassword());
        pgdb::installSchema(pgAdmin);
        pgAdmin.run("CREATE SEQUENCE IF NOT EXISTS kaldo_ven.sq_item_preco");
        server = pgdb::makeDriver()->connect({{"Database", cluster.uri()},
                                              {"User_Name", testsupport::PgCluster::kAdmin},
                                              {"Password", cluster.adminPassword()}});
    }
};

// Made on first use, stopped when the test program ends.
Backends& both() {
    static Backends b;
    return b;
}

// What a statement gave: its columns and rows as text, or its error.
std::string outcome(db::Session& s, const std::string& sql, const db::BindList& binds) {
    std::ostringstream out;
    try {
        std::int64_t changed = 0;
        auto cursor = s.run(sql, binds, &changed);
        for (const auto& c : cursor->columns())
            out << c.name << ' ';
        out << "| ";
        std::vector<db::Value> row;
        while (cursor->fetch(row)) {
            for (const auto& v : row) {
                switch (v.kind()) {
                case db::ValueKind::Null: out << "NULL"; break;
                case db::ValueKind::Integer:
                case db::ValueKind::Double: {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "%.4f", v.asDouble());
                    out << buffer;
                    break;
                }
                case db::ValueKind::DateTime: {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "D%.5f", v.asDateTime());
                    out << buffer;
                    break;
                }
                default: out << '\'' << v.asText() << '\''; break;
                }
                out << ' ';
            }
            out << "; ";
        }
        out << "changed " << changed;
    } catch (const db::DbError& e) {
        out << "error " << e.what();
    }
    return out.str();
}

// What `sql` gives on the stand-in, expected the same on the server.
std::string sameOnBoth(const char* sql) {
    const std::string standIn = outcome(*both().standIn, sql, {});
    EXPECT_EQ(outcome(*both().server, sql, {}), standIn) << sql;
    return standIn;
}

struct Case {
    const char* name;
    const char* sql;
    db::BindList binds;
};

class SameOnBoth : public ::testing::TestWithParam<Case> {};

TEST_P(SameOnBoth, ColumnsValuesAndErrors) {
    const Case& c = GetParam();
    const std::string standIn = outcome(*both().standIn, c.sql, c.binds);
    const std::string server = outcome(*both().server, c.sql, c.binds);
    EXPECT_EQ(server, standIn) << c.sql;
    EXPECT_EQ(standIn.find("error ORA-00600"), std::string::npos) << standIn;
}

db::Value num(double v) { return db::Value::number(v); }
db::Value txt(const char* v) { return db::Value::text(v); }

// In order: the later cases read what the earlier ones wrote.
const Case kCases[] = {
    {"functions", "SELECT NVL(NULL, 5) A, DECODE(1, 1, 'um', 'outro') B, DECODE(NULL, NULL, 'nulo') C, "
                  "TRUNC(12.345, 2) D, ROUND(2.5) E, ROUND(-2.5) F, 7 / 2 G, MOD(7, 0) H FROM DUAL", {}},
    {"texts", "SELECT 'a' || NULL || 'b' A, SUBSTR('abcdef', -3, 2) B, SUBSTR('abc', 5) C, INSTR('banana', 'an', 1, 2) D, "
              "LPAD('7', 3, '0') E, TRIM('  x  ') F, TRIM('   ') G, REPLACE('abcabc', 'b') H FROM DUAL", {}},
    {"dates", "SELECT TO_DATE('15/03/2024 13:45:10', 'DD/MM/YYYY HH24:MI:SS') A, "
              "TRUNC(TO_DATE('15/03/2024 13:45:10', 'DD/MM/YYYY HH24:MI:SS')) B, "
              "TO_DATE('15/03/2024', 'DD/MM/YYYY') + 1.5 C, "
              "TO_DATE('15/03/2024', 'DD/MM/YYYY') - TO_DATE('01/03/2024', 'DD/MM/YYYY') D, "
              "TRUNC(TO_DATE('15/03/2024', 'DD/MM/YYYY'), 'MM') E, ADD_MONTHS(TO_DATE('29/02/2024', 'DD/MM/YYYY'), 1) F, "
              "LAST_DAY(TO_DATE('10/02/2023', 'DD/MM/YYYY')) G, "
              "TO_CHAR(TO_DATE('05/01/2024', 'DD/MM/YYYY'), 'DD/MM/YYYY') H FROM DUAL", {}},
    {"binds", "SELECT :A + 1 X, :B Y, NVL(:C, 'vazio') Z FROM DUAL", {{"A", num(1.25)}, {"B", txt("texto")}, {"C", txt("")}}},
    {"insert", "INSERT INTO KALDO_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, DESCRICAO) "
               "VALUES (:K, 1, :N, :D)", {{"K", num(1)}, {"N", num(10)}, {"D", txt("Tabela Base")}}},
    {"insert child", "INSERT INTO KALDO_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, "
                     "DESCRICAO, SEQUENCIAL_TABELA_BASE) VALUES (2, 1, 20, 'Filha', 1)", {}},
    // Compared as texts, numbers take the server's text form of a number.
    {"case of a number", "SELECT UPPER(NUMERO_TABELA) A, LOWER(NUMERO_TABELA * 3) B, UPPER('câmara') C "
                         "FROM KALDO_VEN.TABELA_PRECO "
                         "WHERE UPPER(NUMERO_TABELA) = :N", {{"N", txt("20")}}},
    {"number column like a text", "SELECT NUMERO_TABELA FROM KALDO_VEN.TABELA_PRECO WHERE NUMERO_TABELA LIKE :N "
                                  "OR NUMERO_TABELA = :M OR NUMERO_TABELA NOT LIKE '%0' ORDER BY 1",
     {{"N", txt("2%")}, {"M", txt("10")}}},
    {"block with a loop",
     "BEGIN FOR r IN (SELECT SEQUENCIAL_TABELA_PRECO T FROM KALDO_VEN.TABELA_PRECO ORDER BY 1) LOOP "
     "INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO) "
     "VALUES (r.T * 100 + 1, r.T, 7, 10.123456 * r.T); END LOOP; COMMIT; END;", {}},
    {"read back", "SELECT I.SEQUENCIAL_ITEM_PRECO, I.PRECO, T.DESCRICAO FROM KALDO_VEN.ITEM_PRECO I, KALDO_VEN.TABELA_PRECO T "
                  "WHERE T.SEQUENCIAL_TABELA_PRECO = I.SEQUENCIAL_TABELA_PRECO ORDER BY 1", {}},
    // Parts of a select list computed once for the statement on the server.
    {"values of the statement in a select list",
     "SELECT T.NUMERO_TABELA, TRUNC(SYSDATE) - TRUNC(SYSDATE - 8) A, "
     "CASE WHEN DATE '2020-01-01' + T.NUMERO_TABELA BETWEEN TRUNC(SYSDATE) - 99999 AND TRUNC(SYSDATE) - 1 "
     "THEN 'dentro' ELSE 'fora' END B, 'T' || TO_CHAR(TRUNC(SYSDATE) - TRUNC(SYSDATE)) || T.NUMERO_TABELA C, "
     "T.NUMERO_TABELA / (TRUNC(SYSDATE + 2) - TRUNC(SYSDATE)) D, -(TRUNC(SYSDATE + 1) - TRUNC(SYSDATE)) * :K E "
     "FROM KALDO_VEN.TABELA_PRECO T ORDER BY 1", {{"K", num(3)}}},
    {"grouped by an expression of SYSDATE",
     "SELECT TRUNC(SYSDATE) - TRUNC(SYSDATE - 3) D, COUNT(*) N, "
     "SUM(CASE WHEN DATE '2020-01-01' < TRUNC(SYSDATE) - 8 THEN T.NUMERO_TABELA ELSE 0 END) S "
     "FROM KALDO_VEN.TABELA_PRECO T GROUP BY TRUNC(SYSDATE) - TRUNC(SYSDATE - 3)", {}},
    {"grouped by a column beside an expression of SYSDATE",
     "SELECT T.NUMERO_TABELA, T.NUMERO_TABELA + (TRUNC(SYSDATE) - TRUNC(SYSDATE - 1)) X, COUNT(*) N "
     "FROM KALDO_VEN.TABELA_PRECO T GROUP BY T.NUMERO_TABELA ORDER BY 1", {}},
    {"distinct ordered by an expression of SYSDATE",
     "SELECT DISTINCT TRUNC(SYSDATE) - TRUNC(SYSDATE - T.NUMERO_TABELA) D FROM KALDO_VEN.TABELA_PRECO T "
     "ORDER BY TRUNC(SYSDATE) - TRUNC(SYSDATE - T.NUMERO_TABELA)", {}},
    {"outer join", "SELECT T.NUMERO_TABELA, B.NUMERO_TABELA BASE FROM KALDO_VEN.TABELA_PRECO T, KALDO_VEN.TABELA_PRECO B "
                   "WHERE B.SEQUENCIAL_TABELA_PRECO(+) = T.SEQUENCIAL_TABELA_BASE ORDER BY T.NUMERO_TABELA", {}},
    {"rownum", "SELECT DESCRICAO FROM KALDO_VEN.TABELA_PRECO WHERE ROWNUM <= 1 AND NUMERO_TABELA = 20", {}},
    {"derived table", "SELECT COUNT(*) N FROM (SELECT NUMERO_TABELA FROM KALDO_VEN.TABELA_PRECO) WHERE NUMERO_TABELA > 0", {}},
    {"set operator", "SELECT NUMERO_TABELA FROM KALDO_VEN.TABELA_PRECO MINUS SELECT 10 FROM DUAL", {}},
    {"update", "UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = PRECO * 2 WHERE SEQUENCIAL_TABELA_PRECO = :T", {{"T", num(2)}}},
    {"null defaults compared",
     "SELECT (SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO T WHERE NVL(T.SEQUENCIAL_TABELA_BASE, 1) = 1) A, "
     "(SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE NVL(SEQUENCIAL_TABELA_BASE, 0) = 0 AND NUMERO_TABELA > 0) B, "
     "(SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE NOT NVL(SEQUENCIAL_TABELA_BASE, 0) = 0) C, "
     "(SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE NVL(SEQUENCIAL_TABELA_BASE, 1) = 1.0 OR NUMERO_TABELA = 99) D, "
     "(SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE NVL(SEQUENCIAL_TABELA_BASE, 5) = 5 + 0) E, "
     "(SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE NVL(SEQUENCIAL_TABELA_BASE, 5) = 1) F, "
     "(SELECT MIN(CASE WHEN NVL(SEQUENCIAL_TABELA_BASE, 0) = 0 THEN 'base' ELSE 'filha' END) "
     "FROM KALDO_VEN.TABELA_PRECO) G FROM DUAL", {}},
    {"failing block leaves nothing",
     "BEGIN UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = 0; INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO) "
     "VALUES (101); END;", {}},
    {"after the failing block", "SELECT SUM(PRECO) FROM KALDO_VEN.ITEM_PRECO", {}},
    {"division by zero", "SELECT 1 / 0 FROM DUAL", {}},
    {"two rows for one", "SELECT (SELECT NUMERO_TABELA FROM KALDO_VEN.TABELA_PRECO) FROM DUAL", {}},
    {"no number", "SELECT TO_NUMBER('x1') FROM DUAL", {}},
    {"text compared with a number column", "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE NUMERO_TABELA = '10'", {}},
    {"no table", "SELECT * FROM KALDO_VEN.NAO_EXISTE", {}},
    // The host's number models, edges included: no integer digit in the
    // model, a number too long for it, a trailing point, FM and its zeros.
    {"number models", "SELECT TO_CHAR(0.5, '.99') A, TO_CHAR(-12345, '99') B, TO_CHAR(0, '99.') C, "
                      "TO_CHAR(1234567.891, 'FM9,999,990.00') D, TO_CHAR(-5, 'FM0009') E, TO_CHAR(7, 'FM0.0900') F, "
                      "TO_CHAR(-1234.5, '9G999D00') G, TO_CHAR(-0.004, '.99') H FROM DUAL", {}},
    {"number model without a digit", "SELECT TO_CHAR(1, 'FM.') FROM DUAL", {}},
    {"number model with a sign", "SELECT TO_CHAR(1, '99S') FROM DUAL", {}},
    {"date models", "SELECT TO_CHAR(TO_DATE('05/03/2024 18:07:09', 'DD/MM/YYYY HH24:MI:SS'), "
                    "'FMDD \"de\" Month YYYY, Dy D DDD') A, "
                    "TO_CHAR(TO_DATE('05/03/2024 18:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD-MON-RR month day HH:MI:SS pm') B, "
                    "TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'SYYYY RRRR YYY Y') C FROM DUAL", {}},
    {"date model not recognized", "SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'Q') FROM DUAL", {}},
    {"numbers and texts as dates", "SELECT TO_CHAR(45000.75, 'DD/MM/YYYY HH24:MI') A, ADD_MONTHS(45000, 1) B, "
                                   "TO_CHAR('12', 'DD') C, ADD_MONTHS('45000', 1) D FROM DUAL", {}},
    {"text that is no number as a date", "SELECT TO_CHAR(' ', 'DD') FROM DUAL", {}},
    {"dates before Christ", "SELECT ADD_MONTHS(0, -30000) A, TO_CHAR(ADD_MONTHS(0, -30000), 'DD/MM/SYYYY') B, "
                            "TO_CHAR(:D, 'FMDD/MM/SYYYY') C FROM DUAL",
     {{"D", db::Value::dateTime(text::encodeDate(-1000, 2, 29))}}},
    {"date texts", "SELECT TO_DATE('5-mar-24 7:05 pm', 'DD-MON-RR HH:MI AM') A, TO_DATE(' 5 / 3 / 2024 ', 'DD/MM/YYYY') B, "
                   "TO_DATE('March 5, 1999', 'Month DD, YYYY') C, TO_DATE('20240305', 'YYYYMMDD') D, "
                   "TO_DATE('2024-03-05') E, TO_DATE(45000.5) F FROM DUAL", {}},
    {"date text of a day its month lacks", "SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL", {}},
    {"date text of month 13", "SELECT TO_DATE('13/13/2024', 'DD/MM/YYYY') FROM DUAL", {}},
    {"date text of hour 13 on the twelve-hour clock", "SELECT TO_DATE('05/03/2024 13:00', 'DD/MM/YYYY HH:MI') FROM DUAL",
     {}},
    {"date text longer than its model", "SELECT TO_DATE('05/03/2024 x', 'DD/MM/YYYY') FROM DUAL", {}},
    {"date text without a year", "SELECT TO_DATE('05/03', 'DD/MM') FROM DUAL", {}},
    {"months beyond the calendar", "SELECT ADD_MONTHS(0, 1e19) FROM DUAL", {}},
    {"a date beyond the calendar", "SELECT TO_CHAR(TO_DATE('31/12/9999', 'DD/MM/YYYY') + 1, 'DD') FROM DUAL", {}},
    {"text under a number column of a union",
     "SELECT NUMERO_TABELA FROM KALDO_VEN.TABELA_PRECO UNION ALL SELECT '10' FROM DUAL", {}},
    {"texts of a union", "SELECT 'b' X FROM DUAL UNION SELECT 'a' FROM DUAL MINUS SELECT DESCRICAO FROM KALDO_VEN.TABELA_PRECO "
                         "ORDER BY 1",
     {}},
};

// A column compared with the default NVL gives it reaches the server as a
// test its statistics cover, not as a COALESCE it cannot estimate.
TEST(PostgresTarget, NullDefaultComparedIsATestOnTheColumn) {
    const auto translated = [](const char* sql) {
        std::string compact;   // without blanks, which the emitter spreads freely
        for (char c : dialect::parseCommand(sql, dialect::SqlTarget::Postgres).sql.sql)
            if (c != ' ')
                compact += c;
        return compact;
    };
    const std::string alone = translated("SELECT 1 FROM KALDO_VEN.PRODUTO P WHERE NVL(P.PRINCIPAL, 1) = 1 AND P.X = 2");
    EXPECT_NE(alone.find("(P.PRINCIPAL=1ORP.PRINCIPALISNULL)"), std::string::npos) << alone;
    EXPECT_EQ(alone.find("COALESCE"), std::string::npos) << alone;
    // Inside an arithmetic, or against another value, it stays as written.
    for (const char* sql : {"SELECT 1 FROM DUAL WHERE NVL(X, 1) = 1 + 0", "SELECT 1 FROM DUAL WHERE NVL(X, 1) = 2",
                            "SELECT 1 FROM DUAL WHERE 2 * NVL(X, 1) = 1"})
        EXPECT_NE(translated(sql).find("COALESCE"), std::string::npos) << translated(sql);
}

// The translated statement and the server's plan of it, as its administrator
// sees it.
std::string planOf(const char* oracle) {
    const std::string sql = dialect::parseCommand(oracle, dialect::SqlTarget::Postgres).sql.sql;
    pgdb::PgSession admin(both().cluster.uri(), testsupport::PgCluster::kAdmin, both().cluster.adminPassword());
    admin.run("SET search_path = kaldo_sys, pg_catalog");
    std::string text = sql + "\n";
    for (const auto& row : admin.run("EXPLAIN " + sql).rows)
        text += row.at(0).asText() + "\n";
    return text;
}

// SYSDATE is an expression the server folds into the statement, and a table
// function given it, too: the plan reads the balance table itself, where a
// function scan would hide the rows from the planner's estimate.
TEST(PostgresTarget, SysdateLetsTheServerFoldATableFunctionIn) {
    const std::string plan = planOf("SELECT S.QUANTIDADE FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE."
                                    "PPL_SALDO_ESTOQUE_ATUAL(1, 1, 7, TRUNC(SYSDATE))) S WHERE S.DATA_SALDO <= SYSDATE");
    EXPECT_EQ(plan.find("Function Scan"), std::string::npos) << plan;
    EXPECT_NE(plan.find("saldo_estoque"), std::string::npos) << plan;
}

// Over many rows, what a select list computes from SYSDATE alone is computed
// once for the statement (a subplan run once), and a scalar server function
// is folded into the statement as a subquery over its table, not called.
TEST(PostgresTarget, SelectListsComputeSysdateOnceAndFoldServerFunctionsIn) {
    const std::string once = planOf("SELECT CASE WHEN M.CODIGO_MATERIAL BETWEEN 1 AND 10 THEN TRUNC(SYSDATE) - 8 END D "
                                    "FROM KALDO_MAT.MATERIAL M");
    EXPECT_NE(once.find("InitPlan"), std::string::npos) << once;
    const std::string folded = planOf("SELECT M.CODIGO_MATERIAL, KALDO_MAT.CUSTO_MEDIO(M.CODIGO_MATERIAL, TRUNC(SYSDATE), 1) C "
                                      "FROM KALDO_MAT.MATERIAL M");
    EXPECT_EQ(folded.find("Function Scan"), std::string::npos) << folded;
    EXPECT_NE(folded.find("custo_material"), std::string::npos) << folded;
}

// Inside the client's transaction a failing statement undoes only its own
// work, on the server too (which would otherwise give up the transaction).
TEST(BothBackends, AFailureInsideATransactionUndoesOnlyItsOwnWork) {
    for (db::Session* s : {both().standIn.get(), both().server.get()}) {
        s->beginTransaction();
        s->run("INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (900, 'A', 'antes')", {});
        EXPECT_NE(outcome(*s, "SELECT 1 / 0 FROM DUAL", {}).find("ORA-01476"), std::string::npos);
        s->savepoint("unidade");
        EXPECT_NE(outcome(*s, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA) VALUES (901)", {}).find("ORA-01400"),
                  std::string::npos);
        s->rollbackToSavepoint("unidade");
        s->run("INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (902, 'B', 'depois')", {});
        s->releaseSavepoint("unidade");
        s->commit();
    }
    const std::string standIn =
        sameOnBoth("SELECT SEQUENCIAL_LINHA, DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA >= 900 ORDER BY 1");
    EXPECT_NE(standIn.find("'antes'"), std::string::npos) << standIn;
    EXPECT_NE(standIn.find("'depois'"), std::string::npos) << standIn;
}

// A date read as a text takes the module's date format, as on the host's
// server (the stand-in keeps its dates as numbers of days).
TEST(Server, ADateComparedAsATextTakesTheDateFormat) {
    EXPECT_EQ(outcome(*both().server,
                      "SELECT UPPER(TO_DATE('05/01/2024', 'DD/MM/YYYY')) A, LOWER(TO_DATE('05/01/2024', 'DD/MM/YYYY')) B "
                      "FROM DUAL WHERE TO_DATE('05/01/2024', 'DD/MM/YYYY') LIKE :P "
                      "AND TO_DATE('05/01/2024', 'DD/MM/YYYY') NOT LIKE '%/2023'",
                      {{"P", txt("05/01/%")}}),
              "A B | '05/01/2024' '05/01/2024' ; changed 0");
}

// Inside a savepoint, a block's failure reaches the client before the
// savepoint is gone (a server may send the block's writes with the release),
// and a later unit reads what an earlier one wrote.
TEST(BothBackends, AFailedWriteInsideASavepointIsReportedWithinIt) {
    for (db::Session* s : {both().standIn.get(), both().server.get()}) {
        s->beginTransaction();
        s->run("INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (910, 'C', 'antes')", {});
        s->savepoint("unidade");
        std::string failure;
        try {
            s->run("BEGIN INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (911, 'D', 'x'); "
                   "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (910, 'E', 'dup'); "
                   "COMMIT; END;",
                   {});
            s->releaseSavepoint("unidade");
        } catch (const db::DbError& e) {
            failure = e.what();
            s->rollbackToSavepoint("unidade");
            s->releaseSavepoint("unidade");
        }
        EXPECT_EQ(failure.rfind("ORA-00001", 0), 0u) << failure;
        s->savepoint("unidade");
        s->run("BEGIN UPDATE KALDO_VEN.LINHA SET DESCRICAO = :D WHERE SEQUENCIAL_LINHA = 910; COMMIT; END;",
               {{"D", db::Value::text("lida")}});
        EXPECT_NE(outcome(*s, "SELECT DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 910", {}).find("'lida'"),
                  std::string::npos);
        s->releaseSavepoint("unidade");
        s->commit();
    }
    const std::string standIn =
        sameOnBoth("SELECT SEQUENCIAL_LINHA, DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA >= 910 ORDER BY 1");
    EXPECT_NE(standIn.find("910.0000 'lida'"), std::string::npos) << standIn;
    EXPECT_EQ(standIn.find("911"), std::string::npos) << standIn;
}

INSTANTIATE_TEST_SUITE_P(Statements, SameOnBoth, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

}  // namespace

// The PostgreSQL session on a throwaway server: logons accepted and refused,
// values both ways, and the server's failures in the words the module
// relies on.
#include "platform/db/DbError.h"
#include "platform/pgdb/PgSession.h"
#include "platform/text/DateTime.h"
#include "support/PgCluster.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using pgdb::PgSession;

class PgSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cluster_ = std::make_unique<testsupport::PgCluster>();
        PgSession admin = adminSession();
        admin.run("CREATE ROLE analista LOGIN PASSWORD 'senha-certa'");
        admin.run("CREATE ROLE leitor LOGIN PASSWORD 'outra'");
        admin.run("CREATE TABLE precos (codigo integer PRIMARY KEY, preco numeric(15,4), nome text)");
        admin.run("INSERT INTO precos VALUES (1, 10.5, 'Azeite'), (2, NULL, 'Milho')");
        admin.run("GRANT SELECT, INSERT ON precos TO analista");
    }
    static void TearDownTestSuite() { cluster_.reset(); }

    static PgSession adminSession() {
        return PgSession(cluster_->uri(), testsupport::PgCluster::kAdmin, cluster_->adminPassword());
    }
    static PgSession analyst() { return PgSession(cluster_->uri(), "analista", "senha-certa"); }

    static std::string failureOf(PgSession& s, const std::string& sql) {
        try {
            s.run(sql);
        } catch (const db::DbError& e) {
            return e.what();
        }
        return "(no failure)";
    }

    static std::unique_ptr<testsupport::PgCluster> cluster_;
};

std::unique_ptr<testsupport::PgCluster> PgSessionTest::cluster_;

TEST_F(PgSessionTest, LogonsAreAcceptedOrRefusedAsTheServerSays) {
    PgSession s = analyst();
    EXPECT_EQ(s.run("SELECT current_user").rows.at(0).at(0).asText(), "analista");

    const struct {
        const char* name;
        std::string uri, user, password, says;
    } refused[] = {
        {"wrong_password", cluster_->uri(), "analista", "senha-errada", "ORA-01017: invalid username/password; logon denied"},
        {"unknown_user", cluster_->uri(), "ninguem", "x", "ORA-01017: invalid username/password; logon denied"},
        {"no_password", cluster_->uri(), "analista", "", "ORA-01017: invalid username/password; logon denied"},
        {"no_server_there", "postgresql:///postgres?host=/nonexistent-socket-folder", "analista", "senha-certa",
         "ORA-12541: TNS:no listener"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            PgSession refusedSession(c.uri, c.user, c.password);
            ADD_FAILURE() << "connected";
        } catch (const db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
    }
}

TEST_F(PgSessionTest, ValuesTravelAsTheirKindsAndParametersNeverJoinTheText) {
    PgSession s = analyst();
    const pgdb::PgResult r =
        s.run("SELECT codigo, preco, nome, DATE '2026-12-18', TIMESTAMP '2026-12-18 10:30:15' FROM precos ORDER BY 1");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.columns.at(2), "nome");
    EXPECT_EQ(r.rows[0][0], db::Value::integer(1));
    EXPECT_EQ(r.rows[0][1], db::Value::number(10.5));
    EXPECT_EQ(r.rows[0][2], db::Value::text("Azeite"));
    EXPECT_TRUE(r.rows[1][1].isNull());
    EXPECT_EQ(r.rows[0][3], db::Value::dateTime(text::encodeDate(2026, 12, 18)));
    EXPECT_NEAR(r.rows[0][4].asDateTime(), text::encodeDate(2026, 12, 18) + (10 * 3600 + 30 * 60 + 15) / 86400.0, 1e-9);

    // A hostile text stays a value.
    const std::string hostile = "x'); DROP TABLE precos; --";
    const pgdb::PgResult inserted = s.run("INSERT INTO precos VALUES ($1, $2, $3)",
                                          {db::Value::integer(3), db::Value::number(2.25), db::Value::text(hostile)});
    EXPECT_EQ(inserted.rowsAffected, 1);
    const pgdb::PgResult back = s.run("SELECT nome, preco FROM precos WHERE codigo = $1", {db::Value::integer(3)});
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0][0], db::Value::text(hostile));
    EXPECT_EQ(back.rows[0][1], db::Value::number(2.25));
    EXPECT_TRUE(s.run("SELECT $1::text IS NULL", {db::Value()}).rows.at(0).at(0).asText() == "t");
}

TEST_F(PgSessionTest, FailuresReachTheModuleInTheServerWordsItReliesOn) {
    PgSession s = analyst();
    const struct {
        const char* name;
        const char* sql;
        const char* says;
    } cases[] = {
        {"divisor_zero", "SELECT 1 / 0", "ORA-01476: divisor is equal to zero"},
        {"no_table", "SELECT * FROM nao_existe", "ORA-00942: table or view does not exist"},
        {"too_many_rows", "SELECT (SELECT codigo FROM precos)", "ORA-01427: single-row subquery returns more than one row"},
        {"not_a_number", "SELECT 'abc'::numeric", "ORA-01722: invalid number"},
        {"unique", "INSERT INTO precos VALUES (1, 1, 'dup')", "ORA-00001: unique constraint violated"},
        {"no_privilege", "DELETE FROM precos", "ORA-01031: insufficient privileges"},
        // Raised in the host's words by a server function: kept whatever its SQLSTATE.
        {"raised_in_host_words",
         "DO $$ BEGIN RAISE EXCEPTION USING MESSAGE = 'ORA-20001: preço fora da faixa', ERRCODE = '22012'; END $$",
         "ORA-20001: preço fora da faixa"},
        {"without_counterpart", "SELECT nao_existe()", "function nao_existe() does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(s, c.sql), c.says);
    }
    // A user without the grant reads nothing.
    PgSession reader(cluster_->uri(), "leitor", "outra");
    EXPECT_EQ(failureOf(reader, "SELECT * FROM precos"), "ORA-01031: insufficient privileges");
}

// Statements prepared once and run again: with other parameters, other
// kinds of parameters, after the table changed under them, and after more
// statements than the session keeps.
TEST_F(PgSessionTest, PreparedStatementsRunAgainWhateverChangedSince) {
    PgSession admin = adminSession();
    admin.run("CREATE TABLE lotes (codigo integer PRIMARY KEY, quantidade numeric)");
    admin.run("INSERT INTO lotes VALUES (1, 5), (2, NULL), (3, 7)");
    const char* read = "SELECT count(*) FROM lotes WHERE quantidade > $1 OR $1 IS NULL";
    const auto count = [&](const db::Value& v) { return admin.runPrepared(read, {v}).rows.at(0).at(0).asInteger(); };
    EXPECT_EQ(count(db::Value::number(6)), 1);
    EXPECT_EQ(count(db::Value::number(4)), 2);
    EXPECT_EQ(count(db::Value()), 3);   // a NULL: another parameter type, another statement
    EXPECT_EQ(count(db::Value::text("0")), 2);
    admin.run("ALTER TABLE lotes ADD COLUMN lote text");
    admin.run("INSERT INTO lotes VALUES (4, 9, 'L4')");
    EXPECT_EQ(count(db::Value::number(6)), 2);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(admin.runPrepared("SELECT " + std::to_string(i) + " + $1::integer", {db::Value::integer(1)})
                      .rows.at(0).at(0).asInteger(),
                  i + 1);
    EXPECT_EQ(count(db::Value::number(8)), 1);
    // More new statements in one round trip than the session keeps: those
    // prepared before the session let them all go are not kept as known.
    for (int i = 0; i < 300; ++i)
        admin.deferPrepared("SELECT " + std::to_string(i) + " - $1::integer", {db::Value::integer(1)});
    EXPECT_EQ(admin.runPrepared("SELECT 0 - $1::integer", {db::Value::integer(1)}).rows.at(0).at(0).asInteger(), -1);
    EXPECT_EQ(admin.runPrepared("SELECT 1 - $1::integer", {db::Value::integer(1)}).rows.at(0).at(0).asInteger(), 0);
    // A statement the server refused to prepare is not kept as prepared:
    // the second try is refused for the same reason, not for a missing name.
    const auto preparedFailure = [&] {
        try {
            admin.runPrepared("SELECT 1 FROM lotes WHERE", {});
        } catch (const db::DbError& e) {
            return std::string(e.what());
        }
        return std::string("(no failure)");
    };
    const std::string refused = preparedFailure();
    EXPECT_NE(refused, "(no failure)");
    EXPECT_EQ(preparedFailure(), refused);
}

// Deferred commands travel with the next statement, in order; one that
// fails is that statement's failure, and a ROLLBACK after it still runs.
TEST_F(PgSessionTest, DeferredCommandsGoWithTheNextStatement) {
    PgSession admin = adminSession();
    admin.run("CREATE TABLE passos (n integer PRIMARY KEY)");
    admin.defer("BEGIN");
    admin.defer("INSERT INTO passos VALUES (1)");
    admin.defer("SAVEPOINT depois_do_um");
    admin.runPrepared("INSERT INTO passos VALUES ($1)", {db::Value::integer(2)});
    admin.run("ROLLBACK TO SAVEPOINT depois_do_um");
    admin.run("COMMIT");
    EXPECT_EQ(admin.run("SELECT string_agg(n::text, ',' ORDER BY n) FROM passos").rows.at(0).at(0).asText(), "1");

    admin.defer("BEGIN");
    admin.defer("INSERT INTO passos VALUES (1)");   // a duplicate
    EXPECT_EQ(failureOf(admin, "INSERT INTO passos VALUES (3)"), "ORA-00001: unique constraint violated");
    admin.defer("RELEASE SAVEPOINT nao_existe");
    admin.discardDeferred();
    admin.run("ROLLBACK");
    EXPECT_EQ(admin.run("SELECT count(*) FROM passos").rows.at(0).at(0).asInteger(), 1);
}

// A session the server ended is the host's lost channel, then no connection.
TEST_F(PgSessionTest, AnEndedSessionIsALostChannel) {
    PgSession s = analyst();
    const std::string pid = s.run("SELECT pg_backend_pid()").rows.at(0).at(0).asText();
    PgSession admin = adminSession();
    admin.run("SELECT pg_terminate_backend($1::integer, 10000)", {db::Value::text(pid)});   // waits until it is gone
    EXPECT_EQ(failureOf(s, "SELECT 1"), "ORA-03113: end-of-file on communication channel");
    EXPECT_EQ(failureOf(s, "SELECT 1"), "ORA-03114: not connected to ORACLE");
}

}  // namespace

// The demo database copied to a throwaway PostgreSQL server holds the same
// rows as the stand-in's for the same scale, seed and day.
#include "platform/db/DbError.h"
#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/Schema.h"
#include "platform/hostdb/demo/DemoBuild.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/hostdb/schema/SqliteHandle.h"
#include "platform/pgdb/PgAdmin.h"
#include "platform/pgdb/PgDemo.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "platform/pgdb/PgTransaction.h"
#include "platform/text/DateTime.h"
#include "support/PgCluster.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

using testsupport::PgCluster;

const double kToday = text::encodeDate(2026, 3, 16);

hostdb::DemoOptions smallDemo(unsigned seed) {
    hostdb::DemoOptions options;
    options.scale = hostdb::DemoScale::Small;
    options.seed = seed;
    return options;
}

// One server and one stand-in folder, both holding the demo of seed 5.
class PgDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cluster_ = std::make_unique<PgCluster>();
        dir_ = std::make_unique<testsupport::TempDir>();
        session_ = std::make_unique<pgdb::PgSession>(cluster_->uri(), PgCluster::kAdmin, cluster_->adminPassword());
        hostdb::demo::buildDemoDatabase(dir_->file("standin"), smallDemo(5), kToday);
        settings_ = pgdb::createServerDemo(*session_, cluster_->uri(), dir_->file("settings"), smallDemo(5), kToday);
    }
    static void TearDownTestSuite() {
        session_.reset();
        dir_.reset();
        cluster_.reset();
    }

    pgdb::PgSession& admin() { return *session_; }
    std::string standIn(const std::string& owner) { return hostdb::schema::ownerFile(dir_->file("standin"), owner); }

    static std::unique_ptr<PgCluster> cluster_;
    static std::unique_ptr<testsupport::TempDir> dir_;
    static std::unique_ptr<pgdb::PgSession> session_;
    static hostdb::DemoSettings settings_;
};

std::unique_ptr<PgCluster> PgDemoTest::cluster_;
std::unique_ptr<testsupport::TempDir> PgDemoTest::dir_;
std::unique_ptr<pgdb::PgSession> PgDemoTest::session_;
hostdb::DemoSettings PgDemoTest::settings_;

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(PgDemoTest, EveryTableHoldsAsManyRowsAsTheStandIns) {
    int tables = 0;
    for (const char* owner : hostdb::ownerNames()) {
        hostdb::sqlite::Database file(standIn(owner));
        hostdb::sqlite::Statement list(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
        while (list.step()) {
            const std::string table = list.columnText(0);
            hostdb::sqlite::Statement count(file, "SELECT COUNT(*) FROM " + table);
            count.step();
            EXPECT_EQ(admin().run(std::string("SELECT COUNT(*) FROM ") + owner + "." + table).rows.at(0).at(0).asInteger(),
                      count.columnInt(0))
                << owner << "." << table;
            ++tables;
        }
    }
    EXPECT_GT(tables, 20);
}

TEST_F(PgDemoTest, RowsHoldTheSameValuesToTheFourthPlaceAndTheSecond) {
    const struct {
        const char* owner;
        const char* table;
        const char* order;   // a unique order, by numbers
    } cases[] = {
        {"KALDO_VEN", "ITEM_PRECO", "1"},
        {"KALDO_VEN", "NOTA_FISCAL", "1"},
        {"KALDO_VEN", "ITEM_NOTA_FISCAL", "1, 2"},
        {"KALDO_VEN", "HIST_PRECIFICACAO_PROD", "1"},
        {"KALDO_MAT", "MOVIMENTO_ESTOQUE", "1"},
        {"KALDO_PCP", "LOTE_ENTRADA", "1"},
        {"KALDO_VEN", "HISTORICO_PRECIFICACAO", "1"},
        {"KALDO_VEN", "TABELA_PRECO", "1"},
    };
    size_t dates = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + "." + c.table);
        hostdb::sqlite::Database file(standIn(c.owner));
        hostdb::sqlite::Statement rows(file, std::string("SELECT * FROM ") + c.table + " ORDER BY " + c.order);
        std::vector<bool> isDate;
        {
            hostdb::sqlite::Statement info(file, "SELECT upper(type) FROM pragma_table_info(?1)");
            info.bind(1, c.table);
            while (info.step())
                isDate.push_back(info.columnText(0).rfind("DATE", 0) == 0);
        }
        const pgdb::PgResult server =
            admin().run(std::string("SELECT * FROM ") + c.owner + "." + c.table + " ORDER BY " + c.order);
        ASSERT_EQ(server.columns.size(), isDate.size());
        size_t row = 0;
        for (; rows.step(); ++row) {
            ASSERT_LT(row, server.rows.size());
            for (size_t col = 0; col < isDate.size(); ++col) {
                const db::Value& theirs = server.rows[row][col];
                SCOPED_TRACE("row " + std::to_string(row) + ", " + server.columns[col]);
                if (rows.columnIsNull(static_cast<int>(col))) {
                    EXPECT_TRUE(theirs.isNull());
                } else if (isDate[col]) {
                    ASSERT_EQ(theirs.kind(), db::ValueKind::DateTime);
                    EXPECT_EQ(std::llround(theirs.asDateTime() * 86400),
                              std::llround(rows.columnDouble(static_cast<int>(col)) * 86400));
                    ++dates;
                } else if (sqlite3_column_type(rows.handle(), static_cast<int>(col)) == SQLITE_TEXT) {
                    EXPECT_EQ(theirs.asText(), rows.columnText(static_cast<int>(col)));
                } else {
                    EXPECT_EQ(std::llround(theirs.asDouble() * 1e4),
                              std::llround(rows.columnDouble(static_cast<int>(col)) * 1e4));
                }
            }
        }
        EXPECT_EQ(row, server.rows.size());
        EXPECT_GT(row, 0u);
    }
    EXPECT_GT(dates, 1000u);
}

TEST_F(PgDemoTest, SequencesGoOnAfterTheLargestKeysAsTheStandInsDo) {
    hostdb::sqlite::Database system(dir_->file("standin") + "/SYSTEM.db");
    hostdb::sqlite::Statement next(system, "SELECT NAME, NEXT_VALUE FROM SEQUENCES");
    int sequences = 0;
    while (next.step()) {
        EXPECT_EQ(admin().run("SELECT nextval($1::regclass)", {db::Value::text(next.columnText(0))}).rows.at(0).at(0).asDouble(),
                  next.columnDouble(1))
            << next.columnText(0);
        ++sequences;
    }
    EXPECT_EQ(sequences, 5);
}

TEST_F(PgDemoTest, TheSettingsNameTheServerAndTheirUserWorksWithTheRole) {
    const std::string ini = testsupport::readFile(dir_->file("settings") + "/precificacao.ini");
    EXPECT_EQ(ini, "SERVER NAME=" + cluster_->uri() + "\r\nUSER NAME=analista\r\nPASSWORD=" + settings_.password +
                       "\r\nDEFAULT COMPANY=1\r\n");
    EXPECT_EQ(testsupport::readFile(dir_->file("settings") + "/modulo.conf"),
              "ROLE PASSWORD=" + settings_.rolePassword + "\n");
    EXPECT_EQ(fs::status(dir_->file("settings") + "/precificacao.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(errorOf([&] { pgdb::PgSession(cluster_->uri(), "analista", settings_.password + "x"); }),
              "ORA-01017: invalid username/password; logon denied");
    pgdb::PgSession user(cluster_->uri(), "analista", settings_.password);
    EXPECT_EQ(errorOf([&] { user.run("SELECT COUNT(*) FROM kaldo_ven.item_preco"); }), "ORA-01031: insufficient privileges");
    const auto check = [&](const std::string& password) {
        return user.run("SELECT kaldo_sys.check_role_password('KALDO_USER', $1)", {db::Value::text(password)})
            .rows.at(0)
            .at(0)
            .asText();
    };
    EXPECT_EQ(check(settings_.rolePassword), "t");
    EXPECT_EQ(check(settings_.rolePassword.substr(1)), "f");
    user.run("SET ROLE kaldo_user");
    EXPECT_GT(user.run("SELECT COUNT(*) FROM kaldo_ven.item_preco").rows.at(0).at(0).asInteger(), 100);
    const auto companies = user.run("SELECT codigo_empresa FROM kaldo.empresas_permitidas ORDER BY 1");
    ASSERT_EQ(companies.rows.size(), 2u);
    EXPECT_EQ(companies.rows[0][0].asDouble(), 1);
    EXPECT_EQ(companies.rows[1][0].asDouble(), 2);
}

TEST_F(PgDemoTest, ASecondDemoOnTheSameDatabaseIsRefusedAndLeavesNothing) {
    const long long items = admin().run("SELECT COUNT(*) FROM kaldo_ven.item_preco").rows.at(0).at(0).asInteger();
    EXPECT_EQ(errorOf([&] { pgdb::createServerDemo(admin(), cluster_->uri(), dir_->file("again"), smallDemo(6), kToday); }),
              "the server's database already holds data: " + cluster_->uri());
    EXPECT_FALSE(fs::exists(dir_->file("again")));
    EXPECT_EQ(admin().run("SELECT COUNT(*) FROM kaldo_ven.item_preco").rows.at(0).at(0).asInteger(), items);
    // A folder that already holds settings is refused before the server is touched.
    EXPECT_NE(errorOf([&] { pgdb::createServerDemo(admin(), cluster_->uri(), dir_->file("settings"), smallDemo(6)); })
                  .find("already holds settings"),
              std::string::npos);
}

TEST_F(PgDemoTest, AFailedFillLeavesTheDatabaseAsItWas) {
    admin().run("CREATE DATABASE vazia");
    pgdb::PgSession other(cluster_->uri("vazia"), PgCluster::kAdmin, cluster_->adminPassword());
    // The folder cannot be made (a file stands in its way): nothing stays on the server.
    const std::string blocked = dir_->file("arquivo");
    { std::ofstream(blocked) << "x"; }
    EXPECT_NE(errorOf([&] { pgdb::createServerDemo(other, cluster_->uri("vazia"), blocked + "/demo", smallDemo(1), kToday); }),
              "(no error)");
    EXPECT_FALSE(pgdb::hasServerContract(other));
    EXPECT_EQ(other.run("SELECT COUNT(*) FROM pg_namespace WHERE nspname LIKE 'kaldo%'").rows.at(0).at(0).asInteger(), 0);
    // The user is the server's, not the database's: its password was not changed either.
    EXPECT_NO_THROW(pgdb::PgSession(cluster_->uri(), "analista", settings_.password));
}

TEST_F(PgDemoTest, ADatabaseWithTheContractAndNoRowsTakesTheDemo) {
    admin().run("CREATE DATABASE instalada");
    pgdb::PgSession other(cluster_->uri("instalada"), PgCluster::kAdmin, cluster_->adminPassword());
    pgdb::installSchema(other);
    const hostdb::DemoSettings made =
        pgdb::createServerDemo(other, cluster_->uri("instalada"), dir_->file("instalada"), smallDemo(5), kToday);
    EXPECT_EQ(other.run("SELECT COUNT(*) FROM kaldo_ven.item_preco").rows.at(0).at(0).asInteger(),
              admin().run("SELECT COUNT(*) FROM kaldo_ven.item_preco").rows.at(0).at(0).asInteger());
    // The user is the server's: the second demo gave it a new password.
    EXPECT_NO_THROW(pgdb::PgSession(cluster_->uri(), "analista", made.password));
    pgdb::PgAdmin(admin()).createUser("ANALISTA", settings_.password);
}

TEST_F(PgDemoTest, ACopyTheServerRefusesEndsWithItsErrorAndTheSessionGoesOn) {
    const auto copy = [&](const std::string& data, bool fail) {
        pgdb::PgTransaction transaction(admin());
        admin().copyIn("COPY kaldo_ven.tipo_tabela (id_tipo_tabela, descricao) FROM STDIN", [&](std::string& chunk) {
            if (fail)
                throw std::runtime_error("leitura interrompida");
            chunk = data;
            return false;
        });
        transaction.commit();
    };
    const auto count = [&] {
        return admin().run("SELECT COUNT(*) FROM kaldo_ven.tipo_tabela").rows.at(0).at(0).asInteger();
    };
    const long long before = count();
    EXPECT_EQ(errorOf([&] { copy("901\tNova\n1\tRepetida\n", false); }), "ORA-00001: unique constraint violated");
    EXPECT_EQ(errorOf([&] { copy("902\tOutra\n", true); }), "leitura interrompida");
    EXPECT_EQ(count(), before);
    copy("903\tCerta\n", false);
    EXPECT_EQ(count(), before + 1);
    admin().run("DELETE FROM kaldo_ven.tipo_tabela WHERE id_tipo_tabela = 903");
}

TEST_F(PgDemoTest, TextsWithTabsBackslashesAndLineBreaksArriveAsTheyWere) {
    const std::string folder = dir_->file("textos");
    hostdb::createSchema(folder);
    const std::string odd = "Tab\there \\N back\\slash\nline\r\nend \xc3\xa7";
    {
        hostdb::sqlite::Database kaldo(hostdb::schema::ownerFile(folder, "KALDO"));
        hostdb::sqlite::Statement insert(kaldo, "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ) "
                                                "VALUES (7, ?1, NULL, '\\N')");
        insert.bind(1, odd);
        insert.run();
    }
    admin().run("CREATE DATABASE textos");
    pgdb::PgSession other(cluster_->uri("textos"), PgCluster::kAdmin, cluster_->adminPassword());
    pgdb::installSchema(other);
    pgdb::PgTransaction transaction(other);
    pgdb::copyStandInToServer(other, folder, {});
    transaction.commit();
    const auto row = other.run("SELECT codigo_empresa, razao_social, nome_fantasia, cnpj FROM kaldo.empresa");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].asDouble(), 7);
    EXPECT_EQ(row.rows[0][1].asText(), odd);
    EXPECT_TRUE(row.rows[0][2].isNull());
    EXPECT_EQ(row.rows[0][3].asText(), "\\N");
}

TEST(PgDemoSettings, TheServerNameLeavesOutUserAndPassword) {
    const struct {
        const char* uri;
        const char* expected;
    } cases[] = {
        {"postgresql://db.example/precos", "postgresql://db.example/precos"},
        {"postgresql://admin:segredo@db.example:5433/precos", "postgresql://db.example:5433/precos"},
        {"postgresql://admin@/precos?host=/tmp/s", "postgresql:///precos?host=/tmp/s"},
        {"postgresql:///precos?user=admin&host=/tmp/s&password=x&sslmode=disable",
         "postgresql:///precos?host=/tmp/s&sslmode=disable"},
        {"postgres://u@h", "postgres://h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pgdb::settingsServerName(c.uri), c.expected) << c.uri;
}

}  // namespace

// Users, the role's password, companies and the clock of the host database
// on a throwaway PostgreSQL server.
#include "platform/db/DbError.h"
#include "platform/pgdb/PgAdmin.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "platform/text/DateTime.h"
#include "support/PgCluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using testsupport::PgCluster;

// One server with the contract installed for every test of the file.
class PgAdminTest : public ::testing::Test {
protected:
    // Starting a server is slow, so the tests share one, and what a test writes is still there for
    // the next. That is why they create users under different names, set the role password before
    // relying on it and put the clock back to 0.
    static void SetUpTestSuite() {
        cluster_ = std::make_unique<PgCluster>();
        session_ = std::make_unique<pgdb::PgSession>(cluster_->uri(), PgCluster::kAdmin, cluster_->adminPassword());
        pgdb::installSchema(*session_);
    }
    static void TearDownTestSuite() {
        // The session goes first, so that its connection closes while the server is still running.
        session_.reset();
        cluster_.reset();
    }

    // Returns the message so that it can be compared whole. An action that succeeds gives "(no
    // error)", which equals no expected message; an exception of another type passes through and
    // fails the test.
    static std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const db::DbError& e) {
            return e.what();
        }
        return "(no error)";
    }

    pgdb::PgSession& admin() { return *session_; }
    std::string uri() const { return cluster_->uri(); }
    // A fresh PgAdmin for each test over the shared administrator session, which SetUpTestSuite
    // has opened by the time a fixture object is built.
    pgdb::PgAdmin users{*session_};

    static std::unique_ptr<PgCluster> cluster_;
    static std::unique_ptr<pgdb::PgSession> session_;
};

std::unique_ptr<PgCluster> PgAdminTest::cluster_;
std::unique_ptr<pgdb::PgSession> PgAdminTest::session_;

constexpr const char* kDenied = "ORA-01017: invalid username/password; logon denied";
constexpr const char* kNoPrivilege = "ORA-01031: insufficient privileges";

TEST_F(PgAdminTest, AUserLogsOnWithItsPasswordOnlyAndTheServerKeepsNoClearPassword) {
    // The name is stored in lower case, so Vendas1 and VENDAS1 are the same user, while the
    // password keeps its case. The PgSession constructor does the logon, so a temporary is enough
    // to test it.
    users.createUser("Vendas1", "Senha-Certa");
    EXPECT_NO_THROW(pgdb::PgSession(uri(), "vendas1", "Senha-Certa"));
    EXPECT_EQ(errorOf([&] { pgdb::PgSession(uri(), "vendas1", "senha-certa"); }), kDenied);
    EXPECT_EQ(errorOf([&] { pgdb::PgSession(uri(), "vendas1", ""); }), kDenied);

    // Reads the server's own catalog as administrator. rolinherit must be false: a member that
    // inherited would have the role's rights from logon, without SET ROLE. The password must be
    // stored as a SCRAM verifier.
    const auto role = admin().run("SELECT rolcanlogin, rolinherit, rolpassword LIKE 'SCRAM-SHA-256$%' "
                                  "FROM pg_authid WHERE rolname = 'vendas1'");
    ASSERT_EQ(role.rows.size(), 1u);
    EXPECT_EQ(role.rows[0][0].asText(), "t");
    EXPECT_EQ(role.rows[0][1].asText(), "f");
    EXPECT_EQ(role.rows[0][2].asText(), "t");

    // Creating the user again gives it the new password.
    users.createUser("VENDAS1", "Outra");
    EXPECT_NO_THROW(pgdb::PgSession(uri(), "vendas1", "Outra"));
    EXPECT_EQ(errorOf([&] { pgdb::PgSession(uri(), "vendas1", "Senha-Certa"); }), kDenied);
}

TEST_F(PgAdminTest, RolesThatAreNotPlainUsersAndBadNamesAreRefused) {
    // Creating an existing plain user replaces its password, but the administrator and the
    // application role must not be taken over that way. The message shows the name in upper case
    // however it was typed.
    EXPECT_EQ(errorOf([&] { users.createUser(PgCluster::kAdmin, "x"); }),
              "ORA-01920: user name 'PREC_ADMIN' conflicts with another user or role name");
    EXPECT_EQ(errorOf([&] { users.createUser("kaldo_user", "x"); }),
              "ORA-01920: user name 'KALDO_USER' conflicts with another user or role name");
    // Names that are not plain identifiers are stopped with invalid_argument, not a server error.
    // The count afterwards shows that the quoted DROP SCHEMA did not run.
    for (const char* bad : {"", "a b", "x\"; DROP SCHEMA kaldo CASCADE; --", "1abc", "nome'"})
        EXPECT_THROW(users.createUser(bad, "x"), std::invalid_argument) << bad;
    EXPECT_EQ(admin().run("SELECT COUNT(*) FROM pg_namespace WHERE nspname = 'kaldo'").rows[0][0].asInteger(), 1);
}

TEST_F(PgAdminTest, WithoutTheRoleAUserReadsNothingAndTheRolePasswordIsChecked) {
    users.createUser("analista2", "pw2");
    // No grantRole comes before the checks that answer "t", and a revoke later turns them to "f":
    // createUser itself makes the user a member of the role.
    users.setRolePassword("kaldo_user", "Segredo29");
    pgdb::PgSession user(uri(), "analista2", "pw2");
    EXPECT_EQ(errorOf([&] { user.run("SELECT * FROM kaldo_ven.tabela_preco"); }), kNoPrivilege);
    EXPECT_EQ(errorOf([&] { user.run("SELECT nextval('kaldo_ven.sq_item_preco')"); }), kNoPrivilege);
    EXPECT_EQ(errorOf([&] { user.run("SELECT * FROM kaldo_sys.role_password"); }), kNoPrivilege);

    // Runs as the user, not the administrator, because the answer depends on who asks. The role
    // and password travel as parameters, and an unknown role gives "f" instead of an error.
    const auto check = [&](const std::string& role, const std::string& password) {
        return user.run("SELECT kaldo_sys.check_role_password($1, $2)", {db::Value::text(role), db::Value::text(password)})
            .rows.at(0)
            .at(0)
            .asText();
    };
    // The password is an unquoted identifier in SET ROLE: its case does not matter.
    EXPECT_EQ(check("KALDO_USER", "SEGREDO29"), "t");
    EXPECT_EQ(check("kaldo_user", "segredo29"), "t");
    EXPECT_EQ(check("KALDO_USER", "SEGREDO2"), "f");
    EXPECT_EQ(check("KALDO_USER", ""), "f");
    EXPECT_EQ(check("OUTRO_PAPEL", "SEGREDO29"), "f");

    user.run("SET ROLE kaldo_user");
    EXPECT_EQ(user.run("SELECT COUNT(*) FROM kaldo_ven.tabela_preco").rows.at(0).at(0).asInteger(), 0);
    // Only the step is compared: the sequence belongs to the shared server, so its starting value
    // is not assumed.
    const double first = user.run("SELECT nextval('kaldo_ven.sq_item_preco')").rows.at(0).at(0).asDouble();
    EXPECT_EQ(user.run("SELECT nextval('kaldo_ven.sq_item_preco')").rows.at(0).at(0).asDouble(), first + 1);
    // The role's password table stays the administrator's.
    EXPECT_EQ(errorOf([&] { user.run("SELECT * FROM kaldo_sys.role_password"); }), kNoPrivilege);
    user.run("RESET ROLE");

    // Without the grant the right password no longer opens the role.
    users.revokeRole("ANALISTA2", "KALDO_USER");
    // The check covers membership as well as the password, so the right password gives "f" after
    // the revoke. SET ROLE is refused by the server too, and granting again restores the answer.
    EXPECT_EQ(check("KALDO_USER", "SEGREDO29"), "f");
    EXPECT_EQ(errorOf([&] { user.run("SET ROLE kaldo_user"); }), kNoPrivilege);
    users.grantRole("ANALISTA2", "KALDO_USER");
    EXPECT_EQ(check("KALDO_USER", "SEGREDO29"), "t");

    // A new role password replaces the old one.
    users.setRolePassword("KALDO_USER", "NOVA");
    EXPECT_EQ(check("KALDO_USER", "SEGREDO29"), "f");
    EXPECT_EQ(check("KALDO_USER", "NOVA"), "t");
}

TEST_F(PgAdminTest, AUserSeesTheCompaniesItIsPermittedAndCannotPermitItselfMore) {
    users.createUser("filial", "pw");
    users.permitCompany("FILIAL", 2);
    users.permitCompany("filial", 3);
    // Permitting the same company twice must neither fail nor add a row: the user sees two
    // companies, 2 and 3.
    users.permitCompany("filial", 3);
    EXPECT_EQ(errorOf([&] { users.permitCompany("ninguem", 1); }), "ORA-01918: user 'NINGUEM' does not exist");

    pgdb::PgSession user(uri(), "filial", "pw");
    user.run("SET ROLE kaldo_user");
    // After SET ROLE the current user is kaldo_user, so the companies have to be found by the name
    // used at logon. The role may read this list but not insert into the table that stores the
    // permissions.
    const auto seen = user.run("SELECT codigo_empresa FROM kaldo.empresas_permitidas ORDER BY 1");
    ASSERT_EQ(seen.rows.size(), 2u);
    EXPECT_EQ(seen.rows[0][0].asDouble(), 2);
    EXPECT_EQ(seen.rows[1][0].asDouble(), 3);
    EXPECT_EQ(errorOf([&] {
                  user.run("INSERT INTO kaldo.empresas_permitidas_usuario (usuario, codigo_empresa) VALUES ('FILIAL', 1)");
              }),
              kNoPrivilege);
}

TEST_F(PgAdminTest, TheClockOffsetMovesSysdate) {
    const auto sysdate = [&] { return admin().run("SELECT kaldo_sys.sysdate()").rows.at(0).at(0).asDateTime(); };
    EXPECT_EQ(users.clockOffsetDays(), 0);
    // Times are in days, so 60.0 / 86400 is one minute, leaving room for the delay between the two
    // clocks being read.
    EXPECT_LT(std::fabs(sysdate() - text::nowUtc()), 60.0 / 86400);
    users.setClockOffsetDays(-3.0 / 24);
    // Three hours is 0.125 day, which a double holds exactly, so plain equality works after the
    // trip through the server.
    EXPECT_EQ(users.clockOffsetDays(), -3.0 / 24);
    EXPECT_LT(std::fabs(sysdate() - (text::nowUtc() - 3.0 / 24)), 60.0 / 86400);
    // A whole second: the server's DATE has no fraction.
    const double now = sysdate();
    EXPECT_EQ(std::round(now * 86400) / 86400, now);

    // A user with the role reads the clock too.
    users.createUser("relogio", "pw");
    pgdb::PgSession user(uri(), "relogio", "pw");
    user.run("SET ROLE kaldo_user");
    EXPECT_LT(std::fabs(user.run("SELECT kaldo_sys.sysdate()").rows.at(0).at(0).asDateTime() - sysdate()), 60.0 / 86400);
    // A statement the session keeps prepared, planned once for all, reads
    // the offset set after it was planned.
    const char* kept = "SELECT kaldo_sys.sysdate() + make_interval(days => $1::integer)";
    // PostgreSQL plans a prepared statement for its actual parameters the first five times and may
    // then keep one generic plan. Eight runs get past that point, so an offset frozen into the
    // plan would show in the check below.
    for (int i = 0; i < 8; ++i)
        user.runPrepared(kept, {db::Value::integer(0)});
    users.setClockOffsetDays(2);
    EXPECT_LT(std::fabs(user.runPrepared(kept, {db::Value::integer(0)}).rows.at(0).at(0).asDateTime() -
                        (text::nowUtc() + 2)),
              60.0 / 86400);
    users.setClockOffsetDays(0);
}

TEST_F(PgAdminTest, ASecondInstallIsRefusedAndChangesNothing) {
    // Values other than the initial ones are set first, so an install that reset the tables would
    // be noticed, and the counts show that it added no second row.
    users.setClockOffsetDays(1.5);
    users.setRolePassword("KALDO_USER", "ANTES");
    EXPECT_THROW(pgdb::installSchema(admin()), db::DbError);
    EXPECT_EQ(users.clockOffsetDays(), 1.5);
    EXPECT_EQ(admin().run("SELECT COUNT(*) FROM kaldo_sys.server_clock").rows[0][0].asInteger(), 1);
    EXPECT_EQ(admin().run("SELECT COUNT(*) FROM kaldo_sys.role_password").rows[0][0].asInteger(), 1);
    users.setClockOffsetDays(0);
}

TEST_F(PgAdminTest, EverySequenceIsInItsOwnersSchema) {
    // The whole list is compared, so an extra sequence or one in another schema fails too. Names
    // are sorted here because the query promises no order.
    const auto sequences = admin().run("SELECT sequence_schema || '.' || sequence_name FROM information_schema.sequences");
    std::vector<std::string> names;
    for (const auto& row : sequences.rows)
        names.push_back(row.at(0).asText());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kaldo_ven.sq_ajuste_preco", "kaldo_ven.sq_ajuste_preco_item",
                                               "kaldo_ven.sq_hist_precificacao_prod",
                                               "kaldo_ven.sq_historico_precificacao", "kaldo_ven.sq_item_preco"}));
}

}  // namespace

// The module's way into a PostgreSQL server: logon, the role enabled with its
// password, and the host's errors.
#include "platform/db/DbError.h"
#include "platform/pgdb/PgAdmin.h"
#include "platform/pgdb/PgHostSession.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "support/PgCluster.h"

#include <gtest/gtest.h>

namespace {

// Logs on through the module's driver to a throwaway PostgreSQL server and checks the texts of the
// errors that come back. An administrator session first installs the schema, the user and the
// role's password; the test then tries one table read before, during and after the role is on.
// errorOf turns a statement into a text that can be compared: the DbError's message, or an empty
// string on success.
std::string errorOf(db::Session& s, const std::string& sql) {
    try {
        s.run(sql, {});
    } catch (const db::DbError& e) {
        return e.what();
    }
    return "";
}

TEST(PgHostSession, LogonRoleAndTheHostsErrors) {
    testsupport::PgCluster cluster;
    {
        pgdb::PgSession admin(cluster.uri(), testsupport::PgCluster::kAdmin, cluster.adminPassword());
        pgdb::installSchema(admin);
        pgdb::PgAdmin users(admin);
        users.createUser("ANA", "Segredo-1");
        users.setRolePassword("KALDO_USER", "PAPEL2024");
    }
    const auto driver = pgdb::makeDriver();
    const auto logon = [&](const std::string& user, const std::string& password) {
        return driver->connect({{"Database", cluster.uri()}, {"User_Name", user}, {"Password", password}});
    };
    try {
        logon("ANA", "errada");
        ADD_FAILURE() << "a wrong password was accepted";
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()), "ORA-01017: invalid username/password; logon denied");
    }

    // The host's user names do not tell case apart.
    auto ana = logon("Ana", "Segredo-1");
    const char* read = "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO";
    EXPECT_EQ(errorOf(*ana, read), "ORA-01031: insufficient privileges");
    EXPECT_EQ(errorOf(*ana, "SET ROLE KALDO_USER IDENTIFIED BY OUTRA"),
              "ORA-01979: missing or invalid password for role 'KALDO_USER'");
    // The same read again shows that the failed SET ROLE left the role off.
    EXPECT_EQ(errorOf(*ana, read), "ORA-01031: insufficient privileges");
    // The password was set as PAPEL2024; the unquoted lower-case form must also turn the role on.
    EXPECT_EQ(errorOf(*ana, "SET ROLE KALDO_USER IDENTIFIED BY papel2024"), "");
    EXPECT_EQ(errorOf(*ana, read), "");
    EXPECT_EQ(errorOf(*ana, "SELECT KALDO_VEN.SQ_NAO_EXISTE.NEXTVAL FROM DUAL"), "ORA-02289: sequence does not exist");
    // Logged on as Ana, the session still reports the name as it was created, in capitals.
    auto cursor = ana->run("SELECT USER FROM DUAL", {});
    std::vector<db::Value> row;
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row.at(0).asText(), "ANA");
    EXPECT_EQ(errorOf(*ana, "SET ROLE NONE"), "");
    EXPECT_EQ(errorOf(*ana, read), "ORA-01031: insufficient privileges");
}

}  // namespace

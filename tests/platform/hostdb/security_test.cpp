// Logon, the role and what a session may touch before and after SET ROLE.
#include "TestServer.h"

#include "platform/db/DbError.h"
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/SessionRegistry.h"
#include "platform/hostdb/SystemTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace hosttest;

namespace {

std::string logonError(const TestServer& server, const std::string& user, const std::string& password) {
    try {
        server.connect(false, user, password);
    } catch (const db::DbError& e) {
        return e.what();
    }
    return "";
}

TEST(Logon, WrongPasswordOrUserIsRefused) {
    TestServer server(false);
    EXPECT_EQ(logonError(server, kUser, "errada"), "ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(logonError(server, kUser, "segredo-1"), "ORA-01017: invalid username/password; logon denied")
        << "passwords are case-sensitive";
    EXPECT_EQ(logonError(server, "ninguem", kPassword), "ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(logonError(server, "", ""), "ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(logonError(server, "ANA", kPassword), "") << "user names are not case-sensitive";
}

TEST(Logon, AFolderWithoutAServerIsUnknown) {
    testsupport::TempDir empty;
    db::Connection c;
    c.setParam("Database", empty.path());
    c.setParam("User_Name", kUser);
    c.setParam("Password", kPassword);
    try {
        c.open();
        FAIL() << "connected to an empty folder";
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(), "ORA-12154: TNS:could not resolve the connect identifier specified");
    }
}

TEST(Logon, PasswordsAreNotKeptInClearText) {
    TestServer server(false);
    std::ifstream in(server.folder() + "/" + hostdb::kSystemFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
    EXPECT_EQ(bytes.find(kRolePassword), std::string::npos);
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

class BeforeTheRole : public ::testing::Test {
protected:
    TestServer server;
    std::unique_ptr<db::Connection> c = server.connect(false);
};

TEST_F(BeforeTheRole, OwnersObjectsAreRefusedAndDualIsOpen) {
    const std::string refused = "ORA-01031: insufficient privileges";
    EXPECT_EQ(firstValue(*c, "SELECT SYSDATE - SYSDATE FROM DUAL").asInteger(), 0);
    EXPECT_EQ(errorOf(*c, "SELECT * FROM KALDO_VEN.LINHA"), refused);
    EXPECT_EQ(errorOf(*c, "SELECT * FROM KALDO.EMPRESAS_PERMITIDAS"), refused);
    EXPECT_EQ(errorOf(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'A')"), refused);
    EXPECT_EQ(errorOf(*c, "SELECT KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL FROM DUAL"), refused);
    EXPECT_EQ(errorOf(*c, "SELECT KALDO.PKG_KALDO.Get_Empresa FROM DUAL"), refused);
    EXPECT_EQ(errorOf(*c, "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;", {{"empresa", db::Value::number(1)}}), refused);
    EXPECT_EQ(errorOf(*c, "SELECT COUNT(*) FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(1, 1, 1, SYSDATE))"), refused);
}

TEST_F(BeforeTheRole, TheRoleWithItsPasswordOpensThem) {
    EXPECT_EQ(errorOf(*c, "SET ROLE KALDO_USER IDENTIFIED BY ERRADA"),
              "ORA-01979: missing or invalid password for role 'KALDO_USER'");
    EXPECT_EQ(errorOf(*c, "SET ROLE KALDO_USER"), "ORA-01979: missing or invalid password for role 'KALDO_USER'");
    EXPECT_EQ(errorOf(*c, "SELECT COUNT(*) FROM KALDO_VEN.LINHA"), "ORA-01031: insufficient privileges");
    // Unquoted, the password is read in upper case as the server reads identifiers.
    exec(*c, "SET ROLE KALDO_USER IDENTIFIED BY rolepw2024");
    EXPECT_EQ(firstValue(*c, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(), 0);
    EXPECT_EQ(hostdb::listSessions(server.folder()).at(0).roleEnabled, true);
    exec(*c, "SET ROLE NONE");
    EXPECT_EQ(errorOf(*c, "SELECT COUNT(*) FROM KALDO_VEN.LINHA"), "ORA-01031: insufficient privileges");
}

TEST(Role, NotGrantedIsRefused) {
    TestServer server;
    hostdb::Admin(server.folder()).createUser("bia", "outra");
    auto c = server.connect(false, "bia", "outra");
    EXPECT_EQ(errorOf(*c, std::string("SET ROLE KALDO_USER IDENTIFIED BY ") + kRolePassword),
              "ORA-01924: role 'KALDO_USER' not granted or does not exist");
    EXPECT_EQ(errorOf(*c, "SET ROLE OUTRO_PAPEL IDENTIFIED BY X"), "ORA-01924: role 'OUTRO_PAPEL' not granted or does not exist");
    hostdb::Admin(server.folder()).grantRole("bia", "KALDO_USER");
    EXPECT_EQ(errorOf(*c, std::string("SET ROLE KALDO_USER IDENTIFIED BY ") + kRolePassword), "");
    hostdb::Admin(server.folder()).revokeRole("bia", "KALDO_USER");
    auto again = server.connect(false, "bia", "outra");
    EXPECT_EQ(errorOf(*again, std::string("SET ROLE KALDO_USER IDENTIFIED BY ") + kRolePassword),
              "ORA-01924: role 'KALDO_USER' not granted or does not exist");
}

TEST(Role, PermittedCompaniesAreTheSessionUsers) {
    TestServer server;
    hostdb::Admin admin(server.folder());
    admin.createUser("bia", "outra");
    admin.grantRole("bia", "KALDO_USER");
    admin.permitCompany(kUser, 1);
    admin.permitCompany(kUser, 2);
    admin.permitCompany(kUser, 2);
    admin.permitCompany("bia", 3);
    auto ana = server.connect();
    auto bia = server.connect(true, "bia", "outra");
    EXPECT_EQ(firstValue(*ana, "SELECT SUM(CODIGO_EMPRESA) FROM KALDO.EMPRESAS_PERMITIDAS").asInteger(), 3);
    EXPECT_EQ(firstValue(*bia, "SELECT SUM(CODIGO_EMPRESA) FROM KALDO.EMPRESAS_PERMITIDAS").asInteger(), 3);
    EXPECT_EQ(firstValue(*bia, "SELECT COUNT(*) FROM KALDO.EMPRESAS_PERMITIDAS").asInteger(), 1);
}

TEST(Sessions, TheServersSessionListFollowsTheSession) {
    TestServer server;
    {
        auto c = server.connect();
        exec(*c, "BEGIN KALDO.SET_NLS_PARAMETERS; END;");
        exec(*c, "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;", {{"empresa", db::Value::number(4)}});
        const auto sessions = hostdb::listSessions(server.folder());
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].user, "ANA");
        EXPECT_TRUE(sessions[0].roleEnabled);
        EXPECT_TRUE(sessions[0].nlsSet);
        EXPECT_EQ(sessions[0].empresa, 4);
    }
    EXPECT_TRUE(hostdb::listSessions(server.folder()).empty());
}

TEST(Admin, CreatingAServerTwiceFails) {
    TestServer server(false);
    EXPECT_THROW(hostdb::Admin::createServer(server.folder()), std::runtime_error);
    hostdb::Admin admin(server.folder());
    admin.createSequence("KALDO_VEN.SQ_NOVA", 100);
    EXPECT_THROW(admin.createSequence("kaldo_ven.sq_nova", 1), std::exception) << "no second sequence of the same name";
    auto c = server.connect();
    EXPECT_EQ(firstValue(*c, "SELECT KALDO_VEN.SQ_NOVA.NEXTVAL FROM DUAL").asInteger(), 100);
}

}  // namespace

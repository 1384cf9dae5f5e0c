// Statements of the module's kind against the small demo database: table
// functions with arguments from tables to their left, server functions per
// row, the permitted companies.
#include "TestServer.h"

#include "support/DemoDb.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace {

std::unique_ptr<db::Connection> demoConnection() {
    const hostdb::DemoSettings& demo = testsupport::sharedSmallDemo();
    auto c = std::make_unique<db::Connection>();
    c->setParam("Database", demo.folder);
    c->setParam("User_Name", demo.user);
    c->setParam("Password", demo.password);
    c->open();
    exec(*c, "SET ROLE KALDO_USER IDENTIFIED BY " + demo.rolePassword);
    return c;
}

TEST(DemoStatements, CorrelatedTableFunctionGivesTheRowsOfEachCall) {
    auto c = demoConnection();
    const auto correlated = firstValue(*c,
                                       "SELECT COUNT(*) FROM KALDO_MAT.ALMOXARIFADO A, KALDO_MAT.MATERIAL M, "
                                       "TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL("
                                       "A.CODIGO_ALMOXARIFADO, M.CODIGO_MATERIAL, TRUNC(SYSDATE), TRUNC(SYSDATE))) S")
                                .asInteger();
    const auto direct = firstValue(*c,
                                   "SELECT COUNT(*) FROM KALDO_MAT.SALDO_COMERCIAL S "
                                   "JOIN KALDO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO "
                                   "JOIN KALDO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL")
                            .asInteger();
    EXPECT_GT(direct, 0);
    EXPECT_EQ(correlated, direct);
}

TEST(DemoStatements, ServerFunctionsPerRowAndInScalarSubqueries) {
    auto c = demoConnection();
    db::Statement q(*c);
    q.setText("SELECT M.CODIGO_MATERIAL, KALDO_MAT.CUSTO_MEDIO(M.CODIGO_MATERIAL, TRUNC(SYSDATE), :empresa) CMP, "
              "(SELECT SA.PESO FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(:empresa, 1, M.CODIGO_MATERIAL, TRUNC(SYSDATE))) SA) PESO "
              "FROM KALDO_MAT.MATERIAL M ORDER BY M.CODIGO_MATERIAL");
    q.paramByName("empresa").setFloat(1);
    q.open();
    EXPECT_GT(q.recordCount(), 0);
    int costs = 0;
    for (q.first(); !q.eof(); q.next())
        costs += q.fieldByName("CMP").isNull() ? 0 : 1;
    EXPECT_GT(costs, 0);
}

TEST(DemoStatements, PermittedCompaniesOfTheDemoUser) {
    auto c = demoConnection();
    EXPECT_GT(firstValue(*c, "SELECT COUNT(*) FROM KALDO.EMPRESAS_PERMITIDAS").asInteger(), 0);
}

}  // namespace

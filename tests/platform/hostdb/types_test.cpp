// Result columns reach the data-access layer with the driver's type class
// from the declared types, and the connection's type mapping applies.
#include "TestServer.h"

#include "platform/hostdb/HostDriver.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace {

class ColumnTypes : public ::testing::Test {
protected:
    void SetUp() override {
        exec(*c, "INSERT INTO KALDO_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, DESCRICAO, "
                 "CANCELADO, PERCENTUAL_MARGEM, DATA_CADASTRO) VALUES (1, 1, 10, 'Tabela', 0, 12.5, :d)",
             {{"d", db::Value::dateTime(46000.5)}});
        exec(*c, "INSERT INTO KALDO_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, DESCRICAO, PRAZO_MEDIO_DIAS) "
                 "VALUES (1, '30 dias', 30)");
    }

    TestServer server;
    std::unique_ptr<db::Connection> c = server.connect();
};

TEST_F(ColumnTypes, DriverReportsDeclaredTypes) {
    auto cursor = c->session().run(
        "SELECT T.PERCENTUAL_MARGEM, T.CANCELADO, T.SEQUENCIAL_TABELA_PRECO, T.DATA_CADASTRO, T.DESCRICAO, "
        "SYSDATE \"Data\", TRUNC(SYSDATE) - 1 ONTEM, T.NUMERO_TABELA * 2 DOBRO, 'x' TEXTO, NULL NADA "
        "FROM KALDO_VEN.TABELA_PRECO T",
        {});
    const auto& cols = cursor->columns();
    ASSERT_EQ(cols.size(), 10u);
    EXPECT_EQ(cols[0].type, db::FieldType::FmtBcd);
    EXPECT_EQ(cols[0].precision, 7);
    EXPECT_EQ(cols[0].scale, 4);
    EXPECT_EQ(cols[1].type, db::FieldType::Bcd);
    EXPECT_EQ(cols[1].precision, 1);
    EXPECT_EQ(cols[2].type, db::FieldType::Bcd);
    EXPECT_EQ(cols[2].precision, 10);
    EXPECT_EQ(cols[3].type, db::FieldType::DateTime);
    EXPECT_EQ(cols[4].type, db::FieldType::Text);
    EXPECT_EQ(cols[4].precision, 60);
    EXPECT_EQ(cols[5].type, db::FieldType::DateTime);
    EXPECT_EQ(cols[6].type, db::FieldType::DateTime);
    EXPECT_EQ(cols[7].type, db::FieldType::Double);
    EXPECT_EQ(cols[8].type, db::FieldType::Text);
    EXPECT_EQ(cols[9].type, db::FieldType::Unknown);
    std::vector<db::Value> row;
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row[3], db::Value::dateTime(46000.5));
    EXPECT_EQ(row[5].kind(), db::ValueKind::DateTime);
    EXPECT_TRUE(row[9].isNull());
    EXPECT_FALSE(cursor->fetch(row));
}

TEST_F(ColumnTypes, ConnectionMapsThemAsItsRulesSay) {
    db::Statement q(*c);
    q.setText("SELECT T.PERCENTUAL_MARGEM, T.CANCELADO, C.PRAZO_MEDIO_DIAS, T.SEQUENCIAL_TABELA_PRECO, T.DATA_CADASTRO "
              "FROM KALDO_VEN.TABELA_PRECO T, KALDO_VEN.CONDICAO_PAGAMENTO C");
    q.open();
    EXPECT_EQ(q.columns()[0].type, db::FieldType::Double);          // NUMBER(7,4)
    EXPECT_EQ(q.columns()[1].type, db::FieldType::SByte);           // NUMBER(1)
    EXPECT_EQ(q.columns()[2].type, db::FieldType::Int16);           // NUMBER(4)
    EXPECT_EQ(q.columns()[3].type, db::FieldType::Bcd);             // NUMBER(10) keeps the driver's type
    EXPECT_EQ(q.columns()[4].type, db::FieldType::DateTimeStamp);   // DATE
    EXPECT_EQ(q.field(0).value(), db::Value::number(12.5));
    EXPECT_EQ(q.field(2).value(), db::Value::integer(30));
    EXPECT_EQ(q.field(4).asDateTime(), 46000.5);
}

TEST_F(ColumnTypes, ServerDateComesBackAsADateTime) {
    db::Statement q(*c);
    q.setText("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    EXPECT_EQ(q.fieldByName("Data").info().type, db::FieldType::DateTimeStamp);
    EXPECT_EQ(q.fieldByName("Data").value().kind(), db::ValueKind::DateTime);
}

TEST_F(ColumnTypes, ScaleOfThePriceColumnIsKept) {
    exec(*c, "INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO) "
             "VALUES (1, 1, 1, :p)",
         {{"p", db::Value::number(10.123456)}});
    EXPECT_EQ(firstValue(*c, "SELECT PRECO FROM KALDO_VEN.ITEM_PRECO").asDouble(), 10.1235);
}

}  // namespace

#include "TestServer.h"

#include <gtest/gtest.h>

using namespace hosttest;

TEST(HostSmoke, SelectsFromDualAndWritesAnItem) {
    TestServer server;
    auto c = server.connect();
    EXPECT_EQ(firstValue(*c, "SELECT 'x' || 1 FROM DUAL").asText(), "x1");
    EXPECT_EQ(exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (:1, 'L1', 'Linha')",
                   {{"1", db::Value::number(7)}}),
              1);
    EXPECT_EQ(firstValue(*c, "SELECT descricao FROM kaldo_ven.linha WHERE sequencial_linha = 7").asText(), "Linha");
    EXPECT_EQ(firstValue(*c, "SELECT KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL FROM DUAL").asDouble(), 1);
}

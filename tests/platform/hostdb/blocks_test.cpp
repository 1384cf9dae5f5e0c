// Anonymous PL/SQL blocks: a block runs as one unit, COMMIT inside it,
// procedure calls, cursor FOR loops, and the client's explicit transaction.
#include "TestServer.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace {

class Blocks : public ::testing::Test {
protected:
    std::int64_t lines() { return firstValue(*c, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(); }
    void addLine(int key) {
        exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (:k, 'L' || :k, 'linha ' || :k)",
             {{"k", db::Value::number(key)}});
    }

    TestServer server;
    std::unique_ptr<db::Connection> c = server.connect();
};

TEST_F(Blocks, ABlockWithItsCommitWritesEverything) {
    exec(*c,
         "BEGIN \n"
         "   INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (:a, 'A'); \n"
         "   INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (:b, 'B'); \n"
         "   COMMIT; \n"
         "END; ",
         {{"a", db::Value::number(1)}, {"b", db::Value::number(2)}});
    EXPECT_EQ(lines(), 2);
    // A second session sees it: it is committed.
    auto other = server.connect();
    EXPECT_EQ(firstValue(*other, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(), 2);
}

TEST_F(Blocks, AFailingBlockLeavesNothingOfItsWork) {
    addLine(1);
    const std::string error = errorOf(*c,
                                      "BEGIN "
                                      "  UPDATE KALDO_VEN.LINHA SET DESCRICAO = 'mudou' WHERE SEQUENCIAL_LINHA = 1; "
                                      "  INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (2, 'B'); "
                                      "  INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'dup'); "
                                      "  COMMIT; "
                                      "END;");
    EXPECT_EQ(error, "ORA-00001: unique constraint violated");
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(firstValue(*c, "SELECT DESCRICAO FROM KALDO_VEN.LINHA").asText(), "linha 1");
}

TEST_F(Blocks, WorkCommittedInsideAFailingBlockStays) {
    errorOf(*c,
            "BEGIN "
            "  INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'A'); "
            "  COMMIT; "
            "  INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (2, 'B'); "
            "  INSERT INTO KALDO_VEN.NAO_EXISTE VALUES (1); "
            "END;");
    // The unknown table fails the whole block before it runs: nothing is written.
    EXPECT_EQ(lines(), 0);
    errorOf(*c,
            "BEGIN "
            "  INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'A'); "
            "  COMMIT; "
            "  INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (2, 'B'); "
            "  INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'dup'); "
            "END;");
    EXPECT_EQ(lines(), 1) << "the row before COMMIT stays, the row after it goes with the failure";
}

TEST_F(Blocks, CursorForLoopReadsTheRecordsColumns) {
    addLine(1);
    addLine(2);
    addLine(3);
    exec(*c,
         "BEGIN\n"
         "  FOR r IN (SELECT SEQUENCIAL_LINHA, DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA >= :desde ORDER BY SEQUENCIAL_LINHA) LOOP\n"
         "    UPDATE KALDO_VEN.LINHA SET DESCRICAO = r.descricao || '*' || R.SEQUENCIAL_LINHA WHERE SEQUENCIAL_LINHA = r.SEQUENCIAL_LINHA;\n"
         "    DELETE FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = r.SEQUENCIAL_LINHA AND r.SEQUENCIAL_LINHA = 3;\n"
         "  END LOOP;\n"
         "  COMMIT;\n"
         "END;",
         {{"desde", db::Value::number(2)}});
    db::Statement q(*c);
    q.setText("SELECT DESCRICAO FROM KALDO_VEN.LINHA ORDER BY SEQUENCIAL_LINHA");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(0).asString(), "linha 1");
    q.next();
    EXPECT_EQ(q.field(0).asString(), "linha 2*2");
}

TEST_F(Blocks, NestedLoopsSeeBothRecords) {
    addLine(1);
    addLine(2);
    exec(*c,
         "BEGIN "
         "  FOR a IN (SELECT SEQUENCIAL_LINHA K FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA < 10) LOOP "
         "    FOR b IN (SELECT SEQUENCIAL_LINHA K FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA < 10) LOOP "
         "      INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (a.K * 10 + b.K, 'X'); "
         "    END LOOP; "
         "  END LOOP; "
         "  COMMIT; "
         "END;");
    EXPECT_EQ(lines(), 6);
    EXPECT_EQ(firstValue(*c, "SELECT SUM(SEQUENCIAL_LINHA) FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA > 10").asInteger(),
              11 + 12 + 21 + 22);
}

TEST_F(Blocks, LoopRecordWithoutTheColumnIsRefused) {
    addLine(1);
    EXPECT_EQ(errorOf(*c,
                      "BEGIN FOR r IN (SELECT CODIGO_LINHA FROM KALDO_VEN.LINHA) LOOP "
                      "UPDATE KALDO_VEN.LINHA SET DESCRICAO = r.NADA; END LOOP; END;"),
              "ORA-06550: PLS-00302: component 'NADA' must be declared");
}

TEST_F(Blocks, ProceduresSetTheCompanyThatTheFunctionReads) {
    exec(*c, "BEGIN KALDO.SET_NLS_PARAMETERS; END;");
    exec(*c, "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;", {{"empresa", db::Value::number(3)}});
    EXPECT_EQ(firstValue(*c, "select KALDO.PKG_KALDO.Get_Empresa EMPRESA from dual").asInteger(), 3);
    EXPECT_EQ(firstValue(*c, "SELECT kaldo.pkg_kaldo.get_empresa() + 1 FROM DUAL").asInteger(), 4);
}

TEST_F(Blocks, InsideAnExplicitTransactionCommitDoesNotCommit) {
    {
        db::Connection::Transaction t(*c);
        exec(*c, "BEGIN INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'A'); COMMIT; END;");
        addLine(2);
        EXPECT_EQ(lines(), 2);
        auto other = server.connect();
        EXPECT_EQ(firstValue(*other, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(), 0) << "nothing is committed yet";
        // a failing block inside the transaction undoes only its own work
        EXPECT_FALSE(errorOf(*c, "BEGIN INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (3, 'C'); "
                                 "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (3, 'C'); END;")
                         .empty());
        EXPECT_EQ(lines(), 2);
    }   // rolled back
    EXPECT_EQ(lines(), 0);
    {
        db::Connection::Transaction t(*c);
        addLine(5);
        t.commit();
    }
    EXPECT_EQ(lines(), 1);
}

TEST_F(Blocks, StatementsOutsideABlockCommitOnTheirOwn) {
    addLine(1);
    auto other = server.connect();
    EXPECT_EQ(firstValue(*other, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(), 1)
        << "another session sees the row without any COMMIT";
    exec(*c, "ROLLBACK");
    EXPECT_EQ(lines(), 1) << "a ROLLBACK cannot take back what is committed";
}

}  // namespace

// The exact statements the helper routines and the connection setup send,
// seen through a recording driver with no database behind it.
#include "data/DbHelpers.h"
#include "data/GlobalLibrary.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordingDriver.h"

#include <gtest/gtest.h>

namespace {

class RecordedTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::overrideDriver("Recorder", recorder);
        connection.setParam("DriverID", "Recorder");
        connection.open();
    }
    void TearDown() override { db::overrideDriver("Recorder", nullptr); }

    std::shared_ptr<db::RecordingDriver> recorder = std::make_shared<db::RecordingDriver>();
    db::Connection connection;
};

TEST_F(RecordedTest, BuscaValorSendsOneLineWithoutCondition) {
    const db::Value v = data::BuscaValor(connection, "kaldo_mat.almoxarifado", "nome", "codigo_almoxarifado", "",
                                         db::Value::number(7));
    EXPECT_TRUE(v.isNull());
    const auto sent = recorder->statements();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sql, "SELECT nome FROM kaldo_mat.almoxarifado WHERE codigo_almoxarifado = :1");
    EXPECT_EQ(sent[0].bind("1"), db::Value::number(7));
}

TEST_F(RecordedTest, BuscaValorAddsTheConditionAsASecondLine) {
    data::BuscaValor(connection, "T", "C", "K", "ATIVO = 1", db::Value::text("x"));
    EXPECT_EQ(recorder->statements().at(0).sql, "SELECT C FROM T WHERE K = :1\nAND (ATIVO = 1)");
}

TEST_F(RecordedTest, ProximoSequencialTrimsTheNameAndReplacesAnyError) {
    recorder->failWhenContains("NEXTVAL", "ORA-02289: sequence does not exist");
    try {
        data::ProximoSequencial(connection, "  KALDO_VEN.SQ_NADA ");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(), "Sequence KALDO_VEN.SQ_NADA não existe!");
    }
    EXPECT_EQ(recorder->statements().at(0).sql, "SELECT KALDO_VEN.SQ_NADA.NEXTVAL SEQUENCIAL FROM DUAL");
}

TEST_F(RecordedTest, EmpresaAtualAndDataServidorTexts) {
    // No database behind the recorder: the result has no columns.
    EXPECT_THROW(data::EmpresaAtual(connection), db::DbError);
    EXPECT_THROW(data::DataServidor(connection), db::DbError);
    const auto sent = recorder->statements();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].sql, "select KALDO.PKG_KALDO.Get_Empresa EMPRESA from dual");
    EXPECT_EQ(sent[1].sql, "SELECT SYSDATE \"Data\" FROM DUAL");
}

TEST_F(RecordedTest, ServerErrorsOfTheOtherRoutinesTravelUnchanged) {
    recorder->failWhenContains("SYSDATE", "ORA-03113: end-of-file on communication channel");
    try {
        data::DataServidor(connection);
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(), "ORA-03113: end-of-file on communication channel");
    }
}

class ConnectionSetupTest : public ::testing::Test {
protected:
    void SetUp() override { db::overrideDriver("Ora", recorder); }
    void TearDown() override { db::overrideDriver("Ora", nullptr); }
    std::shared_ptr<db::RecordingDriver> recorder = std::make_shared<db::RecordingDriver>();
};

TEST_F(ConnectionSetupTest, RunsRoleNlsAndCompanyInOrder) {
    data::TGlobal_Library library;
    library.setRolePassword("ROLEPASS1");
    library.Connect(data::parseHostSettings("server name=/x\nDEFAULT COMPANY=3\n"));
    const auto sent = recorder->statements();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].sql, "SET ROLE KALDO_USER IDENTIFIED BY ROLEPASS1");
    EXPECT_EQ(sent[1].sql, "BEGIN KALDO.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(sent[2].sql, "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;");
    EXPECT_EQ(sent[2].bind("empresa"), db::Value::number(3));
    EXPECT_EQ(library.DBXConnection.param("database").value_or(""), "/x");
    EXPECT_FALSE(library.SQLconectionThreads.connected());
}

TEST_F(ConnectionSetupTest, MissingOrNonNumericCompanySetsZero) {
    for (const char* text : {"SERVER NAME=/x\n", "SERVER NAME=/x\nDEFAULT COMPANY=abc\n"}) {
        recorder->clear();
        data::TGlobal_Library library;
        library.setRolePassword("ROLEPASS1");
        library.Connect(data::parseHostSettings(text));
        ASSERT_EQ(recorder->statements().size(), 3u) << text;
        EXPECT_EQ(recorder->statements()[2].bind("empresa"), db::Value::number(0)) << text;
    }
}

TEST_F(ConnectionSetupTest, AFailingSetupStepStopsTheRestAndLeavesTheConnectionClosed) {
    recorder->failWhenContains("SET ROLE", "ORA-01979: missing or invalid password for role 'KALDO_USER'");
    data::TGlobal_Library library;
    library.setRolePassword("WRONG");
    EXPECT_THROW(library.Connect(data::parseHostSettings("SERVER NAME=/x\n")), db::DbError);
    EXPECT_EQ(recorder->statements().size(), 1u);
    EXPECT_FALSE(library.DBXConnection.connected());
}

TEST_F(ConnectionSetupTest, AnUnsafeRolePasswordIsRefusedBeforeAnythingIsSent) {
    data::TGlobal_Library library;
    library.setRolePassword("X; DROP TABLE T");
    EXPECT_THROW(library.Connect(data::parseHostSettings("SERVER NAME=/x\n")), std::runtime_error);
    EXPECT_TRUE(recorder->statements().empty());
}

TEST_F(ConnectionSetupTest, SetEmpresaBindsTheCompanyAsADouble) {
    data::TGlobal_Library library;
    library.setRolePassword("ROLEPASS1");
    library.Connect(data::parseHostSettings("SERVER NAME=/x\n"));
    recorder->clear();
    library.SetEmpresa(12);
    ASSERT_EQ(recorder->statements().size(), 1u);
    EXPECT_EQ(recorder->statements()[0].sql, "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;");
    EXPECT_EQ(recorder->statements()[0].bind("empresa"), db::Value::number(12));
}

}  // namespace

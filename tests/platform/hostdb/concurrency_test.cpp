// Several processes on one folder: no write is lost and no key is given twice.
#include "TestServer.h"

#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

using namespace hosttest;

namespace {

constexpr int kRowsPerWriter = 60;

// Writes rows as the module does: a key from the sequence, then a block
// with its COMMIT; every other row an update of a shared counter row.
void writeRows(const TestServer& server, int writer) {
    auto c = server.connect();
    for (int i = 0; i < kRowsPerWriter; ++i) {
        const double key = firstValue(*c, "SELECT KALDO_VEN.SQ_AJUSTE_PRECO.NEXTVAL SEQUENCIAL FROM DUAL").asDouble();
        exec(*c,
             "BEGIN "
             "  INSERT INTO KALDO_VEN.AJUSTE_PRECO (ID_AJUSTE_PRECO, ID_TABELA_PRECO, DATA_PROCESSAMENTO, USUARIO_PROCESSAMENTO, SITUACAO) "
             "  VALUES (:ID, :TABELA, SYSDATE, TRIM(USER), 0); "
             "  UPDATE KALDO_VEN.LINHA SET DESCRICAO = TO_CHAR(TO_NUMBER(DESCRICAO) + 1) WHERE SEQUENCIAL_LINHA = 1; "
             "  COMMIT; "
             "END;",
             {{"ID", db::Value::number(key)}, {"TABELA", db::Value::number(writer)}});
    }
}

TEST(Concurrency, TwoProcessesWritingToOneFolderLoseNothing) {
    TestServer server;
    {
        auto c = server.connect();
        exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (1, 'N', '0')");
    }
    std::vector<pid_t> children;
    for (int writer = 1; writer <= 2; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                writeRows(server, writer);
            } catch (const std::exception& e) {
                fprintf(stderr, "writer %d: %s\n", writer, e.what());
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    // A thread of this process writes at the same time.
    std::thread third([&] { writeRows(server, 3); });
    third.join();
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    auto c = server.connect();
    EXPECT_EQ(firstValue(*c, "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO").asInteger(), 3 * kRowsPerWriter);
    EXPECT_EQ(firstValue(*c, "SELECT COUNT(DISTINCT ID_AJUSTE_PRECO) FROM KALDO_VEN.AJUSTE_PRECO").asInteger(), 3 * kRowsPerWriter);
    for (int writer = 1; writer <= 3; ++writer)
        EXPECT_EQ(firstValue(*c, "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO WHERE ID_TABELA_PRECO = :w",
                             {{"w", db::Value::number(writer)}})
                      .asInteger(),
                  kRowsPerWriter);
    EXPECT_EQ(firstValue(*c, "SELECT DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 1").asText(),
              std::to_string(3 * kRowsPerWriter))
        << "no increment of the shared row may be lost";
}

}  // namespace

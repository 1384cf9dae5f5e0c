// The command-line front end run as a user runs it, on a private copy of the
// small demo database.
#include "support/DemoDb.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CliRun = testsupport::CommandOutcome;
using testsupport::shellQuoted;


// Each test runs once per backend. The fixture takes its copy of the demo when it is built, sql()
// runs one statement against that copy through the real command, and the whole outcome stays in
// last for checks beyond the printed text.
class CliTest : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    // The settings path and the statement are quoted for the shell, but extra goes in as it
    // stands, so that it can hold several words such as "--bind 1=1".
    std::string sql(const std::string& statement, const std::string& extra = "") {
        last = testsupport::runCli("sql --settings " + shellQuoted(demo.settings.settingsFile) + " " + extra + " " +
                   shellQuoted(statement));
        return last.out;
    }
    testsupport::DemoCopy demo = testsupport::copySmallDemo(GetParam());
    CliRun last;
};

TEST_P(CliTest, SqlPrintsAHeaderAndTabSeparatedRows) {
    EXPECT_EQ(sql("select KALDO.PKG_KALDO.Get_Empresa EMPRESA from dual"), "EMPRESA\n1\n");
    EXPECT_EQ(last.status, 0);
    // In "--bind 1=1" the left side is the name of the placeholder :1 and the right side is its
    // value.
    const std::string rows = sql("SELECT nome FROM kaldo_mat.almoxarifado WHERE codigo_almoxarifado = :1", "--bind 1=1");
    EXPECT_EQ(rows.substr(0, 5), "NOME\n");
    // "NOME\n" takes 5 characters, so a size above 6 means at least two more: one letter of a name
    // and its line end.
    EXPECT_GT(rows.size(), 6u);
}

TEST_P(CliTest, SqlRunsBlocksAndReportsRowsAffected) {
    // The condition 1 = 0 matches no row, so the printed count is 0 and the demo data stays as it
    // was.
    EXPECT_EQ(sql("UPDATE KALDO_MAT.ALMOXARIFADO SET NOME = NOME WHERE 1 = 0"), "0\n");
    EXPECT_EQ(sql("BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;", "--bind empresa=2"), "0\n");
    EXPECT_EQ(last.status, 0);
}

TEST_P(CliTest, NextValGivesANewValueEachTime) {
    const std::string a = sql("SELECT KALDO_VEN.SQ_AJUSTE_PRECO.NEXTVAL SEQUENCIAL FROM DUAL");
    const std::string b = sql("SELECT KALDO_VEN.SQ_AJUSTE_PRECO.NEXTVAL SEQUENCIAL FROM DUAL");
    // rfind with position 0 can match only at the start, so this checks the prefix without
    // searching the rest of the text.
    EXPECT_EQ(a.rfind("SEQUENCIAL\n", 0), 0u);
    EXPECT_NE(a, b);
}

TEST_P(CliTest, AServerErrorGoesToStderrWithStatusThree) {
    // The closing semicolon is sent on as part of the statement, and the server refuses it. The
    // exact comparison below also rules out any further line, such as a header.
    sql("select 1 from dual;");
    EXPECT_EQ(last.status, 3);
    EXPECT_EQ(last.out, "ORA-00911: invalid character\n");
    sql("SELECT X FROM KALDO_VEN.NAO_EXISTE");
    EXPECT_EQ(last.status, 3);
    EXPECT_NE(last.out.find("ORA-00942"), std::string::npos);
}

TEST_P(CliTest, BadInputGivesOneClearLineAndANonZeroStatus) {
    struct Case {
        const char* name;
        std::string args;
        int status;
    };
    // Status 2 stands for a command line or settings the program can't use, as against 3 for an
    // error the server reports.
    const Case cases[] = {
        {"unknown command", "nada", 2},
        {"unknown option", "sql --nada x 'select 1 from dual'", 2},
        {"missing settings file", "sql --settings /nao/existe 'select 1 from dual'", 2},
        {"bind without value", "sql --settings " + shellQuoted(demo.settings.settingsFile) + " --bind x 'select 1 from dual'", 2},
    };
    for (const auto& c : cases) {
        const CliRun r = testsupport::runCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out;
        EXPECT_FALSE(r.out.empty()) << c.name;
    }
}

TEST_P(CliTest, AWrongPasswordIsRefusedByTheServer) {
    // Only the password is made wrong: server and user are written back as they were. The file
    // belongs to this test's own copy, so other tests keep their valid settings.
    FILE* f = fopen(demo.settings.settingsFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // A copy without a server name is reached by its folder, so the folder is written in that
    // place instead.
    const std::string& server = demo.settings.serverName.empty() ? demo.settings.folder : demo.settings.serverName;
    fprintf(f, "SERVER NAME=%s\r\nUSER NAME=%s\r\nPASSWORD=errada\r\n", server.c_str(),
            demo.settings.user.c_str());
    // The text may sit in the stream's buffer until the file is closed, so closing must come
    // before the command is started and reads it.
    fclose(f);
    sql("select 1 from dual");
    EXPECT_NE(last.status, 0);
    EXPECT_NE(last.out.find("ORA-01017: invalid username/password; logon denied"), std::string::npos) << last.out;
}

// Every command answers --help with its own usage line on standard output
// and status 0, without running (nothing else it needs is given).
TEST(CliConventions, EveryCommandAnswersHelp) {
    const char* const commands[] = {"apply",   "demo-db", "export", "formula",      "history", "preview",
                                    "sql",     "undo",    "worksheet", "server-clock"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const CliRun r = testsupport::runCli(std::string(command) + " --help", /*separateErrors=*/true);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("usage: precificacao " + std::string(command), 0), 0u) << r.out;
        // The first line end must also be the last character, which allows exactly one line. The
        // check before it rules out empty output.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    // After "--" it is an argument like any other.
    const CliRun formula = testsupport::runCli("formula -- --help", /*separateErrors=*/true);
    EXPECT_EQ(formula.status, 0) << formula.err;
    // Read as a formula, this is two minus signs before the unknown name help. The formula's own
    // error is a printed result, so the status is still 0.
    EXPECT_EQ(formula.out, "error #NAME?\n");
}

// "--" ends the options: a formula may start with minus signs.
TEST(CliConventions, DoubleDashEndsTheOptions) {
    struct Case {
        const char* args;
        const char* out;
    };
    // With preco_base 3, --preco_base is -(-3) = 3. With preco_base 4, -preco_base*-2 is -4 * -2 =
    // 8, and --price prints it without the word "number".
    const Case cases[] = {
        {"formula --var preco_base=3 -- --preco_base", "number 3\n"},
        {"formula -- -2+5", "number 3\n"},
        {"formula --price --var preco_base=4 -- -preco_base*-2", "8\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = testsupport::runCli(c.args, /*separateErrors=*/true);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    const CliRun options = testsupport::runCli("formula -- 1 --price", /*separateErrors=*/true);
    EXPECT_EQ(options.status, 2) << "--price after -- is a second formula, not an option";
}

// The backend's name becomes the end of each test's name, so a failure tells which backend it came
// from.
INSTANTIATE_TEST_SUITE_P(Backends, CliTest,
                         ::testing::Values(testsupport::Backend::StandIn, testsupport::Backend::Postgres),
                         [](const auto& info) { return std::string(testsupport::backendName(info.param)); });

}  // namespace

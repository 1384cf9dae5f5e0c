// precificacao demo-db create, run as a user runs it.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct CliResult {
    int status;
    std::string out, err;
};

std::string cliPath() {
    const char* build = std::getenv("PREC_BUILD_DIR");
    return std::string(build ? build : PREC_BINARY_DIR) + "/precificacao";
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

CliResult run(const testsupport::TempDir& dir, const std::string& arguments) {
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    const int raw = std::system((cliPath() + " demo-db " + arguments + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class DemoCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(cliPath()))
            GTEST_SKIP() << "build the CLI (target precificacao-cli) to run these tests";
    }
    testsupport::TempDir dir;
};

TEST_F(DemoCli, CreatesTheDatabaseAndSaysWhereTheSettingsAre) {
    const CliResult r = run(dir, "create " + dir.file("demo") + " --scale small --seed 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(dir.file("demo") + "/precificacao.ini"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(dir.file("demo") + "/modulo.conf"), std::string::npos) << r.out;
    for (const char* file : {"SYSTEM.db", "KALDO.db", "KALDO_VEN.db", "KALDO_MAT.db", "KALDO_PCP.db"})
        EXPECT_TRUE(fs::exists(fs::path(dir.file("demo")) / file)) << file;

    const CliResult again = run(dir, "create " + dir.file("demo"));
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(lines(again.err), 1) << again.err;
    EXPECT_NE(again.err.find("already holds a database"), std::string::npos) << again.err;
}

TEST_F(DemoCli, BadInputIsOneLineAndCreatesNothing) {
    const struct {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"unknown scale", "create " + dir.file("a") + " --scale huge"},
        {"missing folder", "create"},
        {"seed not a whole number", "create " + dir.file("a") + " --seed 1.5"},
        {"unknown option", "create " + dir.file("a") + " --size small"},
        {"unknown action", "drop " + dir.file("a")},
    };
    for (const auto& c : cases) {
        const CliResult r = run(dir, c.arguments);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(lines(r.err), 1) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir.file("a"))) << c.name;
    }
}

}  // namespace

// precificacao demo-db create, run as a user runs it.
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using CliResult = testsupport::CommandOutcome;

// Errors are kept apart from normal output because the tests count the lines of the error text
// alone.
CliResult run(const std::string& arguments) { return testsupport::runCli("demo-db " + arguments, true); }

// Counts line ends, so a last line without one is not counted and empty text gives 0.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class DemoCli : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(DemoCli, CreatesTheDatabaseAndSaysWhereTheSettingsAre) {
    // The seed and the small scale are given explicitly here. The second create below leaves both
    // out, since it has to stop at the folder that is already filled.
    const CliResult r = run("create " + dir.file("demo") + " --scale small --seed 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(dir.file("demo") + "/precificacao.ini"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(dir.file("demo") + "/modulo.conf"), std::string::npos) << r.out;
    for (const char* file : {"SYSTEM.db", "KALDO.db", "KALDO_VEN.db", "KALDO_MAT.db", "KALDO_PCP.db"})
        EXPECT_TRUE(fs::exists(fs::path(dir.file("demo")) / file)) << file;

    const CliResult again = run("create " + dir.file("demo"));
    EXPECT_NE(again.status, 0);
    // The refusal must be a single line, with no usage text or second message after it.
    EXPECT_EQ(lines(again.err), 1) << again.err;
    EXPECT_NE(again.err.find("already holds a database"), std::string::npos) << again.err;
}

TEST_F(DemoCli, BadInputIsOneLineAndCreatesNothing) {
    // All cases that name a folder use the same one, "a". That works because none of them may
    // create it, and a case that did would fail its own check at once.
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
        const CliResult r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(lines(r.err), 1) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir.file("a"))) << c.name;
    }
}

}  // namespace

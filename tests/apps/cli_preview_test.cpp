// precificacao preview run as a user runs it, on a private copy of the small
// demo database: the tab-separated lines, the application's refusals, and the
// owner's database file left as it was.
#include "support/DemoDb.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CliRun = testsupport::CommandOutcome;

CliRun run(const std::string& args) { return testsupport::runCli(args); }

class CliPreview : public testing::Test {
protected:
    std::string preview(const std::string& extra) {
        last = run("preview --settings '" + demo.settings.settingsFile + "' --warehouse 1 --table 1 " + extra);
        return last.out;
    }
    testsupport::DemoCopy demo = testsupport::copySmallDemo();
    CliRun last;
};

TEST_F(CliPreview, PrintsEachChildTableAndItsProductsAndWritesNothing) {
    const std::string before = testsupport::readFile(demo.settings.folder + "/KALDO_VEN.db");
    ASSERT_FALSE(before.empty());
    preview("--products 100073,100075,100078 --margin 30 --threshold 1");
    ASSERT_EQ(last.status, 0) << last.out;
    EXPECT_EQ(testsupport::readFile(demo.settings.folder + "/KALDO_VEN.db"), before);

    int tables = 0, products = 0, beyond = 0;
    std::map<std::string, std::string> leftAlone;   // table number -> reason
    std::stringstream lines(last.out);
    for (std::string line; std::getline(lines, line);) {
        const auto f = testsupport::tabFields(line);
        ASSERT_FALSE(f.empty());
        if (f[0] == "TABELA") {
            ++tables;
            ASSERT_EQ(f.size(), 14u) << line;
            if (!f[13].empty())
                leftAlone[f[1]] = f[13];
        } else if (f[0] == "PRODUTO") {
            ++products;
            ASSERT_EQ(f.size(), 9u) << line;
            beyond += f[8].find("ALEM_DO_LIMITE") != std::string::npos;
        } else {
            EXPECT_EQ(f[0][0], '#') << line;
        }
    }
    EXPECT_EQ(tables, 5) << "table 1 of company 1 has five direct children";
    EXPECT_EQ(leftAlone, (std::map<std::string, std::string>{
                             {"12", "Não reprecificada: tabela cancelada."},
                             {"30", "Não reprecificada: tabela não atualiza conforme a tabela base."}}));
    EXPECT_GT(products, 0);
    EXPECT_GT(beyond, 0) << "a threshold of 1% marks some products";
}

TEST_F(CliPreview, RefusesAsTheApplicationDoes) {
    preview("--all");
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.out.find("\"Ajustado\" maior que zero"), std::string::npos) << last.out;
    preview("--all --yes");
    EXPECT_NE(last.status, 0) << "the preview takes no --yes";
}

}  // namespace

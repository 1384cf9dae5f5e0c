// precificacao preview run as a user runs it, on a private copy of the small
// demo database on each backend: the tab-separated lines, the application's
// refusals, the database left as it was, and the same preview from either
// backend.
#include "support/DatabaseDump.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using CliRun = testsupport::CommandOutcome;
using testsupport::Backend;

const std::string kSelection = "--warehouse 1 --table 1 --products 100073,100075,100078 --margin 30 --threshold 1";

CliRun preview(const testsupport::DemoCopy& demo, const std::string& arguments) {
    return testsupport::runCli("preview --settings " + testsupport::shellQuoted(demo.settings.settingsFile) + " " +
                               arguments);
}

class CliPreview : public testing::TestWithParam<Backend> {
protected:
    std::string preview(const std::string& extra) {
        last = ::preview(demo, "--warehouse 1 --table 1 " + extra);
        return last.out;
    }
    testsupport::DemoCopy demo = testsupport::copySmallDemo(GetParam());
    CliRun last;
};

TEST_P(CliPreview, PrintsEachChildTableAndItsProductsAndWritesNothing) {
    const testsupport::Dump before = testsupport::dumpDatabase(demo);
    last = ::preview(demo, kSelection);
    ASSERT_EQ(last.status, 0) << last.out;
    EXPECT_EQ(testsupport::dumpDatabase(demo), before);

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

TEST_P(CliPreview, RefusesAsTheApplicationDoes) {
    preview("--all");
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.out.find("\"Ajustado\" maior que zero"), std::string::npos) << last.out;
    preview("--all --yes");
    EXPECT_NE(last.status, 0) << "the preview takes no --yes";
}

INSTANTIATE_ON_BACKENDS(CliPreview);

// The preview's lines: each table's line, in the order printed, with its
// products' lines sorted (the order of a child table's products is the
// server's choice: the stand-in's sorted UNION, PostgreSQL's hashed one).
std::vector<std::pair<std::string, std::vector<std::string>>> tablesAndProducts(const std::string& out) {
    std::vector<std::pair<std::string, std::vector<std::string>>> tables;
    std::stringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("TABELA\t", 0) == 0)
            tables.emplace_back(line, std::vector<std::string>{});
        else if (line.rfind("PRODUTO\t", 0) == 0 && !tables.empty())
            tables.back().second.push_back(line);
        else if (line.rfind('#', 0) != 0)
            tables.emplace_back(line, std::vector<std::string>{});   // anything else counts on its own
    }
    for (auto& table : tables)
        std::sort(table.second.begin(), table.second.end());
    return tables;
}

TEST(CliPreviewOnBothBackends, TheSameSelectionPreviewsTheSameChildTablesAndProducts) {
    const testsupport::DemoCopy standIn = testsupport::copySmallDemo(Backend::StandIn);
    const testsupport::DemoCopy server = testsupport::copySmallDemo(Backend::Postgres);
    const CliRun expected = preview(standIn, kSelection);
    const CliRun got = preview(server, kSelection);
    ASSERT_EQ(expected.status, 0) << expected.out;
    ASSERT_EQ(got.status, 0) << got.out;
    const auto expectedTables = tablesAndProducts(expected.out);
    ASSERT_EQ(expectedTables.size(), 5u) << expected.out;
    EXPECT_EQ(tablesAndProducts(got.out), expectedTables);
}

}  // namespace

// precificacao demo-db create --server on a throwaway PostgreSQL server: the
// demo goes to the server, the folder gets the settings naming it.
#include "platform/pgdb/PgSession.h"
#include "support/PgCluster.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using testsupport::shellQuoted;

// Two tab-separated outputs alike line by line and field by field, numbers
// to the fourth place (the server computes in decimals, the stand-in in
// doubles: the last binary digits differ).
void expectSameToTheFourthPlace(const std::string& server, const std::string& standIn) {
    std::istringstream a(server), b(standIn);
    std::string lineA, lineB;
    int line = 0;
    while (std::getline(a, lineA)) {
        ++line;
        ASSERT_TRUE(std::getline(b, lineB)) << "line " << line << " only on the server";
        const auto fieldsA = testsupport::tabFields(lineA), fieldsB = testsupport::tabFields(lineB);
        ASSERT_EQ(fieldsA.size(), fieldsB.size()) << "line " << line;
        for (size_t i = 0; i < fieldsA.size(); ++i) {
            char* endA = nullptr;
            char* endB = nullptr;
            const double x = std::strtod(fieldsA[i].c_str(), &endA), y = std::strtod(fieldsB[i].c_str(), &endB);
            if (!fieldsA[i].empty() && *endA == 0 && !fieldsB[i].empty() && *endB == 0)
                EXPECT_EQ(std::llround(x * 1e4), std::llround(y * 1e4)) << "line " << line << ", field " << i;
            else
                EXPECT_EQ(fieldsA[i], fieldsB[i]) << "line " << line << ", field " << i;
        }
    }
    EXPECT_FALSE(std::getline(b, lineB)) << "more lines on the stand-in";
    EXPECT_GT(line, 10);
}

TEST(CliServerDemo, FillsTheServerAndWritesSettingsNamingIt) {
    testsupport::PgCluster cluster;
    testsupport::TempDir dir;
    const std::string socket = cluster.uri().substr(cluster.uri().find("host=") + 5);
    const std::string uri = "postgresql://" + std::string(testsupport::PgCluster::kAdmin) + "@/postgres?host=" + socket;
    const auto demo = [&](const std::string& folder) {
        return testsupport::runCommand("PGPASSWORD=" + shellQuoted(cluster.adminPassword()) + " " + PREC_BINARY_DIR +
                                           "/precificacao demo-db create " + shellQuoted(folder) +
                                           " --scale small --seed 2 --server " + shellQuoted(uri),
                                       true);
    };

    const auto r = demo(dir.file("demo"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string server = "postgresql:///postgres?host=" + socket;
    EXPECT_EQ(r.out, "demo database created in " + server + "\nhost connection settings: " + dir.file("demo") +
                         "/precificacao.ini\nmodule settings (role password): " + dir.file("demo") + "/modulo.conf\n");
    const std::string ini = testsupport::readFile(dir.file("demo") + "/precificacao.ini");
    EXPECT_EQ(ini.rfind("SERVER NAME=" + server + "\r\nUSER NAME=analista\r\nPASSWORD=", 0), 0u) << ini;
    EXPECT_EQ(testsupport::fileNamesIn(dir.file("demo")), (std::vector<std::string>{"modulo.conf", "precificacao.ini"}));

    pgdb::PgSession admin(cluster.uri(), testsupport::PgCluster::kAdmin, cluster.adminPassword());
    EXPECT_GT(admin.run("SELECT COUNT(*) FROM kaldo_ven.item_nota_fiscal").rows.at(0).at(0).asInteger(), 1000);

    // The module connects with those settings alone: the user, the role's
    // password and the company from the folder, the rest from the server.
    const auto worksheet = testsupport::runCli(
        "worksheet --settings " + shellQuoted(dir.file("demo") + "/precificacao.ini") + " --warehouse 1 --table 1", true);
    EXPECT_EQ(worksheet.status, 0) << worksheet.err;
    EXPECT_GT(std::count(worksheet.out.begin(), worksheet.out.end(), '\n'), 10) << worksheet.out;
    // The same demo on the stand-in gives the same worksheet.
    ASSERT_EQ(testsupport::runCli("demo-db create " + shellQuoted(dir.file("local")) + " --scale small --seed 2").status, 0);
    const auto local = testsupport::runCli(
        "worksheet --settings " + shellQuoted(dir.file("local") + "/precificacao.ini") + " --warehouse 1 --table 1", true);
    EXPECT_EQ(local.status, 0) << local.err;
    expectSameToTheFourthPlace(worksheet.out, local.out);

    // Once filled, the server takes no second demo, and the folder stays unmade.
    const auto again = demo(dir.file("outra"));
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("already holds data"), std::string::npos) << again.err;
    EXPECT_FALSE(fs::exists(dir.file("outra")));
}

}  // namespace

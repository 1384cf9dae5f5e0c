// precificacao demo-db create --server on a throwaway PostgreSQL server: the
// demo goes to the server, the folder gets the settings naming it.
#include "platform/pgdb/PgSession.h"
#include "support/PgCluster.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using testsupport::shellQuoted;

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

    // Once filled, the server takes no second demo, and the folder stays unmade.
    const auto again = demo(dir.file("outra"));
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("already holds data"), std::string::npos) << again.err;
    EXPECT_FALSE(fs::exists(dir.file("outra")));
}

}  // namespace

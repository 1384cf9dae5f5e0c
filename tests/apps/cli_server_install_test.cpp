// precificacao server install on a throwaway PostgreSQL server: the owners'
// objects created once, in one transaction, with the administrator's password
// from the environment.
#include "platform/pgdb/PgSession.h"
#include "support/PgCluster.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

namespace {

using testsupport::shellQuoted;

// The order of the three installs matters. The refused login runs first, while the server is still
// empty, so the good install that follows also shows that the failed one left nothing in its way.
// The third run then meets the objects of the second.
TEST(CliServerInstall, CreatesTheOwnersOnceAndRefusesAWrongPassword) {
    testsupport::PgCluster cluster;
    // Everything after "host=" in the cluster's address is carried over into a new address that
    // names the administrator and the postgres database. It holds no password, so the one in
    // PGPASSWORD decides whether the login works.
    const std::string uri = "postgresql://" + std::string(testsupport::PgCluster::kAdmin) + "@/postgres?host=" +
                            cluster.uri().substr(cluster.uri().find("host=") + 5);
    const auto install = [&](const std::string& password) {
        return testsupport::runCommand("PGPASSWORD=" + shellQuoted(password) + " " + PREC_BINARY_DIR +
                                           "/precificacao server install --server " + shellQuoted(uri),
                                       true);
    };
    // This session is separate from the command's own, so its counts show only what the command
    // has committed.
    pgdb::PgSession admin(cluster.uri(), testsupport::PgCluster::kAdmin, cluster.adminPassword());
    const std::string schemas =
        "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name IN ('kaldo', 'kaldo_mat', 'kaldo_ven', 'kaldo_pcp')";

    auto r = install("errada");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("ORA-01017"), std::string::npos) << r.err;

    r = install(cluster.adminPassword());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "installed\n");
    EXPECT_EQ(admin.run(schemas).rows.at(0).at(0).asInteger(), 4);
    EXPECT_EQ(admin.run("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'kaldo_ven' "
                        "AND table_name = 'item_preco'")
                  .rows.at(0)
                  .at(0)
                  .asInteger(),
              1);

    // A second install refuses and leaves what is there as it was.
    admin.run("INSERT INTO kaldo_ven.tipo_tabela VALUES (1, 'Venda')");
    r = install(cluster.adminPassword());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
    // The row put in before the refused install is still counted, so the table was neither dropped
    // nor created afresh.
    EXPECT_EQ(admin.run("SELECT COUNT(*) FROM kaldo_ven.tipo_tabela").rows.at(0).at(0).asInteger(), 1);
}

}  // namespace

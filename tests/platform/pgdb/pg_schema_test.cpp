// The host database's objects installed on a throwaway PostgreSQL server.
#include "platform/db/DbError.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "support/PgCluster.h"

#include <gtest/gtest.h>

namespace {

// Installs the schema as administrator, counts the tables in the owners' schemas, and then opens
// two logins to compare their access. The one outside kaldo_user must have its read refused in the
// host's words, while the member can insert and read back. The last insert checks how a price is
// rounded when it is stored.
TEST(PgSchema, InstallsEveryOwnerAndOnlyTheRoleReachesTheTables) {
    testsupport::PgCluster cluster;
    pgdb::PgSession admin(cluster.uri(), testsupport::PgCluster::kAdmin, cluster.adminPassword());
    pgdb::installSchema(admin);
    const auto tables = admin.run("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema IN "
                                  "('kaldo', 'kaldo_ven', 'kaldo_mat', 'kaldo_pcp')");
    EXPECT_GT(tables.rows.at(0).at(0).asInteger(), 20);

    admin.run("CREATE ROLE analista LOGIN PASSWORD 'certa'");
    // Membership alone is enough here: a PostgreSQL role inherits its groups' rights by default,
    // so no SET ROLE follows.
    admin.run("CREATE ROLE com_papel LOGIN PASSWORD 'certa' IN ROLE kaldo_user");
    pgdb::PgSession without(cluster.uri(), "analista", "certa");
    try {
        without.run("SELECT * FROM kaldo_ven.tabela_preco");
        ADD_FAILURE() << "read without the role";
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()), "ORA-01031: insufficient privileges");
    }
    pgdb::PgSession with(cluster.uri(), "com_papel", "certa");
    with.run("INSERT INTO kaldo_ven.tabela_preco (sequencial_tabela_preco, codigo_empresa, numero_tabela, descricao) "
             "VALUES (1, 1, 1, 'Tabela Base')");
    EXPECT_EQ(with.run("SELECT descricao FROM kaldo_ven.tabela_preco").rows.at(0).at(0).asText(), "Tabela Base");
    // Four decimals kept, as the stand-in's rounding does.
    with.run("INSERT INTO kaldo_ven.item_preco (sequencial_item_preco, sequencial_tabela_preco, sequencial_produto, preco) "
             "VALUES (1, 1, 1, 10.123456)");
    // The stored 10.123456 comes back as 10.1235; cutting instead of rounding would give 10.1234.
    EXPECT_EQ(with.run("SELECT preco FROM kaldo_ven.item_preco").rows.at(0).at(0).asDouble(), 10.1235);
}

}  // namespace

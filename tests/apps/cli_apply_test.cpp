// precificacao apply and undo run as a user runs them, on a private copy of
// the small demo database: what an application leaves of the prices nobody
// touched, and of the child tables that are not repriced.
#include "support/DemoDb.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CliRun = testsupport::CommandOutcome;
using testsupport::shellQuoted;

// Decimal rounding to four places, halves away from zero, as the server
// rounds what it stores.
double fourPlaces(double v) { return std::round(v * 1e4) / 1e4; }

class CliApply : public testing::TestWithParam<testsupport::Backend> {
protected:
    CliRun cli(const std::string& args) {
        return testsupport::runCli(args + " --settings " + shellQuoted(demo.settings.settingsFile),
                                   /*separateErrors=*/true);
    }
    // The rows of a query, as the sql command prints them.
    std::string sql(const std::string& statement) {
        const CliRun r = cli("sql " + shellQuoted(statement));
        EXPECT_EQ(r.status, 0) << statement << ": " << r.err;
        return r.out;
    }
    // The key of company 1's table `number`, as SQL text.
    static std::string table(int number) {
        return "(SELECT SEQUENCIAL_TABELA_PRECO FROM KALDO_VEN.TABELA_PRECO WHERE CODIGO_EMPRESA = 1 AND NUMERO_TABELA = "
               + std::to_string(number) + ")";
    }
    // Everything of two tables that an application or an undo could touch:
    // their items, their price adjustments and the adjustments' items.
    std::string contentOf(int a, int b) {
        const std::string tables = "IN (" + table(a) + ", " + table(b) + ")";
        return sql("SELECT * FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO " + tables
                   + " ORDER BY SEQUENCIAL_ITEM_PRECO")
            + sql("SELECT A.*, I.* FROM KALDO_VEN.AJUSTE_PRECO A LEFT JOIN KALDO_VEN.AJUSTE_PRECO_ITEM I "
                  "ON I.ID_AJUSTE_PRECO = A.ID_AJUSTE_PRECO WHERE A.ID_TABELA_PRECO " + tables
                  + " ORDER BY A.ID_AJUSTE_PRECO, I.ID_AJUSTE_PRECO_ITEM");
    }
    // The history key that apply printed.
    static std::string entryOf(const CliRun& applied) {
        const auto f = testsupport::tabFields(applied.out.substr(0, applied.out.find('\n')));
        return f.size() == 2 && f[0] == "ID_HISTORICO_PRECIFICACAO" ? f[1] : std::string();
    }

    testsupport::DemoCopy demo = testsupport::copySmallDemo(GetParam());
};

// Warehouse 2 lists seven items of table 3 whose last purchase is their
// base: "Selecionar Todos" and "Aplicar Preços" with no edit.
TEST_P(CliApply, AnUntouchedSelectionRewritesEveryPriceAsItWas) {
    const std::string load = " --warehouse 2 --table 3 --base 3";
    // What makes it worth proving: a row whose margin to four places does not
    // give its price back.
    const CliRun worksheet = cli("worksheet" + load);
    ASSERT_EQ(worksheet.status, 0) << worksheet.err;
    std::stringstream lines(worksheet.out);
    std::string line;
    std::getline(lines, line);
    std::map<std::string, size_t> column;
    const auto header = testsupport::tabFields(line);
    for (size_t i = 0; i < header.size(); ++i)
        column[header[i]] = i;
    int rows = 0, lossy = 0;
    while (std::getline(lines, line)) {
        const auto f = testsupport::tabFields(line);
        const double price = std::stod(f.at(column.at("VALOR_REFERENCIA")));
        const double base = std::stod(f.at(column.at("BASE_CALCULO")));
        const double margin = std::stod(f.at(column.at("MARGEM_ATUAL")));
        ++rows;
        lossy += fourPlaces(base + base * margin / 100) != price;
    }
    ASSERT_GT(rows, 0);
    ASSERT_GT(lossy, 0) << "the demo has no row whose four-place margin loses its price; choose another table";

    const std::string prices = "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO WHERE "
                               "SEQUENCIAL_TABELA_PRECO = " + table(3) + " ORDER BY 1";
    const std::string before = sql(prices);
    const CliRun applied = cli("apply" + load + " --all --yes");
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_FALSE(entryOf(applied).empty()) << applied.out;
    EXPECT_EQ(sql(prices), before);
}

// Table 1's child 12 is cancelled and child 30 does not follow its base:
// neither the application nor its undo touches them; the other three
// children (10, 11, 13) are repriced.
TEST_P(CliApply, ApplicationAndUndoLeaveCancelledAndNotFollowingChildTablesAsTheyWere) {
    const std::string before = contentOf(12, 30);
    const CliRun applied = cli("apply --warehouse 1 --table 1 --products 100073,100075,100078 --margin 30 "
                               "--recalculate --yes");
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.err.find("child tables: 3/3\n"), std::string::npos) << applied.err;
    const std::string entry = entryOf(applied);
    ASSERT_FALSE(entry.empty()) << applied.out;
    EXPECT_EQ(contentOf(12, 30), before);

    const CliRun undone = cli("undo --entry " + entry + " --yes");
    ASSERT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, "undone\t" + entry + "\n");
    EXPECT_EQ(contentOf(12, 30), before);
}

// Company 2 keeps the products a child table has and its base lacks
// (EXCLUI_PRODUTO_BASE 0); company 1, the default company of the settings,
// deletes them. Undoing an application to company 2's table follows company
// 2 unless a warehouse names another company.
TEST_P(CliApply, UndoFollowsTheCompanyOfTheEntrysTableUnlessAWarehouseNamesAnother) {
    // One of company 2's child tables has a formula that fails on one of its
    // products, which ends that table's repricing there. The statement that
    // reads a child table's rows orders them by table only: which products
    // come before the failing one is the server's choice (the stand-in's
    // sorted UNION, PostgreSQL's hashed one), and with it what this test
    // counts.
    if (GetParam() == testsupport::Backend::Postgres)
        GTEST_SKIP() << "the order of a child table's rows is the server's";
    const std::string childOnly =
        "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO C JOIN KALDO_VEN.TABELA_PRECO T "
        "ON T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO WHERE T.CODIGO_EMPRESA = 2 "
        "AND T.SEQUENCIAL_TABELA_BASE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO B "
        "WHERE B.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_BASE AND B.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO)";
    const struct {
        const char* warehouse;
        bool deleted;
    } cases[] = {{"", false}, {" --warehouse 1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warehouse);
        const CliRun applied = cli("apply --warehouse 10 --table 1 --products 100075,100078 --margin 10 --recalculate --yes");
        ASSERT_EQ(applied.status, 0) << applied.err;
        const std::string before = sql(childOnly);
        ASSERT_NE(before, "COUNT(*)\n0\n") << "company 2's application keeps them";
        const CliRun undone = cli("undo --entry " + entryOf(applied) + c.warehouse + " --yes");
        ASSERT_EQ(undone.status, 0) << undone.err;
        EXPECT_EQ(sql(childOnly), c.deleted ? "COUNT(*)\n0\n" : before);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CliApply,
                         ::testing::Values(testsupport::Backend::StandIn, testsupport::Backend::Postgres),
                         [](const auto& info) { return std::string(testsupport::backendName(info.param)); });

}  // namespace

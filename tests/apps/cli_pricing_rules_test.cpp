// precificacao apply and preview with a rounding rule, run as a user runs
// them on a private copy of the small demo database: the prices written, the
// history kept, and the bad options refused.
#include "support/DemoConnection.h"
#include "support/DemoDb.h"
#include "support/RunCommand.h"
#include "support/Sql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::shellQuoted;

// A worksheet row as `precificacao worksheet` prints it, by column name.
using Linha = std::map<std::string, std::string>;

class CliPricingRules : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    testsupport::CommandOutcome cli(const std::string& command, const std::string& extra, bool separate = false) {
        return testsupport::runCli(command + " --settings " + shellQuoted(demo.settings.settingsFile) +
                                       " --warehouse 1 --table 1 " + extra,
                                   separate);
    }

    std::vector<Linha> worksheet() {
        const auto r = cli("worksheet", "--format tsv", true);
        EXPECT_EQ(r.status, 0) << r.err;
        std::stringstream lines(r.out);
        std::string line;
        std::getline(lines, line);
        const std::vector<std::string> header = testsupport::tabFields(line);
        std::vector<Linha> rows;
        while (std::getline(lines, line)) {
            const auto f = testsupport::tabFields(line);
            Linha row;
            for (size_t i = 0; i < header.size() && i < f.size(); ++i)
                row[header[i]] = f[i];
            rows.push_back(row);
        }
        return rows;
    }

    // The first `n` rows with a positive loaded base, one per product.
    std::vector<Linha> comBase(size_t n) {
        std::vector<Linha> out;
        std::map<std::string, bool> seen;
        for (const Linha& row : worksheet()) {
            if (out.size() == n)
                break;
            if (std::stod("0" + row.at("BASE_CALCULO")) > 0 && !seen[row.at("CODIGO_PRODUTO")]) {
                seen[row.at("CODIGO_PRODUTO")] = true;
                out.push_back(row);
            }
        }
        return out;
    }

    static std::string codes(const std::vector<Linha>& rows) {
        std::string s;
        for (const Linha& r : rows)
            s += (s.empty() ? "" : ",") + r.at("CODIGO_PRODUTO");
        return s;
    }

    db::Value scalar(const std::string& sql, const std::string& name, double value) {
        connect();
        return testsupport::scalar(library.DBXConnection, sql, {{name, db::Value::number(value)}});
    }

    void connect() {
        if (!library.DBXConnection.connected())
            testsupport::connectToDemo(library, demo.settings);
    }

    testsupport::DemoCopy demo = testsupport::copySmallDemo(GetParam());
    data::TGlobal_Library library;
};

// The price of "1 with ending 0.99, nearest" worked out apart from the
// module: the nearest of k + 0.99 below and above, ties going up.
double nearestEnding99(double price) {
    const double below = std::floor(price - 0.99) + 0.99;
    const double above = below + 1;
    return price - below < above - price ? below : above;
}

TEST_P(CliPricingRules, MarginRecalculatedAndRoundedToEndingsIsWhatTheTableAndTheHistoryHold) {
    const std::vector<Linha> rows = comBase(8);
    ASSERT_EQ(rows.size(), 8u);
    const auto r = cli("apply", "--products " + codes(rows) + " --margin 35 --recalculate --round 1 --ending 0.99 --yes",
                       true);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string keyLine = "ID_HISTORICO_PRECIFICACAO\t";
    const size_t at = r.out.find(keyLine);
    ASSERT_NE(at, std::string::npos) << r.out;
    const double idHistorico = std::stod(r.out.substr(at + keyLine.size()));

    for (const Linha& row : rows) {
        SCOPED_TRACE(row.at("CODIGO_PRODUTO"));
        const double sequencial = std::stod(row.at("SEQUENCIAL_ITEM_PRECO"));
        const double preco =
            scalar("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S", "S", sequencial)
                .asDouble();
        const double cents = preco * 100;
        EXPECT_NEAR(cents, std::round(cents), 1e-6) << preco;
        EXPECT_EQ(static_cast<long long>(std::llround(cents)) % 100, 99) << preco;
        // 35 % over the base, at the worksheet's four decimals, then the rule.
        const double calculado = std::round(std::stod(row.at("BASE_CALCULO")) * 1.35 * 10000) / 10000;
        EXPECT_NEAR(preco, nearestEnding99(calculado), 1e-9) << calculado;

        const double ajustadoNaHistoria =
            testsupport::scalar(library.DBXConnection,
                                "SELECT PRECO_AJUSTADO FROM KALDO_VEN.HIST_PRECIFICACAO_PROD "
                                "WHERE ID_HISTORICO_PRECIFICACAO = :H AND SEQUENCIAL_ITEM_PRECO = :S",
                                {{"H", db::Value::number(idHistorico)}, {"S", db::Value::number(sequencial)}})
                .asDouble();
        EXPECT_EQ(ajustadoNaHistoria, preco);
    }
}

// The prices are set without regard to the products' bases: the limits are waived.
TEST_P(CliPricingRules, RoundingWithoutRecalculatingRoundsThePricesGiven) {
    const std::vector<Linha> rows = comBase(2);
    ASSERT_EQ(rows.size(), 2u);
    const std::string file = demo.dir->file("precos.tsv");
    {
        std::ofstream out(file);
        out << rows[0].at("CODIGO_PRODUTO") << "\t12.43\n" << rows[1].at("CODIGO_PRODUTO") << "\t7.01\n";
    }
    const auto r = cli("apply", "--products " + codes(rows) + " --prices " + shellQuoted(file) +
                                    " --round 0.10 --ending 0.09 --direction up --allow-outside-limits --yes",
                       true);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string sql = "SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S";
    EXPECT_EQ(scalar(sql, "S", std::stod(rows[0].at("SEQUENCIAL_ITEM_PRECO"))).asDouble(), 12.49);
    EXPECT_EQ(scalar(sql, "S", std::stod(rows[1].at("SEQUENCIAL_ITEM_PRECO"))).asDouble(), 7.09);
}

// Five products with a positive base: the first two priced below their base
// through a file of prices, the others 20 % above it.
class CliLimits : public CliPricingRules {
protected:
    void SetUp() override {
        rows = comBase(5);
        ASSERT_EQ(rows.size(), 5u);
        std::ofstream out(pricesFile());
        out << std::fixed << std::setprecision(4);
        for (size_t i = 0; i < rows.size(); ++i) {
            const double base = std::stod(rows[i].at("BASE_CALCULO"));
            written.push_back(std::round(base * (i < 2 ? 0.9 : 1.2) * 10000) / 10000);
            out << rows[i].at("CODIGO_PRODUTO") << "\t" << written.back() << "\n";
        }
        out.close();
        for (const Linha& r : rows)
            before.push_back(preco(r));
        historyBefore = historyCount();
    }
    std::string pricesFile() const { return demo.dir->file("precos.tsv"); }
    testsupport::CommandOutcome apply(const std::string& extra) {
        return cli("apply", "--products " + codes(rows) + " --prices " + shellQuoted(pricesFile()) + " " + extra, true);
    }
    double preco(const Linha& r) {
        return scalar("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S", "S",
                      std::stod(r.at("SEQUENCIAL_ITEM_PRECO")))
            .asDouble();
    }
    double historyCount() {
        connect();
        return testsupport::scalar(library.DBXConnection, "SELECT COUNT(*) FROM KALDO_VEN.HISTORICO_PRECIFICACAO")
            .asDouble();
    }
    // SEQUENCIAL_ITEM_PRECO of the product rows of the newest application.
    std::vector<double> appliedItems() {
        connect();
        std::vector<double> out;
        for (const auto& row : testsupport::queryRows(
                 library.DBXConnection,
                 "SELECT SEQUENCIAL_ITEM_PRECO FROM KALDO_VEN.HIST_PRECIFICACAO_PROD WHERE ID_HISTORICO_PRECIFICACAO = "
                 "(SELECT MAX(ID_HISTORICO_PRECIFICACAO) FROM KALDO_VEN.HISTORICO_PRECIFICACAO) "
                 "ORDER BY SEQUENCIAL_ITEM_PRECO"))
            out.push_back(row[0].asDouble());
        return out;
    }
    static std::vector<double> itemsOf(const std::vector<Linha>& rs) {
        std::vector<double> out;
        for (const Linha& r : rs)
            out.push_back(std::stod(r.at("SEQUENCIAL_ITEM_PRECO")));
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<Linha> rows;
    std::vector<double> written;   // the prices of the file
    std::vector<double> before;
    double historyBefore = 0;
};

TEST_P(CliLimits, RowsBelowCostAreRefusedAndListed) {
    const auto r = apply("--yes");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("2 produtos abaixo do custo"), std::string::npos) << r.err;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool listed = r.err.find("\n  " + rows[i].at("CODIGO_PRODUTO") + " - ") != std::string::npos;
        EXPECT_EQ(listed, i < 2) << rows[i].at("CODIGO_PRODUTO") << "\n" << r.err;
        EXPECT_EQ(preco(rows[i]), before[i]);
    }
    EXPECT_EQ(historyCount(), historyBefore);
    EXPECT_EQ(r.out.find("ID_HISTORICO_PRECIFICACAO"), std::string::npos);
}

TEST_P(CliLimits, SkipOutsideLimitsAppliesExactlyTheOthers) {
    const auto r = apply("--skip-outside-limits --yes");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(historyCount(), historyBefore + 1);
    EXPECT_EQ(appliedItems(), itemsOf({rows[2], rows[3], rows[4]}));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(preco(rows[i]), i < 2 ? before[i] : written[i], 1e-9) << i;
}

TEST_P(CliLimits, AllowOutsideLimitsAppliesEveryRow) {
    const auto r = apply("--allow-outside-limits --yes");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 produtos abaixo do custo"), std::string::npos) << "still named: " << r.err;
    EXPECT_EQ(appliedItems(), itemsOf(rows));
    EXPECT_NEAR(preco(rows[0]), written[0], 1e-9);
}

TEST_P(CliLimits, MarginLimitsAndBadLimitOptions) {
    // 20 % over the base lies above a maximum of 15 %; 0.9 of it is below cost first.
    auto r = apply("--max-margin 15 --yes");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("2 produtos abaixo do custo, 3 produtos acima da margem máxima"), std::string::npos) << r.err;
    r = apply("--min-margin 25 --allow-outside-limits");   // no --yes: the question is answered No
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("2 produtos abaixo do custo, 3 produtos abaixo da margem mínima"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("answered No"), std::string::npos) << r.err;
    EXPECT_EQ(historyCount(), historyBefore);

    for (const char* bad : {"--skip-outside-limits --allow-outside-limits --yes", "--min-margin 30 --max-margin 20 --yes",
                            "--max-margin abc --yes"}) {
        r = apply(bad);
        EXPECT_EQ(r.status, 2) << bad << ": " << r.err;
    }
    EXPECT_EQ(historyCount(), historyBefore);
}

// A margin with decimals is applied as typed, as the screen's "Margem" takes it.
TEST_P(CliPricingRules, DecimalMarginIsAppliedAsGiven) {
    const std::vector<Linha> rows = comBase(3);
    ASSERT_EQ(rows.size(), 3u);
    const auto r = cli("apply", "--products " + codes(rows) + " --margin 12.55 --recalculate --yes", true);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Linha& row : rows) {
        SCOPED_TRACE(row.at("CODIGO_PRODUTO"));
        const double preco = scalar("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S", "S",
                                    std::stod(row.at("SEQUENCIAL_ITEM_PRECO")))
                                 .asDouble();
        const double base = std::stod(row.at("BASE_CALCULO"));
        EXPECT_NEAR(preco, std::round(base * 1.1255 * 10000) / 10000, 1e-9) << base;
    }
}

TEST_P(CliPricingRules, BadRoundingOptionsAreOneLineAndWriteNothing) {
    const struct {
        const char* name;
        const char* extra;
        const char* says;
    } cases[] = {
        {"ending_without_round", "--ending 0.99", "--ending goes with --round STEP"},
        {"direction_without_round", "--direction up", "--direction goes with --round STEP"},
        {"zero_step", "--round 0", "O passo do arredondamento deve ser maior que zero."},
        {"ending_not_below_step", "--round 1 --ending 1", "O final do arredondamento deve ser menor que o passo."},
        {"five_decimals", "--round 0.00005", "até quatro casas decimais"},
        {"unknown_direction", "--round 1 --direction sideways", "--direction takes nearest, up or down"},
        {"three_decimal_margin", "--margin 12.345", "--margin takes a percentage"},
        {"margin_not_a_number", "--margin 12,5x", "needs a number"},
    };
    connect();
    const std::string countSql = "SELECT COUNT(*) FROM KALDO_VEN.HISTORICO_PRECIFICACAO";
    const double before = testsupport::scalar(library.DBXConnection, countSql).asDouble();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* command : {"apply", "preview"}) {
            const auto r = cli(command, std::string("--all --recalculate ") + c.extra +
                                            (std::string(command) == "apply" ? " --yes" : ""),
                               true);
            EXPECT_EQ(r.status, 2) << command << ": " << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << command << ": " << r.err;
        }
    }
    EXPECT_EQ(testsupport::scalar(library.DBXConnection, countSql).asDouble(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, CliPricingRules,
                         ::testing::Values(testsupport::Backend::StandIn, testsupport::Backend::Postgres),
                         [](const auto& info) { return std::string(testsupport::backendName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Backends, CliLimits,
                         ::testing::Values(testsupport::Backend::StandIn, testsupport::Backend::Postgres),
                         [](const auto& info) { return std::string(testsupport::backendName(info.param)); });

}  // namespace

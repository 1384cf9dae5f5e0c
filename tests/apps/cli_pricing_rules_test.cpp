// precificacao apply and preview with a rounding rule, run as a user runs
// them on a private copy of the small demo database: the prices written, the
// history kept, and the bad options refused.
#include "support/DemoConnection.h"
#include "support/DemoDb.h"
#include "support/RunCommand.h"
#include "support/Sql.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::shellQuoted;

// A worksheet row as `precificacao worksheet` prints it, by column name.
using Linha = std::map<std::string, std::string>;

class CliPricingRules : public ::testing::Test {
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

    testsupport::DemoCopy demo = testsupport::copySmallDemo();
    data::TGlobal_Library library;
};

// The price of "1 with ending 0.99, nearest" worked out apart from the
// module: the nearest of k + 0.99 below and above, ties going up.
double nearestEnding99(double price) {
    const double below = std::floor(price - 0.99) + 0.99;
    const double above = below + 1;
    return price - below < above - price ? below : above;
}

TEST_F(CliPricingRules, MarginRecalculatedAndRoundedToEndingsIsWhatTheTableAndTheHistoryHold) {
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

TEST_F(CliPricingRules, RoundingWithoutRecalculatingRoundsThePricesGiven) {
    const std::vector<Linha> rows = comBase(2);
    ASSERT_EQ(rows.size(), 2u);
    const std::string file = demo.dir->file("precos.tsv");
    {
        std::ofstream out(file);
        out << rows[0].at("CODIGO_PRODUTO") << "\t12.43\n" << rows[1].at("CODIGO_PRODUTO") << "\t7.01\n";
    }
    const auto r = cli("apply", "--products " + codes(rows) + " --prices " + shellQuoted(file) +
                                    " --round 0.10 --ending 0.09 --direction up --yes",
                       true);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string sql = "SELECT PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_ITEM_PRECO = :S";
    EXPECT_EQ(scalar(sql, "S", std::stod(rows[0].at("SEQUENCIAL_ITEM_PRECO"))).asDouble(), 12.49);
    EXPECT_EQ(scalar(sql, "S", std::stod(rows[1].at("SEQUENCIAL_ITEM_PRECO"))).asDouble(), 7.09);
}

TEST_F(CliPricingRules, BadRoundingOptionsAreOneLineAndWriteNothing) {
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

}  // namespace

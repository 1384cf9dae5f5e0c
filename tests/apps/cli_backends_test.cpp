// The same demo on the stand-in and on a PostgreSQL server, driven through
// the command-line program as a user would: identical worksheets (every
// figure of every row to the fourth place), identical prices, history and
// child tables after the same application, and after the same undo.
#include "platform/text/Numbers.h"
#include "support/DemoDb.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

using testsupport::Backend;
using testsupport::runCli;
using testsupport::shellQuoted;

// Numbers to the fourth place, the rest as printed.
std::string normalized(const std::string& tsv) {
    std::ostringstream out;
    std::istringstream lines(tsv);
    std::string line;
    while (std::getline(lines, line)) {
        bool first = true;
        for (const std::string& cell : testsupport::tabFields(line)) {
            out << (first ? "" : "\t");
            first = false;
            if (const auto n = text::parseNumberInvariant(cell)) {
                // Decimals on the server, doubles on the stand-in: a zero
                // may come out as -1e-17 on one side.
                const double rounded = std::round(*n * 1e4) / 1e4;
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.4f", rounded == 0 ? 0.0 : rounded);
                out << buffer;
            } else {
                out << cell;
            }
        }
        out << "\n";
    }
    return out.str();
}

struct Demo {
    testsupport::DemoCopy copy;
    std::string settings() const { return shellQuoted(copy.settings.settingsFile); }

    std::string run(const std::string& arguments) const {
        const auto r = runCli(arguments, true);
        EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
        return r.out;
    }
    std::string sql(const std::string& statement) const {
        return normalized(run("sql --settings " + settings() + " " + shellQuoted(statement)));
    }
    std::string lastEntry() const {
        const std::string out =
            run("sql --settings " + settings() + " " +
                shellQuoted("SELECT MAX(ID_HISTORICO_PRECIFICACAO) FROM KALDO_VEN.HISTORICO_PRECIFICACAO"));
        return testsupport::tabFields(out.substr(out.find('\n') + 1, out.find('\n', out.find('\n') + 1) -
                                                                          out.find('\n') - 1)).at(0);
    }
    // What an application writes, without the keys its sequences gave and
    // its dates (each backend's clock).
    std::string writes() const {
        return sql("SELECT T.NUMERO_TABELA, P.CODIGO_PRODUTO, I.PRECO, I.PERCENTUAL_MARGEM, I.VENDA_LIBERADA "
                   "FROM KALDO_VEN.ITEM_PRECO I, KALDO_VEN.TABELA_PRECO T, KALDO_VEN.PRODUTO P "
                   "WHERE T.SEQUENCIAL_TABELA_PRECO = I.SEQUENCIAL_TABELA_PRECO "
                   "AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ORDER BY 1, 2, 3, 4, 5") +
               sql("SELECT H.ATUALIZOU_TABELA_FILHA, H.USUARIO, "
                   "P.CODIGO_PRODUTO, D.PRECO_ANTERIOR, D.TIPO_BASE, D.BASE_CALCULO, D.MARGEM, D.PRECO_CALCULADO, "
                   "D.PRECO_AJUSTADO FROM KALDO_VEN.HISTORICO_PRECIFICACAO H, KALDO_VEN.HIST_PRECIFICACAO_PROD D, "
                   "KALDO_VEN.ITEM_PRECO I, KALDO_VEN.PRODUTO P WHERE D.ID_HISTORICO_PRECIFICACAO = "
                   "H.ID_HISTORICO_PRECIFICACAO AND I.SEQUENCIAL_ITEM_PRECO = D.SEQUENCIAL_ITEM_PRECO "
                   "AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ORDER BY 3, 9, 1, 4, 5, 6, 7, 8") +
               sql("SELECT A.ID_TABELA_PRECO, P.CODIGO_PRODUTO, I.PRECO_ANTERIOR, I.PRECO_BASE, I.PRECO_CALCULADO, "
                   "I.SITUACAO FROM KALDO_VEN.AJUSTE_PRECO A, KALDO_VEN.AJUSTE_PRECO_ITEM I, KALDO_VEN.PRODUTO P "
                   "WHERE I.ID_AJUSTE_PRECO = A.ID_AJUSTE_PRECO AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                   "ORDER BY 1, 2, 3, 4, 5, 6");
    }
};

TEST(CliBackends, SameDemoGivesTheSameWorksheetsApplicationAndUndo) {
    const Demo standIn{testsupport::copySmallDemo(Backend::StandIn)};
    const Demo server{testsupport::copySmallDemo(Backend::Postgres)};

    for (const char* base : {"0", "1", "2", "3"}) {
        const std::string load = " --warehouse 1 --table 1 --months 3 --base " + std::string(base);
        const std::string expected = normalized(standIn.run("worksheet --settings " + standIn.settings() + load));
        ASSERT_GT(expected.size(), 1000u) << "base " << base;
        EXPECT_EQ(normalized(server.run("worksheet --settings " + server.settings() + load)), expected)
            << "base " << base;
    }

    const std::string apply = " --warehouse 1 --table 1 --products 100073,100075 --margin 30 --recalculate --yes";
    standIn.run("apply --settings " + standIn.settings() + apply);
    server.run("apply --settings " + server.settings() + apply);
    const std::string applied = standIn.writes();
    EXPECT_EQ(server.writes(), applied);

    // Each backend numbers its entries from its own sequence.
    standIn.run("undo --settings " + standIn.settings() + " --entry " + standIn.lastEntry() + " --yes");
    server.run("undo --settings " + server.settings() + " --entry " + server.lastEntry() + " --yes");
    const std::string undone = standIn.writes();
    EXPECT_NE(undone, applied);
    EXPECT_EQ(server.writes(), undone);
}

}  // namespace
